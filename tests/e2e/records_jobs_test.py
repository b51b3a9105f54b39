"""labdesk-records --jobs: files read on several threads give the bytes of
one thread, what is said on standard error and the status included, over a
term whose files have every kind of problem: torn tails, copies taken during
the day, a file named twice, files no desk wrote, texts stored as GBK by one
desk and as UTF-8 by another, a file that cannot be read, standard input."""

import datetime
import os
import re
import shutil
import unittest
import zipfile

from desk import RECORDS, record, records, workdir

FIRST = datetime.date(2026, 3, 2)
DAYS = 30
NAMES = ["张伟".encode("gbk"), "李娜".encode("utf-8"), b"WangFang", "王芳".encode("utf-8")]


def day_file(d, room):
    """A day as a desk saves it: each stay saved at its arrival, then again
    with its bill; the last arrivals never billed; a GBK desk's names on
    some days, a UTF-8 desk's on others."""
    data = b""
    for k in range(12 + d % 5):
        no, klass = b"%d%03d" % (room + 1, (k * 7 + d) % 40), b"C%d" % (k % 3)
        name = NAMES[(k + d + room) % len(NAMES)]
        begin = (8 + k % 9, (k * 11 + d) % 60)
        data += record(no, klass, name, begin)
        if k % 4 != 3:
            data += record(no, klass, name, begin, (begin[0] + 1, (k * 13) % 60))
    return data


MODES = [[], ["--stays"], ["--stays", "--csv"], ["--summary"], ["--summary=student", "--csv"],
         ["--summary=class,week"], ["--summary=room", "--csv"], ["--report"], ["--check"],
         ["--force", "--check"], ["--force", "--summary=total", "--csv"], ["--student=1007", "--stays"],
         ["--encoding=gbk", "--stays", "--csv"], ["--xlsx=@"]]
MADE = re.compile(rb"([Mm]ade )\d{4}-\d\d-\d\d \d\d:\d\d")


class ManyJobs(unittest.TestCase):
    """A term of two rooms and what goes wrong with a term's files."""

    @classmethod
    def setUpClass(cls):
        cls.dir = workdir(unittest.TestCase(), prefix="labdesk-jobs-")
        for room in range(2):
            folder = os.path.join(cls.dir, "room%d" % (room + 1))
            os.makedirs(folder)
            for d in range(DAYS):
                day = FIRST + datetime.timedelta(d)
                with open(os.path.join(folder, day.isoformat() + ".txt"), "wb") as f:
                    f.write(day_file(d, room))
        one = os.path.join(cls.dir, "room1")
        path = lambda d: os.path.join(one, (FIRST + datetime.timedelta(d)).isoformat() + ".txt")
        with open(path(3), "ab") as f:
            f.write(record(b"1999", b"C1", b"Torn", (9, 0))[:50])  # a torn tail
        with open(path(17), "ab") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + bytes(range(256)) * 2)  # no desk wrote this
        with open(path(8), "rb") as original, open(os.path.join(one, "2026-03-10-2.txt"), "wb") as f:
            f.write(original.read()[:84 * 5])  # a copy taken during the day
        with open(os.path.join(one, "picture.txt"), "wb") as f:
            f.write(b"\xff\xd8\xff\xe0" + b"JFIF" * 200)
        os.symlink(path(5), os.path.join(cls.dir, "again.txt"))
        cls.stdin = day_file(40, 0)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def named(self, missing=False):
        files = [os.path.join(self.dir, "room1"), os.path.join(self.dir, "room2"),
                 os.path.join(self.dir, "again.txt"), "-", os.path.join(self.dir, "room1", "picture.txt")]
        return files + ([os.path.join(self.dir, "gone.txt")] if missing else [])

    def run_with(self, jobs, mode, files):
        args = list(mode)
        workbook = None
        if args and args[-1] == "--xlsx=@":
            workbook = os.path.join(self.dir, "jobs%s.xlsx" % jobs)
            args[-1] = "--xlsx=" + workbook
        r = records("--jobs=%s" % jobs, *args, *files, cwd=self.dir, stdin=self.stdin)
        out = MADE.sub(rb"\1", r.out)
        err = r.err.replace((workbook or "@").encode(), b"WORKBOOK")
        if workbook and os.path.exists(workbook):
            with zipfile.ZipFile(workbook) as z:
                # The creation time is the only part of the file that may differ.
                out += b"".join(n.encode() + z.read(n) for n in sorted(z.namelist()) if n != "docProps/core.xml")
            os.remove(workbook)
        return r.status, out, err

    def test_eight_jobs_say_and_show_what_one_does(self):
        for missing in (False, True):
            for mode in MODES:
                with self.subTest(mode=mode, missing=missing):
                    one = self.run_with(1, mode, self.named(missing))
                    for jobs in (8, 3):
                        self.assertEqual(self.run_with(jobs, mode, self.named(missing)), one, jobs)
                    if mode == ["--xlsx=@"] and b"workbooks" in one[2]:
                        continue  # a build without the workbook says so, alike
                    if mode == ["--check"]:
                        # What the term holds is said, each in its file's place.
                        self.assertEqual(one[0], 2)
                        for said in (b"the same file as", b"(a copy)", b"2026-03-19.txt: not a data file",
                                     b"2026-03-05.txt", b"gone.txt" if missing else b"picture.txt"):
                            self.assertIn(said, one[1] + one[2])

    def test_the_default_is_one_job_a_core_with_the_same_bytes(self):
        for mode in (["--summary"], ["--check"]):
            with self.subTest(mode=mode):
                r = records(*mode, *self.named(), cwd=self.dir, stdin=self.stdin)
                self.assertEqual((r.status, r.out, r.err), self.run_with(1, mode, self.named()))

    def test_a_jobs_value_out_of_range_is_a_usage_error(self):
        for value in ("0", "257", "x", ""):
            with self.subTest(value=value):
                r = records("--jobs=" + value, "--check", cwd=self.dir)
                self.assertEqual(r.status, 2)
                self.assertTrue(r.err.startswith(b"labdesk-records: --jobs takes N, not " + value.encode()), r.err)


if __name__ == "__main__":
    unittest.main()
