#!/usr/bin/env python3
"""Appends blocks of records to jifang.txt in the working directory as the
desks built before the byte-range lock did with choice 7: under a whole-file
flock only, waited for at most 10 seconds; a torn tail cut off, then the
block written in one write and synced. Says "saved NAME" once each append is
done, as such a desk's report.

usage: flock_desk.py NAME...   (a block of 30 records a name: NAME.0 to NAME.29)
A NAME ending in ! is a desk killed inside that append: a part of the block
is written, and the desk ends there with SIGKILL, holding the lock."""

import fcntl
import os
import signal
import sys
import time

from desk import RECORD_SIZE, stored, students


def block(name):
    return stored(students(no=name + b".%d", klass=b"OLD", name=b"Flock"))


def append(data, killed):
    fd = os.open("jifang.txt", os.O_RDWR | os.O_APPEND | os.O_CREAT, 0o666)
    try:
        deadline = time.monotonic() + 10
        while True:
            try:
                fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
                break
            except BlockingIOError:
                if time.monotonic() > deadline:
                    return False
                time.sleep(0.001)
        length = os.fstat(fd).st_size
        if length % RECORD_SIZE:
            os.ftruncate(fd, length - length % RECORD_SIZE)
        if killed:
            os.write(fd, data[:len(data) // 2 + 42])
            os.kill(os.getpid(), signal.SIGKILL)
        os.write(fd, data)
        os.fsync(fd)
        fcntl.flock(fd, fcntl.LOCK_UN)
        return True
    finally:
        os.close(fd)


for name in sys.argv[1:]:
    if append(block(name.rstrip("!").encode()), name.endswith("!")):
        print("saved", name, flush=True)
