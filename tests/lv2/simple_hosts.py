#!/usr/bin/env python3
"""Runs the LV2 bundle in Debian's simple LV2 hosts, lv2file and lv2bench.

Usage: simple_hosts.py BUNDLE URI DEMO_PHRASE_TOOL OSTREL_RENDER COMPARE [--expect-refusal]

lv2file (which offers the URID map and options but no bounded block length)
renders the dry demo phrase, a 32-bit float WAV file, through the plug-in at
its defaults and with a factory preset; each render must match ostrel-render's
render of the same file through the VST3 module within 1e-5 a sample, and
the preset must be heard. lv2bench (the URID map alone) must run it. With
--expect-refusal the bundle is the framework's unmended one, which both hosts
must fail to instantiate: that shows these hosts test what the mends change.
Each check prints PASS or FAIL.
"""
import os
import subprocess
import sys
import tempfile

TOLERANCE = "1e-5"
PRESET = "Slow Swirl"


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


def main(argv):
    if len(argv) not in (6, 7) or (len(argv) == 7 and argv[6] != "--expect-refusal"):
        print(__doc__, file=sys.stderr)
        return 2
    bundle, uri, phrase_tool, render, compare = argv[1:6]
    expect_refusal = len(argv) == 7
    failed = []

    def check(name, ok, detail=""):
        print(f"{'PASS' if ok else 'FAIL'} {name}{': ' + detail if detail else ''}")
        if not ok:
            failed.append(name)

    with tempfile.TemporaryDirectory() as work:
        search = os.path.join(work, "lv2")
        os.mkdir(search)
        os.symlink(os.path.abspath(bundle), os.path.join(search, "checked.lv2"))
        home = os.path.join(work, "home")
        os.mkdir(home)
        environment = dict(os.environ, LV2_PATH=search, HOME=home)

        dry = os.path.join(work, "dry.wav")
        made = run([phrase_tool, dry])
        if made.returncode != 0:
            print(f"FAIL the dry demo phrase: {made.stderr.strip()}")
            return 1

        def lv2file(output, *extra):
            return run(["lv2file", "-i", dry, "-o", output, *extra, uri], env=environment)

        def lv2bench():
            benched = run(["lv2bench"], env=environment)
            return benched.returncode == 0 and any(line.split()[-1:] == [uri] for line in benched.stdout.splitlines())

        if expect_refusal:
            refused = lv2file(os.path.join(work, "refused.wav"))
            check("lv2file cannot instantiate the framework's LV2",
                  "Failed to instantiate" in refused.stdout + refused.stderr,
                  (refused.stdout + refused.stderr).strip()[-200:])
            check("lv2bench cannot run the framework's LV2", not lv2bench())
            return 1 if failed else 0

        for name, lv2_options, render_options in (
                ("defaults", [], []),
                (f"factory preset '{PRESET}'", ["-P", PRESET], ["--preset", PRESET])):
            through_lv2 = os.path.join(work, f"lv2-{len(lv2_options)}.wav")
            through_vst3 = os.path.join(work, f"vst3-{len(lv2_options)}.wav")
            rendered = lv2file(through_lv2, *lv2_options)
            if rendered.returncode != 0 or not os.path.exists(through_lv2):
                check(f"lv2file renders at {name}", False, (rendered.stdout + rendered.stderr).strip())
                continue
            vst3 = run([render, dry, "--float", "-o", through_vst3, *render_options], env=environment)
            if vst3.returncode != 0:
                check(f"ostrel-render renders at {name}", False, vst3.stderr.strip())
                continue
            compared = run([sys.executable, compare, through_vst3, through_lv2, TOLERANCE])
            check(f"lv2file at {name} matches the VST3 module", compared.returncode == 0,
                  (compared.stdout + compared.stderr).strip())

        apart = run([sys.executable, compare, os.path.join(work, "lv2-0.wav"), os.path.join(work, "lv2-2.wav"),
                     TOLERANCE, "--expect-apart"])
        check(f"lv2file's render with '{PRESET}' is not its render at the defaults", apart.returncode == 0,
              (apart.stdout + apart.stderr).strip())
        check("lv2bench runs it", lv2bench())
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
