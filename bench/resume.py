#!/usr/bin/env python3
"""Measures `labdesk --resume` on data files of the most records it resumes
from (65,536), each of a shape that weighs the stays in its own way: the
median wall time of RUNS runs, from the start to the end of a session that
closes at once, and the line the desk says of what it loaded.

usage: bench/resume.py BUILD_DIR [RUNS] [SHAPE...]
       (default: 5 runs, every shape; BUILD_DIR as the bench preset makes it:
       cmake --preset bench && cmake --build --preset bench, then
       bench/resume.py build-bench)"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from desk import record  # noqa: E402  the record layout the e2e tests use

RECORDS = 65536


def clock(minutes):
    return (8 + minutes // 60 % 14, minutes % 60)


def one_student_a_class_a_record(k):
    # One student, a stay a record (a class of its own), every second one billed.
    return record(b"S1", b"C%d" % k, b"Zoe", clock(k // 2), (22, 0) if k % 2 else (0, 0))


def one_student_billed_at_every_minute(k):
    # One student's stays, each billed at an end of its own, later than them all.
    return record(b"S1", b"C%d" % (k // 2), b"Zoe", clock(k // 2 % 600), (23, k % 60) if k % 2 else (0, 0))


def every_student_once(k):
    # A stay a student, none billed: every stay is one to resume.
    return record(b"S%d" % k, b"C%d" % (k % 40), b"Name%d" % k, clock(k % 600))


def saved_twice(k):
    # The day as the desk saves it: each stay before its bill, then billed.
    return record(b"S%d" % (k // 2), b"C1", b"Name", clock(k // 2 % 600),
                  clock(k // 2 % 600 + 30) if k % 2 else (0, 0))


def one_stay_rebilled(k):
    # One stay saved again and again, billed at ever other ends.
    return record(b"S1", b"C1", b"Zoe", (8, 0), (9 + k % 12, k % 60))


def first_students_bills(k):
    # The file's first student billed again and again, the others' ends alike.
    if k % 2 == 0:
        return record(b"S1", b"C1", b"Zoe", (8, 0), (9 + k % 12, k % 60))
    return record(b"S%d" % k, b"C1", b"Name", (7, 0), (9, 0))


SHAPES = {f.__name__: f for f in (one_student_a_class_a_record, one_student_billed_at_every_minute,
                                  every_student_once, saved_twice, one_stay_rebilled, first_students_bills)}


def measure(program, folder, runs):
    times, said = [], b""
    for _ in range(runs):
        start = time.perf_counter()
        p = subprocess.run([program, "--resume"], input=b"8\n", cwd=folder, capture_output=True)
        times.append(time.perf_counter() - start)
        said = p.stderr.strip().splitlines()[0] if p.stderr.strip() else b"(nothing said)"
    return statistics.median(times), said.decode(errors="replace")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = os.path.abspath(os.path.join(sys.argv[1], "labdesk"))
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    shapes = sys.argv[3:] or list(SHAPES)
    print("file: %d records, %d bytes; %d runs each" % (RECORDS, RECORDS * 84, runs))
    for name in shapes:
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "jifang.txt"), "wb") as f:
                f.write(b"".join(SHAPES[name](k) for k in range(RECORDS)))
            seconds, said = measure(program, folder, runs)
            print("  %-36s %7.3f s   %s" % (name, seconds, said))


if __name__ == "__main__":
    main()
