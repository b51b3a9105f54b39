#!/usr/bin/env python3
"""Measures labdesk-records --now and --watch on an open day of RECORDS
records as desks with --save-bills leave it: two arrivals a bill, from 7 to
21 o'clock. --now: the instructions callgrind counts, as a table, as CSV and
for one --student (and --version's, the start alone). --watch: the CPU time
it uses, in a pseudo-terminal, over SECONDS with nothing written, at a time
given and on the clock's (which draws once a minute), from the first field
of /proc/PID/schedstat.

usage: bench/now.py BUILD_DIR [RECORDS] [SECONDS]
       (defaults: 10000 records, 60 seconds; BUILD_DIR as the bench preset
       makes it, with its labdesk-records)"""

import os
import pty
import random
import re
import select
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from desk import record  # noqa: E402  the record layout the e2e tests use


def write_day(path, count):
    rng = random.Random(1)
    records, stays = [], []
    k = 0
    while len(records) < count:
        begin = (7 + (k * 7 // 60) % 14, (k * 7) % 60)
        stay = (b"S%05d" % k, b"CS%d" % (k % 12), "学生%d".encode() if k % 3 == 0 else b"Name%d" % k, begin)
        records.append(record(*stay))
        stays.append(stay)
        if k % 2 == 0 and len(records) < count:
            billed = stays[rng.randrange(len(stays))]
            records.append(record(*billed, (min(23, billed[3][0] + 1), billed[3][1])))
        k += 1
    with open(path, "wb") as f:
        f.write(b"".join(records))


def instructions(program, args, cwd):
    p = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", program, *args],
                       cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True)
    return int(re.search(rb"Collected : (\d+)", p.stderr).group(1))


def quiet_cpu(program, args, cwd, seconds):
    """The CPU seconds --watch uses over `seconds` after its first drawing."""
    master, slave = pty.openpty()
    p = subprocess.Popen([program, *args], stdin=slave, stdout=slave, stderr=slave, cwd=cwd)
    seen = b""
    deadline = time.monotonic() + 60
    while b"seated at" not in seen and time.monotonic() < deadline:
        if select.select([master], [], [], 1)[0]:
            seen += os.read(master, 1 << 20)

    def cpu():
        with open("/proc/%d/schedstat" % p.pid) as f:
            return int(f.read().split()[0]) / 1e9

    start, end = cpu(), time.monotonic() + seconds
    while (left := end - time.monotonic()) > 0:
        if select.select([master], [], [], left)[0]:
            os.read(master, 1 << 20)
    used = cpu() - start
    os.write(master, b"q")
    p.wait(timeout=60)
    os.close(master)
    os.close(slave)
    return used


def main():
    build = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 60
    program = os.path.abspath(os.path.join(build, "labdesk-records"))
    with tempfile.TemporaryDirectory(prefix="labdesk-bench-now-") as folder:
        write_day(os.path.join(folder, "jifang.txt"), count)
        print("open day: %d records" % count)
        for args in (["--now=21:00"], ["--now=21:00", "--csv"], ["--now=21:00", "--student=S00042"],
                     ["--version"]):
            print("  %-34s %14s instructions" % (" ".join(args), format(instructions(program, args, folder), ",")))
        for args in (["--now=21:00", "--watch"], ["--now", "--watch"]):
            print("  %-34s %.6f s CPU over %g quiet seconds"
                  % (" ".join(args), quiet_cpu(program, [*args, folder], folder, seconds), seconds))


if __name__ == "__main__":
    main()
