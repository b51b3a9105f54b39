#!/usr/bin/env python3
"""Measures labdesk-records on a large data file: a day of STAYS stays, each
saved twice as the desk saves it (once before its bill, once after), so half
of the records are copies. For the listing as CSV, the stays, the students'
sums, the check and the report: the median wall time of RUNS runs and the
peak resident memory; with --instructions also the instructions callgrind
counts, beside those of bench/minimal/records.c, the least program that
prints the same (for --check: that finds the stays and counts the records).

usage: bench/records.py BUILD_DIR [STAYS] [RUNS] [--instructions]
       (defaults: 600000 stays, 5 runs; BUILD_DIR as bench/run or the bench
       preset makes it: its labdesk-records and bench/labdesk_peak_memory)"""

import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from desk import record  # noqa: E402  the record layout the e2e tests use

# Each measured mode, and the minimal program's mode it is held against.
MODES = [(["--csv"], "list-csv"), (["--stays", "--csv"], "stays-csv"),
         (["--summary=student", "--csv"], "student-csv"), (["--check"], "stays"), (["--report"], None)]


def write_day(path, stays):
    with open(path, "wb") as f:
        for k in range(stays):
            no, klass = b"S%06d" % k, b"C%02d" % (k % 40)
            begin = (8 + k % 10, k % 60)
            f.write(record(no, klass, b"Name%d" % (k % 5000), begin))
            f.write(record(no, klass, b"Name%d" % (k % 5000), begin, (begin[0] + 1, (k * 7) % 60)))


def measure(launcher, command, runs):
    """Median wall time and peak resident KiB; the peak is read by a launcher
    of its own, since a child forked from Python would count Python's pages."""
    times, peaks = [], []
    for _ in range(runs):
        start = time.perf_counter()
        p = subprocess.run([launcher, *command], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        times.append(time.perf_counter() - start)
        if p.returncode != 0:
            sys.exit("%s ended with status %d" % (" ".join(command), p.returncode))
        peaks.append(int(re.search(rb"peak_kib=(\d+)", p.stderr).group(1)))
    return statistics.median(times), statistics.median(peaks)


def instructions(command, scratch):
    out = os.path.join(scratch, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, *command],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    with open(out) as f:
        return int(re.search(r"^summary: (\d+)", f.read(), re.M).group(1))


def main():
    args = [a for a in sys.argv[1:] if a != "--instructions"]
    counting = len(args) < len(sys.argv) - 1
    if len(args) not in (1, 2, 3):
        sys.exit(__doc__)
    program = os.path.join(args[0], "labdesk-records")
    launcher = os.path.join(args[0], "bench", "labdesk_peak_memory")
    minimal = os.path.join(args[0], "bench", "labdesk_minimal_records")
    stays = int(args[1]) if len(args) > 1 else 600000
    runs = int(args[2]) if len(args) > 2 else 5
    with tempfile.TemporaryDirectory(prefix="labdesk-bench-") as d:
        path = os.path.join(d, "jifang.txt")
        write_day(path, stays)
        size = os.path.getsize(path)
        print("file: %d records (%d stays, each saved twice), %.1f MB" % (size // 84, stays, size / 1e6))
        for mode, least in MODES:
            median, peak = measure(launcher, [program, *mode, path], runs)
            line = "  %-23s %6.0f ms median of %d   peak %6.1f MiB" % (" ".join(mode), median * 1000, runs,
                                                                    peak / 1024)
            if counting:
                mine = instructions([program, *mode, path], d)
                line += "   %14s instructions" % format(mine, ",")
                if least:
                    theirs = instructions([minimal, least, path], d)
                    line += " (%.2f x the minimal %s: %s)" % (mine / theirs, least, format(theirs, ","))
            print(line, flush=True)
        if counting:
            for least in ("list-csv", "stays-csv", "student-csv", "stays"):
                median, peak = measure(launcher, [minimal, least, path], runs)
                print("  minimal %-15s %6.0f ms median of %d   peak %6.1f MiB" % (least, median * 1000, runs,
                                                                              peak / 1024))


if __name__ == "__main__":
    main()
