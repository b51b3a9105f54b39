#!/usr/bin/env python3
"""Measures labdesk-records on a large data file: a day of STAYS stays, each
saved twice as the desk saves it (once before its bill, once after), so half
of the records are copies. Median wall time of RUNS runs and peak resident
memory for the listing as CSV, the check, the stays and the summary, side by
side.

usage: bench/records.py BUILD_DIR [STAYS] [RUNS]   (defaults: 600000 stays, 5 runs)
(BUILD_DIR as bench/run makes it: its labdesk-records and bench/labdesk_peak_memory.)"""

import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from desk import record  # noqa: E402  the record layout the e2e tests use


def write_day(path, stays):
    with open(path, "wb") as f:
        for k in range(stays):
            no, klass = b"S%06d" % k, b"C%02d" % (k % 40)
            begin = (8 + k % 10, k % 60)
            f.write(record(no, klass, b"Name%d" % (k % 5000), begin))
            f.write(record(no, klass, b"Name%d" % (k % 5000), begin, (begin[0] + 1, (k * 7) % 60)))


def measure(launcher, program, args, path, runs):
    """Median wall time and peak resident KiB; the peak is read by a launcher
    of its own, since a child forked from Python would count Python's pages."""
    times, peaks = [], []
    for _ in range(runs):
        start = time.perf_counter()
        p = subprocess.run([launcher, program, *args, path], stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE)
        times.append(time.perf_counter() - start)
        if p.returncode != 0:
            sys.exit("%s %s ended with status %d" % (program, " ".join(args), p.returncode))
        peaks.append(int(re.search(rb"peak_kib=(\d+)", p.stderr).group(1)))
    return statistics.median(times), statistics.median(peaks)


def main():
    if len(sys.argv) not in (2, 3, 4):
        sys.exit(__doc__)
    program = os.path.join(sys.argv[1], "labdesk-records")
    launcher = os.path.join(sys.argv[1], "bench", "labdesk_peak_memory")
    stays = int(sys.argv[2]) if len(sys.argv) > 2 else 600000
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    with tempfile.TemporaryDirectory(prefix="labdesk-bench-") as d:
        path = os.path.join(d, "jifang.txt")
        write_day(path, stays)
        size = os.path.getsize(path)
        print("file: %d records (%d stays, each saved twice), %.1f MB" % (size // 84, stays, size / 1e6))
        for args in (["--csv"], ["--check"], ["--stays", "--csv"], ["--summary=student", "--csv"]):
            median, peak = measure(launcher, program, args, path, runs)
            print("  %-18s %8.0f ms median of %d   peak %6.1f MiB"
                  % (" ".join(args), median * 1000, runs, peak / 1024))


if __name__ == "__main__":
    main()
