"""labdesk-records over several files, each summed as it is read and its
stays let go: the students and classes of one file are those of the next
when they read alike (one student typed at a GBK desk and at a UTF-8 desk
is one), counted once in a week, and what needs attention in a later file
names its own stays."""

import os
import unittest

from desk import record, records, workdir

ZW_GBK, ZW_UTF8 = "张伟".encode("gbk"), "张伟".encode("utf-8")
LN_GBK, LN_UTF8 = "李娜".encode("gbk"), "李娜".encode("utf-8")
CLASS_GBK, CLASS_UTF8 = "计算机1班".encode("gbk"), "计算机1班".encode("utf-8")

# Monday and Tuesday of one week at a GBK desk and a UTF-8 one, then the
# next Monday: 张伟 and 李娜 come on each, unbilled on some.
DAYS = {
    "2026-11-02.txt": [record(b"1001", CLASS_GBK, ZW_GBK, (8, 0)),
                       record(b"1001", CLASS_GBK, ZW_GBK, (8, 0), (9, 30)),
                       record(b"1002", CLASS_GBK, LN_GBK, (9, 0))],
    "2026-11-03.txt": [record(b"1001", CLASS_UTF8, ZW_UTF8, (10, 0)),
                       record(b"1001", CLASS_UTF8, ZW_UTF8, (10, 0), (11, 0)),
                       record(b"1001", CLASS_UTF8, ZW_UTF8, (14, 0)),
                       record(b"1003", b"EE2", b"Bo", (25, 0)),
                       record(b"1002", CLASS_UTF8, LN_UTF8, (15, 0))],
    "2026-11-09.txt": [record(b"1002", CLASS_UTF8, LN_UTF8, (8, 0)),
                       record(b"1002", CLASS_UTF8, LN_UTF8, (8, 0), (8, 45)),
                       record(b"1001", CLASS_UTF8, ZW_UTF8, (9, 0))],
}

EXPECTED = {
    ("--summary=student", "--csv"):
        "no,name,stays,billed,unbilled,minutes,amount\r\n"
        "1001,张伟,4,2,2,150,15.00\r\n"
        "1002,李娜,3,1,2,45,4.50\r\n"
        "1003,Bo,1,0,0,0,0.00\r\n",
    ("--summary=week", "--csv"):
        "week,from,days,stays,billed,unbilled,minutes,amount,students,average_minutes,files\r\n"
        "2026-W45,2026-11-02,2,6,2,3,150,15.00,3,75.0,2\r\n"
        "2026-W46,2026-11-09,1,2,1,1,45,4.50,2,45.0,1\r\n",
    ("--summary=class,week", "--csv"):
        "class,week,from,stays,billed,unbilled,minutes,amount,students,average_minutes\r\n"
        "计算机1班,2026-W45,2026-11-02,5,2,3,150,15.00,2,75.0\r\n"
        "计算机1班,2026-W46,2026-11-09,2,1,1,45,4.50,2,45.0\r\n"
        "EE2,2026-W45,2026-11-02,1,0,0,0,0.00,1,\r\n",
}


def saved_whole(day, at, unbilled):
    return ("%s: the table was last saved whole at %s, as far as the file tells (after it, only stays "
            "first saved with no bill, as arrivals are): a bill after %s leaves no trace unless the desks "
            "run with labdesk --save-bills; %s unbilled\n" % (day, at, at, unbilled))


class FileByFile(unittest.TestCase):
    def setUp(self):
        self.dir = workdir(self)
        for name, recs in DAYS.items():
            with open(os.path.join(self.dir, name), "wb") as f:
                f.write(b"".join(recs))

    def run_over_days(self, *args, jobs=1):
        return records("--jobs=%d" % jobs, *args, *sorted(DAYS), cwd=self.dir)

    def test_the_sums_take_alike_texts_of_every_file_together(self):
        for args, expected in EXPECTED.items():
            for jobs in (1, 8):
                with self.subTest(args=args, jobs=jobs):
                    r = self.run_over_days(*args, jobs=jobs)
                    self.assertEqual((r.status, r.err), (0, b""))
                    self.assertEqual(r.out.decode(), expected)

    def test_what_needs_attention_in_a_later_file_names_its_own_stay(self):
        r = self.run_over_days("--check", jobs=8)
        self.assertEqual(r.status, 0)
        self.assertEqual(
            r.out.decode(),
            saved_whole("2026-11-02.txt", "9:30", "1 stay is")
            + saved_whole("2026-11-03.txt", "11:00", "2 stays are")
            + "2026-11-03.txt: 1003 EE2 Bo, 25:00: odd times (hour); counted in no sum\n"
            + saved_whole("2026-11-09.txt", "8:45", "1 stay is")
            + "3 files: 11 records, 8 stays, 4 unbilled; 4 lines above need attention\n")

    def test_the_pages_unbilled_students_gather_their_days(self):
        page = self.run_over_days("--report").out.decode()
        self.assertIn(
            "<tr><td>1002</td><td>李娜</td><td class=n>¥3.00</td><td>计算机1班</td><td class=n>2</td>"
            "<td>2026-11-02, 2026-11-03</td></tr>\n"
            "<tr><td>1001</td><td>张伟</td><td class=n>¥0.00</td><td>计算机1班</td><td class=n>2</td>"
            "<td>2026-11-03, 2026-11-09</td></tr>\n", page)
        # Every stay of so short a run is listed, the later files' too.
        self.assertIn("<td>Bo</td>", page.split("id=every-stay")[1])


if __name__ == "__main__":
    unittest.main()
