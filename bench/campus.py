#!/usr/bin/env python3
"""Measures labdesk-records on a campus: ROOMS rooms' folders of day files,
each day 1,250 stays a room, each saved twice as the desk saves it, for as
many days as make the millions of stays asked for (1 million: 40 days of
20 rooms; 10 million: 400 days; 100 million: 4,000 days, eleven years, 16.8 GB
of files). Each run names the room folders, as an owner would; for each
mode it prints the wall time of one run and the peak resident memory, as
bench/labdesk_peak_memory reads it.

The files are written to a scratch folder under TMPDIR (or /tmp) and
removed after; the machine needs their size free on disk, and for the modes
that keep every stay about 110 bytes a stay of memory.

usage: bench/campus.py BUILD_DIR [MILLIONS...]   (default: 1 10; BUILD_DIR as
       the bench preset makes it: its labdesk-records and bench/labdesk_peak_memory)"""

import datetime
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

ROOMS, STAYS_A_DAY, STUDENTS = 20, 1250, 50000
MODES = [["--csv"], ["--check"], ["--stays", "--csv"], ["--summary=student", "--csv"],
         ["--summary=month", "--csv"], ["--report"]]
FIRST = datetime.date(2016, 9, 1)

# Each student's texts as stored (number, class, name, each up to its NUL).
TEXTS = [struct.pack("<20s20s28s", b"S%05d" % s, b"C%02d" % (s % 40), b"Name%d" % (s % 5000))
         for s in range(STUDENTS)]
TIMES = struct.Struct("<iiii")


def day_file(room, day):
    """A room's day: each stay saved before its bill and after it; the
    students of each day are the campus's own, coming back on other days."""
    parts = []
    for k in range(STAYS_A_DAY):
        texts = TEXTS[(k + 131 * day + 7919 * room) % STUDENTS]
        begin = (8 + k % 10, (k // 10) % 60)
        parts.append(texts + TIMES.pack(begin[0], begin[1], 0, 0))
        parts.append(texts + TIMES.pack(begin[0], begin[1], begin[0] + 1, (k * 7) % 60))
    return b"".join(parts)


def write_campus(folder, days):
    rooms = []
    for r in range(ROOMS):
        room = os.path.join(folder, "room%02d" % r)
        os.makedirs(room)
        for d in range(days):
            path = os.path.join(room, (FIRST + datetime.timedelta(d)).isoformat() + ".txt")
            with open(path, "wb") as f:
                f.write(day_file(r, d))
        rooms.append(room)
    return rooms


def measure(launcher, command):
    start = time.perf_counter()
    p = subprocess.run([launcher, *command], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    took = time.perf_counter() - start
    peak = re.search(rb"peak_kib=(\d+)", p.stderr)
    return took, int(peak.group(1)) if peak else 0, p.returncode


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = os.path.join(sys.argv[1], "labdesk-records")
    launcher = os.path.join(sys.argv[1], "bench", "labdesk_peak_memory")
    millions = [float(m) for m in sys.argv[2:]] or [1, 10]
    for m in millions:
        days = max(1, round(m * 1e6 / (ROOMS * STAYS_A_DAY)))
        with tempfile.TemporaryDirectory(prefix="labdesk-bench-campus-") as d:
            start = time.perf_counter()
            rooms = write_campus(d, days)
            written = time.perf_counter() - start
            size = sum(os.path.getsize(os.path.join(room, f)) for room in rooms for f in os.listdir(room))
            print("campus: %d rooms x %d days, %d files, %s stays (%s records), %.2f GB, written in %.0f s"
                  % (ROOMS, days, ROOMS * days, format(ROOMS * days * STAYS_A_DAY, ","),
                     format(size // 84, ","), size / 1e9, written), flush=True)
            for mode in MODES:
                took, peak, status = measure(launcher, [program, *mode, *rooms])
                said = "" if status in (0, 1) else "   (ended with status %d)" % status
                print("  %-23s %8.2f s   peak %9.1f MiB%s" % (" ".join(mode), took, peak / 1024, said),
                      flush=True)
            shutil.rmtree(d, ignore_errors=True)


if __name__ == "__main__":
    main()
