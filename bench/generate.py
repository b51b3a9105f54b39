#!/usr/bin/env python3
"""Writes a long day at the desk, to be piped in: 29 arrivals, then ROUNDS
rounds of a lookup by number, by class and by name and a bill, then the
close. Beside it goes the data file the day starts with, whose one record
belongs to a student of another day.

usage: bench/generate.py DIR [ROUNDS]   (writes DIR/day.txt and DIR/jifang.txt)"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from desk import record  # noqa: E402  the record layout the e2e tests use

ARRIVALS = 29


def session(rounds):
    lines = [b"1 N%d C S%d 8:%d\n" % (k, k, k) for k in range(ARRIVALS)]
    for r in range(rounds):
        k = r % ARRIVALS
        lines.append(b"2 N%d\n3 C\n4 S%d\n5 N%d\n10:%d\n" % (k, k, k, r % 60))
    lines.append(b"8\n")
    return b"".join(lines)


def earlier_student():
    return record(b"B7", b"EE2", b"Ann", (9, 5), (11, 40))


def main_into(out, rounds):
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "day.txt"), "wb") as f:
        f.write(session(rounds))
    with open(os.path.join(out, "jifang.txt"), "wb") as f:
        f.write(earlier_student())


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    main_into(sys.argv[1], int(sys.argv[2]) if len(sys.argv) == 3 else 3000)


if __name__ == "__main__":
    main()
