#!/usr/bin/env python3
"""Measures labdesk-records on a large data file: a day of STAYS stays, each
saved twice as the desk saves it (once before its bill, once after), so half
of the records are copies. For the listing as CSV, the stays, the students'
sums, the check and the report: the median wall time of RUNS runs and the
peak resident memory; with --instructions also the instructions callgrind
counts, beside those of bench/minimal/records.c, the least program that
prints the same (for --check: that finds the stays and counts the records).

With --term, a term of three rooms instead: a folder a room, each of 100
day files named as labdesk --close-day names them (300 files, 60 MB), read
in one run by naming the three folders, against the minimal program naming
the 300 files.

With --term --jobs, the term read with --jobs=1 and with --jobs=8 instead,
mode by mode: the median wall time of each, the peak memory and how many
times as fast the eight jobs are, once their bytes are found the same.

usage: bench/records.py BUILD_DIR [STAYS] [RUNS] [--instructions] [--term [--jobs]]
       (defaults: 600000 stays, 5 runs; BUILD_DIR as bench/run or the bench
       preset makes it: its labdesk-records and bench/labdesk_peak_memory)"""

import datetime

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


TERM_ROOMS, TERM_DAYS, TERM_STAYS = ("east", "west", "north"), 100, 1190
# Each measured mode of a term, and the minimal program's.
TERM_MODES = [(["--summary=student", "--csv"], "student-csv"), (["--summary=week", "--csv"], "student-csv"),
              (["--summary=room", "--csv"], "student-csv"), (["--stays", "--csv"], "stays-csv"),
              (["--report"], None)]


def write_term(folder):
    """Three rooms' folders of day files, each day's students a term's own:
    the same students come back on other days, each saved twice a stay.
    Returns the folders and the files in them."""
    files = []
    first = datetime.date(2026, 9, 1)
    for r, room in enumerate(TERM_ROOMS):
        os.makedirs(os.path.join(folder, room))
        for d in range(TERM_DAYS):
            path = os.path.join(folder, room, (first + datetime.timedelta(d)).isoformat() + ".txt")
            with open(path, "wb") as f:
                for k in range(TERM_STAYS):
                    student = (k + 131 * d + 7919 * r) % 20000
                    no, klass, name = b"S%05d" % student, b"C%02d" % (student % 40), b"Name%d" % (student % 5000)
                    begin = (8 + k % 10, (k // 10) % 60)
                    f.write(record(no, klass, name, begin))
                    f.write(record(no, klass, name, begin, (begin[0] + 1, (k * 7) % 60)))
            files.append(path)
    # In the order labdesk-records reads them, the days', so that both print the same bytes.
    files.sort(key=os.path.basename)
    return [os.path.join(folder, room) for room in TERM_ROOMS], files


def measure_term(program, launcher, minimal, runs, counting):
    with tempfile.TemporaryDirectory(prefix="labdesk-bench-term-") as d:
        folders, files = write_term(d)
        size = sum(os.path.getsize(f) for f in files)
        print("term: %d rooms, %d day files, %d records, %.1f MB" % (len(folders), len(files), size // 84, size / 1e6))
        # The yardstick does the same work: the same students' sums, byte for byte.
        mine = subprocess.run([program, "--summary=student", "--csv", *folders], capture_output=True).stdout
        theirs = subprocess.run([minimal, "student-csv", *files], capture_output=True).stdout
        if mine != theirs:
            sys.exit("labdesk-records and the minimal program sum the term's students apart")
        least_peaks = {}
        for least in sorted({least for _, least in TERM_MODES if least}):
            least_peaks[least] = measure(launcher, [minimal, least, *files], runs)
        for mode, least in TERM_MODES:
            median, peak = measure(launcher, [program, *mode, *folders], runs)
            line = "  %-23s %6.0f ms median of %d   peak %6.1f MiB" % (" ".join(mode), median * 1000, runs,
                                                                    peak / 1024)
            if least:
                line += " (%.2f x the minimal %s's)" % (peak / least_peaks[least][1], least)
            if counting:
                mine = instructions([program, *mode, *folders], d)
                line += "   %14s instructions" % format(mine, ",")
                if least:
                    theirs = instructions([minimal, least, *files], d)
                    line += " (%.2f x the minimal %s: %s)" % (mine / theirs, least, format(theirs, ","))
            print(line, flush=True)
        for least, (median, peak) in least_peaks.items():
            print("  minimal %-15s %6.0f ms median of %d   peak %6.1f MiB" % (least, median * 1000, runs, peak / 1024))


def measure_jobs(program, launcher, runs):
    """The term with one job and with eight, each mode's runs in turn."""
    with tempfile.TemporaryDirectory(prefix="labdesk-bench-jobs-") as d:
        folders, files = write_term(d)
        size = sum(os.path.getsize(f) for f in files)
        print("term: %d rooms, %d day files, %d records, %.1f MB; %d cores" %
              (len(folders), len(files), size // 84, size / 1e6, os.cpu_count()))
        for mode, _ in TERM_MODES + [(["--check"], None), (["--csv"], None)]:
            outputs = [subprocess.run([program, jobs, *mode, *folders], capture_output=True)
                       for jobs in ("--jobs=1", "--jobs=8")]
            if len({(o.returncode, o.stdout, o.stderr) for o in outputs}) != 1:
                sys.exit("%s: --jobs=1 and --jobs=8 print apart" % " ".join(mode))
            one, peak_one = measure(launcher, [program, "--jobs=1", *mode, *folders], runs)
            eight, peak_eight = measure(launcher, [program, "--jobs=8", *mode, *folders], runs)
            print("  %-23s --jobs=1 %6.0f ms  --jobs=8 %6.0f ms (median of %d): %.2f x as fast;"
                  "   peak %6.1f and %6.1f MiB" % (" ".join(mode), one * 1000, eight * 1000, runs, one / eight,
                                                  peak_one / 1024, peak_eight / 1024), flush=True)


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
    args = [a for a in sys.argv[1:] if a not in ("--instructions", "--term", "--jobs")]
    counting = "--instructions" in sys.argv[1:]
    term = "--term" in sys.argv[1:]
    jobs = "--jobs" in sys.argv[1:]
    if len(args) not in (1, 2, 3):
        sys.exit(__doc__)
    program = os.path.join(args[0], "labdesk-records")
    launcher = os.path.join(args[0], "bench", "labdesk_peak_memory")
    minimal = os.path.join(args[0], "bench", "labdesk_minimal_records")
    stays = int(args[1]) if len(args) > 1 else 600000
    runs = int(args[2]) if len(args) > 2 else 5
    if term and jobs:
        return measure_jobs(program, launcher, runs)
    if term:
        return measure_term(program, launcher, minimal, runs, counting)
    with tempfile.TemporaryDirectory(prefix="labdesk-bench-") as d:
        path = os.path.join(d, "jifang.txt")
        write_day(path, stays)
        size = os.path.getsize(path)
        print("file: %d records (%d stays, each saved twice), %.1f MB" % (size // 84, stays, size / 1e6))
        # The yardstick does the same work: the same bytes, mode by mode.
        for mode, least in MODES:
            if least and least != "stays":
                mine = subprocess.run([program, *mode, path], capture_output=True).stdout
                theirs = subprocess.run([minimal, least, path], capture_output=True).stdout
                if mine != theirs:
                    sys.exit("labdesk-records %s and the minimal %s print apart" % (" ".join(mode), least))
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
