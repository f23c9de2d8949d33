#!/usr/bin/env python3
"""Checks the LV2 bundle's description as LV2 hosts and validators read it.

Usage: check_description.py BUNDLE URI [--expect-faults]

Each check prints PASS or FAIL with what it found. The description must
parse (serdi), validate against the LV2 schemas Debian's lv2-dev installs
in /usr/lib/lv2 (with sord_validate), name its class and licence, link no author page or address to its own
files, write float parameters' values as floats, require only the URID map
and give its minor and micro versions. With --expect-faults the bundle is
the framework's unmended one, and every check that the mends make pass must
fail on it instead: that shows each check sees what it is meant to see.
"""
import glob
import os
import re
import subprocess
import sys
import tempfile

LV2 = "http://lv2plug.in/ns/lv2core#"
DOAP = "http://usefulinc.com/ns/doap#"
FOAF = "http://xmlns.com/foaf/0.1/"
XSD = "http://www.w3.org/2001/XMLSchema#"
LICENCE = "http://spdx.org/licenses/GPL-3.0-or-later"
SCHEMA_ROOT = "/usr/lib/lv2"

# The one validation finding kept on purpose: the switch parameter's
# lv2:portProperty (enumeration, toggled), which the schema gives to ports
# only, but which hosts read from parameters to show a switch.
KEPT_FINDING = re.compile(r"^error: Subject not in domain <" + re.escape(LV2) + r"Port>\n"
                          r"[ \t]+\S+:bloomon\n[ \t]+" + re.escape(LV2) + r"portProperty\n"
                          r"[ \t]+" + re.escape(LV2) + r"(?:enumeration|toggled)\n", re.MULTILINE)

TRIPLE = re.compile(r'^(<[^>]*>|_:\S+) <([^>]*)> (<[^>]*>|_:\S+|".*?"(?:\^\^<[^>]*>|@\S+)?) \.$')


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


def triples_of(bundle):
    found, problems = [], []
    for ttl in sorted(glob.glob(os.path.join(bundle, "*.ttl"))):
        parsed = run(["serdi", "-i", "turtle", "-o", "ntriples", ttl])
        if parsed.returncode != 0:
            problems.append(f"{os.path.basename(ttl)}: {parsed.stderr.strip()}")
            continue
        for line in parsed.stdout.splitlines():
            match = TRIPLE.match(line)
            if match:
                found.append(match.groups())
            elif line.strip():
                problems.append(f"unread line: {line}")
    return found, problems


def schema_files():
    # The LV2 vocabularies and the general schemas (RDF, OWL, DOAP, FOAF)
    # they build on, as the package installs them; plug-ins installed beside
    # them are left out.
    listed = run(["dpkg-query", "-L", "lv2-dev"])
    if listed.returncode != 0:
        return []
    return sorted(path for path in listed.stdout.splitlines()
                  if path.startswith(SCHEMA_ROOT + "/") and path.endswith(".ttl") and os.path.isfile(path))


def lv2info(bundle, uri):
    # A search path holding this bundle and the schemas alone: an installed
    # copy of the plug-in must not be the one read.
    with tempfile.TemporaryDirectory() as search:
        os.symlink(os.path.abspath(bundle), os.path.join(search, "checked.lv2"))
        for schemas in sorted({os.path.dirname(schema) for schema in schema_files()}):
            os.symlink(schemas, os.path.join(search, os.path.basename(schemas)))
        environment = dict(os.environ, LV2_PATH=search)
        shown = run(["lv2info", uri], env=environment)
    return shown.stdout if shown.returncode == 0 else ""


def check_parses(bundle, uri, triples, problems, info):
    if problems:
        return "; ".join(problems[:3])
    return None if triples else "no statements at all"


def check_validates(bundle, uri, triples, problems, info):
    schemas = schema_files()
    if not schemas:
        return f"no LV2 schemas under {SCHEMA_ROOT} (install lv2-dev)"
    validated = run(["sord_validate"] + schemas + sorted(glob.glob(os.path.join(bundle, "*.ttl"))))
    if not re.search(r"^Found \d+ errors among", validated.stdout + validated.stderr, re.MULTILINE):
        return f"sord_validate gave no summary (exit {validated.returncode}): {validated.stderr.strip()[:200]}"
    report = KEPT_FINDING.sub("", validated.stdout + validated.stderr)
    findings = [line for line in report.splitlines() if line.startswith(("error:", "warning:"))]
    return None if not findings else f"{len(findings)} findings, first: {findings[0]}"


