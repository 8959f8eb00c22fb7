#!/usr/bin/env python3
"""Lists every test that was skipped, by name, and fails when one of them is not expected to be.

    check-skips.py CTEST_JUNIT_XML E2E_SKIP_REPORT EXPECTED_SKIPS

The first file is what `ctest --output-junit` wrote; the second holds one line per end-to-end test case that
skipped ("script: test: reason"), written by tests/e2e/quorp_desktop.py; the third lists the names (shell
patterns) that may be skipped, each with the reason why that is expected.
"""
import fnmatch
import os
import sys
import xml.etree.ElementTree as ElementTree


def expected_patterns(path):
    patterns = []
    with open(path) as listing:
        for line in listing:
            line = line.split("#", 1)[0].strip()
            if line:
                patterns.append(line)
    return patterns


def main(junit, e2e_report, expected):
    skipped = []
    for case in ElementTree.parse(junit).getroot().iter("testcase"):
        if case.find("skipped") is not None or case.get("status") in ("notrun", "disabled"):
            skipped.append(case.get("name").split("  # ")[0])
    if os.path.exists(e2e_report):
        with open(e2e_report) as report:
            skipped += [line.strip() for line in report if line.strip()]
    patterns = expected_patterns(expected)
    unexpected = [name for name in skipped if not any(fnmatch.fnmatchcase(name, p) for p in patterns)]
    print(f"Skipped tests: {len(skipped)}")
    for name in skipped:
        print(("  UNEXPECTED " if name in unexpected else "  expected   ") + name)
    if unexpected:
        print(f"{len(unexpected)} test(s) skipped that should have run", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
