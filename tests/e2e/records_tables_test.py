"""labdesk-records' sums as one set of tables printed four ways: the text
table, CSV, the page and the workbook name each column alike and show the
same figures, over the days that real desks wrote: a Windows desk storing
GBK in one room and a Linux desk storing UTF-8 in the other, typing the same
students, over a run long enough to be shown by weeks."""

import csv
import datetime
import html
import io
import os
import re
import shutil
import tempfile
import unittest

from desk import OPENPYXL, RECORDS, close_days, csv_text_of_cell, records, workbook_cells
from tool import WORKBOOKS

HE_JING, CLASS = "何静", "软件1班"
# Each room's days: the first and the last more than 31 days apart, so that
# the page and the workbook show the weeks.
DAYS = [datetime.date(2026, 11, 2), datetime.date(2026, 11, 3), datetime.date(2026, 12, 14)]


def session(encoding, day):
    """A day of the desk typing in `encoding`: 何静 billed an hour, 张三 of her
    class never billed, and a student of another class billed half an hour."""
    typed = lambda text: text.encode(encoding)
    return (b"1 001 %s %s 8:00\n1 007 %s %s 9:00\n1 020 CS1 Zoe 9:30\n5 001 9:00\n5 020 10:00\n7\n8\n"
            % (typed(CLASS), typed(HE_JING), typed(CLASS), typed("张三")))


def rows_of(out):
    return list(csv.reader(io.StringIO(out.decode(), newline="")))


def text_heads(out):
    """The heads of a text table: its first line, split where two blanks part them."""
    return re.split(r"\s{2,}", out.decode().splitlines()[0].strip())


def page_table(page, name):
    """The heads and the rows of cells of the page's table `name`."""
    table = re.search(r"<table id=%s>(.*?)</table>" % re.escape(name), page, re.S).group(1)
    cells = lambda row: [html.unescape(c) for c in re.findall(r"<t[hd][^>]*>(.*?)</t[hd]>", row)]
    rows = [cells(row) for row in re.findall(r"<tr[^>]*>(.*?)</tr>", table, re.S)]
    return rows[0], rows[1:]


@unittest.skipUnless(RECORDS, "LABDESK_RECORDS is not set")
class OneTableFourWays(unittest.TestCase):
    ROOMS = ("--room=east", "east/days", "--room=west", "west/days")

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="labdesk-tables-")
        close_days(os.path.join(cls.dir, "east"), [(d, session("gbk", d)) for d in DAYS])
        close_days(os.path.join(cls.dir, "west"), [(d, session("utf-8", d)) for d in DAYS])
        cls.page = cls.ok("--report").decode()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    @classmethod
    def ok(cls, *args):
        r = records(*args, *cls.ROOMS, cwd=cls.dir)
        assert (r.status, r.err) == (0, b""), (args, r.status, r.err)
        return r.out

    def test_each_column_has_one_head_in_every_rendering(self):
        # The page, the text table and the workbook say the same head over each column, and CSV its name.
        book = workbook_cells(self.workbook()) if WORKBOOKS and OPENPYXL else {}
        for summary, table, sheet in [("week", "weeks", "Weeks"), ("month", None, "Months"), ("room", "rooms", "Rooms"),
                                      ("class", "classes", "Classes"), ("room,week", "room-weeks", "Room weeks")]:
            with self.subTest(summary=summary):
                heads = text_heads(self.ok("--summary=" + summary))
                names = rows_of(self.ok("--summary=" + summary, "--csv"))[0]
                self.assertEqual([h.lower().replace(" ", "_") for h in heads], names)
                self.assertNotIn("Money", heads)
                if table:
                    # The page puts the money before the stays, so that a phone shows it with the key.
                    page_heads = page_table(self.page, table)[0]
                    self.assertEqual(sorted(page_heads), sorted(heads))
                    self.assertEqual(page_heads.index("Amount") + 1, page_heads.index("Stays"))
                if book:
                    self.assertEqual([c[0] for c in book[sheet][0]], heads)

    def test_the_page_and_the_workbook_show_what_csv_says(self):
        for summary, table, sheet in [("room", "rooms", "Rooms"), ("class", "classes", "Classes"),
                                      ("room,week", "room-weeks", "Room weeks")]:
            with self.subTest(summary=summary):
                names, *rows = rows_of(self.ok("--summary=" + summary, "--csv"))
                heads, page_rows = page_table(self.page, table)
                shown = [{h.lower().replace(" ", "_"): c for h, c in zip(heads, row)} for row in page_rows]
                self.assertEqual([[r[n].lstrip("\u00a5") for n in names] for r in shown[:len(rows)]], rows)
        if not (WORKBOOKS and OPENPYXL):
            self.skipTest("needs the workbook (libxlsxwriter) and python3-openpyxl")
        book = workbook_cells(self.workbook())
        for summary, sheet in [("week", "Weeks"), ("room", "Rooms"), ("class,week", "Class weeks"),
                               ("student,week", "Student weeks")]:
            with self.subTest(sheet=sheet):
                rows = rows_of(self.ok("--summary=" + summary, "--csv"))[1:]
                self.assertEqual([[csv_text_of_cell(c) for c in row] for row in book[sheet][1:-1]], rows)

    def test_she_is_one_student_in_each_room_class_and_week(self):
        # 何静, typed in GBK in the east and in UTF-8 in the west, is one student of her class each week.
        by_week = rows_of(self.ok("--summary=class,week", "--csv"))
        names = by_week[0]
        students = {(r[0], r[1]): r[names.index("students")] for r in by_week[1:]}
        self.assertEqual(students, {(CLASS, "2026-W45"): "2", ("CS1", "2026-W45"): "1", (CLASS, "2026-W51"): "2",
                                    ("CS1", "2026-W51"): "1"})
        rooms = rows_of(self.ok("--summary=room,week", "--csv"))
        self.assertEqual({r[rooms[0].index("students")] for r in rooms[1:]}, {"3"}, rooms)
        # Each room's week: three students, two of them billed, an hour and half an hour: 45 minutes on average.
        self.assertEqual({r[-1] for r in rooms[1:]}, {"45.0"})
        # The text table's total counts the three once, not once a room and a week.
        self.assertEqual(self.ok("--summary=room,week").splitlines()[-1].split()[-2:], [b"3", b"45.0"])

    def workbook(self):
        path = os.path.join(self.dir, "tables.xlsx")
        if not os.path.exists(path):
            self.ok("--xlsx=" + path)
        return path


if __name__ == "__main__":
    unittest.main()
