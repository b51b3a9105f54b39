"""labdesk-records, run as a user would run it, on data files that the desk
program itself writes or that the tests build from the record layout."""

import csv as csv_module
import datetime
import html.parser
import html as html_module
import json
import io
import os
import pwd
import re
import resource
import shutil
import signal
import struct
import subprocess
import threading
import time
import unicodedata
import unittest
import zipfile
import zlib

from desk import (PATIENCE, ADDSTU, CANNOT_WRITE, COVERAGE, NO, OPENPYXL, PAUSE, RECORD_SIZE, RECORDS, SOFFICE,
                  SSCONVERT, ZOE, close_days, ctest_entry, gnumeric_recalculated_sheets, limit_file_size, numbers_in,
                  put_file, recalculated_sheets, record, records, run, students, typed, workbook_cells,
                  workbook_printing, workbook_tables, workdir, WINE)

VERSION = os.environ.get("LABDESK_VERSION", "")
BROWSER = shutil.which("chromium-headless-shell") or shutil.which("chromium")
WORKBOOKS = os.environ.get("LABDESK_WORKBOOKS", "") in ("1", "ON", "TRUE")
INSTRUMENTED = os.environ.get("LABDESK_INSTRUMENTED", "") in ("1", "ON", "TRUE")



CSV_HEADER = b"day,file,position,no,class,name,begin,end,minutes,amount\r\n"
STAY_CSV_HEADER = b"day,file,no,class,name,begin,end,minutes,amount,copies,status,ends\r\n"


def columns_of(text):
    """The columns a terminal gives a text: two for a wide character of UTF-8;
    bytes that are not UTF-8 are GBK, two bytes and two columns a character."""
    try:
        decoded = text.decode()
    except UnicodeDecodeError:
        return len(text)
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in decoded)


def row(position, no, klass, name, begin, end=b"", minutes=b"", amount=b"", odd=b""):
    """A record's cells as the listing shows them, with what is odd about its times."""
    return (b"%d" % position, no, klass, name, begin, end, minutes, amount), odd


def listing(*rows):
    """The table of the records as the listing lays it out, without its count:
    each column as wide as its head and its widest value, numbers and times to
    the right, two blanks between columns, what is odd last, no blanks at the
    end of a line."""
    heads = (b"#", b"No", b"Class", b"Name", b"Begin", b"End", b"Minutes", b"Amount")
    right = (True, False, False, False, True, True, True, True)
    widths = [max(columns_of(cells[k]) for cells in [heads] + [r[0] for r in rows]) for k in range(len(heads))]
    lines = []
    for cells, odd in [(heads, b"")] + list(rows):
        padded = [b" " * (widths[k] - columns_of(c)) + c if right[k] else c + b" " * (widths[k] - columns_of(c))
                  for k, c in enumerate(cells)]
        lines.append((b"  ".join(padded) + (b"  odd: " + odd if odd else b"")).rstrip(b" ") + b"\n")
    return b"".join(lines)


