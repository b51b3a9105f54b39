#!/usr/bin/env python3
"""Measures the desk program on a generated long day (see generate.py):
wall time, instructions, peak memory, system calls and heap allocations.
bench/run builds the Release program and calls this.

usage: bench/measure.py BUILD_DIR [ROUNDS] [RUNS]"""

import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import generate

OUTPUT_BUFFER = 64 * 1024  # the desk's output buffer: a write when it is full


def run_timed(program, day, workdir, seed):
    shutil.copy(seed, os.path.join(workdir, "jifang.txt"))
    with open(day, "rb") as stdin:
        start = time.perf_counter()
        p = subprocess.run([program], stdin=stdin, stdout=subprocess.DEVNULL, cwd=workdir)
        elapsed = time.perf_counter() - start
    if p.returncode != 0:
        sys.exit("%s ended with status %d" % (program, p.returncode))
    return elapsed


def peak_kib(launcher, program, day, workdir, seed):
    shutil.copy(seed, os.path.join(workdir, "jifang.txt"))
    with open(day, "rb") as stdin:
        p = subprocess.run([launcher, program], stdin=stdin, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, cwd=workdir, check=True)
    return int(re.search(rb"peak_kib=(\d+)", p.stderr).group(1))


def valgrind(tool_args, program, day, workdir, seed):
    shutil.copy(seed, os.path.join(workdir, "jifang.txt"))
    with open(day, "rb") as stdin:
        p = subprocess.run(["valgrind", *tool_args, program], stdin=stdin, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, cwd=workdir, check=True)
    return p.stderr.decode()


def instructions(program, day, workdir, seed):
    log = valgrind(["--tool=callgrind", "--callgrind-out-file=/dev/null"], program, day, workdir, seed)
    return int(re.search(r"Collected : (\d+)", log).group(1))


def heap_allocations(program, day, workdir, seed):
    log = valgrind(["--tool=memcheck"], program, day, workdir, seed)
    return int(re.search(r"total heap usage: ([\d,]+) allocs", log).group(1).replace(",", ""))


def system_calls(program, day, workdir, seed):
    """Reads of standard input, writes to standard output, and every call made
    on the data file between its open and its close."""
    shutil.copy(seed, os.path.join(workdir, "jifang.txt"))
    log = os.path.join(workdir, "calls")
    with open(day, "rb") as stdin:
        subprocess.run(["strace", "-o", log, "-e", "trace=all", "-e", "signal=none", program],
                       stdin=stdin, stdout=subprocess.DEVNULL, cwd=workdir, check=True)
    counts = {"stdin_reads": 0, "stdout_writes": 0, "full_buffer_writes": 0, "opens": 0,
              "data_reads": {}, "data_other": {}}
    data_fd = None
    call = re.compile(r'^(\w+)\((\d+|AT_FDCWD, "jifang\.txt")?[^)]*\)?.*= (-?\d+)')
    for line in open(log):
        m = call.match(line)
        if not m:
            continue
        name, first, result = m.group(1), m.group(2), int(m.group(3))
        if name == "openat" and first and "jifang" in first and result >= 0:
            counts["opens"] += 1
            data_fd = str(result)
        elif data_fd is not None and first == data_fd:
            if name == "read":
                counts["data_reads"][result] = counts["data_reads"].get(result, 0) + 1
            else:
                counts["data_other"][name] = counts["data_other"].get(name, 0) + 1
            if name == "close":
                data_fd = None
        elif name == "read" and first == "0":
            counts["stdin_reads"] += 1
        elif name == "write" and first == "1":
            counts["stdout_writes"] += 1
            counts["full_buffer_writes"] += result == OUTPUT_BUFFER
    return counts


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    program = os.path.join(build, "labdesk")
    empty_program = os.path.join(build, "bench", "labdesk_empty_program")
    launcher = os.path.join(build, "bench", "labdesk_peak_memory")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 9
    operations = generate.ARRIVALS + 4 * rounds
    lookups_and_bills = 4 * rounds

    workdir = tempfile.mkdtemp(prefix="labdesk-bench-")
    try:
        generate.main_into(workdir, rounds)
        day = os.path.join(workdir, "day.txt")
        seed = os.path.join(workdir, "seed")
        os.replace(os.path.join(workdir, "jifang.txt"), seed)
        close_only = os.path.join(workdir, "close.txt")
        with open(close_only, "wb") as f:
            f.write(b"8\n")

        wall = statistics.median(run_timed(program, day, workdir, seed) for _ in range(runs))
        peak = statistics.median(peak_kib(launcher, program, day, workdir, seed) for _ in range(runs))
        empty_peak = statistics.median(peak_kib(launcher, empty_program, close_only, workdir, seed)
                                       for _ in range(runs))
        total = instructions(program, day, workdir, seed)
        start_up = instructions(program, close_only, workdir, seed)
        allocs = heap_allocations(program, day, workdir, seed)
        allocs_start_up = heap_allocations(program, close_only, workdir, seed)
        calls = system_calls(program, day, workdir, seed) if shutil.which("strace") else None
        out_bytes = len(subprocess.run([program], stdin=open(day, "rb"), capture_output=True,
                                       cwd=workdir).stdout)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)

    print("session: %d operations (29 arrivals, %d lookups and bills), %d bytes printed"
          % (operations, lookups_and_bills, out_bytes))
    print("wall time, median of %d runs:      %.1f ms" % (runs, wall * 1000))
    print("instructions (callgrind):          %d in all, %d for start-up and close"
          % (total, start_up))
    print("instructions per operation:        %d  (%.2f per byte printed)"
          % ((total - start_up) // operations, (total - start_up) / out_bytes))
    print("peak resident memory, median:      %d KiB (an empty C++ program: %d KiB)"
          % (peak, empty_peak))
    print("heap allocations:                  %d in the dialogue (%d in all, %d at start-up)"
          % (allocs - allocs_start_up, allocs, allocs_start_up))
    if calls is None:
        print("system calls:                      strace is not installed")
        return
    print("reads of standard input:           %d" % calls["stdin_reads"])
    print("writes to standard output:         %d: %d of a full %d-byte buffer, %d before a read"
          % (calls["stdout_writes"], calls["full_buffer_writes"], OUTPUT_BUFFER,
             calls["stdout_writes"] - calls["full_buffer_writes"]))
    print("data file opens:                   %d for %d lookups and bills"
          % (calls["opens"], lookups_and_bills))
    print("data file reads by size:           %s" % ", ".join(
        "%d x %d bytes" % (n, size) for size, n in sorted(calls["data_reads"].items())))
    print("other calls on the data file:      %s" % (", ".join(
        "%d x %s" % (n, name) for name, n in sorted(calls["data_other"].items())) or "none"))


if __name__ == "__main__":
    main()
