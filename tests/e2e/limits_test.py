"""labdesk-records and the desk at each of their limits, a table a limit:
just below the limit, at it and just above it. The days a run spans (31:
weeks and months in the tables and the workbook, a weekday grid and a short
list of what needs attention on the page; 371: months in place of weeks on
the page), what needs attention on a page (500, and 50 on a term's), the
files a page names one by one (31), the size at which a file can be taken
for a copy of another (one record), and the files of one day that
labdesk --close-day numbers (999)."""

import datetime
import os
import re
import resource
import time
import unittest

from desk import OPENPYXL, PROGRAM, RECORD_SIZE, ZOE, record, run, workbook_cells, workdir
from tool import WORKBOOKS, Tool

# A build whose sanitizer maps shadow memory far past any limit set here.
INSTRUMENTED = os.environ.get("LABDESK_INSTRUMENTED", "") not in ("", "OFF", "0")
FIRST = datetime.date(2026, 3, 2)  # a Monday


def day_file(day, *more):
    """A day's file: one student billed for an hour, numbered for the day so
    that no two days' files are alike, and `more` records after it."""
    return record(b"D%d" % day.toordinal(), b"CS1", b"Ann", (9, 0), (10, 0)) + b"".join(more)


def odd_ends(count):
    """`count` stays whose end lies before their begin: each needs attention."""
    return [record(b"N%d" % k, b"EE2", b"Bo", (9, 0), (8, k % 60)) for k in range(count)]


# What needs attention on the first day: more than a term's page lists (50).
ODD_ENDS = odd_ends(52)


def attention_items(page):
    return re.search(rb"<ul id=attention>\n(.*?)</ul>", page, re.S)[1].count(b"<li>")


class Limits(Tool):
    def files_spanning(self, days, folder, odd=ODD_ENDS):
        """Two day files in `folder`, the first day's and the last's of a run of
        `days` days, the first with the records `odd` after its own."""
        os.makedirs(os.path.join(self.dir, folder))
        last = FIRST + datetime.timedelta(days - 1)
        for day, more in [(FIRST, odd)] + ([(last, ())] if days > 1 else []):
            self.put("%s/%s.txt" % (folder, day.isoformat()), day_file(day, *more))
        return folder

    def ok(self, *args):
        r = self.records(*args)
        self.assertEqual((r.status, r.err), (0, b""))
        return r.out


class DaysSpanned(Limits):
    # The days from the first file's to the last's, both in: a run of more than
    # 31 is a term, read by weeks and months.
    CASES = [(30, False), (31, False), (32, True)]

    def test_the_tables_and_the_page_of_a_term_begin_past_31_days(self):
        for days, term in self.CASES:
            with self.subTest(days=days):
                folder = self.files_spanning(days, "run%d" % days)
                titles = [line for line in self.ok("--summary", folder).decode().splitlines() if line.startswith("Per ")]
                weeks_and_months = ["Per week, Monday to Sunday", "Per month"] if term else []
                self.assertEqual(titles, ["Per day"] + weeks_and_months
                                 + ["Per class, the most money first", "Per student"])
                page = self.ok("--report", folder)
                heads = re.findall(rb"<h2>([^<]*)</h2>", page)
                self.assertEqual(heads[2], b"Per week" if term else b"Per day")
                self.assertEqual(b"by weekday and hour, on average" in page, term)
                self.assertEqual(b"Students in the room, by day and hour" in page, not term)
                # A term's page lists the first 50 of what needs attention; a shorter run's all of it.
                self.assertEqual(attention_items(page), 50 if term else len(ODD_ENDS))

    @unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
    @unittest.skipUnless(OPENPYXL, "openpyxl is not installed (Debian: python3-openpyxl)")
    def test_the_workbook_of_a_term_has_its_weeks_and_months_past_31_days(self):
        for days, term in self.CASES:
            with self.subTest(days=days):
                folder = self.files_spanning(days, "run%d" % days)
                name = "run%d.xlsx" % days
                self.ok("--xlsx=" + name, folder)
                book = workbook_cells(os.path.join(self.dir, name))
                self.assertEqual(list(book), ["Days"] + (["Weeks", "Months", "Class weeks", "Student weeks"] if term
                                                         else []) + ["Stays", "Classes", "Students", "Attention"])
                if term:
                    self.assertEqual([row[0][0] for row in book["Months"][1:-1]], ["2026-03", "2026-04"])

    def test_the_page_of_a_run_past_371_days_is_by_months(self):
        for days, months in [(370, False), (371, False), (372, True)]:
            with self.subTest(days=days):
                page = self.ok("--report", self.files_spanning(days, "run%d" % days))
                heads = re.findall(rb"<h2>([^<]*)</h2>", page)
                self.assertEqual(heads[2], b"Per month" if months else b"Per week")
                self.assertEqual((b"<table id=months>" in page, b"<table id=weeks>" in page), (months, not months))
                self.assertIn(b"<figcaption>Money per %s</figcaption>" % (b"month" if months else b"week"), page)


