#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus: real desk sessions, each a file whose first
byte says what jifang.txt holds at the start ("n": no file; a byte value up
to 84: that many of the next bytes, so "T" is one whole record) and whose rest
is what the attendant types.

Run it from anywhere; it rewrites tests/fuzz/corpus/seed-* only. Beside the
seeds lie found-* (inputs the fuzzer found that reach code the seeds do not,
merged in with -merge=1 -use_counters=0) and crash-* (inputs it once failed
on), which are never rewritten."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from desk import record  # noqa: E402  the record layout the e2e tests use


ANN = record(b"B7", b"EE2", b"Ann", (9, 5))
BILLED = record(b"B7", b"EE2", b"Ann", (9, 5), (11, 40))
NO_NUL = record(b"N" * 20, b"K" * 20, b"M" * 28, (23, 59), (-1, 2**31 - 1))
GBK_NAME = "张伟".encode("gbk")

ENTRY = b"A1\nCS1\nZoe\n8:30\n"
SESSIONS = {
    # Every menu choice, one answer per line.
    "every-choice": (None, b"1\n" + ENTRY + b"2\nA1\n3\nCS1\n4\nZoe\n5\nA1\n9:45\n6\nA2\nCS1\nBo\n9:00\n7\n8\n"),
    "close": (None, b"8\n"),
    "add-to-file-empty": (None, b"7\n8\n"),
    # Answers typed ahead on the choice's own line.
    "typed-ahead": (ANN, b"1 A1 CS1 Zoe 8:30 6 A2 CS1 Bo 9:00\n5 B7 10:05 2 B7 3 EE2 4 Ann 7 8\n"),
    "gbk-name": (None, b"6 C9 \xb8\xdf\xd2\xbb " + GBK_NAME + b" 13:00\n4 " + GBK_NAME + b"\n5 C9 14:30\n8\n"),
    "long-words": (None, b"1 " + b"N" * 20 + b"\nA1 " + b"K" * 20 + b"\nCS1 " + b"M" * 28 + b"\nZoe 8:30\n2 "
                   + b"k" * 100 + b"\nA1\n8\n"),
    "huge-numbers": (None, b"99999999999\n-2147483648\n2147483647\n1 A1 CS1 Zoe -2147483648:-2147483648\n"
                     b"5 A1 2147483647:2147483647\n5 A1 +0:-0\n8\n"),
    "missing-colons": (None, b"1 A1 CS1 Zoe 830\n8 30\n8-30\n8:\n:30\n8:30\n5 A1 1030\n10:30\n8\n"),
    "signs-alone": (None, b"-\n+x\n- 5\n1 A1 CS1 Zoe +\n-8:+30\n8\n"),
    "loaded-record": (BILLED, b"2 B7\n5 B7 12:00\n6 A1 CS1 Zoe 8:30\n7\n8\n"),
    "no-nul-fields": (NO_NUL, b"2 " + b"N" * 20 + b"\n3 " + b"K" * 20 + b"\n4 " + b"M" * 28 + b"\n5 "
                      + b"N" * 20 + b" 0:0\n7\n8\n"),
    "short-file": (ANN[:40], b"2 B7\n6 A1 CS1 Zoe 8:30\n8\n"),
    "full-table": (ANN, b"".join(b"1 N%d C S%d 8:%d\n" % (k, k, k) for k in range(30))
                   + b"1\n6\n2 N3\n3 C\n5 B7 9:10\n7\n8\n"),
    "crlf": (None, b"1\r\nA1\r\nCS1\r\nZoe\r\n8:30\r\n2\r\nA1\r\n8\r\n"),
    "binary-noise": (None, b"\x00\xff\x1b[A\t\v\f1 \x00\x01 \x80\x81 \xfe 1:1\n8\n"),
}
# End of input at every prompt of a full pass through the choices.
FULL = b"1 A1 CS1 Zoe 8:30 2 A1 3 CS1 4 Zoe 5 A1 9:45 6 A2 CS1 Bo 9:00 7 8"
for cut in range(len(FULL)):
    if cut == 0 or FULL[cut - 1:cut] == b" " or FULL[cut - 1:cut] == b":":
        SESSIONS["ends-at-%02d" % cut] = (None, FULL[:cut])


def main():
    os.makedirs(CORPUS, exist_ok=True)
    for name in os.listdir(CORPUS):
        if name.startswith("seed-"):
            os.remove(os.path.join(CORPUS, name))
    for name, (data, typed) in SESSIONS.items():
        head = b"n" if data is None else bytes([len(data)]) + data
        with open(os.path.join(CORPUS, "seed-" + name), "wb") as f:
            f.write(head + typed)
    print("wrote %d seed inputs to %s" % (len(SESSIONS), CORPUS))


if __name__ == "__main__":
    main()
