#!/usr/bin/env python3
"""Has Debian's qtractor scan a CLAP module as it scans a user's plug-ins.

Usage: qtractor_scan.py SCANNER MODULE NAME [--not-ours]

SCANNER is qtractor's plug-in scanner (qtractor_plugin_scan), an outside
reader of the module's entry, factory, descriptor and ports. It reads
"CLAP:<file>" lines on its standard input and writes one line for each
plug-in it could instantiate:

    CLAP|<name>|<audio in>:<audio out>|<note in>:<note out>|<params in>:<params out>|<flags>|<file>|<index>|<id>

and nothing for a file it cannot use (it exits 0 either way). The module must
be listed exactly once, as NAME with a stereo input and output, no note
ports, the 17 parameters and the host's bypass, at index 0 of the file named.

With --not-ours, MODULE is a library that is not our plug-in: a copy of it
named as ours must fail the same check, which shows the check reads what the
scanner found, not its exit status or the file's name.

The scanner runs with a home of its own and without a display (it needs
none: it opens no editor). Each check prints PASS or FAIL.
"""
import os
import shutil
import subprocess
import sys
import tempfile

PARAMETERS = 18  # the 17 of the parameter table and the host's bypass


def scan(scanner, module, home):
    environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    environment.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
    return subprocess.run([scanner], input=f"CLAP:{module}\n", capture_output=True, text=True,
                          env=environment, timeout=120)


def findings(listing, module, name):
    """What is wrong with the scanner's listing of the module; empty when nothing."""
    lines = [line for line in listing.splitlines() if line.startswith("CLAP|")]
    if len(lines) != 1:
        return [f"{len(lines)} plug-ins listed instead of 1: {listing!r}"]
    fields = lines[0].split("|")
    if len(fields) != 9:
        return [f"a line of {len(fields)} fields instead of 9: {lines[0]!r}"]
    expected = {
        "name": (fields[1], name),
        "audio inputs:outputs": (fields[2], "2:2"),
        "note inputs:outputs": (fields[3], "0:0"),
        "parameters in:out": (fields[4], f"{PARAMETERS}:0"),
        "file": (fields[6], module),
        "index in the file": (fields[7], "0"),
    }
    return [f"{what} {got!r}, expected {want!r}" for what, (got, want) in expected.items() if got != want]


def main(argv):
    if len(argv) not in (4, 5) or (len(argv) == 5 and argv[4] != "--not-ours"):
        print(__doc__, file=sys.stderr)
        return 2
    scanner, module, name = argv[1:4]
    not_ours = len(argv) == 5

    with tempfile.TemporaryDirectory() as work:
        home = os.path.join(work, "home")
        os.mkdir(home)
        if not_ours:
            decoy = os.path.join(work, name + ".clap")
            shutil.copyfile(module, decoy)
            module = decoy

        scanned = scan(scanner, module, home)
        if scanned.returncode != 0:
            print(f"FAIL the scanner ended with {scanned.returncode}: {scanned.stderr.strip()}")
            return 1

        wrong = findings(scanned.stdout, module, name)
        if not_ours:
            ok = bool(wrong)
            print(f"{'PASS' if ok else 'FAIL'} a library that is not our plug-in, named as ours, is refused"
                  + (f" ({wrong[0]})" if ok else f": listed as {scanned.stdout.strip()!r}"))
        else:
            ok = not wrong
            print(f"{'PASS' if ok else 'FAIL'} qtractor lists {name}, stereo in and out"
                  + ("" if ok else ": " + "; ".join(wrong)))
        return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
