#!/usr/bin/env python3
"""Runs unittest tests for ctest, and tells ctest the truth about skipping:
status 77, which ctest reports as skipped, when every test that ran was
skipped (a tool it needs is missing); 1 when one failed; 0 otherwise.

usage: run_tests.py NAME...   (modules, classes or tests, as unittest takes them)
       run_tests.py --ctest-entries
       run_tests.py --skipped DIR

Each test skipped is noted, with its reason, in a file of its own in the
folder LABDESK_SKIPS names (ctest's run empties it first); with --skipped,
run by ctest once the tests are done, it prints them all, one line per
reason, so that "100% tests passed" never hides a test that did not run.

With --ctest-entries it prints the ctest entries that the tests here make, one
a line: the entry's name, its label, then the unittest names it runs. CMake
reads them at configure time, so a new test module, class or method runs
with no CMake edit. Each *_test.py module is an entry of its own, labelled
by its CTEST_LABEL (a module whose CTEST_LABEL is None is run by another
harness); a class or method marked with desk.ctest_entry goes in an entry
of its own beside it, for a test that skips or takes long on its own."""

import glob
import inspect
import json
import os
import sys
import unittest

SKIPPED = 77


def note_skipped(skipped):
    """Notes SKIPPED, pairs of a test's name and the reason it was skipped,
    where ctest's summary of the skips finds them."""
    folder = os.environ.get("LABDESK_SKIPS", "")
    if not folder or not skipped:
        return
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "%d.json" % os.getpid()), "w", encoding="utf-8") as f:
        json.dump(sorted(skipped), f)


def print_skipped(folder):
    by_reason = {}
    for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
        with open(path, encoding="utf-8") as f:
            for test, why in json.load(f):
                by_reason.setdefault(why, []).append(test)
    if not by_reason:
        return
    total = sum(len(tests) for tests in by_reason.values())
    print("%d %s skipped:" % (total, "test was" if total == 1 else "tests were"))
    for why, tests in sorted(by_reason.items(), key=lambda item: (-len(item[1]), item[0])):
        print("  %d: %s" % (len(tests), why))
        for test in sorted(tests):
            print("      " + test)


def ctest_entries():
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, here)
    entries = {}  # name -> (label, [unittest names])
    for path in sorted(glob.glob(os.path.join(here, "*_test.py"))):
        module_name = os.path.basename(path)[:-3]
        module = __import__(module_name)
        label = getattr(module, "CTEST_LABEL", "e2e")
        if label is None:
            continue
        stem = "e2e_" + module_name[:-len("_test")]

        def add(entry, name):
            entries.setdefault(entry, (label, []))[1].append(name)

        for class_name, cls in inspect.getmembers(module, inspect.isclass):
            if not issubclass(cls, unittest.TestCase) or cls.__module__ != module_name:
                continue
            tests = unittest.defaultTestLoader.getTestCaseNames(cls)
            if not tests:
                continue
            own = cls.__dict__.get("ctest_entry")
            marked = {t: getattr(cls, t).ctest_entry for t in tests
                      if getattr(getattr(cls, t), "ctest_entry", None)}
            if own and not marked:
                add(stem + "_" + own, f"{module_name}.{class_name}")
                continue
            if not marked:
                add(stem, f"{module_name}.{class_name}")
                continue
            for t in tests:
                entry = marked.get(t) or own
                add(stem + "_" + entry if entry else stem, f"{module_name}.{class_name}.{t}")
    for name, (label, tests) in entries.items():
        print(name, label, *tests)


def main():
    if sys.argv[1:] == ["--ctest-entries"]:
        ctest_entries()
        return 0
    if sys.argv[1:2] == ["--skipped"] and len(sys.argv) == 3:
        print_skipped(sys.argv[2])
        return 0

    suite = unittest.defaultTestLoader.loadTestsFromNames(sys.argv[1:])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    under_wine = " (under Wine)" if os.environ.get("LABDESK_WINE") else ""
    note_skipped([(test.id() + under_wine, why) for test, why in result.skipped])
    if not result.wasSuccessful():
        return 1
    if result.testsRun > 0 and len(result.skipped) == result.testsRun:
        print("every test was skipped: %s" % "; ".join(sorted({why for _, why in result.skipped})))
        return SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main())
