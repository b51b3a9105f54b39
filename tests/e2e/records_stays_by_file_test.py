"""labdesk-records --stays --csv prints each file's stays as it takes the
file, and lets them go: the run's CSV is one head and then the rows of each
file read, as that file alone prints them (its texts read its own way),
whatever is left out between them, on one thread or eight."""

import os
import subprocess

from desk import PATIENCE, RECORDS, record
from tool import STAY_CSV_HEADER, Tool

# "张伟" and "李娜" as a GBK desk stores them, one with a lead byte cut off
# its pair, which shows as U+FFFD.
GBK_NAMES = ["张伟".encode("gbk"), "李娜".encode("gbk") + b"\x81"]


def day(names, first_no, stays=6):
    """A day as a desk saves it: each stay at its arrival, and again with
    its bill, but for the last, never billed."""
    data = b""
    for k in range(stays):
        no, klass, name = b"%d" % (first_no + k), b"C%d" % (k % 2), names[k % len(names)]
        begin = (8 + k, 5 * k)
        data += record(no, klass, name, begin)
        if k != stays - 1:
            data += record(no, klass, name, begin, (9 + k, 7 * k))
    return data


class StaysByFile(Tool):
    def setUp(self):
        super().setUp()
        # Taken in the order of their days; the first's texts are all ASCII.
        self.mon = self.put("2027-01-04.txt", day([b"Ann", b"Bo"], 100))
        # Whole stays, then records no desk could write: left out, its stays with it.
        self.ghost = self.put("2027-01-05.txt", day([b"Ghost"], 900) + b"\x89PNG\r\n\x1a\n" + bytes(range(256)))
        self.tue = self.put("2027-01-06.txt", day(GBK_NAMES, 200))
        self.copy = self.put("2027-01-06-copy.txt", day(GBK_NAMES, 200)[:84 * 3])
        self.wed = self.put("2027-01-07.txt", day(["王芳".encode(), "=SUM(A1)".encode()], 300)
                            + record(b"399", b"C1", b"Torn", (9, 0))[:40])
        self.thu = self.put("2027-01-08.txt", b"")  # no stay at all
        self.fri = self.put("2027-01-09.txt", day(GBK_NAMES[1:], 200))
        self.stdin = day([b"Cy", "张伟".encode()], 400)
        self.named = [self.mon, self.ghost, self.tue, self.copy, self.mon, self.path("gone.txt"),
                      self.wed, self.thu, self.fri, "-"]
        self.read = [self.mon, self.tue, self.wed, self.thu, self.fri, "-"]

    def alone(self, *args):
        """Each file read, run alone: its CSV rows and its lines of the bytes that did not convert."""
        rows, unconverted = b"", []
        for name in self.read:
            r = self.records(*args, name, stdin=self.stdin if name == "-" else b"")
            self.assertTrue(r.out.startswith(STAY_CSV_HEADER), r.out)
            rows += r.out[len(STAY_CSV_HEADER):]
            unconverted += [line for line in r.err.splitlines() if b"did not convert" in line]
        return rows, unconverted

    def test_the_run_is_each_file_read_as_it_prints_alone(self):
        for more in (["--csv"], ["--csv", "--student=201"], ["--csv", "--encoding=gbk"], ["--csv-raw"]):
            args = ["--stays"] + more
            rows, unconverted = self.alone(*args)
            for jobs in ("1", "8"):
                with self.subTest(more=more, jobs=jobs):
                    r = self.records(*args, "--jobs=" + jobs, *self.named, stdin=self.stdin)
                    self.assertEqual(r.out, STAY_CSV_HEADER + rows)
                    self.assertEqual([line for line in r.err.splitlines() if b"did not convert" in line],
                                     unconverted)
                    self.assertEqual(r.status, 2)  # gone.txt
        # What the run shows was worth showing: the GBK names as UTF-8, the
        # left-out file's stays nowhere, the student's stays of two files.
        r = self.records("--stays", "--csv", *self.named, stdin=self.stdin)
        self.assertIn("张伟".encode(), r.out)
        self.assertNotIn("张伟".encode("gbk"), r.out)
        self.assertNotIn(b"Ghost", r.out)
        self.assertIn(b"2027-01-06.txt: 3 bytes of text did not convert", r.err)
        student = self.records("--stays", "--csv", "--student=201", *self.named, stdin=self.stdin).out
        self.assertEqual([os.path.basename(line.split(b",")[1]) for line in student.splitlines()[1:]],
                         [b"2027-01-06.txt", b"2027-01-09.txt"])

    def test_one_head_over_rooms_even_when_the_first_file_is_left_out(self):
        ghost = self.put("2027-01-03.txt", day([b"Ghost"], 800) + b"\x89PNG\r\n\x1a\n")
        r = self.records("--stays", "--csv", "--room=A", ghost, self.mon, "--room=B", self.tue)
        lines = r.out.splitlines()
        self.assertEqual(lines[0] + b"\r\n", b"room," + STAY_CSV_HEADER)
        self.assertEqual([line.split(b",")[0] for line in lines[1:]], [b"A"] * 6 + [b"B"] * 6)

    def test_the_head_is_printed_once_a_file_is_read(self):
        for files, out in (([self.path("gone.txt"), self.ghost], b""), ([self.thu], STAY_CSV_HEADER),
                           ([self.ghost, self.thu], STAY_CSV_HEADER)):
            with self.subTest(files=files):
                self.assertEqual(self.records("--stays", "--csv", *files).out, out)

    def test_the_rows_of_a_file_come_before_what_is_said_of_its_torn_end(self):
        # Both streams into one pipe, as a terminal or a log would show them.
        p = subprocess.run([RECORDS, "--stays", "--csv", self.wed, self.fri], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, cwd=self.dir, timeout=PATIENCE)
        lines = [line.split(b",")[1] if line.startswith(b"2027") else line for line in p.stdout.splitlines()]
        self.assertEqual(lines[1:], [self.wed.encode()] * 6
                         + [b"labdesk-records: %s: a torn piece of 40 bytes at offset 924 is left out" % self.wed.encode()]
                         + [self.fri.encode()] * 6
                         + [b"labdesk-records: %s: 6 bytes of text did not convert and show as U+FFFD" % self.fri.encode()])
        self.assertEqual(p.returncode, 1)


if __name__ == "__main__":
    import unittest
    unittest.main()