class WhatNeedsAttention(Limits):
    def test_the_page_lists_500_of_what_needs_attention_and_a_terms_page_50(self):
        for days, count, listed in [(1, 499, 499), (1, 500, 500), (1, 501, 500),
                                    (32, 49, 49), (32, 50, 50), (32, 51, 50)]:
            with self.subTest(days=days, count=count):
                page = self.ok("--report", self.files_spanning(days, "run%d-%d" % (days, count), odd_ends(count)))
                self.assertEqual(attention_items(page), listed)
                more = re.findall(rb"<p>(\d+) more: <code>labdesk-records --check</code> says every one.</p>", page)
                self.assertEqual(more, [b"%d" % (count - listed)] if count > listed else [])


class FilesNamed(Limits):
    def test_a_page_names_each_of_up_to_31_files(self):
        # Two files a day (morning and afternoon), so that the days span only 16.
        names = ["%s-%s.txt" % ((FIRST + datetime.timedelta(k // 2)).isoformat(), ("am", "pm")[k % 2])
                 for k in range(32)]
        for k, name in enumerate(names):
            self.put(name, day_file(FIRST + datetime.timedelta(k // 2), record(b"F%d" % k, b"CS1", b"Cy", (11, 0))))
        for count, counted in [(30, False), (31, False), (32, True)]:
            with self.subTest(files=count):
                made_from = re.search(rb"<p>From (.*?)\. A stay is", self.ok("--report", *names[:count]))[1]
                last = FIRST + datetime.timedelta((count - 1) // 2)
                if counted:
                    self.assertEqual(made_from, b"%d files of the days from Mon 2026-03-02 to %s"
                                     b" (<code>labdesk-records --summary=day</code> names each)"
                                     % (count, last.strftime("%a %Y-%m-%d").encode()))
                else:
                    self.assertEqual(re.findall(rb"<code>([^<]*)</code>", made_from), [n.encode() for n in names[:count]])
                    self.assertNotIn(b" files of the days from ", made_from)


class CopiesBySize(Tool):
    """A file is a copy when its bytes are all of another's or their start;
    from one whole record up. A file of less holds no record, and is no
    copy of anything."""

    ANN = record(b"A1", b"CS1", b"Ann", (9, 0), (10, 0))
    BO = record(b"B2", b"CS1", b"Bo", (9, 30), (10, 0))

    def test_a_copy_of_one_record_and_more_counts_once(self):
        ann, bo = self.ANN, self.BO
        copy = b"labdesk-records: copy.txt holds the same records as day.txt (a copy): counted once\n"
        # The day's file, the other file, what the two count, and what is said.
        cases = [
            (ann, ann, b"1,1,0,60,6.00", copy),
            (ann + bo, ann, b"2,2,0,90,9.00", copy),
            (ann + bo, ann + bo, b"2,2,0,90,9.00", copy),
            # The start of a record more: a copy too, not read for its torn end.
            (ann + bo, ann + bo[:1], b"2,2,0,90,9.00", copy),
            # Less than a record: no copy, and no stay of its own.
            (ann, ann[:RECORD_SIZE - 1], b"1,1,0,60,6.00", b"labdesk-records: copy.txt: a torn piece of 83 bytes"
                                                          b" at offset 0 is left out\n"),
            # A record of its own: a day of its own.
            (ann, bo, b"2,2,0,90,9.00", b""),
        ]
        for day, other, counted, said in cases:
            with self.subTest(day=len(day), other=len(other), same=day.startswith(other)):
                self.put("day.txt", day)
                self.put("copy.txt", other)
                r = self.records("--summary=total", "--csv", "day.txt", "copy.txt")
                # (the sums, then the average stay)
                self.assertEqual((r.out.splitlines()[1].rsplit(b",", 1)[0], r.err), (counted, said))
                # Of two equal files, the one named later is the copy.
                if day == other:
                    r = self.records("--summary=total", "--csv", "copy.txt", "day.txt")
                    self.assertEqual((r.out.splitlines()[1].rsplit(b",", 1)[0], r.err), (counted, b"labdesk-records: day.txt holds"
                                                                      b" the same records as copy.txt (a copy): counted once\n"))


def distinct_stays(count):
    """`count` stays billed for an hour, each a student of its own, once each:
    made as a pattern so that a million take a moment."""
    out = bytearray(record(b"S0000000", b"CS1", b"Ann", (9, 0), (10, 0)) * count)
    for k in range(count):
        out[k * RECORD_SIZE + 1:k * RECORD_SIZE + 8] = b"%07d" % k
    return bytes(out)


class SheetRows(Limits):
    # A sheet holds 1,048,576 rows: its heads, its rows and its totals row.
    # The stays are counted before anything is written, not found too many
    # by the library at the end of the writing.
    @unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
    def test_a_workbook_past_a_sheets_rows_is_refused_before_it_is_written(self):
        self.put("big.txt", distinct_stays(1048575))
        r = self.records("--xlsx=big.xlsx", "big.txt")
        self.assertEqual((r.status, r.out), (2, b""))
        self.assertEqual(r.err, b"labdesk-records: big.xlsx: its Stays sheet would need 1048577 rows, past the"
                                b" 1048576 a sheet holds: nothing was written\n")
        self.assertEqual(sorted(os.listdir(self.dir)), ["big.txt"])


def address_space_of(limit):
    def limited():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    return limited


@unittest.skipIf(INSTRUMENTED, "a sanitizer's shadow memory cannot be held under an address-space limit")
class OutOfMemory(Limits):
    # Under a limit on its address space far below what the account of 300,000
    # stays needs (and far above what the program needs to start), every mode
    # that holds the stays ends with a line of the tool's own and status 2,
    # having printed nothing and left no workbook or scratch file behind.
    MODES = [("--stays", "--csv"), ("--summary=student", "--csv"), ("--report",), ("--check",),
             ("--xlsx=out.xlsx",)]

    def test_running_out_of_memory_ends_with_a_line_and_status_2(self):
        self.put("big.txt", distinct_stays(300000))
        for mode in self.MODES:
            if mode[0].startswith("--xlsx") and not WORKBOOKS:
                continue
            with self.subTest(mode=mode):
                r = self.records(*mode, "big.txt", preexec=address_space_of(32 << 20))
                self.assertEqual((r.status, r.out, r.err),
                                 (2, b"", b"labdesk-records: out of memory: the run was stopped\n"))
                self.assertEqual(sorted(os.listdir(self.dir)), ["big.txt"])

    def test_the_listing_of_a_file_far_larger_than_the_limit_streams(self):
        # 50 MB of records listed within 32 MiB of address space: the listing
        # holds a block of the file, not the file (read twice: once to decide
        # that it is a desk's and how its texts are typed, once for its rows).
        self.put("big.txt", distinct_stays(600000))
        for mode, head, last in [((), b"     #  No        Class  Name  Begin    End  Minutes  Amount",
                                   b"600000 records"),
                                  (("--csv",), b"day,file,position,no,class,name,begin,end,minutes,amount",
                                   self.where("big.txt") + b"600000,S0599999,CS1,Ann,9:00,10:00,60,6.00")]:
            with self.subTest(mode=mode):
                r = self.records(*mode, "big.txt", preexec=address_space_of(32 << 20))
                self.assertEqual((r.status, r.err), (0, b""))
                lines = r.out.splitlines()
                self.assertEqual((len(lines), lines[0], lines[-1]), (600002 - len(mode), head, last))


@unittest.skipUnless(PROGRAM, "labdesk was not built")
class DayFilesOfOneDay(unittest.TestCase):
    def test_a_close_numbers_up_to_999_files_of_a_day(self):
        noon = time.mktime((2025, 3, 10, 12, 0, 0, 0, 0, -1))
        for taken, closed in [(997, "days/2025-03-10-998.txt"), (998, "days/2025-03-10-999.txt"), (999, None)]:
            with self.subTest(taken=taken):
                d = workdir(self, "labdesk-close-")
                os.mkdir(os.path.join(d, "days"))
                for n in range(1, taken + 1):
                    open(os.path.join(d, "days", "2025-03-10.txt" if n == 1 else "2025-03-10-%d.txt" % n), "wb").close()
                r = run(data=ZOE, cwd=d, args=("--close-day=days",), prepare=lambda path: os.utime(path, (noon, noon)))
                if closed:
                    self.assertEqual((r.status, r.out, r.err), (0, b"jifang.txt is now %s\n" % closed.encode(), b""))
                    self.assertEqual(r.data, None)
                else:
                    # No name is left for the day: nothing moves, and it says so.
                    self.assertEqual((r.status, r.out, r.data), (2, b"", ZOE))
                    self.assertEqual(r.err, b"labdesk: jifang.txt was not closed into days: the day's 999 names"
                                     b" are all taken (2025-03-10.txt to 2025-03-10-999.txt)\n")
                self.assertEqual(len(os.listdir(os.path.join(d, "days"))), min(taken + 1, 999))


if __name__ == "__main__":
    unittest.main()