def check_class(bundle, uri, triples, problems, info):
    shown = re.search(r"^\s*Class:\s*(.+)$", info, re.MULTILINE)
    if shown is None:
        return "lv2info shows no class"
    return None if shown.group(1).strip() == "Chorus Plugin" else f"lv2info shows the class '{shown.group(1)}'"


def check_licence(bundle, uri, triples, problems, info):
    licences = [o for s, p, o in triples if s == f"<{uri}>" and p == DOAP + "license"]
    return None if licences == [f"<{LICENCE}>"] else f"licences: {licences or 'none'}"


def check_no_self_links(bundle, uri, triples, problems, info):
    links = [o for s, p, o in triples if p in (FOAF + "homepage", FOAF + "mbox") and o.startswith("<file:")]
    shown = re.findall(r"^\s*Author (?:Email|Homepage):\s*(file:.*)$", info, re.MULTILINE)
    if links or shown:
        return f"the author's page or address is a file: {(links + shown)[0]}"
    return None


def check_floats(bundle, uri, triples, problems, info):
    parameters = {s for s, p, o in triples if p.endswith("#type") and o == f"<{LV2}Parameter>"}
    points = {o for s, p, o in triples if s in parameters and p == LV2 + "scalePoint"}
    values = [(s, p, o) for s, p, o in triples
              if (s in parameters and p in (LV2 + "default", LV2 + "minimum", LV2 + "maximum"))
              or (s in points and p.endswith("#value"))]
    if not values:
        return "no parameter values found"
    whole = [f"{s} {p.split('#')[-1]} {o}" for s, p, o in values
             if not o.endswith((f"<{XSD}decimal>", f"<{XSD}double>", f"<{XSD}float>"))]
    return None if not whole else f"{len(whole)} values not written as floats, first: {whole[0]}"


def check_features(bundle, uri, triples, problems, info):
    required = sorted(o for s, p, o in triples if s == f"<{uri}>" and p == LV2 + "requiredFeature")
    optional = {o for s, p, o in triples if s == f"<{uri}>" and p == LV2 + "optionalFeature"}
    if required != ["<http://lv2plug.in/ns/ext/urid#map>"]:
        return f"requires {required}"
    wanted = {"<http://lv2plug.in/ns/ext/options#options>", "<http://lv2plug.in/ns/ext/buf-size#boundedBlockLength>"}
    return None if wanted <= optional else f"optional features lack {sorted(wanted - optional)}"


def check_versions(bundle, uri, triples, problems, info):
    versions = {p.split("#")[-1] for s, p, o in triples
                if s == f"<{uri}>" and p in (LV2 + "minorVersion", LV2 + "microVersion")}
    return None if versions == {"minorVersion", "microVersion"} else f"versions given: {sorted(versions)}"


# (name, check, the framework's own description fails it)
CHECKS = [
    ("parses", check_parses, False),
    ("validates against the LV2 schemas", check_validates, True),
    ("class lv2:ChorusPlugin", check_class, True),
    ("licence", check_licence, True),
    ("no file as author page or address", check_no_self_links, True),
    ("float values for float parameters", check_floats, True),
    ("requires the URID map only", check_features, True),
    ("minor and micro version", check_versions, False),
]


def main(argv):
    if len(argv) not in (3, 4) or (len(argv) == 4 and argv[3] != "--expect-faults"):
        print(__doc__, file=sys.stderr)
        return 2
    bundle, uri, expect_faults = argv[1], argv[2], len(argv) == 4
    triples, problems = triples_of(bundle)
    info = lv2info(bundle, uri)
    if not info:
        print(f"FAIL lv2info does not find {uri} in {bundle}")
        return 1
    failed = 0
    for name, check, framework_fails in CHECKS:
        problem = check(bundle, uri, triples, problems, info)
        if expect_faults and framework_fails:
            ok = problem is not None
            print(f"{'PASS' if ok else 'FAIL'} {name}: the framework's description "
                  f"{'fails it: ' + problem if ok else 'passes it, so the check sees nothing'}")
        else:
            ok = problem is None
            print(f"{'PASS' if ok else 'FAIL'} {name}{'' if ok else ': ' + problem}")
        failed += not ok
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
