#!/usr/bin/env python3
"""Writes the seed corpus of the labdesk-records fuzzer: data files made by
running the desk through real sessions (every kind of stay the account tells
apart), those files torn at an append that never finished, and files that
are no desk's (a picture, a CSV export, text with no NUL).

Usage: tests/fuzz/make_records_corpus.py [LABDESK]   (default: build/labdesk)
It rewrites tests/fuzz/records_corpus/seed-* only; crash-* and found-* beside
them are never rewritten."""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
CORPUS = os.path.join(HERE, "records_corpus")
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from desk import RECORD_SIZE, record  # noqa: E402  the record layout the e2e tests use

GBK_NAME = "张伟".encode("gbk")
UTF8_NAME = "陆伟".encode("utf-8")

# Sessions typed at the desk; each leaves the jifang.txt it wrote. Each begins
# with a student of another day, so that the file's first record, which
# billing and lookups load into the spare slot, is not one billed later.
OLD = b"6 Z0 OLD Old 7:00\n"
SESSIONS = {
    # Arrivals saved at once (6), bills, then every record saved again (7).
    "day": OLD + b"6 A1 CS1 Ann 8:00\n6 B2 CS1 Bo 8:30\n6 C3 EE2 Cy 9:15\n5 A1 9:00\n5 B2 10:45\n7\n8\n",
    # A bill of the file's first record, then a lookup before an entry: the
    # entry takes the spare slot's end.
    "inherited": b"6 A1 CS1 Ann 8:00\n5 A1 9:00 9:00\n7\n3 CS1\n1 B2 CS1 Bo 10:00\n7\n8\n",
    # One student back in the afternoon, billed for both; then billed again.
    "came-back": OLD + b"6 A1 CS1 Ann 8:00\n6 A1 CS1 Ann 13:00\n5 A1 14:00 14:00\n7\n5 A1 15:30 15:30\n7\n8\n",
    # A class and a name typed two ways, in the room twice at once.
    "typed-two-ways": OLD + b"6 A1 CS1 Ann 8:00\n6 A1 cs1 Ann 8:10\n6 B2 CS1 Bo 9:00\n6 B2 CS1 bo 9:00\n"
                      b"5 B2 9:30 9:30\n7\n8\n",
    "gbk-names": OLD + b"6 G1 \xb8\xdf\xd2\xbb " + GBK_NAME + b" 13:00\n5 G1 14:30\n7\n8\n",
    "utf8-names": OLD + b"6 U1 CS1 " + UTF8_NAME + b" 7:05\n5 U1 23:59\n7\n8\n",
    # Times no clock shows, and ends before their begins.
    "odd-times": OLD + b"6 O1 CS1 Ann 25:70\n6 O2 CS1 Bo -2147483648:2147483647\n5 O1 8:00\n"
                 b"6 O3 CS1 Cy 10:00\n5 O3 9:00\n7\n8\n",
    # Texts as long as the desk takes: a NUL in the last byte of each field.
    "full-fields": OLD + b"6 " + b"N" * 19 + b" " + b"K" * 19 + b" " + b"M" * 27 + b" 8:30\n5 " + b"N" * 19
                   + b" 9:30\n8\n",
    # Thirty students, all saved at once, a few billed.
    "full-table": b"".join(b"1 N%d C%d S%d %d:%02d\n" % (k, k % 4, k, 8 + k % 10, k) for k in range(30))
                  + b"5 N3 18:00\n5 N7 19:10\n7\n8\n",
}


def desk_file(program, typed):
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([program], input=typed, cwd=work, stdout=subprocess.DEVNULL,
                       timeout=30, check=True)
        with open(os.path.join(work, "jifang.txt"), "rb") as f:
            return f.read()


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "labdesk")
    seeds = {name: desk_file(program, typed) for name, typed in SESSIONS.items()}
    day = seeds["day"]
    # Torn by an append that never finished: inside a record, and after one byte of one.
    seeds["torn"] = day[:3 * RECORD_SIZE + 30]
    seeds["torn-one-byte"] = day[:RECORD_SIZE + 1]
    seeds["shorter-than-a-record"] = day[:40]
    # Files that are no desk's, named by mistake.
    seeds["foreign-png"] = b"\x89PNG\r\n\x1a\n" + bytes(range(256)) * 2
    seeds["foreign-csv"] = b"no,class,name,begin,end\r\nA1,CS1,Ann,8:00,9:00\r\n" * 4
    seeds["foreign-after-records"] = day[:2 * RECORD_SIZE] + b"x" * RECORD_SIZE
    # A record of no NUL at all in its texts, by hand: no desk writes one.
    seeds["no-nul-by-hand"] = record(b"N" * 20, b"K" * 20, b"M" * 28, (23, 59), (-1, 2**31 - 1)) + day[:84]

    os.makedirs(CORPUS, exist_ok=True)
    for name in os.listdir(CORPUS):
        if name.startswith("seed-"):
            os.remove(os.path.join(CORPUS, name))
    for name, data in seeds.items():
        with open(os.path.join(CORPUS, "seed-" + name), "wb") as f:
            f.write(data)
    print("wrote %d seeds to %s" % (len(seeds), os.path.relpath(CORPUS)))


if __name__ == "__main__":
    main()
