"""labdesk-records, run as a user would run it, on data files that the desk
program itself writes or that the tests build from the record layout."""

import os
import shutil
import subprocess
import tempfile
import unittest

from desk import NO, record, run

RECORDS = os.environ.get("LABDESK_RECORDS", "")

HEADER = ("    #  No" + " " * 20 + "Class" + " " * 17 + "Name" + " " * 26
          + " Begin     End   Minutes     Amount\n").encode()
CSV_HEADER = b"position,no,class,name,begin,end,minutes,amount\r\n"


def row(position, no, klass, name, begin, end=b"", minutes=b"", amount=b"", name_columns=None):
    """One table row as the columns are laid out: right-aligned numbers, texts
    padded to their field's width, no blanks at the end of the line."""
    columns = len(name) if name_columns is None else name_columns
    line = (b"%5d  " % position + no.ljust(20) + b"  " + klass.ljust(20) + b"  " + name
            + b" " * (28 - columns) + b"  " + begin.rjust(6) + b"  " + end.rjust(6) + b"  "
            + minutes.rjust(8) + b"  " + amount.rjust(9))
    return line.rstrip(b" ") + b"\n"


class Result:
    def __init__(self, status, out, err):
        self.status, self.out, self.err = status, out, err


class Tool(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="labdesk-records-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def records(self, *args, data=None, stdin=b""):
        if data is not None:
            with open(os.path.join(self.dir, "jifang.txt"), "wb") as f:
                f.write(data)
        p = subprocess.run([RECORDS, *args], input=stdin, capture_output=True, cwd=self.dir,
                           timeout=60)
        return Result(p.returncode, p.stdout, p.stderr)


ZOE = record(b"A1", b"CS1", b"Zoe", (8, 30))
ANN_BILLED = record(b"B7", b"EE2", b"Ann", (9, 5), (11, 40))


class Listing(Tool):
    def test_a_file_the_desk_wrote_is_listed_in_file_order(self):
        # Zoe is appended before her bill (end 0:00), then again with it by choice 7.
        # The bill asks twice: she is in the table and first in the file.
        desk = run(b"6 A1 CS1 Zoe 8:30\n5 A1 10:05 10:05\n7\n8\n")
        r = self.records(data=desk.data)
        self.assertEqual(r.out, HEADER + row(1, b"A1", b"CS1", b"Zoe", b"8:30")
                         + row(2, b"A1", b"CS1", b"Zoe", b"8:30", b"10:05", b"95", b"9.50")
                         + b"2 records\n")
        self.assertEqual((r.status, r.err), (0, b""))

    def test_times_minutes_and_amounts(self):
        cases = [  # begin, end, and how they show with the minutes and the amount
            ((9, 5), (11, 40), b"9:05", b"11:40", b"155", b"15.50"),
            ((23, 0), (1, 0), b"23:00", b"1:00", b"-1320", b"-132.00"),
            ((8, 0), (8, 1), b"8:00", b"8:01", b"1", b"0.10"),
            ((0, 0), (0, 59), b"0:00", b"0:59", b"59", b"5.90"),
            ((8, 75), (9, -5), b"8:75", b"9:-5", b"-20", b"-2.00"),
            ((-2147483648, -2147483648), (2147483647, 2147483647), b"-2147483648:-2147483648",
             b"2147483647:2147483647", b"261993004995", b"26199300499.50"),
        ]
        for begin, end, *shown in cases:
            with self.subTest(begin=begin, end=end):
                r = self.records(data=record(b"A1", b"CS1", b"Zoe", begin, end))
                self.assertEqual(r.out.splitlines(keepends=True)[1],
                                 row(1, b"A1", b"CS1", b"Zoe", *shown))

    def test_an_end_time_of_midnight_is_no_bill(self):
        r = self.records(data=record(b"A1", b"CS1", b"Zoe", (22, 0), (0, 0)))
        self.assertEqual(r.out.splitlines()[1], row(1, b"A1", b"CS1", b"Zoe", b"22:00").rstrip())

    def test_texts_stop_at_their_nul_or_their_width(self):
        full = bytearray(record(b"N" * 20, b"K" * 20, b"M" * 28, (9, 0)))
        tail = bytearray(record(b"A1", b"CS1", b"Zoe", (9, 0)))
        tail[NO.start + 3:NO.stop] = b"x" * 17  # bytes after the NUL are not the text
        r = self.records(data=bytes(full) + bytes(tail))
        self.assertEqual(r.out, HEADER + row(1, b"N" * 20, b"K" * 20, b"M" * 28, b"9:00")
                         + row(2, b"A1", b"CS1", b"Zoe", b"9:00") + b"2 records\n")

    def test_control_bytes_are_shown_as_question_marks_in_the_table(self):
        r = self.records(data=record(b"A\n1", b"\x1b[2J", b"Zoe\x7f", (9, 0)))
        self.assertEqual(r.out.splitlines()[1], row(1, b"A?1", b"?[2J", b"Zoe?", b"9:00").rstrip())

    def test_an_empty_file_and_standard_input(self):
        self.assertEqual(self.records(data=b"").out, HEADER + b"0 records\n")
        r = self.records("-", stdin=ZOE)
        self.assertEqual(r.out, HEADER + row(1, b"A1", b"CS1", b"Zoe", b"8:30") + b"1 record\n")

    def test_a_torn_tail_is_named_and_not_listed(self):
        r = self.records(data=ZOE + ANN_BILLED[:30])
        self.assertEqual(r.out, HEADER + row(1, b"A1", b"CS1", b"Zoe", b"8:30") + b"1 record\n")
        self.assertEqual(r.err, b"labdesk-records: jifang.txt: a torn piece of 30 bytes at offset 84"
                         b" is not listed\n")
        self.assertEqual(r.status, 1)


class Gbk(Tool):
    ZHANG_WEI = "张伟".encode("gbk")

    def test_names_typed_in_gbk_are_shown_in_utf8_and_aligned_by_columns(self):
        desk = run(b"6 B7 EE2 " + self.ZHANG_WEI + b" 9:05\n8\n")
        r = self.records("--from-gbk", data=desk.data)
        name = "张伟".encode()
        self.assertEqual(r.out.splitlines()[1],
                         row(1, b"B7", b"EE2", name, b"9:05", name_columns=4).rstrip())
        self.assertEqual(self.records(data=desk.data).out.splitlines()[1],
                         row(1, b"B7", b"EE2", self.ZHANG_WEI, b"9:05").rstrip())

    def test_bytes_that_do_not_convert_become_replacement_characters(self):
        fffd = "\ufffd".encode()
        # 0xFF starts no character; a lone 0xD5 is cut off by the field's end.
        r = self.records("--from-gbk", "--csv", data=record(b"\xffA", b"EE2", b"Ann\xd5", (9, 5)))
        self.assertEqual(r.out, CSV_HEADER + b"1," + fffd + b"A,EE2,Ann" + fffd + b",9:05,,,\r\n")


class Csv(Tool):
    def test_rows_with_a_header_and_fields_quoted_where_needed(self):
        data = ANN_BILLED + record(b"A,1", b'C"S', b"Zo\r\ne", (8, 30))
        r = self.records("--csv", data=data)
        self.assertEqual(r.out, CSV_HEADER + b"1,B7,EE2,Ann,9:05,11:40,155,15.50\r\n"
                         + b'2,"A,1","C""S","Zo\r\ne",8:30,,,\r\n')
        self.assertEqual(r.status, 0)


class Check(Tool):
    def test_whole_and_torn_files(self):
        cases = [  # bytes, what is said, status
            (b"", b"jifang.txt: 0 whole records\n", 0),
            (ZOE, b"jifang.txt: 1 whole record\n", 0),
            (ZOE * 3, b"jifang.txt: 3 whole records\n", 0),
            (ZOE[:1], b"jifang.txt: 0 whole records, then a torn piece of 1 bytes at offset 0\n", 1),
            (ZOE * 2 + ZOE[:83],
             b"jifang.txt: 2 whole records, then a torn piece of 83 bytes at offset 168\n", 1),
        ]
        for data, said, status in cases:
            with self.subTest(size=len(data)):
                r = self.records("--check", data=data)
                self.assertEqual((r.status, r.out, r.err), (status, said, b""))

    def test_a_file_written_past_its_buffer_is_read_whole(self):
        # More records than one read takes, with the torn piece far from the start.
        r = self.records("--check", data=ZOE * 2000 + b"x")
        self.assertEqual(r.out, b"jifang.txt: 2000 whole records, then a torn piece of 1 bytes at"
                         b" offset 168000\n")


class CommandLine(Tool):
    def test_help_and_version(self):
        r = self.records("--help")
        self.assertTrue(r.out.startswith(b"usage: labdesk-records "), r.out)
        self.assertIn(b"--from-gbk", r.out)
        self.assertEqual(r.status, 0)
        r = self.records("--version")
        self.assertRegex(r.out, rb"^labdesk-records \d+\.\d+\.\d+\n$")

    def test_usage_errors(self):
        for args in [("--bogus",), ("-x",), ("a", "b"), ("--check", "--csv")]:
            with self.subTest(args=args):
                r = self.records(*args, data=ZOE)
                self.assertEqual((r.status, r.out), (2, b""))
                self.assertTrue(r.err.startswith(b"labdesk-records: "), r.err)
                self.assertTrue(r.err.endswith(b"\nusage: labdesk-records [--csv|--check] "
                                               b"[--from-gbk] [FILE|-]\n"), r.err)

    def test_a_file_that_cannot_be_read_is_named_with_the_reason(self):
        os.mkdir(os.path.join(self.dir, "folder"))
        for args, said in [((), b"jifang.txt: " + os.strerror(2).encode()),
                           (("folder",), b"folder: " + os.strerror(21).encode()),
                           (("--check", "--", "-missing"), b"-missing: " + os.strerror(2).encode())]:
            with self.subTest(args=args):
                r = self.records(*args)
                self.assertEqual((r.status, r.out, r.err), (2, b"", b"labdesk-records: " + said + b"\n"))

    def test_a_failed_write_of_the_listing_is_an_error(self):
        with open(os.path.join(self.dir, "jifang.txt"), "wb") as f:
            f.write(ZOE)
        with open("/dev/full", "wb") as full:
            p = subprocess.run([RECORDS], stdout=full, stderr=subprocess.PIPE, cwd=self.dir,
                               input=b"", timeout=60)
        self.assertEqual(p.returncode, 2)
        self.assertIn(os.strerror(28).encode(), p.stderr)

    def test_the_file_is_never_written(self):
        path = os.path.join(self.dir, "jifang.txt")
        with open(path, "wb") as f:
            f.write(ZOE)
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
        with open(os.path.join(self.dir, "small"), "wb") as f:
            f.write(ZOE)
        with open(os.path.join(self.dir, "large"), "wb") as f:
            f.write(ANN_BILLED * 250_000)  # 21 MB
        for option in ["--check", "--csv"]:
            with self.subTest(option=option):
                self.assertLess(self.peak_kib(option, "large") - self.peak_kib(option, "small"), 1024)


if __name__ == "__main__":
    unittest.main()
