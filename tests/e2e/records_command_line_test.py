"""labdesk-records' command line: its options, their errors and its statuses."""

import os
import subprocess
import unittest

from desk import PATIENCE, RECORDS, WINE, ZOE, record
from tool import ANN_BILLED, Tool, VERSION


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

    def test_the_modes_that_make_no_csv_are_named_and_the_others_take_it(self):
        self.put("day", ZOE)
        said = b"labdesk-records: --check, --report and --xlsx make no CSV, so they take no --csv\n"
        for mode in [("--check",), ("--report",), ("--xlsx=a.xlsx",)]:
            for csv in ["--csv", "--csv-raw"]:
                with self.subTest(mode=mode, csv=csv):
                    r = self.records(*mode, csv, "day")
                    self.assertEqual((r.status, r.out), (2, b""))
                    self.assertTrue(r.err.startswith(said), r.err)
        for mode in [(), ("--stays",), ("--summary=day",), ("--now=23:00",)]:
            with self.subTest(mode=mode):
                r = self.records(*mode, "--csv", "day")
                self.assertEqual((r.status, r.err[:0]), (0, b""), r.err)
                self.assertNotIn(b"make no CSV", r.err)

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


if __name__ == "__main__":
    unittest.main()
