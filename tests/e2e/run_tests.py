#!/usr/bin/env python3
"""Runs unittest tests for ctest, and tells ctest the truth about skipping:
status 77, which ctest reports as skipped, when every test that ran was
skipped (a tool it needs is missing); 1 when one failed; 0 otherwise.

usage: run_tests.py NAME...   (modules, classes or tests, as unittest takes them)"""

import sys
import unittest

SKIPPED = 77


def main():
    suite = unittest.defaultTestLoader.loadTestsFromNames(sys.argv[1:])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    if result.testsRun > 0 and len(result.skipped) == result.testsRun:
        print("every test was skipped: %s" % "; ".join(sorted({why for _, why in result.skipped})))
        return SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main())
