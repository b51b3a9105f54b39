"""labdesk-records --jobs, of the outputs made on the reading threads: the
listing as CSV and the stays as CSV, each file's rows made by the thread
that reads it and written out in the files' order. Over the term of
records_jobs_test, with a file whose texts tie (they read both ways) and one
whose texts do not convert, they give the bytes of one job, what is said on
standard error in its place among the rows, and the counts of the texts."""

import os
import subprocess
import unittest

import records_jobs_test as term
from desk import PATIENCE, RECORDS, record, records

MODES = [["--csv"], ["--csv-raw"], ["--student=1007", "--csv"], ["--encoding=gbk", "--csv"],
         ["--encoding=utf8", "--csv"], ["--encoding=bytes", "--csv"], ["--force", "--csv"],
         ["--stays", "--csv"], ["--stays", "--csv-raw"], ["--student=1007", "--stays", "--csv"]]
TIE = [(b"A1", "张伟"), (b"A2", "陆伟"), (b"A3", "谢强"), (b"A4", "邪胁")]  # 邪胁 reads as UTF-8 too
TORN_SAID = b"room1/2026-03-05.txt: a torn piece of 50 bytes at offset 2268 is not listed"


class ListingJobs(unittest.TestCase):
    """The term's files listed on one thread and on several."""

    @classmethod
    def setUpClass(cls):
        term.ManyJobs.setUpClass.__func__(cls)
        with open(os.path.join(cls.dir, "2026-04-01-tie.txt"), "wb") as f:
            f.write(b"".join(record(no, b"CS1", name.encode("gbk"), (8, 0)) for no, name in TIE))
        with open(os.path.join(cls.dir, "2026-04-02-bad.txt"), "wb") as f:
            f.write(record(b"B1", b"C\xff1", b"X\x80\xffY", (9, 0)))
            f.write(record(b"B2", b"C1", "李娜".encode("utf-8") + b"\xff", (9, 5), (10, 0)))

    tearDownClass = classmethod(term.ManyJobs.tearDownClass.__func__)

    def named(self, missing=True):
        ours = [os.path.join(self.dir, name) for name in ("2026-04-01-tie.txt", "2026-04-02-bad.txt")]
        return term.ManyJobs.named(self, missing) + ours

    def run_with(self, jobs, mode):
        r = records("--jobs=%d" % jobs, *mode, *self.named(), cwd=self.dir, stdin=self.stdin)
        return r.status, r.out, r.err

    def test_many_jobs_give_one_jobs_bytes_and_say_the_same(self):
        for mode in MODES:
            with self.subTest(mode=mode):
                one = self.run_with(1, mode)
                self.assertEqual(one[0], 2)  # gone.txt
                for jobs in (8, 3, 2):
                    self.assertEqual(self.run_with(jobs, mode), one, jobs)

    def test_each_files_texts_are_decided_and_counted_as_its_own(self):
        for mode in (["--csv"], ["--stays", "--csv"]):
            with self.subTest(mode=mode):
                status, out, err = self.run_with(8, mode)
                rows = [line.split(b",") for line in out.splitlines()]
                # The tie read as GBK, as the rest of its file.
                file_at, no_at, name_at = (rows[0].index(field) for field in (b"file", b"no", b"name"))
                tie = [(row[no_at], row[name_at]) for row in rows if row[file_at].endswith(b"2026-04-01-tie.txt")]
                self.assertEqual(tie, [(no, name.encode()) for no, name in TIE])
                self.assertIn(b"2026-04-01-tie.txt: the encoding of 1 text is a guess (it reads as well in GBK as in"
                              b" UTF-8): read as GBK, as more of the file's texts are\n", err)
                self.assertIn(b"2026-04-02-bad.txt: 5 bytes of text did not convert and show as U+FFFD\n", err)
                # Each file's rows together, in the files' order.
                files = [row[file_at] for row in rows[1:]]
                runs = [f for k, f in enumerate(files) if k == 0 or files[k - 1] != f]
                self.assertEqual(len(runs), len(set(runs)))

    def test_a_day_too_long_to_hold_is_listed_in_its_turn_alike(self):
        # A day of more records than a reading thread holds as bytes is
        # listed as it is read, on the taking thread, among days that are not.
        long_day = os.path.join(self.dir, "long", "2026-03-04.txt")
        os.makedirs(os.path.dirname(long_day), exist_ok=True)
        with open(long_day, "wb") as f:
            f.write(term.day_file(4, 0) * 1000 + record(b"1999", b"C1", b"Torn", (9, 0))[:30])
        files = [os.path.join(self.dir, "room1"), long_day, os.path.join(self.dir, "room2"), long_day]
        for mode in (["--csv"], ["--stays", "--csv"]):
            with self.subTest(mode=mode):
                said = lambda jobs: records("--jobs=%d" % jobs, *mode, *files, cwd=self.dir)
                one = said(1)
                self.assertIn(b"long/2026-03-04.txt: the same file as", one.err)
                if mode == ["--csv"]:
                    self.assertGreater(len(one.out.splitlines()), 28000)
                eight = said(8)
                self.assertEqual((eight.status, eight.out, eight.err), (one.status, one.out, one.err))

    def test_a_torn_files_rows_come_before_what_is_said_of_its_end(self):
        # Standard output and error in one pipe: what is said of a torn end
        # follows the file's own rows, all of them, and precedes the next
        # file's (written out as the buffer fills, or at the next torn end).
        for jobs in (1, 8):
            with self.subTest(jobs=jobs):
                p = subprocess.run([RECORDS, "--jobs=%d" % jobs, "--csv", *self.named()], input=self.stdin,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=self.dir,
                                   timeout=PATIENCE)
                lines = p.stdout.splitlines()
                said = next(k for k, line in enumerate(lines) if line.endswith(TORN_SAID))
                self.assertIn(b"room1/2026-03-05.txt,", lines[said - 1])
                self.assertFalse([line for line in lines[said:] if b"room1/2026-03-05.txt," in line])
                self.assertFalse([line for line in lines[:said] if b"room1/2026-03-06.txt," in line])
                self.assertTrue([line for line in lines[said:] if b"room1/2026-03-06.txt," in line])


if __name__ == "__main__":
    unittest.main()