@unittest.skipUnless(RECORDS, "labdesk-records was not built")
class Tool(unittest.TestCase):
    def setUp(self):
        self.dir = workdir(self, "labdesk-records-")

    def records(self, *args, data=None, stdin=b"", preexec=None):
        return records(*args, cwd=self.dir, data=data, stdin=stdin, preexec=preexec)

    def put(self, name, data):
        """Writes the file `name` (of this test's folder) with `data`."""
        return put_file(self.dir, name, data)

    def read(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def path(self, name):
        return os.path.join(self.dir, name)

    def where(self, name="jifang.txt", shown=None):
        """The day and file fields that begin a CSV row of the file `name`:
        a file whose path names no date is of the day it was last written."""
        modified = os.stat(os.path.join(self.dir, name)).st_mtime
        return time.strftime("%Y-%m-%d", time.localtime(modified)).encode() + b"," + (shown or name.encode()) + b","


ANN_BILLED = record(b"B7", b"EE2", b"Ann", (9, 5), (11, 40))


class Listing(Tool):
    def test_a_file_the_desk_wrote_is_listed_in_file_order(self):
        # Zoe is appended before her bill (end 0:00), then again with it by choice 7.
        # The bill asks twice: she is in the table and first in the file.
        desk = run(b"6 A1 CS1 Zoe 8:30\n5 A1 10:05 10:05\n7\n8\n")
        r = self.records(data=desk.data)
        # Each column as wide as its head or its widest value.
        self.assertEqual(r.out, b"#  No  Class  Name  Begin    End  Minutes  Amount\n"
                                b"1  A1  CS1    Zoe    8:30\n"
                                b"2  A1  CS1    Zoe    8:30  10:05       95    9.50\n"
                                b"2 records\n")
        self.assertEqual((r.status, r.err), (0, b""))

    def test_times_minutes_and_amounts(self):
        cases = [  # begin, end, and how they show with the minutes, the amount and what is odd
            ((9, 5), (11, 40), b"9:05", b"11:40", b"155", b"15.50", b""),
            ((23, 0), (1, 0), b"23:00", b"1:00", b"-1320", b"-132.00", b"end before begin"),
            ((8, 0), (8, 1), b"8:00", b"8:01", b"1", b"0.10", b""),
            ((0, 0), (0, 59), b"0:00", b"0:59", b"59", b"5.90", b""),
            ((8, 75), (9, -5), b"8:75", b"9:-5", b"-20", b"-2.00", b"minute, end before begin"),
            ((24, 0), (25, 0), b"24:00", b"25:00", b"60", b"6.00", b"hour"),
            ((-2147483648, -2147483648), (2147483647, 2147483647), b"-2147483648:-2147483648",
             b"2147483647:2147483647", b"261993004995", b"26199300499.50", b"hour, minute"),
        ]
        for begin, end, *shown, odd in cases:
            with self.subTest(begin=begin, end=end):
                r = self.records(data=record(b"A1", b"CS1", b"Zoe", begin, end))
                self.assertEqual(r.out, listing(row(1, b"A1", b"CS1", b"Zoe", *shown, odd=odd)) + b"1 record\n")

    def test_an_end_time_of_midnight_is_no_bill(self):
        r = self.records(data=record(b"A1", b"CS1", b"Zoe", (22, 0), (0, 0)))
        self.assertEqual(r.out.splitlines()[1], b"1  A1  CS1    Zoe   22:00")

    def test_texts_stop_at_their_nul_or_their_width(self):
        full = bytearray(record(b"N" * 20, b"K" * 20, b"M" * 28, (9, 0)))
        tail = bytearray(record(b"A1", b"CS1", b"Zoe", (9, 0)))
        tail[NO.start + 3:NO.stop] = b"x" * 17  # bytes after the NUL are not the text
        r = self.records("--force", data=bytes(full) + bytes(tail))  # no desk leaves a text without its NUL
        self.assertEqual(r.out, listing(row(1, b"N" * 20, b"K" * 20, b"M" * 28, b"9:00"),
                                        row(2, b"A1", b"CS1", b"Zoe", b"9:00")) + b"2 records\n")

    def test_control_bytes_are_shown_as_question_marks_in_the_table(self):
        r = self.records("--force", data=record(b"A\n1", b"\x1b[2J", b"Zoe\x7f", (9, 0)))
        self.assertEqual(r.out, listing(row(1, b"A?1", b"?[2J", b"Zoe?", b"9:00")) + b"1 record\n")

    def test_an_empty_file_and_standard_input(self):
        self.assertEqual(self.records(data=b"").out, b"#  No  Class  Name  Begin  End  Minutes  Amount\n0 records\n")
        r = self.records("-", stdin=ZOE)
        self.assertEqual(r.out, listing(row(1, b"A1", b"CS1", b"Zoe", b"8:30")) + b"1 record\n")
        # Read ahead to size the table, standard input is still listed once, whole.
        r = self.records("-", "jifang.txt", stdin=ZOE + ANN_BILLED, data=ZOE)
        self.assertEqual(r.out.count(b"  Zoe "), 2)
        self.assertEqual(r.out.count(b"  Ann "), 1)

    def test_a_torn_tail_is_named_and_not_listed(self):
        r = self.records(data=ZOE + ANN_BILLED[:30])
        self.assertEqual(r.out, listing(row(1, b"A1", b"CS1", b"Zoe", b"8:30")) + b"1 record\n")
        self.assertEqual(r.err, b"labdesk-records: jifang.txt: a torn piece of 30 bytes at offset 84"
                         b" is not listed\n")
        self.assertEqual(r.status, 1)


class Gbk(Tool):
    ZHANG_WEI = "张伟".encode("gbk")

    def test_names_typed_in_gbk_are_shown_in_utf8_and_aligned_by_columns(self):
        desk = run(b"6 B7 EE2 " + self.ZHANG_WEI + b" 9:05\n8\n")
        name = "张伟".encode()
        for args in [(), ("--from-gbk",), ("--encoding=gbk",)]:
            with self.subTest(args=args):
                r = self.records(*args, data=desk.data)
                self.assertEqual(r.out, listing(row(1, b"B7", b"EE2", name, b"9:05")) + b"1 record\n")
                self.assertEqual(r.out.splitlines()[1], "1  B7  EE2    张伟   9:05".encode())
        self.assertEqual(self.records("--encoding=bytes", data=desk.data).out,
                         listing(row(1, b"B7", b"EE2", self.ZHANG_WEI, b"9:05")) + b"1 record\n")

    def test_bytes_that_do_not_convert_become_replacement_characters(self):
        fffd = "\ufffd".encode()
        # 0xFF starts no character; a lone 0xD5 is cut off by the field's end.
        r = self.records("--from-gbk", "--csv", data=record(b"\xffA", b"EE2", b"Ann\xd5", (9, 5)))
        self.assertEqual(r.out, CSV_HEADER + self.where() + b"1," + fffd + b"A,EE2,Ann" + fffd + b",9:05,,,\r\n")


    def test_what_did_not_convert_is_counted_once_for_each_text_shown(self):
        # One stay saved twice: the listing shows both records, the others the stay once,
        # however often a page or a summary shows its texts.
        saved = record(b"A1", b"EE2", b"Ann\xd5", (9, 5))
        data = saved + saved
        for args, count in [((), b"2 bytes"), (("--stays",), b"1 byte"), (("--summary",), b"1 byte"),
                            (("--stays", "--csv"), b"1 byte"), (("--report",), b"1 byte"), (("--check",), b"1 byte")]:
            with self.subTest(args=args):
                r = self.records("--from-gbk", *args, data=data)
                self.assertEqual(r.err, b"labdesk-records: jifang.txt: " + count
                                 + b" of text did not convert and show as U+FFFD\n")


class Csv(Tool):
    def test_rows_with_a_header_and_fields_quoted_where_needed(self):
        data = ANN_BILLED + record(b"A,1", b'C"S', b"Zo\r\ne", (8, 30))
        r = self.records("--csv", "--force", data=data)  # no desk types a CR or LF in a word
        self.assertEqual(r.out, CSV_HEADER + self.where() + b"1,B7,EE2,Ann,9:05,11:40,155,15.50\r\n"
                         + self.where() + b'2,"A,1","C""S","Zo\r\ne",8:30,,,\r\n')
        self.assertEqual(r.status, 0)


class SpreadsheetFormulas(Tool):
    def test_a_text_a_spreadsheet_would_run_is_written_with_an_apostrophe(self):
        # Typed at the desk or a file's name: =, +, -, @ at the start make a
        # formula (=HYPERLINK, =WEBSERVICE); the figures keep their sign.
        data = record(b"=1+1", b"-5", b"@SUM(A1)", (10, 0), (9, 0)) + record(b"+A1", b"CS1", b"Zoe", (8, 0))
        name = "=cmd.txt"
        self.put(name, data)
        r = self.records("--csv", name)
        guarded = self.where(name, b"'=cmd.txt")
        self.assertEqual(r.out.splitlines()[1:], [guarded + b"1,'=1+1,'-5,'@SUM(A1),10:00,9:00,-60,-6.00",
                                                  guarded + b"2,'+A1,CS1,Zoe,8:00,,,"])
        stays = self.records("--stays", "--csv", name).out.splitlines()
        self.assertTrue(stays[1].startswith(guarded + b"'=1+1,'-5,'@SUM(A1),10:00,"), stays[1])
        self.assertIn(guarded + b"2,0,1,0,0.00,2,", self.records("--summary=day", "--csv", name).out.splitlines())
        self.assertIn(b"'-5,1,0,0,0,0.00,0.0%,1,", self.records("--summary=class", "--csv", name).out.splitlines())
        self.assertIn(b"'+A1,Zoe,1,0,1,0,0.00", self.records("--summary=student", "--csv", name).out.splitlines())
        # --csv-raw keeps every text as stored.
        raw = self.records("--csv-raw", name).out.splitlines()
        self.assertEqual(raw[1], self.where(name) + b"1,=1+1,-5,@SUM(A1),10:00,9:00,-60,-6.00")


class Check(Tool):
    def test_whole_and_torn_files(self):
        # What needs attention first, then one line of what was checked: a
        # torn piece is named with its offset.
        cases = [  # bytes, what is said, status
            (b"", b"1 file: 0 records, 0 stays, 0 unbilled; nothing needs attention\n", 0),
            (ZOE, b"1 file: 1 record, 1 stay, 1 unbilled; nothing needs attention\n", 0),
            (ZOE * 3, b"1 file: 3 records, 1 stay, 1 unbilled; nothing needs attention\n", 0),
            (ZOE[:1], b"jifang.txt: a torn piece of 1 bytes at offset 0 was left out\n"
                      b"1 file: 0 records, 0 stays, 0 unbilled; 1 line above needs attention\n", 1),
            (ZOE * 2 + ZOE[:83], b"jifang.txt: a torn piece of 83 bytes at offset 168 was left out\n"
                                 b"1 file: 2 records, 1 stay, 1 unbilled; 1 line above needs attention\n", 1),
        ]
        for data, said, status in cases:
            with self.subTest(size=len(data)):
                r = self.records("--check", data=data)
                self.assertEqual((r.status, r.out, r.err), (status, said, b""))

    def test_records_no_desk_could_write_are_named(self):
        # (Without --force such a file is refused, as in every mode.)
        bad = [bytes(84), record(b"A" * 20, b"CS1", b"Zoe", (8, 0)), record(b"A 1", b"CS1", b"Zoe", (8, 0))]
        r = self.records("--check", "--force",
                         data=ZOE + b"".join(bad) + record(b"A1", b"CS1", b"Zoe", (25, 99)))
        said = b"is not one a desk could write (each text is one word, ended by a NUL)\n"
        self.assertEqual(r.out, b"jifang.txt: record 2 at offset 84 " + said
                         + b"jifang.txt: record 3 at offset 168 " + said
                         + b"jifang.txt: record 4 at offset 252 " + said
                         # record 2 begins at 0:00, after Zoe's 8:30
                         + b"jifang.txt: may hold several days: a stay begins at 0:00 after one began at 8:30;"
                         + b" keep one file a day\n"
                         + b"jifang.txt: A1 CS1 Zoe, 25:99: odd times (hour, minute); counted in no sum\n"
                         + b"1 file: 5 records, 5 stays, 4 unbilled; 2 lines above need attention\n")
        self.assertEqual(r.status, 0)

    def test_bytes_no_desk_could_begin_are_no_data_file_in_every_mode(self):
        # A picture, a text file long and short, and a desk's day with an
        # export pasted on its end: no append of a desk begins so.
        day = desk_file(DAY)
        png = b"\x89PNG\r\n\x1a\n" + bytes(range(256)) * 4
        text = (b"No,Class,Name\r\nA1,CS1,Zoe\r\n" * 40)[:840]
        whole = len(day) // 84
        cases = [(png, 1), (text, 1), (text[:22], 1), (day + b"A1,CS1\r\n", whole + 1),
                 (day + b"A1".ljust(20, b"\0") + b"CS 1", whole + 1)]
        for data, first in cases:
            for mode in ("--check", "--stays", "--summary", "--list"):
                with self.subTest(size=len(data), mode=mode):
                    r = self.records(*[m for m in [mode] if m != "--list"], data=data)
                    self.assertEqual((r.status, r.err), (2, b"labdesk-records: jifang.txt: not a data file of the"
                                                         b" desk (record %d at offset %d)\n" % (first, 84 * (first - 1))))
                    if mode == "--check":
                        self.assertEqual(r.out, b"")
        # A piece a desk's append could have begun is torn, as before (what
        # follows a NUL may be anything).
        r = self.records("--check", data=day + b"A1\0C S".ljust(20, b"\0") + b"CS")
        self.assertEqual((r.status, r.out.splitlines()[0]),
                         (1, b"jifang.txt: a torn piece of 22 bytes at offset %d was left out" % (84 * whole)))

    def test_a_file_written_past_its_buffer_is_read_whole(self):
        # More records than one read takes, with the torn piece far from the start.
        r = self.records("--check", data=ZOE * 2000 + b"x")
        self.assertEqual(r.out, b"jifang.txt: a torn piece of 1 bytes at offset 168000 was left out\n"
                         b"1 file: 2000 records, 1 stay, 1 unbilled; 1 line above needs attention\n")


class CommandLine(Tool):
    def test_help_and_version(self):
        r = self.records("--help")
        self.assertTrue(r.out.startswith(b"Usage: labdesk-records "), r.out)
        self.assertIn(b"--from-gbk", r.out)
        self.assertIn(b"(the rule: STAYS in\n               labdesk-records(1))", r.out)
        manual = b"labdesk-records.txt, beside the program," if WINE else b"labdesk-records(1)"
        self.assertTrue(r.out.endswith(b"\n\nSee " + manual + b" for more.\n"), r.out)
        self.assertEqual(r.status, 0)
        r = self.records("--version")
        self.assertEqual(r.out.split(b"\n")[0], b"labdesk-records " + VERSION.encode())
        self.assertIn(b"\nCopyright (C) 2026 The labdesk developers\nLicense MIT", r.out)

    def test_usage_errors(self):
        for args in [("--bogus",), ("-x",), ("--check", "--csv"), ("--report", "--csv"),
                     ("--stays", "--summary"), ("--bom",), ("--encoding=latin1",),
                     ("--summary", "--csv"), ("--summary=year",), ("--xlsx",),
                     ("--from=2025-3-10",), ("--to=2025-02-30",), ("--from=2025-03-11", "--to=2025-03-10"),
                     ("--room=",),
                     ("--xlsx=a.xlsx", "--csv"), ("--xlsx=a.xlsx", "--encoding=bytes")]:
            with self.subTest(args=args):
                r = self.records(*args, data=ZOE)
                self.assertEqual((r.status, r.out), (2, b""))
                self.assertTrue(r.err.startswith(b"labdesk-records: "), r.err)
                self.assertIn(b"\nUsage: labdesk-records [--stays|--summary[=SCOPE]|--report|--xlsx=FILE|--check\n",
                              r.err)

    def test_a_value_after_a_space_and_the_short_help(self):
        data = record(b"A1", b"CS1", "张伟".encode("gbk"), (8, 0))
        self.assertEqual(self.records("--encoding", "gbk", data=data).out,
                         self.records("--encoding=gbk", data=data).out)
        self.assertIn("张伟".encode(), self.records("--encoding", "gbk", data=data).out)
        self.assertEqual(self.records("-h").out, self.records("--help").out)
        r = self.records("--encoding", data=data)
        self.assertEqual((r.status, r.out), (2, b""))

    def test_the_status_over_several_files_is_the_worst_of_them(self):
        self.put("whole", ZOE)
        self.put("torn", ZOE + ZOE[:10])
        for mode in [(), ("--stays",), ("--check",)]:
            for files, status in [(("whole", "whole"), 0), (("torn", "whole"), 1), (("whole", "torn"), 1),
                                  (("missing", "whole"), 2), (("torn", "missing", "whole"), 2)]:
                with self.subTest(mode=mode, files=files):
                    self.assertEqual(self.records(*mode, *files).status, status)

    def test_the_rows_of_a_file_come_before_what_is_said_of_its_torn_end(self):
        self.put("torn", ZOE + ZOE[:10])
        self.put("whole", ANN_BILLED)
        # Both streams into one pipe, as a terminal or a log would show them.
        p = subprocess.run([RECORDS, "--csv", "torn", "whole"], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, cwd=self.dir, timeout=PATIENCE)
        lines = p.stdout.splitlines()
        self.assertEqual(lines[1:], [self.where("torn") + b"1,A1,CS1,Zoe,8:30,,,",
                                     b"labdesk-records: torn: a torn piece of 10 bytes at offset 84 is not listed",
                                     self.where("whole") + b"1,B7,EE2,Ann,9:05,11:40,155,15.50"])

    def test_a_file_that_cannot_be_read_is_named_with_the_reason(self):
        os.mkdir(os.path.join(self.dir, "folder"))
        for args, said in [((), b"no file named, and " + os.path.realpath(self.dir).encode()
                                + b" holds neither jifang.txt nor a day's file in days"
                                  b" (the folder of labdesk --close-day=days)"),
                           (("folder",), b"folder: holds no day's file of the desk"),
                           (("--check", "--", "-missing"), b"-missing: " + os.strerror(2).encode())]:
            with self.subTest(args=args):
                r = self.records(*args)
                self.assertEqual((r.status, r.out, r.err), (2, b"", b"labdesk-records: " + said + b"\n"))

    def test_only_plain_files_and_standard_input_are_read(self):
        # /dev/zero would never end, a FIFO would wait for a writer: refused at once.
        os.symlink("/dev/zero", os.path.join(self.dir, "zero"))
        os.mkfifo(os.path.join(self.dir, "fifo"))
        for mode in [(), ("--check",), ("--stays",)]:
            for name in ("zero", "fifo"):
                with self.subTest(mode=mode, file=name):
                    r = self.records(*mode, name)
                    self.assertEqual((r.status, r.err),
                                     (2, b"labdesk-records: " + name.encode() + b": not a regular file\n"))
                    self.assertNotIn(b"1 ", r.out)  # nothing was read from it
        r = self.records("-", stdin=ZOE)
        self.assertEqual(r.status, 0)

    def test_a_failed_write_of_the_listing_is_an_error(self):
        self.put("jifang.txt", ZOE)
        with open("/dev/full", "wb") as full:
            p = subprocess.run([RECORDS], stdout=full, stderr=subprocess.PIPE, cwd=self.dir,
                               input=b"", timeout=PATIENCE)
        self.assertEqual(p.returncode, 2)
        self.assertIn(os.strerror(28).encode(), p.stderr)

    def test_the_file_is_never_written(self):
        path = self.put("jifang.txt", ZOE)
        os.chmod(path, 0o444)
        before = os.stat(path)
        self.assertEqual(self.records("--csv").status, 0)
        after = os.stat(path)
        self.assertEqual((after.st_size, after.st_mtime_ns), (before.st_size, before.st_mtime_ns))


class Streaming(Tool):
    def peak_kib(self, *args):
        p = subprocess.Popen([RECORDS, *args], cwd=self.dir, stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(p.pid, 0)
        self.assertEqual(os.waitstatus_to_exitcode(status), 0)
        return usage.ru_maxrss

    def test_memory_does_not_grow_with_the_file(self):
        self.put("small", ZOE)
        self.put("large", ANN_BILLED * 250_000)  # 21 MB
        for option in ["--check", "--csv"]:
            with self.subTest(option=option):
                self.assertLess(self.peak_kib(option, "large") - self.peak_kib(option, "small"), 1024)


ANN = record(b"B7", b"EE2", b"Ann", (9, 5))  # first in the file: unbilled, left from an earlier hour
# Zoe sits down (6), is billed at 10:05, saved (7), billed again at 10:35,
# saved again (7); then Bo sits down (6) and never pays.
DAY = b"6 A1 CS1 Zoe 8:30\n5 A1 10:05\n7\n5 A1 10:35\n7\n6 C3 EE2 Bo 9:00\n8\n"


def desk_file(stdin, data=ANN):
    """What the real desk leaves in jifang.txt after a session."""
    r = run(stdin, data=data)
    assert r.status == 0, r.err
    return r.data


class Stays(Tool):
    def test_copies_make_one_stay_billed_at_its_last_end(self):
        r = self.records("--stays", "--csv", data=desk_file(DAY))
        self.assertEqual(r.out, STAY_CSV_HEADER
                         + self.where() + b"B7,EE2,Ann,9:05,,,,1,unbilled,\r\n"
                         + self.where() + b"A1,CS1,Zoe,8:30,10:35,125,12.50,3,rebilled,10:05 10:35\r\n"
                         + self.where() + b"C3,EE2,Bo,9:00,,,,1,unbilled,\r\n")
        self.assertEqual((r.status, r.err), (0, b""))

    def test_the_table_of_stays_and_its_sum(self):
        r = self.records("--stays", data=desk_file(DAY))
        lines = r.out.splitlines()
        self.assertEqual(lines[0].split(), [b"No", b"Class", b"Name", b"Begin", b"End", b"Minutes",
                                            b"Amount", b"Copies", b"Status"])
        self.assertEqual(lines[2].split(), [b"A1", b"CS1", b"Zoe", b"8:30", b"10:35", b"125", b"12.50",
                                            b"3", b"rebilled"])
        self.assertEqual(lines[-1], b"3 stays: 1 billed, 2 unbilled, 125 minutes, 12.50")

    def test_the_summary_in_all_per_file_class_and_student(self):
        data = desk_file(DAY)
        csv = {scope: self.records("--summary=" + scope, "--csv", data=data).out
               for scope in ("total", "day", "class", "student")}
        # The students (each once) and the average stay (of the billed ones; empty with none) last.
        self.assertEqual(csv["total"], b"stays,billed,unbilled,minutes,amount,average_minutes\r\n3,1,2,125,12.50,125.0\r\n")
        self.assertEqual(csv["day"], b"day,file,stays,billed,unbilled,minutes,amount,students,average_minutes\r\n"
                         + self.where() + b"3,1,2,125,12.50,3,125.0\r\n")
        # the classes the most money first, the students in the order they first came
        self.assertEqual(csv["class"], b"class,stays,billed,unbilled,minutes,amount,share,students,average_minutes\r\n"
                         b"CS1,1,1,0,125,12.50,100.0%,1,125.0\r\n"
                         b"EE2,2,0,2,0,0.00,0.0%,2,\r\n")
        self.assertEqual(csv["student"], b"no,name,stays,billed,unbilled,minutes,amount\r\n"
                         b"B7,Ann,1,0,1,0,0.00\r\n"
                         b"A1,Zoe,1,1,0,125,12.50\r\n"
                         b"C3,Bo,1,0,1,0,0.00\r\n")
        # Summing a column of one scope's CSV gives the total, as a spreadsheet would.
        for scope in ("day", "class", "student"):
            rows = list(csv_module.reader(io.StringIO(csv[scope].decode())))
            minutes = rows[0].index("minutes")
            self.assertEqual(sum(int(row[minutes]) for row in rows[1:]), 125, scope)
        # A table shows each scope as a table of its own.
        table = self.records("--summary", data=data).out
        self.assertEqual([line for line in table.splitlines() if line and not line[:1].isspace()
                          and line.split()[0] in (b"In", b"Per")],
                         [b"In all", b"Per day", b"Per class, the most money first", b"Per student"])

    def test_thousands_of_stays_each_found_again_by_its_later_copy(self):
        # Far more stays and students than the first room of the index holds:
        # each later copy must still find its stay after the index has grown.
        count = 3000
        first = b"".join(record(b"S%d" % k, b"C%d" % (k % 7), b"N%d" % k, (8, k % 60)) for k in range(count))
        later = b"".join(record(b"S%d" % k, b"C%d" % (k % 7), b"N%d" % k, (8, k % 60), (9, k % 60))
                         for k in range(count))
        data = first + later
        self.assertEqual(self.records("--summary=total", "--csv", data=data).out.splitlines()[1],
                         b"3000,3000,0,180000,18000.00,60.0")
        self.assertEqual(len(self.records("--summary=class", "--csv", data=data).out.splitlines()), 1 + 7)
        lines = self.records("--summary=student", "--csv", data=data).out.splitlines()
        self.assertEqual(len(lines), 1 + count)
        self.assertEqual(lines[-1], b"S2999,N2999,1,1,0,60,6.00")

    def test_several_files_are_days_whose_stays_never_join(self):
        # (Two days alike byte for byte: their paths name the days, or one
        # would be taken for a copy of the other.)
        one_visit = b"6 A1 CS1 Zoe 8:30\n5 A1 9:00\n7\n8\n"
        mon, tue = "2025-03-10.txt", "2025-03-11.txt"
        for day in (mon, tue):
            self.put(day, desk_file(one_visit, data=ANN_BILLED))
        r = self.records("--stays", "--csv", mon, tue)
        self.assertEqual(r.out.count(b",A1,CS1,Zoe,8:30,9:00,30,3.00,2,billed,9:00\r\n"), 2)
        self.assertTrue(r.out.splitlines()[3].startswith(b"2025-03-11,2025-03-11.txt,"))
        self.assertEqual(self.records("--summary=total", "--csv", mon, tue).out.splitlines()[1],
                         b"4,4,0,370,37.00,92.5")
        r = self.records("--summary=day", "--csv", mon, tue)
        self.assertIn(b"2025-03-10,2025-03-10.txt,2,2,0,185,18.50,2,92.5\r\n2025-03-11,2025-03-11.txt,2,2,0,185,18.50,2,92.5\r\n",
                      r.out)
        # Each file's records are numbered from 1; a table names the file when there are several.
        r = self.records("--csv", mon, tue)
        self.assertTrue(r.out.startswith(CSV_HEADER + b"2025-03-10,2025-03-10.txt,1,B7,"), r.out)
        self.assertIn(b"\r\n2025-03-11,2025-03-11.txt,1,B7,", r.out)
        self.assertIn(b"File", self.records(mon, tue).out.splitlines()[0])
        self.assertNotIn(b"File", self.records(mon).out.splitlines()[0])

    def test_the_table_of_several_files_lines_up_behind_a_file_column(self):
        for day in ("mon", "tue"):
            self.put(day, ZOE if day == "mon" else ANN_BILLED)
        lines = self.records("--stays", "mon", "tue").out.splitlines()
        # Each column as wide as its head or its widest value, two blanks between.
        self.assertEqual(lines[:3], [b"File  No  Class  Name  Begin    End  Minutes  Amount  Copies  Status",
                                     b"mon   A1  CS1    Zoe    8:30" + b" " * 31 + b"1  unbilled",
                                     b"tue   B7  EE2    Ann    9:05  11:40      155   15.50       1  billed"])
        # A long path, as a drag and drop gives it, is named by its day or by
        # the shortest tail that tells it apart, and pushes no head out of line.
        week = os.path.join(self.dir, "owner", "Documents", "room", "week")
        for day in ("2025-03-10", "2025-03-11"):
            os.makedirs(os.path.join(week, day))
            put_file(os.path.join(week, day), "jifang.txt", ANN_BILLED)
        lines = self.records("--stays", os.path.join(week, "2025-03-10", "jifang.txt"),
                             os.path.join(week, "2025-03-11", "jifang.txt")).out.splitlines()
        self.assertEqual(lines[:3], [b"File        No  Class  Name  Begin    End  Minutes  Amount  Copies  Status",
                                     b"2025-03-10  B7  EE2    Ann    9:05  11:40      155   15.50       1  billed",
                                     b"2025-03-11  B7  EE2    Ann    9:05  11:40      155   15.50       1  billed"])

    def test_a_file_that_cannot_be_read_among_several(self):
        self.put("mon", ZOE)
        r = self.records("--stays", "--csv", "mon", "missing")
        self.assertEqual(r.status, 2)
        self.assertIn(self.where("mon") + b"A1,CS1,Zoe,8:30,,,,1,unbilled,\r\n", r.out)
        self.assertIn(b"labdesk-records: missing: ", r.err)


class WhatHappened(Tool):
    """The account read the way the desk made the file, on files the real
    desk writes, with the figures worked out by hand."""

    # Five days, one file each, each attendant with a habit of the desk's, and
    # what the bills took each day (worked out by hand).
    WEEK = {
        # saves with 7 at closing: 9.50 + 15.50
        "mon.txt": (b"1 A1 CS1 Zoe 8:30\n1 B7 EE2 Bob 9:05\n5 A1 10:05\n5 B7 11:40\n7\n8\n", b"25.00"),
        # an entry after a lookup takes the spare slot's end: 6.00 only
        "tue.txt": (b"1 A1 CS1 Ann 8:00\n5 A1 9:00\n7\n3 CS1\n1 B2 CS1 Bo 10:00\n7\n8\n", b"6.00"),
        # a student who came back: 6.00 + 12.00
        "wed.txt": (b"6 A1 CS1 Ann 8:00\n5 A1 9:00 9:00\n7\n2 ZZ\n6 A1 CS1 Ann 14:00\n"
                    b"5 A1 16:00 16:00 16:00\n7\n8\n", b"18.00"),
        # billed, saved, billed again by mistake, saved: the last counts, 12.50
        "thu.txt": (b"6 A1 CS1 Zoe 8:30\n5 A1 10:05 10:05\n7\n5 A1 10:35 10:35\n7\n8\n", b"12.50"),
        # every student saved with 6 and billed, then 7: 3.00 + 4.50
        "fri.txt": (b"6 A1 CS1 Zoe 8:00\n6 B2 EE2 Bo 8:30\n5 A1 8:30 8:30\n5 B2 9:15\n7\n8\n", b"7.50"),
    }

    def stays_of(self, stdin, data=None, *args):
        r = self.records("--stays", "--csv", *args, data=desk_file(stdin, data=data))
        self.assertEqual(r.status, 0, r.err)
        # no, begin, end, amount, status, ends
        return [(f[2], f[5], f[6], f[8], f[10], f[11]) for f in (line.split(b",") for line in r.out.splitlines()[1:])]

    def total_money(self, data):
        r = self.records("--summary=total", "--csv", data=data)
        return r.out.splitlines()[1].split(b",")[4]

    def test_an_end_that_came_with_the_spare_slot_is_no_bill(self):
        # Ann is billed at 9:00 and saved; a lookup loads her record into the
        # spare slot, and Bo, entered over it, takes her end: 10:00 to 9:00.
        day = b"1 A1 CS1 Ann 8:00\n5 A1 9:00\n7\n3 CS1\n1 B2 CS1 Bo 10:00\n7\n8\n"
        self.assertEqual(self.stays_of(day, b""), [(b"A1", b"8:00", b"9:00", b"6.00", b"billed", b"9:00"),
                                                   (b"B2", b"10:00", b"", b"", b"inherited", b"9:00")])
        self.assertEqual(self.total_money(desk_file(day, data=b"")), b"6.00")
        # Billed later, his stay is billed at that end, and not billed twice.
        later = day.replace(b"7\n8\n", b"7\n5 B2 11:00\n7\n8\n")
        self.assertEqual(self.stays_of(later, b"")[1], (b"B2", b"10:00", b"11:00", b"6.00", b"billed",
                                                        b"9:00 11:00"))

    def test_an_entry_right_after_a_bill_takes_that_bills_end(self):
        # Ann, the file's first record, is billed at 9:00 from her slot and
        # from the spare slot; Bo, entered over the spare slot, takes the 9:00
        # that her bill left there, before his begin: no bill of his.
        day = b"6 A1 CS1 Ann 8:00\n5 A1 9:00 9:00\n7\n6 B2 CS1 Bo 9:30\n7\n8\n"
        data = desk_file(day, data=b"")
        self.assertEqual(self.stays_of(day, b""), [(b"A1", b"8:00", b"9:00", b"6.00", b"billed", b"9:00"),
                                                   (b"B2", b"9:30", b"", b"", b"inherited", b"9:00")])
        self.assertEqual(self.records("--stays", data=data).out.splitlines()[-1],
                         b"2 stays: 1 billed, 1 unbilled, 60 minutes, 6.00")
        page = self.records("--report", data=data).out
        section = page[page.index(b"<h2>Unbilled stays</h2>"):page.index(b"<h2>Every stay</h2>")]
        self.assertIn(b"<td>Bo</td>", section)
        # The next desk's --resume finds him seated, as the account does.
        r = run(b"8\n", data=data, args=("--resume",))
        self.assertIn(b"1 loaded", r.err)
        # Billed later, he is billed once, at that bill.
        later = day.replace(b"7\n8\n", b"7\n5 B2 11:43\n7\n8\n")
        self.assertEqual(self.stays_of(later, b"")[1], (b"B2", b"9:30", b"11:43", b"13.30", b"billed",
                                                        b"9:00 11:43"))
        self.assertNotIn(b"B2 CS1 Bo", self.records("--check", data=desk_file(later, data=b"")).out)

    def stays_in(self, data):
        r = self.records("--stays", "--csv", data=data)
        self.assertEqual(r.status, 0, r.err)
        return [(f[2], f[5], f[6], f[8], f[10], f[11]) for f in (line.split(b",") for line in r.out.splitlines()[1:])]

    def test_an_entry_over_the_slot_takes_its_last_bills_end_at_or_after_the_begin(self):
        # Bob sits down at 9:42, the minute Ann's bill ended: his entry over
        # the spare slot carries her 9:42. He is seated, with no saved bill.
        r = run(b"6\nA1\nCS1\nAnn\n8:50\n5\nA1\n9:42\n9:42\n6\nB2\nCS1\nBob\n9:42\n8\n", data=b"",
                args=("--save-bills",))
        self.assertEqual(self.stays_in(r.data), [(b"A1", b"8:50", b"9:42", b"5.20", b"billed", b"9:42"),
                                                 (b"B2", b"9:42", b"", b"", b"inherited", b"9:42")])
        page = self.records("--report", data=r.data).out
        section = page[page.index(b"<h2>Unbilled stays</h2>"):page.index(b"<h2>Every stay</h2>")]
        self.assertIn(b"<td>Bob</td>", section)
        self.assertIn(b"1 loaded", run(b"8\n", data=r.data, args=("--resume",)).err)
        # --check says it in the owner's words: the day, the student, what
        # the file shows and what it means, then what was checked.
        self.assertEqual(self.records("--check", data=r.data).out.splitlines()[1:],
                         [b"jifang.txt: B2 CS1 Bob, 9:42: no bill was saved: the desk entered this student over its"
                          b" copy of the file's first record, and the 9:42 it carries is that record's end, not a bill",
                          b"1 file: 4 records, 2 stays, 1 unbilled; 2 lines above need attention"])
        # Eve, entered over the slot after Ann's bill at 15:30, carries that
        # 15:30 after her 9:00; billed once, at 9:45, she is billed, not rebilled.
        r = run(b"6\n1001\nCS1\nAnn\n8:00\n5\n1001\n9:00\n9:00\n6\n1001\nCS1\nAnn\n14:00\n5\n1001\n"
                b"15:30\n15:30\n15:30\n6\n1005\nCS1\nEve\n9:00\n5\n1005\n9:45\n8\n", data=b"",
                args=("--save-bills",))
        self.assertEqual(self.stays_in(r.data)[2], (b"1005", b"9:00", b"9:45", b"4.50", b"billed", b"15:30 9:45"))
        # Ann's 14:00 entry carries the slot's 9:00, before its begin: the
        # account explains it, and --check says nothing of it.
        self.assertEqual(self.records("--check", data=r.data).out,
                         b"1 file: 9 records, 3 stays, 0 unbilled; nothing needs attention\n")

    def test_a_mistyped_end_mended_by_a_second_bill_stays_rebilled(self):
        # Bo's end typed 16:04, mended to 15:19 by billing him again: both
        # typed at bills, neither the slot's.
        for args in ((), ("--save-bills",)):
            with self.subTest(args=args):
                r = run(b"6 A1 CS1 Ann 8:00\n5 A1 9:00 9:00\n6 B2 CS1 Bo 9:30\n5 B2 16:04\n7\n5 B2 15:19\n7\n8\n",
                        data=b"", args=args)
                self.assertEqual(self.stays_in(r.data)[1],
                                 (b"B2", b"9:30", b"15:19", b"34.90", b"rebilled", b"9:00 16:04 15:19"))

    def test_a_day_closed_several_times_is_read_in_the_order_of_its_closes(self):
        # Closed at noon, at six and at nine, then ten closes more: the
        # tenth after the ninth, though its name sorts before the second's.
        monday = datetime.date(2025, 3, 10)
        sessions = [(monday, b"6 A%d CS1 S%d %d:00\n5 A%d %d:30 %d:30\n7\n8\n" % (k, k, 8 + k, k, 8 + k, 8 + k))
                    for k in range(1, 12)]
        closed = close_days(self.dir, sessions)
        self.assertEqual(closed[:3], ["days/2025-03-10.txt", "days/2025-03-10-2.txt", "days/2025-03-10-3.txt"])
        numbers = [b"A%d" % k for k in range(1, 12)]
        for args in (("days",), tuple(reversed(closed)), ("--from=2025-03-10", "days")):
            with self.subTest(args=args):
                r = self.records("--summary=day", "--csv", *args)
                self.assertEqual([line.split(b",")[1] for line in r.out.splitlines()[1:]],
                                 [name.encode() for name in closed])
                r = self.records("--stays", "--csv", *args)
                self.assertEqual([line.split(b",")[2] for line in r.out.splitlines()[1:]], numbers)
        # The room's jifang.txt of that day comes after them.
        r = run(b"6 B1 CS1 Late 20:00\n8\n", cwd=self.dir)
        noon = time.mktime((2025, 3, 10, 12, 0, 0, 0, 0, -1))
        os.utime(os.path.join(self.dir, "jifang.txt"), (noon, noon))
        r = self.records("--stays", "--csv", "jifang.txt", "days")
        self.assertEqual([line.split(b",")[2] for line in r.out.splitlines()[1:]], numbers + [b"B1"])

    def test_a_student_who_came_back_is_billed_for_each_stay_once(self):
        # Billing asks for every slot with the number: the afternoon's end is
        # typed on the morning's slot too, and belongs to the afternoon.
        day = (b"6 A1 CS1 Ann 8:00\n5 A1 9:00 9:00\n7\n2 ZZ\n6 A1 CS1 Ann 14:00\n"
               b"5 A1 16:00 16:00 16:00\n7\n8\n")
        self.assertEqual(self.stays_of(day, b""), [(b"A1", b"8:00", b"9:00", b"6.00", b"billed", b"9:00 16:00"),
                                                   (b"A1", b"14:00", b"16:00", b"12.00", b"billed", b"16:00")])
        self.assertEqual(self.total_money(desk_file(day, data=b"")), b"18.00")

    def test_a_bill_after_the_last_save_leaves_a_stay_with_no_saved_bill(self):
        # (Zoe is the file's first record too: the bill asks for her slot and
        # for the spare slot that holds her record.)
        data = desk_file(b"6 A1 CS1 Zoe 8:30\n5 A1 10:05 10:05\n8\n", data=b"")
        self.assertEqual(self.records("--stays", "--csv", data=data).out.splitlines()[1].split(b",")[10],
                         b"unbilled")
        page = self.records("--report", data=data).out
        section = page[page.index(b"<h2>Unbilled stays</h2>"):page.index(b"<h2>Every stay</h2>")]
        self.assertIn(b"billed after the records were last saved", section)
        self.assertIn(b"<td>Zoe</td>", section)

    def test_what_needs_attention_is_in_the_order_of_day_and_time(self):
        # Thursday: Bo billed twice at 10:00, Zoe's class typed two ways at
        # 8:30, Cy billed before he came at 9:00; Friday: Di billed twice at
        # 7:00, and a second morning after Ed's 17:00. Whatever kind each is,
        # the lines go by day, then by time, what is said of a whole file first.
        thursday = desk_file(b"6 B2 EE2 Bo 10:00\n5 B2 10:30\n7\n5 B2 11:00\n7\n"
                             b"6 A1 cs1 Zoe 8:30\n6 A1 CS1 Zoe 8:30\n6 C3 EE2 Cy 9:00\n5 C3 8:00\n7\n8\n")
        friday = desk_file(b"6 D4 CS1 Di 7:00\n5 D4 7:30\n7\n5 D4 8:00\n7\n6 E5 CS1 Ed 17:00\n6 F6 CS1 Fy 8:15\n8\n")
        for name, data in [("2025-03-13.txt", thursday), ("2025-03-14.txt", friday)]:
            with open(os.path.join(self.dir, name), "wb") as f:
                f.write(data)
        lines = self.records("--check", "2025-03-14.txt", "2025-03-13.txt").out.splitlines()
        self.assertEqual(lines.pop(), b"2 files: 17 records, 9 stays, 6 unbilled; 6 lines above need attention")
        self.assertEqual([line.split(b":")[:2] for line in lines],
                         [[b"2025-03-13.txt", b" A1 cs1 Zoe, 8"], [b"2025-03-13.txt", b" C3 EE2 Cy, 9"],
                          [b"2025-03-13.txt", b" B2 EE2 Bo, 10"],
                          [b"2025-03-14.txt", b" the table was last saved whole at 9"],
                          [b"2025-03-14.txt", b" may hold several days"], [b"2025-03-14.txt", b" D4 CS1 Di, 7"]])
        page = self.records("--report", "2025-03-14.txt", "2025-03-13.txt").out
        attention = page[page.index(b"<ul id=attention>"):page.index(b"</ul>")]
        self.assertEqual([line.split(b":")[1] for line in attention.split(b"<li>")[1:]],
                         [b" A1 cs1 Zoe, 8", b" C3 EE2 Cy, 9", b" B2 EE2 Bo, 10", b" the table was last saved whole at 9",
                          b" may hold several days", b" D4 CS1 Di, 7"])

    def test_each_day_shows_its_last_save_beside_its_unbilled_stays(self):
        # Friday, after Ann's unbilled stay: Zoe billed at 17:00 and saved; Bo
        # billed at 18:00, after the last save: the file stops at 17:00, and
        # Bo's stay is unbilled. With --save-bills the 18:00 bill is in the file too.
        friday = b"6 A1 CS1 Zoe 8:00\n6 B2 CS1 Bo 16:00\n5 A1 17:00\n7\n5 B2 18:00\n8\n"
        for args, row in [((), b"<td class=n>3</td><td class=n>1</td><td class=n>2</td><td class=n>17:00</td>"),
                          (("--save-bills",), b"<td class=n>3</td><td class=n>2</td><td class=n>1</td>"
                                              b"<td class=n>18:00</td>")]:
            with self.subTest(args=args):
                r = run(friday, data=ANN, args=args)
                with open(os.path.join(self.dir, "2025-03-14.txt"), "wb") as f:
                    f.write(r.data)
                page = self.records("--report", "2025-03-14.txt").out
                days = page[page.index(b"<table id=days>"):page.index(b"</table>", page.index(b"<table id=days>"))]
                self.assertIn(b"<th class=n>Unbilled</th><th class=n>Last saved</th>", days)
                self.assertIn(b"<tr><td>2025-03-14</td><td>Fri</td>", days)
                self.assertIn(row, days)
                # Said once: a bill after it leaves no trace without --save-bills.
                self.assertEqual(page.count(b"leaves no trace"), 1)
                self.assertIn(b"unless the desks run with <code>labdesk --save-bills</code>", page)

    def test_the_last_save_is_the_last_whole_save_not_the_last_arrival(self):
        # Bo's 11:30 bill came after the 7 and reached no file; Cy's arrival
        # at 14:00, saved alone, saves no bill: the day was last saved at 10:00.
        small = run(b"6 A1 CS1 Ann 8:00\n6 B2 CS1 Bo 9:00\n5 A1 10:00 10:00\n7\n5 B2 11:30\n6 C3 CS1 Cy 14:00\n8\n",
                    data=b"").data
        # Friday: saved after Bo's 17:28 bill, then arrivals (and bills that
        # reached no file) until 19:01. With --save-bills every bill is saved
        # at once: the last is Di's, at 18:45, before Fay's arrival.
        friday = (b"6 A1 CS1 Ann 15:00\n6 B2 CS1 Bo 15:10\n6 C3 CS1 Cy 15:20\n5 A1 16:05 16:05\n5 B2 17:28\n7\n"
                  b"6 D4 CS1 Di 17:40\n5 C3 18:00\n6 E5 CS1 Ed 18:30\n5 D4 18:45\n6 F6 CS1 Fay 19:01\n8\n")
        cases = [(small, b"10:00", b"12.00", 2), (run(friday, data=b"").data, b"17:28", b"20.30", 4),
                 (run(friday, data=b"", args=("--save-bills",)).data, b"18:45", b"42.80", 2)]
        for data, saved, money, unbilled in cases:
            with self.subTest(saved=saved):
                self.put("2025-03-14.txt", data)
                said = (b"2025-03-14.txt: the table was last saved whole at %s, as far as the file tells (after it, only"
                        b" stays first saved with no bill, as arrivals are): a bill after %s"
                        b" leaves no trace unless the desks run with labdesk --save-bills; %d stays are unbilled"
                        % (saved, saved, unbilled))
                check = self.records("--check", "2025-03-14.txt").out.splitlines()
                self.assertEqual(check.count(said), 1)
                page = self.records("--report", "2025-03-14.txt").out
                days = page[page.index(b"<table id=days>"):page.index(b"</table>", page.index(b"<table id=days>"))]
                self.assertIn(b"<td class=n>%d</td><td class=n>%s</td>" % (unbilled, saved), days)
                self.assertEqual(page.count(b"<li>" + said.replace(b"2025-03-14.txt", b"2025-03-14") + b"</li>"), 1)
                self.assertEqual(self.total_money(data), money)
        # Saved whole at its last record, a day says nothing of it.
        self.put("2025-03-14.txt", run(friday.replace(b"8\n", b"7\n8\n"), data=b"").data)
        self.assertNotIn(b"last saved whole", self.records("--check", "2025-03-14.txt").out)

    def test_a_status_has_one_name_in_every_output(self):
        # Bo's stay is unbilled in the stays' CSV, in the tables' counts and on the page alike.
        data = desk_file(b"6 A1 CS1 Zoe 8:00\n5 A1 9:00\n7\n6 B2 CS1 Bo 9:30\n8\n")
        self.assertEqual([line.split(b",")[10] for line in self.records("--stays", "--csv", data=data).out.splitlines()[1:]],
                         [b"unbilled", b"billed", b"unbilled"])
        self.assertEqual(self.records("--summary=total", "--csv", data=data).out.splitlines()[0],
                         b"stays,billed,unbilled,minutes,amount,average_minutes")
        page = self.records("--report", data=data).out
        self.assertNotIn(b"no saved bill", page.lower())
        self.assertIn(b"<th class=n>Unbilled</th>", page[page.index(b"<table id=totals"):])
        self.assertIn(b"<h2>Unbilled stays</h2>", page)
        self.assertIn(b"<h3>Everyone with an unbilled stay</h3>", page)

    def test_what_the_file_cannot_tell_is_said(self):
        # Bo, entered over the spare slot after Ann's bill at 12:00, carries
        # 12:00 after his begin: maybe a bill of his at the same minute. And
        # the morning's only end is the afternoon's, typed on both slots.
        cases = [
            (b"1 A1 CS1 Ann 8:00\n5 A1 12:00\n7\n3 CS1\n1 B2 CS1 Bo 10:00\n7\n8\n",
             b"jifang.txt: B2 CS1 Bo, 10:00: its end 12:00 is counted as a bill, but may be the end of the file's"
             b" first record, which the desk keeps when it enters a student over its copy of that record", b"billed"),
            (b"6 A1 CS1 Ann 8:00\n2 ZZ\n6 A1 CS1 Ann 14:00\n5 A1 16:00 16:00 16:00\n7\n8\n",
             b"jifang.txt: A1 CS1 Ann, 8:00: its only end, 16:00, is a later stay's of the same student;"
             b" no bill of its own was saved", b"unbilled"),
        ]
        for day, said, status in cases:
            with self.subTest(said=said):
                data = desk_file(day, data=b"")
                self.assertIn(said, self.records("--check", data=data).out.splitlines())
                stays = self.records("--stays", "--csv", data=data).out.splitlines()
                self.assertIn(status, [line.split(b",")[10] for line in stays[1:]])

    def test_likely_one_visit_is_said(self):
        # Two attendants type the class two ways; a name is corrected in a
        # second entry; a student is in the room twice at once.
        data = desk_file(b"6 A1 cs1 Zoe 8:30\n6 A1 CS1 Zoe 8:30\n6 B2 EE2 Bo 9:00\n6 B2 EE2 Boo 9:00\n"
                         b"6 C3 EE2 Cy 9:00\n5 C3 11:00\n6 C3 EE2 Cy 10:00\n5 C3 10:30 11:30\n7\n8\n", data=b"")
        r = self.records("--check", data=data)
        self.assertEqual(r.status, 0)
        said = r.out.splitlines()[:-1]
        self.assertIn(b"jifang.txt: A1 cs1 Zoe, 8:30: also saved in class CS1: likely one visit", said)
        self.assertIn(b"jifang.txt: B2 EE2 Bo, 9:00: also saved as Boo: likely one visit", said)
        self.assertIn(b"jifang.txt: C3 EE2 Cy, 9:00 and 10:00: in the room twice at once: likely one visit", said)

    def test_files_that_are_no_desks_data_are_refused(self):
        png = b"\x89PNG\r\n\x1a\n" + bytes(range(256)) * 2
        export = b"position,no,class,name,begin,end,minutes,amount\r\n" + b"1,A1,CS1,Zoe,8:30,,,\r\n" * 8
        for name, data in [("photo.png", png[:84 * 6]), ("stays.csv", export[:84 * 2])]:
            with self.subTest(file=name):
                self.put(name, data)
                r = self.records("--summary", name)
                self.assertEqual(r.status, 2)
                self.assertEqual(r.err, b"labdesk-records: " + name.encode()
                                 + b": not a data file of the desk (record 1 at offset 0)\n")
                # A run that read nothing shows no table.
                self.assertEqual(self.records("--summary=total", "--csv", name).out, b"")
                self.assertEqual(self.records("--force", name).status, 0)

    def test_files_are_days_in_the_order_of_their_dates(self):
        # A date in the path names the day; the files are taken in its order,
        # whatever the order given, and a table shows each with its weekday.
        for name in ("2025-03-11.txt", "20250310.txt", "week/2025_03_12/jifang.txt"):
            os.makedirs(os.path.dirname(os.path.join(self.dir, name)), exist_ok=True)
            self.put(name, ZOE)
        r = self.records("--summary=day", "--csv", "week/2025_03_12/jifang.txt", "2025-03-11.txt", "20250310.txt")
        self.assertEqual([line.split(b",")[:2] for line in r.out.splitlines()[1:]],
                         [[b"2025-03-10", b"20250310.txt"], [b"2025-03-11", b"2025-03-11.txt"],
                          [b"2025-03-12", b"week/2025_03_12/jifang.txt"]])
        r = self.records("--stays", "--csv", "week/2025_03_12/jifang.txt", "2025-03-11.txt", "20250310.txt")
        self.assertEqual([line.split(b",")[0] for line in r.out.splitlines()[1:]],
                         [b"2025-03-10", b"2025-03-11", b"2025-03-12"])
        page = self.records("--report", "2025-03-11.txt", "20250310.txt").out
        self.assertIn(b">2025-03-10</text>", page)
        # The title says the days the account covers, and the page when it was made.
        self.assertRegex(page, rb"<title>labdesk: the room's account, Mon 2025-03-10 to Tue 2025-03-11"
                               rb" \(made \d{4}-\d\d-\d\d \d\d:\d\d\)</title>")
        self.assertRegex(page, rb"<p id=made>Made \d{4}-\d\d-\d\d \d\d:\d\d\. Money is in yuan")

    def test_a_file_of_several_days_is_named(self):
        # A second morning: a stay begins hours before the latest one did.
        data = desk_file(b"6 A1 CS1 Zoe 8:30\n6 B2 CS1 Bo 17:00\n6 C3 CS1 Cy 8:15\n8\n", data=b"")
        self.assertIn(b"jifang.txt: may hold several days: a stay begins at 8:15 after one began at 17:00;"
                      b" keep one file a day", self.records("--check", data=data).out.splitlines())
        one_day = desk_file(b"6 A1 CS1 Zoe 8:30\n6 B2 CS1 Bo 17:00\n6 C3 CS1 Cy 14:15\n8\n", data=b"")
        self.assertNotIn(b"several days", self.records("--check", data=one_day).out)
        # With --save-bills a bill saves its slot ahead of the rest of the
        # table: Bo, begun at 20:07, stands before Ann, begun at 15:51.
        r = run(b"1 A1 CS1 Ann 15:51\n1 B2 CS1 Bo 20:07\n5 B2 20:49\n7\n8\n", data=b"", args=("--save-bills",))
        self.assertEqual(r.status, 0)
        check = self.records("--check", data=r.data)
        self.assertEqual((check.status, check.out), (0, b"1 file: 3 records, 2 stays, 1 unbilled; nothing needs attention\n"))

    def test_the_page_opens_with_what_needs_attention(self):
        self.put("torn.txt", ZOE + ZOE[:30])
        self.put("photo.png", b"\x89PNG" + bytes(80))
        self.put("tue.txt", desk_file(b"1 A1 CS1 Ann 8:00\n5 A1 9:00\n7\n3 CS1\n1 B2 CS1 Bo 10:00\n7\n8\n", data=b""))
        r = self.records("--report", "torn.txt", "photo.png", "tue.txt")
        self.assertEqual(r.status, 2)
        page = r.out
        attention = page[page.index(b"<ul id=attention>"):page.index(b"</ul>")]
        self.assertIn(b"<li>torn.txt: a torn piece of 30 bytes at offset 84 was left out</li>", attention)
        self.assertIn(b"<li>photo.png: not a data file of the desk: left out</li>", attention)
        self.assertIn(b"<li>tue.txt: B2 CS1 Bo, 10:00: no bill was saved: the desk entered this student over its copy"
                      b" of the file&#39;s first record, and the 9:00 it carries is that record&#39;s end, not a bill</li>",
                      attention)
        self.assertLess(page.index(b"<ul id=attention>"), page.index(b"<h2>Totals</h2>"))

    def test_the_same_file_named_twice_counts_once(self):
        self.put("mon.txt", ANN_BILLED)
        os.symlink("mon.txt", os.path.join(self.dir, "link.txt"))
        r = self.records("--summary=total", "--csv", "mon.txt", "link.txt", "mon.txt")
        self.assertEqual(r.out.splitlines()[1], b"1,1,0,155,15.50,155.0")
        self.assertEqual(r.err, b"labdesk-records: link.txt: the same file as mon.txt; read once\n"
                         b"labdesk-records: mon.txt: the same file as mon.txt; read once\n")
        self.assertEqual(r.status, 0)

    def test_a_backup_copy_counts_once(self):
        # Monday's file, a copy of it taken at noon (its start) and one at
        # closing (all of it): Monday's money once, each copy named.
        noon = desk_file(b"6 A1 CS1 Ann 8:00\n5 A1 9:00 9:00\n7\n8\n", data=b"")
        monday = desk_file(b"6 B2 CS1 Bo 13:00\n5 B2 14:00\n7\n8\n", data=noon)
        for name, data in [("2025-03-10.txt", monday), ("noon-copy.txt", noon), ("monday-copy.txt", monday)]:
            self.put(name, data)
        files = ("2025-03-10.txt", "noon-copy.txt", "monday-copy.txt")
        r = self.records("--summary=total", "--csv", *files)
        self.assertEqual((r.status, r.out.splitlines()[1]), (0, b"2,2,0,120,12.00,60.0"))
        self.assertEqual(sorted(r.err.splitlines()), [
            b"labdesk-records: monday-copy.txt holds the same records as 2025-03-10.txt (a copy): counted once",
            b"labdesk-records: noon-copy.txt holds the same records as 2025-03-10.txt (a copy): counted once"])
        page = self.records("--report", *files).out
        self.assertIn(b"<li>noon-copy.txt holds the same records as 2025-03-10.txt (a copy): counted once</li>", page)
        # A day that goes on from another's start is no copy.
        self.put("other.txt", noon + monday[len(noon):].replace(b"Bo", b"Cy"))
        self.assertEqual(self.records("--summary=total", "--csv", "noon-copy.txt", "other.txt",
                                      "monday-copy.txt").out.splitlines()[1], b"4,4,0,240,24.00,60.0")

    def test_thousands_of_day_files_that_begin_alike(self):
        # 8,000 days of one room, each begun by the same student, and a backup
        # copy of every fourth: every day counted once, every copy named.
        # Weighed in pairs this took seconds and grew with the square of the
        # files; the unit tests count the work, this bound is only that it ends.
        import datetime
        folder = os.path.join(self.dir, "days")
        os.mkdir(folder)
        first = record(b"A1", b"CS1", b"Ann", (8, 0), (9, 0))
        for k in range(8000):
            day = (datetime.date(2001, 1, 1) + datetime.timedelta(days=k)).isoformat()
            data = first + record(b"B%d" % k, b"CS1", b"Bo", (9, 0), (10, 0))
            put_file(folder, day + ".txt", data)
            if k % 4 == 0:
                put_file(folder, "backup-" + day + ".txt", data)
        r = self.records("--summary=total", "--csv", "days")
        self.assertEqual((r.status, r.out.splitlines()[1]), (0, b"16000,16000,0,960000,96000.00,60.0"))
        copies = r.err.splitlines()
        self.assertEqual(len(copies), 2000)
        self.assertEqual(copies[0], b"labdesk-records: days/backup-2001-01-01.txt holds the same records as "
                         b"days/2001-01-01.txt (a copy): counted once")

    def test_a_file_left_out_is_no_day(self):
        # Monday's file, a file that is not there, and Monday again through a
        # link: one day, whose figures are the average day's too.
        self.put("2025-03-10.txt", desk_file(b"6 A1 CS1 Ann 8:00\n5 A1 9:00 9:00\n7\n8\n", data=b""))
        os.symlink("2025-03-10.txt", os.path.join(self.dir, "link.txt"))
        files = ("2025-03-10.txt", "missing.txt", "link.txt")
        r = self.records("--summary=day", "--csv", *files)
        self.assertEqual(r.out.splitlines()[1:], [b"2025-03-10,2025-03-10.txt,1,1,0,60,6.00,1,60.0"])
        self.assertEqual(r.status, 2)
        page = self.records("--report", *files).out
        average = page[page.index(b"<tr class=sum id=days-average>"):].split(b"</tr>")[0]
        # (stays, billed, unbilled, no last save, minutes)
        self.assertIn(b"<td class=n>1.0</td><td class=n>1.0</td><td class=n>0.0</td><td></td><td class=n>60.0</td>",
                      average)
        self.assertIn(b"<li>link.txt: the same file as 2025-03-10.txt: read once</li>", page)
        self.assertIn(b"<li>missing.txt: could not be read: No such file or directory</li>", page)
        # Nothing read, nothing shown but why.
        for mode in ("--stays", "--summary", "--report"):
            with self.subTest(mode=mode):
                r = self.records(mode, "missing.txt")
                self.assertEqual((r.status, r.out), (2, b""))

    def test_a_week_never_saved_with_7_adds_up_with_save_bills(self):
        # The same week, by an attendant who never chooses 7: the desk started
        # with --save-bills puts every bill in the file as it is printed, and
        # the account is what was taken; without it, no bill reaches the file.
        for args, total in [(("--save-bills",), b"69.00"), ((), b"0.00")]:
            with self.subTest(args=args):
                names = []
                for name, (stdin, _) in self.WEEK.items():
                    r = run(stdin.replace(b"7\n", b""), data=b"", args=args)
                    self.assertEqual((r.status, r.err), (0, b""))
                    self.put(name, r.data or b"")  # choice 1 alone makes no file
                    names.append(name)
                lines = self.records("--summary=total", "--csv", *names).out.splitlines()
                self.assertEqual(lines[1].split(b",")[4], total)
                if args:
                    days = self.records("--summary=day", "--csv", *names).out.splitlines()
                    for name, (_, money) in self.WEEK.items():
                        self.assertIn(money, [line.split(b",")[6] for line in days
                                              if line.startswith(self.where(name))])

    def test_the_tables_of_a_week_fit_a_hundred_columns(self):
        # Full paths, as a drag and drop gives them, one file a day.
        folder = os.path.join(self.dir, "home", "owner", "Documents", "computer room", "2025 spring", "week 11")
        os.makedirs(folder)
        paths = []
        for k, (stdin, _) in enumerate(self.WEEK.values()):
            paths.append(put_file(folder, "jifang-2025-03-%02d.txt" % (10 + k), desk_file(stdin, data=b"")))
        for mode in ("--stays", "--summary"):
            with self.subTest(mode=mode):
                r = self.records(mode, *paths)
                self.assertEqual(r.status, 0, r.err)
                lines = r.out.decode().splitlines()
                self.assertLessEqual(max(len(line) for line in lines), 100, r.out.decode())
                self.assertIn("2025-03-14", r.out.decode())
                self.assertNotIn(folder, r.out.decode())

    def test_a_week_of_habits_adds_up_to_what_was_taken(self):
        # Five days, one file each, each attendant with a habit of the desk's:
        # the account's money is what the bills took, wherever the file holds it.
        days = self.WEEK
        for name, (stdin, _) in days.items():
            self.put(name, desk_file(stdin, data=b""))
        self.assertEqual(self.records("--summary=total", "--csv", *days).out.splitlines()[1], b"9,8,1,690,69.00,86.3")
        # The stays as a spreadsheet reads them: every row with its day, the amounts adding up.
        stays = list(csv_module.DictReader(io.StringIO(self.records("--stays", "--csv", *days).out.decode(),
                                                       newline="")))
        self.assertEqual(len(stays), 9)
        self.assertEqual(sum(float(row["amount"] or 0) for row in stays), 69.0)
        self.assertTrue(all(row["day"] and row["file"] in days for row in stays), stays)
        lines = self.records("--summary=day", "--csv", *days).out.splitlines()
        for name, (_, money) in days.items():
            with self.subTest(day=name):
                self.assertIn(money, [line.split(b",")[6] for line in lines if line.startswith(self.where(name))])


class Encodings(Tool):
    GBK = "张伟".encode("gbk")
    UTF8 = "张伟".encode()

    def test_auto_decides_each_file_and_counts_what_does_not_convert(self):
        # A file is read as UTF-8 when all its texts are UTF-8 and some are not
        # ASCII, and as GBK otherwise: 陆伟 typed in GBK (C2 BD CE B0) is also
        # valid UTF-8 (½ΰ), but the rest of its file tells.
        lu_wei = "陆伟".encode("gbk")
        files = {"gbk.txt": record(b"A1", b"CS1", self.GBK, (8, 0)) + record(b"A2", b"CS1", lu_wei, (8, 0))
                 + record(b"A3", b"CS1", b"Bo\xff", (8, 0)),
                 "utf8.txt": record(b"A4", b"CS1", self.UTF8, (8, 0))}
        for name, data in files.items():
            self.put(name, data)
        r = self.records("--csv", "gbk.txt", "utf8.txt")
        self.assertEqual(r.out.splitlines()[1:], [self.where("gbk.txt") + b"1,A1,CS1," + self.UTF8 + b",8:00,,,",
                                                  self.where("gbk.txt") + b"2,A2,CS1," + "陆伟".encode() + b",8:00,,,",
                                                  self.where("gbk.txt") + b"3,A3,CS1,Bo\xef\xbf\xbd,8:00,,,",
                                                  self.where("utf8.txt") + b"1,A4,CS1," + self.UTF8 + b",8:00,,,"])
        self.assertEqual(r.err, b"labdesk-records: gbk.txt: 1 byte of text did not convert and show as U+FFFD\n")
        # Both names take four columns in the table, whatever they were typed in.
        self.assertEqual(self.records("gbk.txt").out,
                         listing(row(1, b"A1", b"CS1", self.UTF8, b"8:00"), row(2, b"A2", b"CS1", "陆伟".encode(), b"8:00"),
                                 row(3, b"A3", b"CS1", "Bo\ufffd".encode(), b"8:00")) + b"3 records\n")

    def test_a_file_two_kinds_of_desk_share_is_read_text_by_text(self):
        # A Windows desk types GBK, a Linux desk UTF-8, into one jifang.txt.
        # 陆伟 and 谢强 in GBK are valid UTF-8 too (½ΰ, лǿ), a jumble that way.
        windows = [("A1", "张伟"), ("A2", "陆伟"), ("A3", "谢强")]
        linux = [("B1", "李娜"), ("B2", "さくら"), ("B3", "José"), ("B4", "Zoë")]
        def entries(people, encoding):
            return b"".join(b"6 %s CS1 %s 8:00\n" % (no.encode(), name.encode(encoding)) for no, name in people)
        shared = desk_file(entries(linux, "utf-8") + b"8\n", data=desk_file(entries(windows, "gbk") + b"8\n", data=b""))
        only_ambiguous = desk_file(entries(windows[1:], "gbk") + b"8\n", data=b"")
        for name, data, people in [("shared.txt", shared, windows + linux), ("gbk.txt", only_ambiguous, windows[1:])]:
            with self.subTest(file=name):
                with open(os.path.join(self.dir, name), "wb") as f:
                    f.write(data)
                r = self.records("--stays", "--csv", name)
                self.assertEqual([tuple(line.split(b",")[2:5:2]) for line in r.out.splitlines()[1:]],
                                 [(no.encode(), shown.encode()) for no, shown in people])
                self.assertEqual((r.status, r.err), (0, b""))
        # GBK's 邪胁 reads as a name in UTF-8 too (ав): a tie, read as the
        # rest of its file is, and said to be a guess.
        with open(os.path.join(self.dir, "tie.txt"), "wb") as f:
            f.write(desk_file(entries(windows + [("A4", "邪胁")], "gbk") + b"8\n", data=b""))
        guess = b"tie.txt: the encoding of 1 text is a guess (it reads as well in GBK as in UTF-8): read as GBK, " \
                b"as more of the file's texts are"
        r = self.records("--stays", "--csv", "tie.txt")
        self.assertEqual(r.out.splitlines()[-1].split(b",")[4], "邪胁".encode())
        self.assertEqual(r.err, b"labdesk-records: " + guess + b"\n")
        check = self.records("--check", "tie.txt")
        self.assertIn(guess, check.out.splitlines())
        self.assertEqual(check.err, b"")
        # (the page names the file by its day)
        self.assertIn(b": " + guess.split(b": ", 1)[1].replace(b"'", b"&#39;") + b"</li>",
                      self.records("--report", "tie.txt").out)
        # An encoding named reads every text its way, and guesses nothing.
        for option, zhang_wei, li_na in [("--encoding=gbk", "张伟", "鏉庡"), ("--encoding=utf-8", "\ufffd\ufffd\u03b0", "李娜")]:
            with self.subTest(option=option):
                r = self.records("--stays", "--csv", option, "shared.txt")
                names = [line.split(b",")[4] for line in r.out.splitlines()[1:]]
                self.assertEqual(names[0], zhang_wei.encode())
                self.assertTrue(names[3].startswith(li_na.encode()), names[3])
                self.assertNotIn(b"guess", r.err)

    def test_each_encoding_by_name(self):
        data = record(b"A1", b"CS1", self.UTF8, (8, 0))
        fffd = "\ufffd".encode()
        # Taken in any case, as other programs name them.
        cases = [("--encoding=utf-8", self.UTF8), ("--encoding=bytes", self.UTF8),
                 ("--encoding=auto", self.UTF8), ("--encoding=UTF-8", self.UTF8), ("--encoding=Utf8", self.UTF8),
                 ("--encoding=BYTES", self.UTF8)]
        for option, name in cases:
            with self.subTest(option=option):
                self.assertEqual(self.records("--csv", option, data=data).out.splitlines()[1],
                                 self.where() + b"1,A1,CS1," + name + b",8:00,,,")
        # UTF-8 bytes read as GBK are not what was typed, but each shows as something.
        self.assertNotEqual(self.records("--csv", "--encoding=gbk", data=data).out.splitlines()[1],
                            self.where() + b"1,A1,CS1," + self.UTF8 + b",8:00,,,")
        gbk_as_utf8 = self.records("--csv", "--encoding=utf-8", data=record(b"A1", b"C", self.GBK, (8, 0)))
        # D5 C5 CE B0: two bytes that start no character here, then CE B0, which is one.
        self.assertEqual(gbk_as_utf8.out.splitlines()[1], self.where() + b"1,A1,C," + fffd * 2 + b"\xce\xb0,8:00,,,")

    def test_a_file_name_is_shown_without_its_control_bytes_everywhere(self):
        # ESC, BEL and the C1 byte 0x9B that an 8-bit terminal takes for ESC [; 0xFF is no control.
        bad, shown = b"bad\xff\x9b[2J\x1b]0;x\x07.txt", b"bad\xff?[2J?]0;x?.txt"
        with open(os.path.join(self.dir.encode(), bad), "wb") as f:
            f.write(ZOE + ZOE[:10])
        self.put("jifang.txt", ZOE)
        torn = b"labdesk-records: " + shown + b": a torn piece of 10 bytes at offset 84"
        r = self.records(bad, "jifang.txt", bad)
        self.assertEqual(r.status, 1)
        self.assertTrue(r.err.startswith(torn), r.err)
        self.assertIn(b"labdesk-records: " + shown + b": the same file as " + shown + b"; read once\n", r.err)
        self.assertIn(b"\n" + shown + b"  1  A1", r.out)  # both of one day: each named by its name
        for args, put in [(("--check",), b"\n" + shown + b": a torn piece of 10 bytes"), (("--stays", "--csv"), b"," + shown + b",A1,"),
                          (("--csv",), b"," + shown + b",1,A1,"), (("--report",), b"<code>" + shown + b"</code>")]:
            with self.subTest(args=args):
                r = self.records(*args, bad)
                self.assertIn(put, b"\n" + r.out)
                self.assertTrue(r.err.startswith(torn) or args == ("--check",), r.err)
                self.assertNotIn(b"\x1b", r.out + r.err)
                self.assertNotIn(b"\x07", r.out + r.err)
                self.assertNotIn(b"\x9b", r.out + r.err)
        r = self.records("--stays", b"--x\x1b[2J")
        self.assertTrue(r.err.startswith(b"labdesk-records: unknown option --x?[2J\n"), r.err)

    def test_a_byte_order_mark_for_spreadsheets(self):
        r = self.records("--csv", "--bom", data=ZOE)
        self.assertTrue(r.out.startswith(b"\xef\xbb\xbf" + CSV_HEADER), r.out[:20])



class SumsByPeriod(Tool):
    def test_each_class_and_student_by_day(self):
        # X comes first, then EE2, CS1 and MA3; MA3 takes the most money, X and CS1 none.
        day = b"6 000 X First 7:00\n6 E1 EE2 Eve 8:00\n6 C1 CS1 Cy 8:10\n6 M1 MA3 Mo 8:20\n5 E1 8:30\n7\n5 M1 9:20\n7\n8\n"
        for name in ("2026-11-02.txt", "2026-11-03.txt"):
            self.put(name, desk_file(day, data=b""))
        r = self.records("--summary=class,day", "--csv", "2026-11-02.txt", "2026-11-03.txt")
        self.assertEqual((r.status, r.err), (0, b""))
        self.assertEqual(r.out.splitlines(), [b"class,day,stays,billed,unbilled,minutes,amount,students,average_minutes"] + [
            b"%s,%s,%s" % (klass, date, sums) for klass, sums in
            [(b"MA3", b"1,1,0,60,6.00,1,60.0"), (b"EE2", b"1,1,0,30,3.00,1,30.0"), (b"X", b"1,0,1,0,0.00,1,"),
             (b"CS1", b"1,0,1,0,0.00,1,")]
            for date in (b"2026-11-02", b"2026-11-03")])
        students = self.records("--summary=student,week", "2026-11-02.txt", "2026-11-03.txt").out.splitlines()
        self.assertEqual([line.split() for line in students[1:3]], [
            [b"000", b"First", b"2026-W45", b"2026-11-02", b"2", b"0", b"2", b"0", b"0.00"],
            [b"E1", b"Eve", b"2026-W45", b"2026-11-02", b"2", b"2", b"0", b"60", b"6.00"]])
        self.assertEqual(students[-1].split(), [b"Total", b"8", b"4", b"4", b"180", b"18.00"])

    def test_the_page_says_what_the_unbilled_would_come_to_at_least(self):
        # Cy came at 8:10 and left with no bill; the day was last saved at
        # 9:20, Mo's bill: so he stayed 70 minutes at least, each day.
        day = b"6 E1 EE2 Eve 8:00\n6 C1 CS1 Cy 8:10\n6 M1 MA3 Mo 8:20\n5 E1 8:30\n7\n5 M1 9:20\n7\n8\n"
        self.put("2026-11-02.txt", desk_file(day))
        self.put("2026-11-03.txt", desk_file(day.replace(b"9:20", b"9:50")))
        page = self.records("--report", "2026-11-02.txt", "2026-11-03.txt").out.decode()
        unbilled = re.search(r"id=unbilled-students>.*?</table>", page, re.S).group(0)
        self.assertIn("<th>No</th><th>Name</th><th class=n>At least</th><th>Class</th>", unbilled)
        # Ann (of the file the desk started on, 9:05) and Cy: 70 and 100 minutes.
        self.assertIn("<tr><td>C1</td><td>Cy</td><td class=n>¥17.00</td><td>CS1</td><td class=n>2</td>", unbilled)
        self.assertIn("<tr><td>B7</td><td>Ann</td><td class=n>¥6.00</td><td>EE2</td><td class=n>2</td>", unbilled)
        self.assertIn("<p>At least: what a student's unbilled stays would come to, each billed at its day's last"
                      " save", page)


class OneStudentWhoeverTypedHer(Tool):
    """A Windows desk stores what is typed in GBK, a Linux desk in UTF-8: the
    same student typed at both is one student, and her class one class, in
    every sum, on the page and in the workbook; the records stay as stored."""

    HE_JING, ZHANG_SAN, CLASS = "何静", "张三", "软件1班"

    def day(self, encoding, begin):
        """A session of the desk typing in `encoding`: 何静 billed, 张三 never."""
        typed = lambda text: text.encode(encoding)
        return (b"6 000 CS1 First 7:00\n6 001 %s %s %s\n6 007 %s %s %s\n5 001 %s\n7\n8\n"
                % (typed(self.CLASS), typed(self.HE_JING), begin[0], typed(self.CLASS), typed(self.ZHANG_SAN),
                   begin[1], begin[2]))

    def setUp(self):
        super().setUp()
        self.room = os.path.join(self.dir, "room")
        close_days(self.room, [(datetime.date(2026, 11, 2), self.day("gbk", (b"8:00", b"9:00", b"9:00"))),
                               (datetime.date(2026, 11, 3), self.day("utf-8", (b"10:00", b"11:00", b"10:30")))])

    def rows(self, *args):
        r = self.records(*args, "room/days")
        self.assertEqual((r.status, r.err), (0, b""))
        return list(csv_module.reader(io.StringIO(r.out.decode(errors="replace"), newline="")))[1:]

    def test_a_student_and_her_class_are_what_their_texts_say(self):
        self.assertEqual(self.rows("--summary=student", "--csv"),
                         [["000", "First", "2", "0", "2", "0", "0.00"], ["001", self.HE_JING, "2", "2", "0", "90", "9.00"],
                          ["007", self.ZHANG_SAN, "2", "0", "2", "0", "0.00"]])
        self.assertEqual(self.rows("--summary=class", "--csv"),
                         [[self.CLASS, "4", "2", "2", "90", "9.00", "100.0%", "2", "45.0"],
                          ["CS1", "2", "0", "2", "0", "0.00", "0.0%", "1", ""]])
        # Their week has three students, however each desk typed them; each day has the three too.
        self.assertEqual([row[8] for row in self.rows("--summary=week", "--csv")], ["3"])
        self.assertEqual([row[-2] for row in self.rows("--summary=day", "--csv")], ["3", "3"])
        # Each record is listed as stored, and read as it reads.
        listed = self.rows("--csv")
        self.assertEqual([row[5] for row in listed if row[3] == "001"], [self.HE_JING] * 4)
        stored = self.records("--csv", "--encoding=bytes", "room/days").out
        self.assertIn(b",001," + self.CLASS.encode("gbk") + b"," + self.HE_JING.encode("gbk") + b",", stored)
        self.assertIn(b",001," + self.CLASS.encode() + b"," + self.HE_JING.encode() + b",", stored)
        # As stored, they are the bytes they are: two of each.
        self.assertEqual([row[1] for row in self.rows("--summary=student", "--csv", "--encoding=bytes")].count(
            self.HE_JING.encode("gbk").decode(errors="replace")), 1)
        self.assertEqual(len(self.rows("--summary=student", "--csv", "--encoding=bytes")), 5)
        # --encoding=gbk reads the UTF-8 desk's bytes as something else: another student.
        as_gbk = self.records("--summary=class", "--csv", "--encoding=gbk", "room/days")
        self.assertEqual(len(as_gbk.out.splitlines()), 4)
        self.assertEqual(as_gbk.err, b"labdesk-records: room/days/2026-11-03.txt: 6 bytes of text did not convert and"
                                     b" show as U+FFFD\n")

    def test_the_page_ranks_and_lists_her_once(self):
        page = self.records("--report", "room/days").out.decode()
        top = re.search(r"id=top-students.*?</table>", page, re.S).group(0)
        self.assertEqual(top.count(self.HE_JING), 1)
        self.assertIn("<td>%s</td><td class=n>¥9.00</td><td>%s</td><td class=n>2</td><td class=n>90</td>"
                      % (self.HE_JING, self.CLASS), top)
        unbilled = re.search(r"id=unbilled-students.*?</table>", page, re.S).group(0)
        self.assertEqual(unbilled.count(self.ZHANG_SAN), 1)
        self.assertIn("<td>%s</td><td class=n>2</td><td>2026-11-02, 2026-11-03</td>" % self.CLASS + "", unbilled)

    @unittest.skipUnless(WORKBOOKS and OPENPYXL, "needs the workbook (libxlsxwriter) and python3-openpyxl")
    def test_the_workbook_sums_her_once(self):
        r = self.records("--xlsx=term.xlsx", "room/days")
        self.assertEqual((r.status, r.err), (0, b""))
        book = workbook_cells(os.path.join(self.dir, "term.xlsx"))
        students = [row[1][0] for row in book["Students"][1:] if row[0][0] == "001"]
        self.assertEqual(students, [self.HE_JING])
        self.assertEqual([row[0][0] for row in book["Classes"][1:]].count(self.CLASS), 1)

    def test_the_check_finds_her_typed_at_both_desks_into_one_file(self):
        # Both desks append to one jifang.txt: the same student at the same
        # time from each is one visit typed twice.
        shared = desk_file(self.day("utf-8", (b"8:00", b"9:00", b"9:00")),
                           data=desk_file(self.day("gbk", (b"8:00", b"9:00", b"9:00")), data=b""))
        self.put("jifang.txt", shared)
        r = self.records("--check")
        self.assertEqual(r.out.decode().splitlines()[:-1],
                         ["jifang.txt: 001 %s %s, 8:00 and 8:00: in the room twice at once: likely one visit"
                            % (self.CLASS, self.HE_JING),
                          "jifang.txt: 007 %s %s, 9:00 and 9:00: in the room twice at once: likely one visit"
                            % (self.CLASS, self.ZHANG_SAN)])
        self.assertEqual(self.rows_of_file("--summary=student", "--csv")[1], ["001", self.HE_JING, "2", "2", "0", "120", "12.00"])

    def test_the_same_bytes_read_two_ways_are_two_students(self):
        # GBK's 邪胁 is UTF-8's ав, byte for byte: a file of a GBK desk reads
        # it as the first, one of a UTF-8 desk as the second.
        for day, encoding, people in [(2, "gbk", ["张伟", "邪胁"]), (3, "utf-8", ["李娜", "ав"])]:
            typed = b"".join(b"6 A%d CS1 %s 8:00\n" % (k, name.encode(encoding)) for k, name in enumerate(people))
            self.put("2026-12-%02d.txt" % day, desk_file(typed + b"8\n", data=b""))
        r = self.records("--summary=student", "--csv", "2026-12-02.txt", "2026-12-03.txt")
        self.assertEqual([row.split(b",")[1].decode() for row in r.out.splitlines()[1:]], ["张伟", "邪胁", "李娜", "ав"])

    def rows_of_file(self, *args):
        r = self.records(*args)
        return list(csv_module.reader(io.StringIO(r.out.decode(), newline="")))[1:]


class OddTimes(Tool):
    def test_check_says_odd_times_of_the_stay_and_keeps_its_status(self):
        data = ZOE + record(b"A2", b"CS1", b"Bo", (25, 0)) + record(b"A3", b"CS1", b"Cy", (9, 0), (8, 0))
        r = self.records("--check", data=data)
        # By the time each stay began, the student and the times; no record's number.
        self.assertEqual(r.out, b"jifang.txt: A3 CS1 Cy, 9:00 to 8:00: odd times (end before begin); counted in no sum\n"
                         b"jifang.txt: A2 CS1 Bo, 25:00: odd times (hour); counted in no sum\n"
                         b"1 file: 3 records, 3 stays, 1 unbilled; 2 lines above need attention\n")
        self.assertEqual(r.status, 0)
        stays = self.records("--stays", data=data).out.splitlines()
        self.assertTrue(stays[2].endswith(b"odd: hour"), stays[2])


class Edges(Tool):
    def test_minutes_below_ten_get_their_zero(self):
        for minute, shown in [(0, b"8:00"), (9, b"8:09"), (10, b"8:10"), (59, b"8:59"), (100, b"8:100")]:
            with self.subTest(minute=minute):
                r = self.records("--csv", data=record(b"A1", b"C", b"Zoe", (8, minute)))
                self.assertEqual(r.out.splitlines()[1], self.where() + b"1,A1,C,Zoe," + shown + b",,,")

    def test_a_field_of_only_a_cr_or_only_an_lf_is_quoted(self):
        r = self.records("--csv-raw", "--force", data=record(b"\r", b"\n", b"x", (8, 0)))
        self.assertEqual(r.out.split(b"\r\n")[1], self.where() + b'1,"\r","\n",x,8:00,,,')

    def test_a_full_width_gbk_letter_takes_two_columns(self):
        wide_a = b"\xa3\xc1"  # GBK for U+FF21, FULLWIDTH LATIN CAPITAL LETTER A
        r = self.records(data=record(b"A1", b"CS1", wide_a, (8, 0)))
        self.assertEqual(r.out, listing(row(1, b"A1", b"CS1", "\uff21".encode(), b"8:00")) + b"1 record\n")

    def test_counts_at_a_hundred(self):
        data = ZOE * 100
        self.assertEqual(self.records("--check", data=data).out,
                         b"1 file: 100 records, 1 stay, 1 unbilled; nothing needs attention\n")
        listed = self.records(data=data).out.splitlines()
        self.assertEqual((listed[1][:5], listed[100][:5], listed[-1]), (b"  1  ", b"100  ", b"100 records"))
        self.assertEqual(self.records("--stays", data=data).out.splitlines()[1].split()[-2:], [b"100", b"unbilled"])


class Report(Tool):
    def test_the_page_escapes_every_text_from_the_file(self):
        data = desk_file(DAY) + record(b"<b>", b"a&b", b"\"'x", (8, 0))
        r = self.records("--report", data=data)
        self.assertEqual(r.status, 0)
        self.assertTrue(r.out.startswith(b"<!DOCTYPE html>"))
        self.assertIn(b"<td>&lt;b&gt;</td><td>&quot;&#39;x</td><td class=n>\xc2\xa515.50</td><td>a&amp;b</td>", r.out)
        self.assertIn(b"<td>&lt;b&gt;</td><td>&quot;&#39;x</td><td>a&amp;b</td><td class=n>8:00</td>", r.out)
        self.assertNotIn(b"<b>", r.out)
        self.assertNotIn(b"<script", r.out)
        self.assertNotIn(b"http", r.out.replace(b"http://www.w3.org/2000/svg", b""))
        self.assertIn(b"<td class=n id=total-money>\xc2\xa512.50</td>", r.out)

CJK_FONT = shutil.which("fc-list") and subprocess.run(["fc-list", ":lang=zh"], capture_output=True).stdout.strip()


@ctest_entry("browser")
@unittest.skipUnless(BROWSER, "no Chromium is installed (Debian: chromium-headless-shell)")
class InABrowser(Tool):
    """The report of a week, as a person sees it in Chromium on a phone, on a
    desktop and on paper."""

    def setUp(self):
        super().setUp()
        # The five days of habits, each in a file named by its date, and a
        # busy Saturday that fills pages, with a name in Chinese.
        self.week = list(WhatHappened.WEEK.values())
        for k, (stdin, _) in enumerate(self.week):
            self.put("2025-03-%02d.txt" % (10 + k), desk_file(stdin, data=b""))

        # More students than one session's table holds, from 8:00 to the evening: saved as several desks would.
        def student(j, end=(0, 0)):
            return record(b"S%d" % j, b"C%d" % (j % 3), b"N%d" % j, (8 + j % 14, j % 60), end)
        busy = b"".join(student(j) for j in range(120)) + record(b"Z1", b"C0", "张伟".encode(), (8, 0))
        busy += b"".join(student(j, (9 + j % 14, j % 60)) for j in range(0, 120, 2))  # each an hour
        self.put("2025-03-15.txt", busy)
        files = sorted(n for n in os.listdir(self.dir) if n.startswith("2025-03-"))
        r = self.records("--report", *files)
        self.assertEqual(r.status, 0, r.err)
        self.page = r.out
        self.browser = Browser(self.dir)

    def test_every_figure_against_the_figures_worked_out_by_hand(self):
        # What needs attention names each file by its day, as the tables do.
        self.assertIn(b"<li>2025-03-11: B2 CS1 Bo, 10:00: no bill was saved: the desk entered this student", self.page)
        page = PageTables(self.browser.dom(self.page))
        days = page.tables["days"]
        self.assertEqual([row[:2] for row in days[:6]], [["2025-03-10", "Mon"], ["2025-03-11", "Tue"],
                                                         ["2025-03-12", "Wed"], ["2025-03-13", "Thu"],
                                                         ["2025-03-14", "Fri"], ["2025-03-15", "Sat"]])
        self.assertEqual([row[2] for row in days[:5]], ["\u00a5" + money.decode() for _, money in self.week])
        # Saturday: 121 stays, of which the 60 even ones billed an hour each.
        saturday_minutes = 60 * 60
        # Its last save as far as the file tells: S55's begin at 21:55 (the latest end is S54's 21:54).
        self.assertEqual(days[5][3:8], ["121", "60", "61", "21:55", str(saturday_minutes)])
        self.assertEqual(days[6][0], "Total")
        self.assertEqual(days[6][2], "\u00a5%.2f" % (69 + saturday_minutes / 10))
        self.assertEqual(days[7][0], "Average day")
        self.assertEqual(days[7][3], "%.1f" % ((9 + 121) / 6))
        # Monday: Zoe 8:30 to 10:05 and Bob 9:05 to 11:40 in the room.
        self.assertEqual(page.hours("2025-03-10"), {8: 1, 9: 2, 10: 2, 11: 1})
        classes = page.tables["classes"]
        money = [float(row[1].lstrip("\u00a5")) for row in classes]
        self.assertEqual(money, sorted(money, reverse=True))
        self.assertIn("\u5f20\u4f1f", [row[1] for row in page.tables["unbilled-students"]])
        self.assertEqual(len(page.tables["every-stay"]), 9 + 121 + 6)  # and each day's sum

    def test_on_a_phone_and_a_desktop(self):
        # No sideways scroll: the wide tables scroll in their own boxes.
        for width in (390, 1280):
            with self.subTest(width=width):
                scroll, shown, edge, what = self.browser.layout(self.page, width)
                self.assertLessEqual(scroll, shown)
                self.assertLessEqual(edge, shown, what)
                self.assertGreater(shown, width * 0.9)
        self.assertGreater(share_not_white(self.browser.screenshot(self.page, 390)), 0.01)

    def test_a_phone_sees_each_key_and_its_money_every_hour_and_readable_charts(self):
        for width in (390, 1280):
            with self.subTest(width=width):
                seen = self.browser.seen(self.page, width)
                # Each table's key (its first columns: a stay's day, number and name) and its money,
                # whole within the window, unscrolled; every stay's too, and what the unbilled owe at least.
                for table, key, head in [("totals", 1, "Amount"), ("days", 1, "Amount"), ("classes", 1, "Amount"),
                                         ("top-students", 2, "Amount"), ("every-stay", 3, "Amount"),
                                         ("unbilled-students", 2, "At least")]:
                    money = seen["heads"][table].index(head)
                    for row in seen["rows"][table]:
                        if len(row) < len(seen["heads"][table]):
                            continue  # a day's sum, across the columns
                        self.assertLessEqual(row[key - 1], seen["shown"], (table, row))
                        self.assertLessEqual(row[money], seen["shown"], (table, row))
                # The grid drawn is one of the two, and it shows 8 to 21 h, each hour whole in the window.
                self.assertEqual(len(seen["grids"]), 1)
                hours = seen["grids"][0]
                self.assertEqual([h for h, _ in hours], [str(h) for h in range(8, 22)])
                for hour, right in hours:
                    self.assertLessEqual(right, seen["shown"], hour)
                # Every text of a chart or the grid drawn at 11px or more.
                self.assertGreater(len(seen["fonts"]), 20)
                self.assertGreaterEqual(min(seen["fonts"]), 11)

    @unittest.skipUnless(CJK_FONT, "no CJK font is installed (Debian: fonts-noto-cjk)")
    def test_a_chinese_name_is_drawn_not_boxed(self):
        # The name in the page's own fonts, against the boxes a text with no glyph gets.
        name = self.browser.screenshot_of_text(self.page, "\u5f20\u4f1f")
        boxes = self.browser.screenshot_of_text(self.page, "\U0010fffe\U0010fffe")
        self.assertGreater(share_not_white(name), 0.001)
        with open(name, "rb") as a, open(boxes, "rb") as b:
            self.assertNotEqual(a.read(), b.read())

    @unittest.skipUnless(shutil.which("pdftotext") and shutil.which("pdfinfo"),
                         "poppler-utils is not installed")
    def test_on_paper(self):
        # A4 and Letter: every page of the stays repeats the heads, and a
        # chart's caption is on the page of its chart.
        for size in ("A4", "Letter"):
            with self.subTest(paper=size):
                pages = self.browser.printed_pages(self.page, size)
                self.assertGreater(len(pages), 2)
                first = next(k for k, text in enumerate(pages) if "Every stay" in text)
                heads = re.compile(r"File\s+No\s+Name\s+Amount\s+Class\s+Begin\s+End\s+Minutes\s+Status")
                for k in range(first, len(pages)):
                    self.assertRegex(pages[k], heads, "page %d" % (k + 1))
                for caption, last_label in [("Money per day", "2025-03-15"), ("Minutes per day", "2025-03-15"),
                                            ("Money per class", "C")]:
                    page_of = next(k for k, text in enumerate(pages) if caption in text)
                    below = pages[page_of][pages[page_of].index(caption):]
                    self.assertIn(last_label, below, caption)
                self.assertIn("\u5f20\u4f1f", "".join(pages))  # mapped back to the characters typed
                # A section's head is never left at a page's foot: what it heads follows it, a table's
                # heads and rows with them.
                for head in ("What needs your attention", "Totals", "Per day", "Busy hours", "Per class",
                             "Per student", "The most minutes, and so the most money",
                             "Everyone with an unbilled stay", "Unbilled stays", "Every stay"):
                    on = [text for text in pages if re.search(r"^\s*" + re.escape(head) + r"\s*$", text, re.M)]
                    self.assertEqual(len(on), 1, head)
                    after = re.split(r"^\s*" + re.escape(head) + r"\s*$", on[0], flags=re.M)[1]
                    self.assertGreaterEqual(len([line for line in after.splitlines() if line.strip()]), 3, head)




@unittest.skipUnless(BROWSER, "no Chromium is installed (Debian: chromium-headless-shell)")
class ChartsInABrowser(Tool):
    def test_no_charts_label_is_cut_at_its_edge(self):
        # A class of thirty, each in from about 8:00 to 23:00, four days: over ¥10,000, a value of nine columns.
        seated = students(klass=b"C1")
        bills = b"".join(b"5 %s 23:00\n" % no for no, *_ in seated)
        days = ["2025-03-%02d.txt" % (10 + k) for k in range(4)]
        for day in days:
            self.put(day, desk_file(b"6 X0 C2 First 7:00\n" + typed(seated, then=bills + b"7\n8\n")))
        page = self.records("--report", *days).out
        self.assertIn(">¥10277.60</text>".encode(), page)
        browser = Browser(self.dir)
        for width in (390, 1280):
            with self.subTest(width=width):
                self.assertEqual(browser.seen(page, width)["cut"], [])


class Browser:
    """Headless Chromium on copies of a page. The page has no script: a
    copy gets one where a test must measure the layout."""

    def __init__(self, directory):
        self.dir = directory
        self.flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                      "--disable-component-update", "--disable-sync", "--user-data-dir=" + directory + "/profile"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            self.flags.append("--no-sandbox")

    def page(self, html, name):
        return "file://" + put_file(self.dir, name, html)

    def run(self, *args):
        return subprocess.run([BROWSER, *self.flags, *args], capture_output=True, timeout=PATIENCE)

    def dom(self, html):
        return self.run("--dump-dom", self.page(html, "report.html")).stdout.decode()

    def layout(self, html, width):
        """At `width` px: how wide the page scrolls, how wide the window
        shows, and the rightmost edge of anything outside a box of its own
        that scrolls, with what it is."""
        probe = b"""<script>
var shown = document.documentElement.clientWidth, edge = 0, what = '';
document.querySelectorAll('body *').forEach(function (e) {
  if (e.closest('.wide') && !e.classList.contains('wide')) return;
  var right = e.getBoundingClientRect().right;
  if (right > edge) { edge = right; what = e.tagName + (e.id ? '#' + e.id : ''); }
});
document.body.insertAdjacentHTML('beforeend', '<pre id=measured>' + document.documentElement.scrollWidth
  + ' ' + shown + ' ' + Math.ceil(edge) + ' ' + what + '</pre>');
</script></body>"""
        dom = self.run("--window-size=%d,900" % width, "--dump-dom",
                       self.page(html.replace(b"</body>", probe), "measured.html")).stdout.decode()
        scroll, shown, edge, what = re.search(r"<pre id=\"measured\">(\d+) (\d+) (\d+) (\S*)</pre>", dom).groups()
        return int(scroll), int(shown), int(edge), what

    def seen(self, html, width):
        """At `width` px: the window's width; each table's heads, and for each
        row the right edge of each cell as placed before any box is scrolled;
        the hours of each grid shown, with the right edge of each head; and
        the size each chart's or grid's text is drawn at, once its SVG is scaled;
        and the texts that pass their SVG's right edge, cut off."""
        probe = b"""<script>
var seen = {shown: document.documentElement.clientWidth, heads: {}, rows: {}, grids: [], fonts: [], cut: []};
document.querySelectorAll('table[id]').forEach(function (t) {
  seen.heads[t.id] = Array.from(t.querySelectorAll('thead th')).map(function (c) { return c.textContent; });
  seen.rows[t.id] = Array.from(t.querySelectorAll('tbody tr')).map(function (r) {
    return Array.from(r.cells).map(function (c) { return Math.ceil(c.getBoundingClientRect().right); });
  });
});
document.querySelectorAll('figure svg').forEach(function (svg) {
  var box = svg.getBoundingClientRect();
  if (box.width == 0) return;
  var scale = box.width / svg.viewBox.baseVal.width;
  svg.querySelectorAll('text').forEach(function (t) {
    seen.fonts.push(parseFloat(getComputedStyle(t).fontSize) * scale);
    var drawn = t.getBBox();
    if (drawn.x + drawn.width > svg.viewBox.baseVal.width + 0.5) seen.cut.push(t.textContent);
  });
  if (svg.closest('#hours')) {
    seen.grids.push(Array.from(svg.querySelectorAll('text')).filter(function (t) {
      return /^\\d+$/.test(t.textContent) && !t.closest('rect') && !t.hasAttribute('style');
    }).map(function (t) { return [t.textContent, Math.ceil(t.getBoundingClientRect().right)]; }));
  }
});
document.body.insertAdjacentHTML('beforeend', '<pre id=seen>' + JSON.stringify(seen) + '</pre>');
</script></body>"""
        dom = self.run("--window-size=%d,900" % width, "--dump-dom",
                       self.page(html.replace(b"</body>", probe), "seen.html")).stdout.decode()
        return json.loads(html_module.unescape(re.search(r"<pre id=\"seen\">(.*?)</pre>", dom, re.S)[1]))

    def screenshot(self, html, width):
        shot = os.path.join(self.dir, "shot-%d.png" % width)
        self.run("--window-size=%d,2000" % width, "--screenshot=" + shot, self.page(html, "report.html"))
        return shot

    def printed_pages(self, html, size):
        self.pdf = os.path.join(self.dir, "report-%s.pdf" % size)
        paged = html.replace(b"</style>", b"@page{size:" + size.encode() + b"}</style>", 1)
        self.run("--no-pdf-header-footer", "--print-to-pdf=" + self.pdf, self.page(paged, "paged.html"))
        count = int(re.search(rb"Pages:\s+(\d+)", subprocess.run(["pdfinfo", self.pdf], capture_output=True).stdout)[1])
        return [subprocess.run(["pdftotext", "-layout", "-f", str(k), "-l", str(k), self.pdf, "-"],
                               capture_output=True).stdout.decode() for k in range(1, count + 1)]

    def screenshot_of_text(self, html, text):
        """The page's body, in the page's own style, holding only `text`, large."""
        shot = os.path.join(self.dir, "text-%x.png" % ord(text[0]))
        probe = ("<script>document.body.innerHTML = '<span style=\"font-size:60px\">%s</span>'</script></body>"
                 % text).encode()
        self.run("--window-size=300,120", "--screenshot=" + shot,
                 self.page(html.replace(b"</body>", probe), "text.html"))
        return shot


class PageTables(html.parser.HTMLParser):
    """The cells of each table with an id, row by row (the heads left out),
    and the titles of the hours' grid, from a page's DOM."""

    def __init__(self, dom):
        super().__init__()
        self.tables, self.titles = {}, []
        self.table = self.row = self.text = None
        self.feed(dom)

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "table" and "id" in attrs:
            self.table = self.tables.setdefault(attrs["id"], [])
        elif tag == "tr" and self.table is not None:
            self.row = []
        elif tag in ("td", "title") and (self.row is not None or tag == "title"):
            self.text = ""

    def handle_endtag(self, tag):
        if tag == "table":
            self.table = None
        elif tag == "tr" and self.row is not None:
            if self.row:
                self.table.append(self.row)
            self.row = None
        elif tag == "td" and self.row is not None and self.text is not None:
            self.row.append(self.text)
            self.text = None
        elif tag == "title" and self.text is not None:
            self.titles.append(self.text)
            self.text = None

    def handle_data(self, data):
        if self.text is not None:
            self.text += data

    def hours(self, label):
        """{hour: students in the room from billed stays} of one day, from the grid's titles."""
        found = {}
        for title in self.titles:
            m = re.fullmatch(re.escape(label) + r", (\d+):00: (\d+) billed in the room.*", title)
            if m and int(m[2]):
                found[int(m[1])] = int(m[2])
        return found


class Workbook(Tool):
    def workbook(self, *args, name="week.xlsx"):
        r = self.records("--xlsx", name, *args)
        self.assertEqual((r.status, r.out, r.err), (0, b"", b""))
        return workbook_cells(os.path.join(self.dir, name))

    def write_week(self):
        for name, (stdin, _) in WhatHappened.WEEK.items():
            self.put("2025-03-%02d-%s" % (10 + list(WhatHappened.WEEK).index(name), name), desk_file(stdin, data=b""))
        # Texts a spreadsheet would take for a number, a date or a formula.
        self.put("2025-03-15-sat.txt", record(b"007", b"1e5", b"2024-01-02", (8, 0), (8, 30)) + record(b"=1+1", b"@SUM(A1)", b"-5", (9, 0)))
        return sorted(n for n in os.listdir(self.dir) if n.startswith("2025-03-"))

    @unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
    @unittest.skipUnless(OPENPYXL, "openpyxl is not installed (Debian: python3-openpyxl)")
    def test_a_week_as_typed_sheets_with_no_formulas(self):
        book = self.workbook(*self.write_week())
        self.assertEqual(list(book), ["Days", "Stays", "Classes", "Students", "Attention"])
        days = book["Days"]
        # The heads are the table's and CSV's.
        self.assertEqual([c[0] for c in days[0]], ["Day", "Weekday", "File", "Stays", "Billed", "Unbilled",
                                                   "Minutes", "Amount", "Busiest hour"])
        # Each day a date cell, its money what the bills took (worked out by hand), as a number in yuan.
        taken = [25.0, 6.0, 18.0, 12.5, 7.5, 3.0]
        self.assertEqual([row[0][0] for row in days[1:7]],
                         ["2025-03-10", "2025-03-11", "2025-03-12", "2025-03-13", "2025-03-14", "2025-03-15"])
        self.assertEqual([row[0][1] for row in days[1:7]], ["d"] * 6)
        self.assertEqual([row[1][0] for row in days[1:7]], ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat"])
        self.assertEqual([row[7][0] for row in days[1:7]], taken)
        for row in days[1:-1]:
            self.assertEqual(row[7][1], "n")
            self.assertIn("\u00a5", row[7][2])
            self.assertEqual(row[6][1], "n")
        # Times of day: Tuesday's busiest hour is Ann's, alone in the room from 8:00 to 9:00.
        self.assertEqual([row[8][1] for row in days[1:7]], ["d"] * 6)
        self.assertEqual(days[2][8][:3], ["8:00", "d", "h:mm"])
        # The totals row is the table's: SUBTOTAL over this tool's figures only, the one kind of formula,
        # each over the plain range of its column's rows (not the table's name, which Gnumeric cannot read).
        self.assertEqual([c[0] for c in days[7]], ["Total", None, None] +
                         ["=SUBTOTAL(9,%s2:%s7)" % (column, column) for column in "DEFGH"] + [None])
        self.assertEqual([c[2] for c in days[7][3:8]], ["0"] * 3 + ["0", days[1][7][2]])
        tables = workbook_tables(os.path.join(self.dir, "week.xlsx"))
        for sheet, ref, summed in [("Days", "A1:I8", ("Stays", "Billed", "Unbilled", "Minutes", "Amount")),
                                   ("Stays", "A1:L%d" % (len(book["Stays"])), ("Minutes", "Amount", "Copies")),
                                   ("Classes", "A1:I%d" % len(book["Classes"]),
                                    ("Stays", "Billed", "Unbilled", "Minutes", "Amount", "Share")),
                                   ("Students", "A1:G%d" % len(book["Students"]),
                                    ("Stays", "Billed", "Unbilled", "Minutes", "Amount")),
                                   ("Attention", "A1:A%d" % len(book["Attention"]), ())]:
            with self.subTest(sheet=sheet):
                heads = [c[0] for c in book[sheet][0]]
                self.assertEqual(tables[sheet][0], [[sheet, ref, 1 if summed else 0,
                                                  [[h, "sum" if h in summed else None] for h in heads]]])
                formulas = [c for row in book[sheet] for c in row if c[1] == "f"]
                self.assertEqual(len(formulas), len(summed))
                for cell in book[sheet][-1] if summed else []:
                    self.assertIn(cell[1], ("f", "n") if cell[0] != "Total" else ("s",))
        stays = book["Stays"]
        self.assertEqual([c[0] for c in stays[0]], ["Day", "File", "No", "Class", "Name", "Begin", "End", "Minutes",
                                                    "Amount", "Copies", "Status", "Ends"])
        typed = [row for row in stays if row[1][0] == "2025-03-15-sat.txt"]
        self.assertEqual([[c[0] for c in row[2:5]] for row in typed], [["007", "1e5", "2024-01-02"], ["=1+1", "@SUM(A1)", "-5"]])
        for row in typed:
            self.assertEqual([c[1] for c in row[2:5]], ["s", "s", "s"])  # text, never a formula ("f")
        self.assertEqual([typed[0][7][:2], typed[0][8][:2]], [[30, "n"], [3.0, "n"]])
        self.assertEqual([typed[1][7][0], typed[1][8][0], typed[1][10][0]], [None, None, "unbilled"])
        self.assertEqual([typed[0][5][:3], typed[0][6][:3]], [["8:00", "d", "h:mm"], ["8:30", "d", "h:mm"]])
        self.assertEqual(sum(row[8][0] or 0 for row in stays[1:-1]), sum(taken))
        classes = book["Classes"]
        self.assertEqual([c[0] for c in classes[0]], ["Class", "Stays", "Billed", "Unbilled", "Minutes", "Amount", "Share",
                                                      "Students", "Average minutes"])
        # The students of a class are each counted once, so its totals row counts them once too, as a
        # figure, not a SUBTOTAL of the rows; so is the average stay of them all.
        self.assertEqual([c[:2] for c in classes[-1][7:]],
                         [[len(book["Students"]) - 2, "n"], [round(sum(taken) * 10 / sum(1 for row in stays[1:-1] if row[7][0] is not None), 1), "n"]])
        self.assertEqual(classes[1][0][0], "CS1")  # the most money first
        self.assertAlmostEqual(sum(row[6][0] for row in classes[1:-1]), 1.0)
        self.assertEqual(classes[1][6][2], "0.0%")
        students = book["Students"]
        self.assertEqual([c[0] for c in students[0]], ["No", "Name", "Stays", "Billed", "Unbilled", "Minutes", "Amount"])
        self.assertIn(["007", "2024-01-02"], [[c[0] for c in row[:2]] for row in students])
        self.assertEqual(sum(row[6][0] for row in students[1:-1]), sum(taken))

    @unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
    @unittest.skipUnless(SOFFICE, "LibreOffice is not installed (Debian: libreoffice-calc-nogui)")
    def test_a_spreadsheet_works_the_totals_out_to_the_tools(self):
        self.check_recalculated(recalculated_sheets)

    @unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
    @unittest.skipUnless(SSCONVERT, "Gnumeric's ssconvert is not installed (Debian: gnumeric)")
    def test_gnumeric_works_the_totals_out_to_the_tools(self):
        self.check_recalculated(gnumeric_recalculated_sheets)

    @unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
    @unittest.skipUnless(OPENPYXL, "openpyxl is not installed (Debian: python3-openpyxl)")
    def test_each_sheet_prints_one_page_wide_with_its_heads_on_every_page(self):
        self.workbook(*self.write_week())
        printing = workbook_printing(os.path.join(self.dir, "week.xlsx"))
        self.assertEqual(list(printing), ["Days", "Stays", "Classes", "Students", "Attention"])
        for sheet, (orientation, wide, tall, fitted, heads) in printing.items():
            with self.subTest(sheet=sheet):
                self.assertEqual([wide or 1, tall, fitted, heads], [1, 0, True, "$1:$1"])
                # The days, the stays and the classes are wider than a portrait page; the rest are not.
                self.assertEqual(orientation, "landscape" if sheet in ("Days", "Stays", "Classes") else "portrait")

    @unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
    @unittest.skipUnless(SOFFICE and shutil.which("pdfinfo"), "needs LibreOffice and pdfinfo (Debian: poppler-utils)")
    def test_libreoffice_prints_a_sheet_a_page(self):
        self.workbook(*self.write_week())
        scratch = os.path.join(self.dir, "printed")
        os.mkdir(scratch)
        profile = os.path.join(scratch, "profile")
        subprocess.run([SOFFICE, "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", "pdf",
                        os.path.join(self.dir, "week.xlsx")], cwd=scratch, capture_output=True, check=True, timeout=120)
        info = subprocess.run(["pdfinfo", os.path.join(scratch, "week.pdf")], capture_output=True, check=True).stdout
        self.assertEqual(re.search(rb"Pages:\s+(\d+)", info).group(1), b"5")

    def check_recalculated(self, recalculated):
        files = self.write_week()
        self.workbook(*files)
        scratch = os.path.join(self.dir, "recalculated")
        os.mkdir(scratch)
        sheets = recalculated(os.path.join(self.dir, "week.xlsx"), scratch)
        total = self.records("--summary=total", "--csv", *files).out.splitlines()[1].split(b",")
        stays, billed, unbilled, minutes, amount = (float(x) for x in total[:5])
        for sheet, first, sums in [("Days", 3, [stays, billed, unbilled, minutes, amount]),
                                   ("Classes", 1, [stays, billed, unbilled, minutes, amount, 1.0]),
                                   ("Students", 2, [stays, billed, unbilled, minutes, amount]),
                                   ("Stays", 7, [minutes, amount])]:
            with self.subTest(sheet=sheet):
                rows = sheets[sheet]
                self.assertEqual(rows[-1][0], "Total")
                figures = [float(cell.rstrip("%")) / (100 if cell.endswith("%") else 1)
                           for cell in rows[-1][first:first + len(sums)]]
                self.assertEqual([round(x, 6) for x in figures], sums)
                # What the spreadsheet works out is the sum of the rows above it, the totals row not among them.
                for k, figure in enumerate(figures):
                    column = [row[first + k] for row in rows[1:-1] if row[first + k]]
                    self.assertAlmostEqual(sum(float(c.rstrip("%")) / (100 if c.endswith("%") else 1)
                                               for c in column), figure)

    @unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
    @unittest.skipUnless(OPENPYXL, "openpyxl is not installed (Debian: python3-openpyxl)")
    def test_the_attention_sheet_says_what_needs_a_look(self):
        self.put("mon.txt", ZOE)
        self.assertEqual([row[0][0] for row in self.workbook("mon.txt")["Attention"]],
                         ["Attention", "Nothing: every file was read whole, and every stay is plain."])
        self.put("torn.txt", record(b"A1", b"CS1", b"Zoe", (25, 30), (9, 0)) + ZOE[:10])
        r = self.records("--xlsx", "week.xlsx", "mon.txt", "torn.txt")
        self.assertEqual(r.status, 1, r.err)
        book = workbook_cells(os.path.join(self.dir, "week.xlsx"))
        self.assertEqual([[c[:2] for c in row] for row in book["Attention"]],
                         [[["Attention", "s"]],
                          [["torn.txt: a torn piece of 10 bytes at offset 84 was left out", "s"]],
                          [["torn.txt: A1 CS1 Zoe, 25:30 to 9:00: odd times (hour, end before begin); counted in no sum", "s"]]])
        # Each column as wide as what it holds and a margin, and no wider than 60 characters.
        _, widths = workbook_tables(os.path.join(self.dir, "week.xlsx"))["Stays"]
        # (The library adds under a character of its own, for the cell's padding.)
        for width, wanted in [(widths[1], len("torn.txt") + 2), (widths[11], len("Ends") + 2),
                              (workbook_tables(os.path.join(self.dir, "week.xlsx"))["Attention"][1][0], 60)]:
            self.assertLessEqual(wanted, width)
            self.assertLessEqual(width, wanted + 1)
        # A time no clock shows stays as the table shows it: text, not a time.
        self.assertEqual([c[:2] for c in book["Stays"][1:3] for c in [c[5]]], [["8:30", "d"], ["25:30", "s"]])

    @unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
    @unittest.skipUnless(OPENPYXL, "openpyxl is not installed (Debian: python3-openpyxl)")
    def test_a_workbook_is_written_over_but_no_other_file(self):
        self.put("jifang.txt", ZOE)
        self.workbook("jifang.txt")
        self.assertEqual(self.workbook("jifang.txt")["Stays"][1][2][0], "A1")  # a workbook again
        zipped = io.BytesIO()
        with zipfile.ZipFile(zipped, "w") as z:
            z.writestr("[Content_Types].xml", "<Types/>")  # a zip, but no workbook's parts
        kept = {"notes.txt": b"the owner's notes\n", "empty.xlsx": b"",
                "pk.txt": b"PK\x03\x04" + ZOE[4:], "other.zip": zipped.getvalue()}
        for name, data in kept.items():
            self.put(name, data)
        os.symlink("week.xlsx", os.path.join(self.dir, "link.xlsx"))
        os.symlink("nowhere.xlsx", os.path.join(self.dir, "dangling.xlsx"))
        book = self.read("week.xlsx")
        # An earlier run's scratch file, here a link to the data file, is left alone.
        os.symlink("jifang.txt", os.path.join(self.dir, "new.xlsx.labdesk-part-1-0"))
        for name, why in [("jifang.txt", b"one of the files read"), ("notes.txt", b"not a workbook"),
                          ("empty.xlsx", b"not a workbook"), ("pk.txt", b"not a workbook"),
                          ("other.zip", b"not a workbook"), (".", b"not a file"),
                          ("link.xlsx", b"a link, not the workbook itself"),
                          ("dangling.xlsx", b"a link, not the workbook itself")]:
            with self.subTest(name=name):
                r = self.records("--xlsx", name, "jifang.txt")
                self.assertEqual(r.status, 2)
                self.assertEqual(r.err, b"labdesk-records: " + name.encode() + b": " + why + b": nothing was written\n")
        self.assertEqual(self.read("jifang.txt"), ZOE)
        for name, data in kept.items():
            self.assertEqual(self.read(name), data, name)
        self.assertEqual(self.read("week.xlsx"), book)
        self.assertTrue(os.path.islink(os.path.join(self.dir, "link.xlsx")))
        self.assertFalse(os.path.lexists(os.path.join(self.dir, "nowhere.xlsx")))
        self.assertEqual(self.workbook("jifang.txt", name="new.xlsx")["Stays"][1][2][0], "A1")
        self.assertEqual([n for n in os.listdir(self.dir) if "-part" in n], ["new.xlsx.labdesk-part-1-0"])

    @unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
    @unittest.skipUnless(OPENPYXL, "openpyxl is not installed (Debian: python3-openpyxl)")
    def test_a_workbook_whose_zip_ends_in_the_zip64_form_is_written_over(self):
        # A long account's workbook may end in zip64 form: the end record's
        # size and offset of the directory say "see the zip64 record".
        self.put("jifang.txt", ZOE)
        self.workbook("jifang.txt")
        book = self.read("week.xlsx")
        end = book.rindex(b"PK\x05\x06")
        entries, size, at = struct.unpack("<HII", book[end + 10:end + 20])
        record64 = struct.pack("<4sQHHIIQQQQ", b"PK\x06\x06", 44, 45, 45, 0, 0, entries, entries, size, at)
        locator = struct.pack("<4sIQI", b"PK\x06\x07", 0, end, 1)
        zip64 = book[:end] + record64 + locator + book[end:end + 12] + b"\xff" * 8 + book[end + 20:]
        self.assertEqual(zipfile.ZipFile(io.BytesIO(zip64)).namelist(), zipfile.ZipFile(io.BytesIO(book)).namelist())
        # Without the records it names, or with them elsewhere, it is no workbook.
        for name, data, written in [("long.xlsx", zip64, True),
                                    ("no-locator.xlsx", book[:end] + record64 + zip64[end + 76:], False),
                                    ("lost-record.xlsx", zip64.replace(b"PK\x06\x06", b"PK\x00\x00"), False)]:
            with self.subTest(name=name):
                self.put(name, data)
                r = self.records("--xlsx", name, "jifang.txt")
                if written:
                    self.assertEqual((r.status, r.err), (0, b""))
                    self.assertEqual(workbook_cells(os.path.join(self.dir, name))["Stays"][1][2][0], "A1")
                else:
                    self.assertEqual((r.status, r.err), (2, b"labdesk-records: " + name.encode()
                                                         + b": not a workbook: nothing was written\n"))
                    self.assertEqual(self.read(name), data)

    @unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
    def test_a_run_that_fails_leaves_the_old_workbook(self):
        self.put("mon.txt", ZOE)
        self.workbook("mon.txt", name="keep.xlsx")
        book = self.read("keep.xlsx")
        self.put("picture.txt", b"\x89PNG\r\n\x1a\n" * 30)
        # A day's file in a folder that cannot be opened (a link to nothing) is an error too.
        os.mkdir(os.path.join(self.dir, "days"))
        self.put("days/2025-03-10.txt", ZOE)
        os.symlink("gone.txt", os.path.join(self.dir, "days", "2025-03-11.txt"))
        for files, why in [(["mon.txt", "/nonexistent"], b"labdesk-records: /nonexistent: No such file or directory\n"),
                           (["mon.txt", "picture.txt"], b"labdesk-records: picture.txt: "),
                           (["days"], b"labdesk-records: days/2025-03-11.txt: is left out: No such file or directory\n")]:
            with self.subTest(files=files):
                r = self.records("--xlsx", "keep.xlsx", *files)
                self.assertEqual((r.status, r.out), (2, b""))
                self.assertTrue(r.err.startswith(why), r.err)
                self.assertTrue(r.err.endswith(b"\nlabdesk-records: keep.xlsx: not every file was read: nothing was written,"
                                               b" and the old workbook is kept as it was\n"), r.err)
                self.assertEqual(self.read("keep.xlsx"), book)
        r = self.records("--xlsx", "new.xlsx", "days")
        self.assertEqual(r.err.splitlines()[-1], b"labdesk-records: new.xlsx: not every file was read: nothing was written")
        shutil.rmtree(os.path.join(self.dir, "days"))
        # A torn file is read in part: its workbook is written, with status 1.
        self.put("torn.txt", ZOE + ZOE[:10])
        r = self.records("--xlsx", "keep.xlsx", "torn.txt")
        self.assertEqual(r.status, 1, r.err)
        self.assertNotEqual(self.read("keep.xlsx"), book)
        self.assertEqual(sorted(os.listdir(self.dir)), ["keep.xlsx", "mon.txt", "picture.txt", "torn.txt"])

    @unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
    def test_a_workbook_that_cannot_be_written_is_an_error(self):
        self.put("jifang.txt", ZOE)
        missing = os.path.join(self.dir, "missing", "week.xlsx")
        # The library's own errors are this tool's one line; none of its "[ERROR]" text passes.
        for place, preexec, why in [(missing, None, b"No such file or directory"),
                                    ("week.xlsx", limit_file_size(3000), b"it could not be written whole (is the disk full?)")]:
            with self.subTest(why=why):
                if COVERAGE and preexec:
                    self.skipTest("the program built for coverage writes its line counts at its end, past the "
                                  "limit, and says so on standard error")
                p = subprocess.run([RECORDS, "--xlsx", place, "jifang.txt"], cwd=self.dir, capture_output=True,
                                   preexec_fn=preexec, timeout=PATIENCE)
                self.assertEqual((p.returncode, p.stdout), (2, b""))
                self.assertEqual(p.stderr, b"labdesk-records: " + place.encode() + b": " + why + b": nothing was written\n")
                self.assertEqual(sorted(os.listdir(self.dir)), ["jifang.txt"])

    @unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
    def test_a_run_killed_while_it_zips_blocks_no_later_run(self):
        # Enough stays that the zip takes a second: the run is killed once its
        # scratch file has grown, before it is moved into place.
        self.put("big.txt", b"".join(record(b"N%d" % k, b"C%d" % (k % 50), b"S%d" % k, (8, k % 60), (9, k % 60))
                                     for k in range(60000)))
        def write():
            r = self.records("--xlsx", "week.xlsx", "big.txt")
            self.assertEqual((r.status, r.out, r.err), (0, b"", b""))
            with zipfile.ZipFile(os.path.join(self.dir, "week.xlsx")) as z:
                self.assertIn("xl/worksheets/sheet2.xml", z.namelist())
                self.assertIsNone(z.testzip())
        write()
        book = self.read("week.xlsx")
        p = subprocess.Popen([RECORDS, "--xlsx", "week.xlsx", "big.txt"], cwd=self.dir,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + PATIENCE
        scratch = []
        def zipping(folder):
            try:
                return os.path.getsize(os.path.join(self.dir, folder, "book.xlsx")) > 0
            except FileNotFoundError:
                return False
        while p.poll() is None and time.monotonic() < deadline:
            scratch = [n for n in os.listdir(self.dir) if n.startswith("week.xlsx.labdesk-part-")]
            if scratch and zipping(scratch[0]):
                p.kill()
                break
            time.sleep(0.001)
        p.wait()
        self.assertEqual(p.returncode, -9, "the run ended before it could be killed while zipping")
        self.assertEqual(self.read("week.xlsx"), book)
        self.assertEqual(len(scratch), 1)
        # A folder of its own, that no one else may write in.
        self.assertEqual(os.stat(os.path.join(self.dir, scratch[0])).st_mode & 0o777, 0o700)
        write()
        self.assertEqual([n for n in os.listdir(self.dir) if "-part" in n], scratch)

    @unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
    def test_a_workbook_that_fails_half_written_leaves_nothing_in_the_way(self):
        # A disk that fills as the workbook is written (here, a limit on the
        # size of a file): nothing is left behind, so the next try works.
        def small_files():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (2048, 2048))
        r = self.records("--xlsx", "week.xlsx", data=ZOE, preexec=small_files)
        self.assertEqual((r.status, r.out), (2, b""))
        self.assertIn(b"labdesk-records: week.xlsx: ", r.err)
        self.assertEqual(sorted(os.listdir(self.dir)), ["jifang.txt"])
        r = self.records("--xlsx", "week.xlsx")
        self.assertEqual((r.status, r.out, r.err), (0, b"", b""))
        self.assertEqual(sorted(os.listdir(self.dir)), ["jifang.txt", "week.xlsx"])

    @unittest.skipIf(WORKBOOKS, "labdesk-records was built with libxlsxwriter")
    def test_a_build_without_the_library_says_so(self):
        r = self.records("--xlsx", "week.xlsx", data=ZOE)
        self.assertEqual(r.status, 2)
        self.assertIn(b"built without libxlsxwriter: it writes CSV only", r.err)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "week.xlsx")))


@unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
class WorkbookPlaceTaken(Tool):
    """The workbook's place, or its scratch, taken while the account is made:
    by a desk that begins the day's file there, or by another user's link."""
    ROUNDS = int(os.environ.get("LABDESK_STRESS_ROUNDS", "5"))
    TAKEN = b": its place was taken while the account was made: nothing was written\n"
    OWN = b"the owner's own file\n"

    def setUp(self):
        super().setUp()
        # An account that takes a moment to make, for the place to be taken in.
        os.mkdir(os.path.join(self.dir, "days"))
        self.put("days/2025-03-10.txt", b"".join(record(b"N%d" % k, b"C%d" % (k % 50), b"S%d" % k, (8, k % 60),
                                                        (9, k % 60)) for k in range(20000)))
        os.chmod(self.put("owner.txt", self.OWN), 0o600)

    def start(self, name):
        """The run writing the workbook `name`, once its place is judged (its
        scratch is there), or it has ended."""
        p = subprocess.Popen([RECORDS, "--xlsx=" + name, "days"], cwd=self.dir, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        self.addCleanup(p.kill)
        while p.poll() is None and not self.scratch(name):
            time.sleep(0.001)
        return p

    def scratch(self, name):
        return [n for n in os.listdir(self.dir) if n.startswith(name + ".labdesk-part-")]

    def test_a_desk_that_begins_its_day_at_the_place_keeps_every_record(self):
        # The owner names the room's file by mistake before its first record:
        # the desks begin it while the account is made, appending until it ends.
        for round_ in range(self.ROUNDS):
            with self.subTest(round=round_):
                if os.path.exists(self.path("jifang.txt")):
                    os.remove(self.path("jifang.txt"))
                tool = self.start("jifang.txt")
                saved, sessions = [], 0
                while tool.poll() is None or sessions == 0:
                    seated = students(no=b"r%ds%dn%%d" % (round_, sessions))
                    desk = run(typed(seated, then=b"8\n"), cwd=self.dir)
                    said = [part.split(PAUSE, 1)[0] for part in desk.out.split(ADDSTU)[1:]]
                    self.assertEqual((desk.status, len(said)), (0, 30), desk.err)
                    saved += [no for (no, *_), report in zip(seated, said) if CANNOT_WRITE not in report]
                    sessions += 1
                out, err = tool.communicate(timeout=120)
                data = self.read("jifang.txt")
                if tool.returncode == 0:
                    # Placed before the desks began: they were told nothing was saved.
                    self.assertEqual((err, saved), (b"", []))
                    self.assertTrue(zipfile.is_zipfile(self.path("jifang.txt")))
                else:
                    self.assertEqual((tool.returncode, out, err), (2, b"", b"labdesk-records: jifang.txt" + self.TAKEN))
                    self.assertEqual(len(data) % RECORD_SIZE, 0)
                    numbers = numbers_in(data)
                    self.assertEqual([no for no in saved if numbers.get(no) != 1], [])
                    self.assertEqual(len(numbers), len(saved))
                self.assertEqual(self.scratch("jifang.txt"), [])

    def test_a_link_put_at_the_place_is_never_replaced(self):
        # Another user's link swapped in at a new name, or over the old workbook.
        raced = 0
        for round_ in range(self.ROUNDS):
            for old in (False, True):
                with self.subTest(round=round_, old=old):
                    for name in ("week.xlsx", "link"):
                        if os.path.lexists(self.path(name)):
                            os.remove(self.path(name))
                    if old:
                        self.assertEqual(self.records("--xlsx=week.xlsx", "days").status, 0)
                    tool = self.start("week.xlsx")
                    os.symlink("owner.txt", self.path("link"))
                    os.rename(self.path("link"), self.path("week.xlsx"))
                    out, err = tool.communicate(timeout=120)
                    self.assertEqual(self.read("owner.txt"), self.OWN)
                    if (tool.returncode, err) == (0, b"") and os.path.islink(self.path("week.xlsx")):
                        continue  # a loaded machine moved the workbook there before the link came: no race
                    raced += 1
                    self.assertEqual((tool.returncode, out, err), (2, b"", b"labdesk-records: week.xlsx" + self.TAKEN))
                    self.assertEqual(os.readlink(self.path("week.xlsx")), "owner.txt")
                    self.assertEqual(self.read("owner.txt"), self.OWN)
                    self.assertEqual(self.scratch("week.xlsx"), [])
        self.assertGreater(raced, 0)

    def test_a_link_put_at_the_scratch_never_receives_the_workbook(self):
        # A thread does what another user of a shared folder can: it puts a
        # link to the owner's file in place of the scratch file, or a link to
        # a folder of its own, holding such a link, in place of the scratch folder.
        os.mkdir(self.path("trap"))
        os.symlink("../owner.txt", self.path("trap/book.xlsx"))
        for round_ in range(self.ROUNDS):
            with self.subTest(round=round_):
                done = threading.Event()
                def plant():
                    while not done.is_set():
                        for n in self.scratch("week.xlsx"):
                            at = self.path(n)
                            try:
                                if os.path.isdir(at) and not os.path.islink(at):
                                    os.rename(at, self.path("moved-" + n))
                                    os.symlink("trap", at)
                                elif not os.path.islink(at):
                                    os.symlink("owner.txt", at + ".link")
                                    os.rename(at + ".link", at)
                            except OSError:
                                pass
                        time.sleep(0.0005)
                planter = threading.Thread(target=plant)
                planter.start()
                try:
                    r = self.records("--xlsx=week.xlsx", "days")
                finally:
                    done.set()
                    planter.join()
                self.assertEqual((r.status, r.err), (0, b""))
                self.assertEqual(self.read("owner.txt"), self.OWN)
                self.assertTrue(zipfile.is_zipfile(self.path("week.xlsx")))
                self.assertFalse(os.path.islink(self.path("week.xlsx")))
                for n in os.listdir(self.dir):
                    if "-part-" in n:
                        os.remove(self.path(n)) if os.path.islink(self.path(n)) else shutil.rmtree(self.path(n))


class FolderWalks(Tool):
    """--recursive over links back into the folder and into a large tree,
    under a cap of time and memory that an endless walk meets, and a folder
    whose files another user cannot reach."""

    def walk(self, *args, user=None, program=RECORDS):
        """The status, standard error and peak memory (KiB) of a run, which
        its own end bounds: a walk with no end meets the caps and is killed."""
        def capped():
            resource.setrlimit(resource.RLIMIT_CPU, (60, 60))
            if not INSTRUMENTED:  # the sanitizers reserve terabytes of address space
                resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))
        users = dict(user=user, group="nogroup", extra_groups=[]) if user is not None else {}
        p = subprocess.Popen([program, *args], cwd=self.dir, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             preexec_fn=capped, **users)
        err = p.stderr.read()
        p.stderr.close()
        _, status, usage = os.wait4(p.pid, 0)
        p.returncode = os.waitstatus_to_exitcode(status)
        return p.returncode, err, usage.ru_maxrss

    def test_links_back_to_the_folder_are_followed_once(self):
        os.mkdir(os.path.join(self.dir, "days"))
        self.put("days/2025-03-10.txt", ZOE)
        for name in ("again", "twice"):
            os.symlink(".", os.path.join(self.dir, "days", name))
        status, err, _ = self.walk("--summary=total", "--recursive", "days")
        self.assertEqual((status, err), (0, b"labdesk-records: days/again: is left out: a link to the folder days, read once\n"
                                            b"labdesk-records: days/twice: is left out: a link to the folder days, read once\n"))

    @unittest.skipUnless(os.path.isdir("/usr/share"), "no /usr/share to link to")
    def test_a_link_to_a_large_tree_is_walked_once_in_little_memory(self):
        os.mkdir(os.path.join(self.dir, "days"))
        self.put("days/2025-03-10.txt", ZOE)
        os.symlink(".", os.path.join(self.dir, "days", "again"))
        os.symlink("/usr", os.path.join(self.dir, "days", "usr"))
        status, err, peak = self.walk("--summary=total", "--recursive", "days")
        self.assertIn(status, (0, 2), err[-2000:])  # /usr may hold links to nothing
        lines = err.splitlines()
        self.assertIn(b"labdesk-records: days/again: is left out: a link to the folder days, read once", lines)
        # Of all /usr holds, a thousand lines are named and the rest counted.
        self.assertLessEqual(len(lines), 1001 + 1)
        self.assertRegex(lines[-1], rb"^labdesk-records: days: \d+ more in it are left out, not named one by one$")
        self.assertLess(peak, 256 * 1024)

    def test_a_days_file_past_the_longest_path_is_an_error(self):
        # Folders of 200-letter names, deeper than a path may be long.
        os.mkdir(self.path("days"))
        self.put("days/2025-03-10.txt", ZOE)
        here = os.open(self.path("days"), os.O_RDONLY)
        depth = 0
        try:
            while depth * 201 < os.pathconf(self.dir, "PC_PATH_MAX"):
                os.mkdir("f" * 200, dir_fd=here)
                deeper = os.open("f" * 200, os.O_RDONLY, dir_fd=here)
                os.close(here)
                here, depth = deeper, depth + 1
            with open(os.open("2025-03-11.txt", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=here), "wb") as f:
                f.write(ZOE)
        finally:
            os.close(here)
        self.addCleanup(subprocess.run, ["rm", "-rf", self.path("days")])
        status, err, _ = self.walk("--summary=total", "--recursive", "days")
        self.assertEqual(status, 2)
        self.assertRegex(err, rb"^labdesk-records: days/(f{200}/)+(f{200}|2025-03-11\.txt): is left out: File name too"
                              rb" long\n$")

    def test_a_folder_another_user_cannot_search_is_an_error(self):
        if os.geteuid() != 0:
            self.skipTest("the folder's owner and the reader must differ: needs root")
        if COVERAGE:
            self.skipTest("the program built for coverage, run as nobody, says on standard error that it "
                          "cannot write its line counts")
        os.chmod(self.dir, 0o777)
        program = shutil.copy(RECORDS, os.path.join(self.dir, "labdesk-records"))
        os.chmod(program, 0o755)
        days = os.path.join(self.dir, "days")
        os.mkdir(days)
        self.put("days/2025-03-10.txt", ZOE)
        self.put("days/2025-03-11.txt", ZOE)
        os.chmod(days, 0o644)  # listed, but no file in it opened
        nobody = pwd.getpwnam("nobody").pw_uid
        denied = (b"labdesk-records: days/2025-03-10.txt: is left out: Permission denied\n"
                  b"labdesk-records: days/2025-03-11.txt: is left out: Permission denied\n")
        for args in [("--summary=total", "days"), ("--check", "--recursive", "days")]:
            with self.subTest(args=args):
                status, err, _ = self.walk(*args, user=nobody, program=program)
                self.assertEqual((status, err), (2, denied))
        if WORKBOOKS:
            os.chmod(days, 0o755)
            self.assertEqual(self.records("--xlsx=keep.xlsx", "days").status, 0)
            os.chmod(self.path("keep.xlsx"), 0o666)
            book = self.read("keep.xlsx")
            os.chmod(days, 0o644)
            status, err, _ = self.walk("--xlsx=keep.xlsx", "days", user=nobody, program=program)
            self.assertEqual((status, err), (2, denied + b"labdesk-records: keep.xlsx: not every file was read: nothing"
                                                           b" was written, and the old workbook is kept as it was\n"))
            self.assertEqual(self.read("keep.xlsx"), book)


def share_not_white(png_path):
    """The share of a PNG's pixels that are not white (8-bit RGB or RGBA)."""
    with open(png_path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, width, height, channels = 8, b"", 0, 0, 3
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, color = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and color in (2, 6), (depth, color)
            channels = 4 if color == 6 else 3
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up, corner = previous[x], previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line)
        previous = line
    dark = sum(1 for line in rows for x in range(0, stride, channels) if min(line[x:x + 3]) < 200)
    return dark / (width * height)


if __name__ == "__main__":
    unittest.main()
