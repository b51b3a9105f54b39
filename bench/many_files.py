#!/usr/bin/env python3
"""Measures labdesk-records on runs of many small files, where what costs is
what is done per file and per pair of files: telling copies apart, and
labelling the files of one day. For each shape and number of files, the
median wall time of RUNS runs of `--summary=total --csv` over the files, and
the time per file, which stays flat when the cost grows with the files and
not with their pairs.

Shapes:
  same-start  day files of as many days, each begun by the same student (so
              every file is weighed as a copy of every other)
  backups     the day files of one day, each a copy or a start of another
              (every file but one a copy, each compared with its original)
  one-day     one day's jifang.txt in as many folders (the labels are the
              shortest tails of their paths that tell them apart)

usage: bench/many_files.py BUILD_DIR [RUNS] [COUNT...]
       (defaults: 3 runs, 2000 8000 20000 files; BUILD_DIR as the bench
       preset makes it: cmake --preset bench && cmake --build --preset bench,
       then bench/many_files.py build-bench)"""

import datetime
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from desk import record  # noqa: E402  the record layout the e2e tests use

FIRST = record(b"A1", b"CS1", b"Ann", (8, 0), (9, 0))


def same_start(folder, count):
    first_day = datetime.date(2001, 1, 1)
    for k in range(count):
        day = (first_day + datetime.timedelta(days=k)).isoformat()
        with open(os.path.join(folder, day + ".txt"), "wb") as f:
            f.write(FIRST + record(b"B%d" % k, b"CS1", b"Bo", (9, 0), (10, 0)))
    return [folder]


def backups(folder, count):
    day = b"".join(record(b"S%d" % k, b"CS1", b"Name", (8, k % 60), (9, k % 60)) for k in range(100))
    for k in range(count):
        with open(os.path.join(folder, "2027-01-04-copy%05d.txt" % k), "wb") as f:
            f.write(day[:84 * (1 + k % 100)])
    return [folder]


def one_day(folder, count):
    files = []
    for k in range(count):
        room = os.path.join(folder, "room%d" % k)
        os.mkdir(room)
        files.append(os.path.join(room, "jifang.txt"))
        with open(files[-1], "wb") as f:
            f.write(record(b"S%d" % k, b"CS1", b"Name", (8, 0), (9, 0)))
        os.utime(files[-1], (1735725600,) * 2)  # all of one day
    return files


SHAPES = {"same-start": same_start, "backups": backups, "one-day": one_day}


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = os.path.abspath(os.path.join(sys.argv[1], "labdesk-records"))
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    counts = [int(c) for c in sys.argv[3:]] or [2000, 8000, 20000]
    for name, make in SHAPES.items():
        for count in counts:
            with tempfile.TemporaryDirectory() as folder:
                args = make(folder, count)
                times = []
                for _ in range(runs):
                    start = time.perf_counter()
                    p = subprocess.run([program, "--summary=total", "--csv", *args], cwd=folder,
                                       capture_output=True)
                    times.append(time.perf_counter() - start)
                    assert p.returncode == 0, p.stderr[-500:]
                seconds = statistics.median(times)
                print("  %-11s %6d files  %7.3f s  %6.1f us a file" % (name, count, seconds, seconds / count * 1e6),
                      flush=True)


if __name__ == "__main__":
    main()
