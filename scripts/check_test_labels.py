#!/usr/bin/env python3
"""Checks that every test of a build tree carries exactly one known label and
that label's time-out, and that the tests which must run alone do.

usage: check_test_labels.py CTEST BUILD_DIR SCALE LABEL=SECONDS...

A test without a label would run under ctest's default time-out of 1500 s,
and a hung unit test would hold the whole run that long; a timing test
without RUN_SERIAL would measure its neighbour's load.
"""
import json
import subprocess
import sys

ALONE = {"timing", "campaign"}


def tests_of(ctest, build_dir):
    shown = subprocess.run([ctest, "--test-dir", build_dir, "--show-only=json-v1"],
                           check=True, capture_output=True, text=True).stdout
    return json.loads(shown)["tests"]


def properties_of(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}


def problems(tests, timeouts):
    found = []
    for test in tests:
        name = test["name"]
        if name.endswith("_NOT_BUILT"):  # a tree that builds only some programs
            continue
        props = properties_of(test)
        labels = props.get("LABELS", [])
        if len(labels) != 1 or labels[0] not in timeouts:
            found.append(f"{name}: labels {labels}, want one of {sorted(timeouts)}")
            continue
        label = labels[0]
        if props.get("TIMEOUT") != timeouts[label]:
            found.append(f"{name}: time-out {props.get('TIMEOUT')}, its label {label} wants {timeouts[label]}")
        if (label in ALONE) != bool(props.get("RUN_SERIAL", False)):
            found.append(f"{name}: label {label} but RUN_SERIAL {props.get('RUN_SERIAL', False)}")
    return found


def main(argv):
    if len(argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    ctest, build_dir, scale = argv[1], argv[2], float(argv[3])
    timeouts = {}
    for entry in argv[4:]:
        label, seconds = entry.split("=")
        timeouts[label] = float(seconds) * scale
    tests = tests_of(ctest, build_dir)
    found = problems(tests, timeouts)
    for line in found:
        print(line)
    counts = {}
    for test in tests:
        for label in properties_of(test).get("LABELS", []):
            counts[label] = counts.get(label, 0) + 1
    print(f"{len(tests)} tests: " + ", ".join(f"{counts[k]} {k}" for k in sorted(counts)))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
