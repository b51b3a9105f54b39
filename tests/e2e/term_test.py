"""labdesk-records over a term: folders of the day files that labdesk
--close-day makes, ranges of days, weeks, months and several rooms. Every
term is made by the real desk, a session a day, each closed into its day's
file; the figures expected are worked out here from each session's money."""

import csv
import datetime
import io
import os
import re
import shutil
import tempfile
import time
import unittest

import browser
from desk import (OPENPYXL, RECORDS, SOFFICE, SSCONVERT, close_days, csv_text_of_cell, ctest_entry, gnumeric_recalculated_sheets,
                  recalculated_sheets, records, run, workbook_cells)
from tool import WEEK as THE_WEEK, WORKBOOKS

WEEK = list(THE_WEEK.values())  # (session, its money), Monday to Friday
FIRST = datetime.date(2026, 11, 2)  # a Monday; the term runs over the new year, into 2026's week 53
TERM_DAYS = 90
ROOMS = ("east", "west", "north")


def term_days():
    """The days the room opened: every day of the term but Sundays."""
    return [d for d in (FIRST + datetime.timedelta(k) for k in range(TERM_DAYS)) if d.isoweekday() != 7]


def session_of(room, day):
    """Each room's attendant has the habit of another weekday each day; the
    last student of the day, saved with choice 6 and never billed, is that
    room's and day's own, so that no two days' files are copies."""
    stdin, taken = WEEK[(ROOMS.index(room) + day.toordinal()) % len(WEEK)]
    own = b"6 %s%d C9 Late 20:00\n" % (room[0].upper().encode(), day.toordinal() % 100000)
    assert stdin.endswith(b"8\n")
    return stdin[:-2] + own + b"8\n", taken


def money(room, day):
    return float(session_of(room, day)[1])


def table(out):
    return list(csv.DictReader(io.StringIO(out.decode(), newline="")))


def sums_of(rows, *columns):
    return {c: round(sum(float(r[c]) for r in rows), 2) for c in columns}


TOTALS = ("stays", "billed", "unbilled", "minutes", "amount")


class MadeTerm(unittest.TestCase):
    """The term in a folder of its own: three rooms, each with its days closed."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="labdesk-term-")
        days = term_days()
        cls.days = days
        for room in ROOMS:
            folder = os.path.join(cls.dir, room)
            os.makedirs(folder)
            close_days(folder, [(d, session_of(room, d)[0]) for d in days])
        # East's folder as an owner keeps it: today's jifang.txt beside the
        # days, last year's in a folder of its own, and other files.
        east = os.path.join(cls.dir, "east")
        today = datetime.date(2027, 1, 31)
        r = run(session_of("east", today)[0], cwd=east)
        assert r.status == 0, r.err
        os.utime(os.path.join(east, "jifang.txt"), (time.mktime((2027, 1, 31, 12, 0, 0, 0, 0, -1)),) * 2)
        close_days(os.path.join(east, "days"), [(datetime.date(2025, 6, 30), WEEK[0][0])], folder="2025")
        with open(os.path.join(east, "days", "notes.txt"), "w") as f:
            f.write("closed on the 24th for the heating\n")
        with open(os.path.join(east, "days", "2026-12-24.xlsx"), "wb") as f:
            f.write(b"PK\x03\x04")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)


@unittest.skipUnless(RECORDS, "labdesk-records was not built")
class Term(MadeTerm):
    def records(self, *args, stdin=b""):
        return records(*args, cwd=self.dir, stdin=stdin)

    def ok(self, *args, err=b""):
        r = self.records(*args)
        self.assertEqual((r.status, r.err), (0, err))
        return r.out

    NOT_DAYS = (b"labdesk-records: east/days/2026-12-24.xlsx: is left out: not a day's file (a .txt whose name"
                b" carries a date, or jifang.txt)\n"
                b"labdesk-records: east/days/notes.txt: is left out: not a day's file (a .txt whose name"
                b" carries a date, or jifang.txt)\n")
    LEFT_OUT_OF_DAYS = (b"labdesk-records: east/days/2025: is left out: a folder in the folder (--recursive reads it)\n"
                        + NOT_DAYS)

    def test_a_folder_is_its_day_files_in_day_order(self):
        rows = table(self.ok("--summary=day", "--csv", "east/days", err=self.LEFT_OUT_OF_DAYS))
        self.assertEqual([r["day"] for r in rows], [d.isoformat() for d in self.days])
        self.assertEqual([r["file"] for r in rows], ["east/days/%s.txt" % d.isoformat() for d in self.days])
        self.assertEqual([float(r["amount"]) for r in rows], [money("east", d) for d in self.days])
        # With one folder nothing changes: the same bytes as its files named one by one, in any order.
        names = ["east/days/%s.txt" % d.isoformat() for d in reversed(self.days)]
        for mode in (("--stays", "--csv"), ("--summary",), ("--summary=day", "--csv"), ("--csv",)):
            with self.subTest(mode=mode):
                self.assertEqual(self.ok(*mode, "east/days", err=self.LEFT_OUT_OF_DAYS), self.ok(*mode, *names))
        # A room's days and its jifang.txt beside them are one room.
        rows = table(self.ok("--summary=day", "--csv", "east/days", "east/jifang.txt", err=self.LEFT_OUT_OF_DAYS))
        self.assertNotIn("room", rows[0])
        self.assertEqual(rows[-1]["day"], "2027-01-31")

    def test_recursive_reads_the_folders_in_a_folder(self):
        rows = table(self.ok("--summary=day", "--csv", "--recursive", "east", err=self.NOT_DAYS))
        self.assertEqual([r["day"] for r in rows],
                         ["2025-06-30"] + [d.isoformat() for d in self.days] + ["2027-01-31"])
        self.assertEqual((rows[0]["file"], rows[-1]["file"]), ("east/days/2025/2025-06-30.txt", "east/jifang.txt"))
        # Without it, a folder's folder is named and left out.
        r = self.records("--summary=total", "east")
        self.assertEqual(r.err, b"labdesk-records: east/days: is left out: a folder in the folder"
                                b" (--recursive reads it)\n")

    def test_a_folder_with_no_day_file_is_an_error(self):
        os.makedirs(os.path.join(self.dir, "empty"), exist_ok=True)
        r = self.records("--summary=total", "empty")
        self.assertEqual((r.status, r.out, r.err), (2, b"", b"labdesk-records: empty: holds no day's file of the desk\n"))

    def test_from_and_to_keep_the_days_between_both_in(self):
        for args, first, last in [(("--from=2026-12-28", "--to=2027-01-03"), "2026-12-28", "2027-01-02"),
                                  (("--from=2027-01-30",), "2027-01-30", "2027-01-30"),
                                  (("--to", "2026-11-03"), "2026-11-02", "2026-11-03"),
                                  (("--from=2026-11-01", "--to=2026-11-02"), "2026-11-02", "2026-11-02")]:
            with self.subTest(args=args):
                rows = table(self.ok("--summary=day", "--csv", *args, "east/days", err=self.LEFT_OUT_OF_DAYS))
                self.assertEqual([r["day"] for r in rows],
                                 [d.isoformat() for d in self.days if first <= d.isoformat() <= last])
        # Standard input has no day: left out of a ranged run, and said so; read without one.
        with open(os.path.join(self.dir, "east", "days", "2026-11-02.txt"), "rb") as f:
            day = f.read()
        r = self.records("--summary=total", "--csv", "--from=2026-11-02", "-", stdin=day)
        self.assertEqual((r.status, r.out, r.err),
                         (0, b"", b"labdesk-records: standard input: is left out: its day is not known, and --from or"
                                  b" --to ask for days\n"))
        r = self.records("--summary=total", "--csv", "-", stdin=day)
        self.assertEqual((r.status, table(r.out)[0]["amount"]), (0, "%.2f" % money("east", FIRST)))

    def test_every_stay_has_the_status_of_what_happened(self):
        # Each weekday's habit, worked out by hand, then the day's Late
        # student, seated over the spare slot: on Wednesday and Thursday it
        # holds the end of Ann's and Zoe's last bill, before Late's 20:00.
        happened = [["billed", "billed", "unbilled"], ["billed", "inherited", "unbilled"],
                    ["billed", "billed", "inherited"], ["rebilled", "inherited"],
                    ["billed", "billed", "unbilled"]]
        rooms = [a for room in ROOMS for a in ("--room=" + room, room + "/days")]
        stays = table(self.ok("--stays", "--csv", *rooms, err=self.LEFT_OUT_OF_DAYS))
        got = {}
        for row in stays:
            got.setdefault((row["room"], row["day"]), []).append(row["status"])
        want = {(room, d.isoformat()): happened[(ROOMS.index(room) + d.toordinal()) % len(WEEK)]
                for room in ROOMS for d in self.days}
        self.assertEqual(got, want)

    def test_a_range_that_keeps_no_file_says_so(self):
        # A mistyped year: the term is of 2026 and 2027, the range of 2025.
        term = "%s to %s" % (self.days[0].isoformat(), self.days[-1].isoformat())
        for args, said in [(("--to=2025-12-31",), "up to 2025-12-31"),
                           (("--from=2027-02-01",), "from 2027-02-01 on"),
                           (("--from=2025-11-02", "--to=2025-12-31"), "from 2025-11-02 to 2025-12-31")]:
            for mode in (("--summary=day", "--csv"), ("--stays",), ("--check",), ("--report",)):
                with self.subTest(args=args, mode=mode):
                    r = self.records(*mode, *args, "east/days")
                    self.assertEqual((r.status, r.out), (2, b""))
                    self.assertEqual(r.err, self.LEFT_OUT_OF_DAYS + b"labdesk-records: no day's file %s: the %d named"
                                     b" are of %s\n" % (said.encode(), len(self.days), term.encode()))
        # One file named, out of the range.
        r = self.records("--from=2027-02-01", "east/days/%s.txt" % FIRST.isoformat())
        self.assertEqual((r.status, r.err), (2, b"labdesk-records: no day's file from 2027-02-01 on: the 1 named is"
                                                b" of %s\n" % FIRST.isoformat().encode()))
        # A range that keeps one file reads it as ever.
        self.assertEqual(self.records("--from=2027-01-30", "east/days").status, 0)

    def test_a_terms_page_lists_the_first_of_what_needs_attention(self):
        # Each month's page lists all of its own; the term's page the first 50, and says how many more.
        rooms = [a for room in ROOMS for a in ("--room=" + room, room + "/days")]
        months = [("2026-11-01", "2026-11-30"), ("2026-12-01", "2026-12-31"), ("2027-01-01", "2027-01-31")]
        each = []
        for first, last in months:
            page = self.ok("--report", "--from=" + first, "--to=" + last, *rooms, err=self.LEFT_OUT_OF_DAYS)
            self.assertNotIn(b" more: <code>labdesk-records --check</code>", page)
            each.append(re.search(rb"<ul id=attention>\n(.*?)</ul>", page, re.S)[1].count(b"<li>"))
        page = self.ok("--report", *rooms, err=self.LEFT_OUT_OF_DAYS)
        listed = re.search(rb"<ul id=attention>\n(.*?)</ul>", page, re.S)[1].count(b"<li>")
        self.assertGreater(sum(each), 50)
        self.assertEqual(listed, 50)
        self.assertIn(b"<p>%d more: <code>labdesk-records --check</code> says every one.</p>" % (sum(each) - 50), page)

    def test_weeks_and_months_add_up_to_the_total(self):
        args = ("--room=east", "east/days", "--room=west", "west/days", "--room=north", "north/days")
        total = table(self.ok("--summary=total", "--csv", *args, err=self.LEFT_OUT_OF_DAYS))[0]
        weeks = table(self.ok("--summary=week", "--csv", *args, err=self.LEFT_OUT_OF_DAYS))
        months = table(self.ok("--summary=month", "--csv", *args, err=self.LEFT_OUT_OF_DAYS))
        rooms = table(self.ok("--summary=room", "--csv", *args, err=self.LEFT_OUT_OF_DAYS))
        for scope, rows in [("week", weeks), ("month", months), ("room", rooms)]:
            with self.subTest(scope=scope):
                self.assertEqual(sums_of(rows, *TOTALS), {c: float(total[c]) for c in TOTALS})
        # ISO weeks, as Python's calendar counts them, each with its Monday and the money of its days.
        expected = {}
        for d in self.days:
            year, week, _ = d.isocalendar()
            key = "%04d-W%02d" % (year, week)
            monday = d - datetime.timedelta(d.isoweekday() - 1)
            got = expected.setdefault(key, [monday.isoformat(), set(), 0.0])
            got[1].add(d)
            got[2] += sum(money(room, d) for room in ROOMS)
        self.assertEqual([(w["week"], w["from"], int(w["days"]), float(w["amount"])) for w in weeks],
                         [(k, m, len(ds), round(a, 2)) for k, (m, ds, a) in expected.items()])
        self.assertIn("2026-W53", [w["week"] for w in weeks])
        self.assertEqual(weeks[-1]["week"], "2027-W04")
        self.assertEqual([m["month"] for m in months], ["2026-11", "2026-12", "2027-01"])
        self.assertEqual([int(m["days"]) for m in months],
                         [sum(1 for d in self.days if (d.year, d.month) == ym) for ym in [(2026, 11), (2026, 12), (2027, 1)]])
        self.assertEqual([(r["room"], float(r["amount"])) for r in rooms],
                         sorted((room, round(sum(money(room, d) for d in self.days), 2)) for room in ROOMS))

    def test_a_room_class_or_student_by_day_week_or_month(self):
        args = ("--room=east", "east/days", "--room=west", "west/days", "--room=north", "north/days")
        by_week = table(self.ok("--summary=room,week", "--csv", *args, err=self.LEFT_OUT_OF_DAYS))
        self.assertEqual(list(by_week[0]), ["room", "week", "from"] + list(TOTALS) + ["students", "average_minutes"])
        # Room by room in the order of their names, each room's weeks in order.
        self.assertEqual([(r["week"], r["from"], float(r["amount"])) for r in by_week if r["room"] == "west"],
                         [(k, m, a) for k, m, _, a in expected_weeks(self.days, rooms=("west",))])
        self.assertEqual([r["room"] for r in by_week], sorted(r["room"] for r in by_week))
        # One date's takings across the rooms, and each room's apart.
        dates = table(self.ok("--summary=day", "--csv", *args, err=self.LEFT_OUT_OF_DAYS))
        self.assertEqual(list(dates[0]), ["day"] + list(TOTALS) + ["students", "average_minutes"])
        self.assertEqual([(r["day"], float(r["amount"])) for r in dates],
                         [(d.isoformat(), round(sum(money(room, d) for room in ROOMS), 2)) for d in self.days])
        apart = table(self.ok("--summary=room,day", "--csv", *args, err=self.LEFT_OUT_OF_DAYS))
        self.assertEqual([(r["room"], r["day"], float(r["amount"])) for r in apart],
                         [(room, d.isoformat(), money(room, d)) for room in sorted(ROOMS) for d in self.days])
        # A class's and a student's months add up to that class's and student's sums.
        for scope, key in [("class", ("class",)), ("student", ("no", "name"))]:
            with self.subTest(scope=scope):
                whole = table(self.ok("--summary=" + scope, "--csv", *args, err=self.LEFT_OUT_OF_DAYS))
                by_month = table(self.ok("--summary=%s,month" % scope, "--csv", *args, err=self.LEFT_OUT_OF_DAYS))
                averaged = ["students", "average_minutes"] if scope == "class" else []
                self.assertEqual(list(by_month[0]), list(key) + ["month"] + list(TOTALS) + averaged)
                summed = {}
                for r in by_month:
                    got = summed.setdefault(tuple(r[k] for k in key), [0] * len(TOTALS))
                    for k, c in enumerate(TOTALS):
                        got[k] = round(got[k] + float(r[c]), 2)
                self.assertEqual(summed, {tuple(r[k] for k in key): [float(r[c]) for c in TOTALS] for r in whole})
                # Each scope's months in order, the scopes as the scope's own table orders them.
                order = [tuple(r[k] for k in key) for r in whole]
                self.assertEqual(sorted(by_month, key=lambda r: (order.index(tuple(r[k] for k in key)), r["month"])),
                                 by_month)
        # A table of them ends with what they add up to.
        total = table(self.ok("--summary=total", "--csv", *args, err=self.LEFT_OUT_OF_DAYS))[0]
        last = self.ok("--summary=class,week", *args, err=self.LEFT_OUT_OF_DAYS).splitlines()[-1].split()
        students = len(table(self.ok("--summary=student", "--csv", *args, err=self.LEFT_OUT_OF_DAYS)))
        self.assertEqual(last, [b"Total"] + [total[c].encode() for c in TOTALS] + [b"%d" % students,
                                                                               total["average_minutes"].encode()])
        # The total, a day, a week and a month are no scope to sum by periods.
        for value in ("total,week", "day,week", "room,room", "room,year", "room,"):
            with self.subTest(value=value):
                r = self.records("--summary=" + value, *args)
                self.assertEqual((r.status, r.out), (2, b""))
                self.assertTrue(r.err.startswith(b"labdesk-records: --summary takes "), r.err)

    def test_each_days_weeks_months_rooms_and_classes_students_are_counted_once(self):
        args = ("--room=east", "east/days", "--room=west", "west/days", "--room=north", "north/days")
        stays = table(self.ok("--stays", "--csv", *args, err=self.LEFT_OUT_OF_DAYS))
        def week_of(day):
            year, week, _ = datetime.date.fromisoformat(day).isocalendar()
            return "%04d-W%02d" % (year, week)
        keys = {"day": lambda r: r["day"], "week": lambda r: week_of(r["day"]), "month": lambda r: r["day"][:7],
                "room": lambda r: r["room"], "class": lambda r: r["class"]}
        for scope, key in keys.items():
            with self.subTest(scope=scope):
                expected = {}
                for r in stays:
                    expected.setdefault(key(r), set()).add((r["no"], r["name"]))
                rows = table(self.ok("--summary=" + scope, "--csv", *args, err=self.LEFT_OUT_OF_DAYS))
                self.assertEqual({r[scope]: int(r["students"]) for r in rows},
                                 {k: len(v) for k, v in expected.items()})
                self.assertGreater(max(len(v) for v in expected.values()), 1)
        # A student who came on several days of a week is one of its students.
        weeks = table(self.ok("--summary=week", "--csv", *args, err=self.LEFT_OUT_OF_DAYS))
        days = table(self.ok("--summary=day", "--csv", *args, err=self.LEFT_OUT_OF_DAYS))
        self.assertLess(int(weeks[1]["students"]), sum(int(d["students"]) for d in days if week_of(d["day"]) == weeks[1]["week"]))

    def test_the_page_has_each_rooms_busy_hours_beside_their_sum(self):
        args = ("--room=east", "east/days", "--room=west", "west/days", "--room=north", "north/days")
        page = self.ok("--report", *args, err=self.LEFT_OUT_OF_DAYS).decode()
        grids = re.findall(r"<figure id=(hours[-\d]*)><figcaption>(.*?)</figcaption>(.*?)</figure>", page, re.S)
        self.assertEqual([(id, caption) for id, caption, _ in grids],
                         [("hours", "Students in the room, by weekday and hour, on average")] +
                         [("hours-%d" % (k + 1), "Students in %s, by weekday and hour, on average" % room)
                          for k, room in enumerate(sorted(ROOMS))])
        # Each room's grid is the one a page of that room alone draws; their sum is none of them.
        for (_, _, grid), room in zip(grids[1:], sorted(ROOMS)):
            with self.subTest(room=room):
                alone = self.ok("--report", room + "/days", err=self.LEFT_OUT_OF_DAYS if room == "east" else b"")
                self.assertEqual(grid, re.search(r"<figure id=hours><figcaption>.*?</figcaption>(.*?)</figure>",
                                                 alone.decode(), re.S)[1])
                self.assertNotEqual(grid, grids[0][2])

    def test_each_room_is_its_folders_name_or_the_one_given(self):
        stays = table(self.ok("--stays", "--csv", "east/days", "west/days", err=self.LEFT_OUT_OF_DAYS))
        self.assertEqual(list(stays[0])[:3], ["room", "day", "file"])
        self.assertTrue(all(r["file"].startswith(r["room"] + "/") for r in stays))
        self.assertEqual({r["room"] for r in stays}, {"east/days", "west/days"})
        # Named by the folders themselves, the rooms are the folders' names.
        days = table(self.ok("--summary=room,day", "--csv", "--recursive", "east", "west", err=self.NOT_DAYS))
        self.assertEqual({r["room"] for r in days}, {"east", "west"})
        days = table(self.ok("--summary=room,day", "--csv", "--room=East hall", "east/days", "--room=West", "west/days",
                             "--room==HYPERLINK(1)", "north/days/2026-11-02.txt", err=self.LEFT_OUT_OF_DAYS))
        self.assertEqual([r["room"] for r in days if r["day"] == "2026-11-02"], ["'=HYPERLINK(1)", "East hall", "West"])
        records = table(self.ok("--csv", "east/days", "north/days", err=self.LEFT_OUT_OF_DAYS))
        self.assertEqual(list(records[0])[:3], ["room", "day", "file"])
        self.assertEqual(sum(1 for r in records if r["room"] == "north/days"),
                         len(table(self.ok("--csv", "north/days"))))

    def test_a_terms_table_has_its_weeks_months_and_rooms(self):
        out = self.ok("--summary", "east/days", "west/days", err=self.LEFT_OUT_OF_DAYS).decode()
        titles = [line for line in out.splitlines() if line.startswith("Per") or line == "In all"]
        self.assertEqual(titles, ["In all", "Per day, the rooms together", "Per week, Monday to Sunday", "Per month", "Per room",
                                  "Per class, the most money first", "Per student"])
        # A week's table is as it was.
        week = self.ok("--summary", *("east/days/%s.txt" % d.isoformat() for d in self.days[:6])).decode()
        self.assertNotIn("Per week", week)
        self.assertNotIn("Per room", week)

    @unittest.skipUnless(WORKBOOKS and OPENPYXL, "no workbooks or no openpyxl")
    def test_the_workbook_has_the_weeks_months_and_rooms(self):
        path = os.path.join(self.dir, "term.xlsx")
        self.ok("--xlsx=" + path, "--room=east", "east/days", "--room=west", "west/days", err=self.LEFT_OUT_OF_DAYS)
        book = workbook_cells(path)
        self.assertEqual(list(book), ["Days", "Weeks", "Months", "Rooms", "Room weeks", "Class weeks", "Student weeks",
                                      "Stays", "Classes", "Students", "Attention"])
        # Each room's, class's and student's weeks, as --summary=SCOPE,week has them.
        for sheet, scope in [("Room weeks", "room"), ("Class weeks", "class"), ("Student weeks", "student")]:
            with self.subTest(sheet=sheet):
                by_week = list(csv.reader(io.StringIO(self.ok(
                    "--summary=%s,week" % scope, "--csv", "--room=east", "east/days", "--room=west", "west/days",
                    err=self.LEFT_OUT_OF_DAYS).decode(), newline="")))
                # The same columns in the same order, a head each: "average_minutes" is "Average minutes".
                self.assertEqual([c[0].lower().replace(" ", "_") for c in book[sheet][0]],
                                 by_week[0])
                self.assertEqual([[csv_text_of_cell(c) for c in row] for row in book[sheet][1:-1]], by_week[1:])
        self.assertEqual([c[0] for c in book["Days"][0]][:3], ["Room", "Day", "Weekday"])
        self.assertEqual([c[0] for c in book["Stays"][0]][:3], ["Room", "Day", "File"])
        self.assertEqual([c[0] for c in book["Weeks"][0]], ["Week", "From", "Days", "Stays", "Billed", "Unbilled",
                                                             "Minutes", "Amount", "Students", "Average minutes",
                                                             "Files"])
        # A week's dates are counted once, its files for each room.
        first_week = [d for d in self.days if d.isocalendar()[:2] == self.days[0].isocalendar()[:2]]
        self.assertEqual([book["Weeks"][1][2][0], book["Weeks"][1][10][0]], [len(first_week), 2 * len(first_week)])
        rooms = book["Rooms"]
        self.assertEqual([c[0] for c in rooms[0]], ["Room", "Days", "Stays", "Billed", "Unbilled", "Minutes", "Amount",
                                                    "Students", "Average minutes", "Files", "Share"])
        self.assertEqual([[c[0] for c in (row[0], row[1], row[9])] for row in rooms[1:3]],
                         [["east", len(self.days), len(self.days)], ["west", len(self.days), len(self.days)]])

    def test_spreadsheets_work_the_terms_totals_out_to_the_tools(self):
        if not WORKBOOKS:
            self.skipTest("labdesk-records was built without libxlsxwriter")
        path = os.path.join(self.dir, "recalculated.xlsx")
        both = ("--room=east", "east/days", "--room=west", "west/days")
        self.ok("--xlsx=" + path, *both, err=self.LEFT_OUT_OF_DAYS)
        total = table(self.ok("--summary=total", "--csv", *both, err=self.LEFT_OUT_OF_DAYS))[0]
        expected = [float(total[c]) for c in TOTALS]
        tools = [(name, recalculated) for name, tool, recalculated in
                 [("LibreOffice", SOFFICE, recalculated_sheets),
                  ("Gnumeric", SSCONVERT, gnumeric_recalculated_sheets)] if tool]
        if not tools:
            self.skipTest("neither LibreOffice nor Gnumeric's ssconvert is installed")
        for name, recalculated in tools:
            scratch = tempfile.mkdtemp(prefix="labdesk-recalculated-", dir=self.dir)
            sheets = recalculated(path, scratch)
            for sheet, first in [("Days", 4), ("Weeks", 3), ("Months", 2), ("Rooms", 2), ("Room weeks", 3),
                                 ("Class weeks", 3), ("Student weeks", 4)]:
                with self.subTest(spreadsheet=name, sheet=sheet):
                    last = sheets[sheet][-1]
                    self.assertEqual(last[0], "Total")
                    self.assertEqual([round(float(x), 2) for x in last[first:first + 5]], expected)


def expected_weeks(days, rooms=ROOMS):
    """Each ISO week of `days`, as Python's calendar counts them: its Monday,
    its days and the money its rooms took."""
    weeks = {}
    for d in days:
        year, week, _ = d.isocalendar()
        monday = d - datetime.timedelta(d.isoweekday() - 1)
        got = weeks.setdefault("%04d-W%02d" % (year, week), [monday.isoformat(), set(), 0.0])
        got[1].add(d)
        got[2] += sum(money(room, d) for room in rooms)
    return [(k, m, len(ds), round(a, 2)) for k, (m, ds, a) in weeks.items()]


@ctest_entry("browser")
@unittest.skipUnless(RECORDS and browser.BROWSER, "no Chromium is installed (Debian: chromium-headless-shell)")
class TermInABrowser(MadeTerm):
    """The page of a term of three rooms, as a person sees it on a phone and a desktop."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        r = records("--report", *(a for room in ROOMS for a in ("--room=" + room, room + "/days")), cwd=cls.dir)
        assert r.status == 0, r.err
        cls.page = r.out
        cls.browser = browser.Browser(cls.dir)
        cls.tables = browser.PageTables(cls.browser.dom(cls.page))

    def test_a_term_is_shown_by_weeks_weekdays_and_rooms(self):
        tables, days = self.tables.tables, term_days()
        self.assertNotIn("days", tables)  # no row a day
        weeks = tables["weeks"]
        self.assertEqual([(w[0], w[1], int(w[2]), float(w[3].lstrip("\u00a5"))) for w in weeks[:-1]],
                         expected_weeks(days))
        self.assertEqual(weeks[-1][0], "Total")
        self.assertEqual([(r[0], r[1], r[2]) for r in tables["rooms"]],
                         [(room, str(len(days)), "\u00a5%.2f" % sum(money(room, d) for d in days))
                          for room in sorted(ROOMS)])
        # The grid of hours: a row a weekday the rooms opened, each the average of its days.
        weekdays = {}
        for title in self.tables.titles:
            m = re.fullmatch(r"(\w\w\w), \d+:00: [\d.]+ on average over (\d+) days", title)
            if m:
                weekdays[m[1]] = int(m[2])
        self.assertEqual(weekdays, {name: sum(1 for d in days if d.strftime("%a") == name)
                                    for name in ("Mon", "Tue", "Wed", "Thu", "Fri", "Sat")})
        # Its bars: one a week, not one a day.
        self.assertEqual(self.page.count(b"<figcaption>Money per week</figcaption>"), 1)
        self.assertLess(len(self.page), 400000)
        # What it is made from, in a line: not 234 names.
        made_from = re.search(rb"<p>From .*?</p>", self.page)[0]
        self.assertEqual(made_from, b"<p>From 234 files of the days from Mon 2026-11-02 to Sat 2027-01-30, of the rooms"
                                    b" <code>east</code>, <code>north</code> and <code>west</code> (<code>labdesk-records"
                                    b" --summary=day</code> names each). A stay is one student's visit; the desk may have"
                                    b" saved it several times.</p>")

    def test_the_rooms_by_week(self):
        # Each room's weeks, as --summary=room,week has them, the money first.
        expected = [[r["room"], r["week"], r["from"], "\u00a5" + r["amount"], r["stays"]]
                    for r in table(records("--summary=room,week", "--csv",
                                           *(a for room in ROOMS for a in ("--room=" + room, room + "/days")),
                                           cwd=self.dir).out)]
        # Ended by their total, the term's.
        total = table(records("--summary=total", "--csv", *(a for room in ROOMS for a in ("--room=" + room, room + "/days")),
                              cwd=self.dir).out)[0]
        self.assertEqual([row[:5] for row in self.tables.tables["room-weeks"]],
                         expected + [["Total", "", "", "\u00a5" + total["amount"], total["stays"]]])
        self.assertEqual(sorted({row[0] for row in self.tables.tables["room-weeks"][:-1]}), sorted(ROOMS))

    def test_on_a_phone_and_a_desktop(self):
        for width in (390, 1280):
            with self.subTest(width=width):
                scroll, shown, edge, what = self.browser.layout(self.page, width)
                self.assertLessEqual(scroll, shown)
                self.assertLessEqual(edge, shown, what)
                seen = self.browser.seen(self.page, width)
                # Each table's key and its money whole in the window, unscrolled.
                for table in ("totals", "rooms", "weeks", "room-weeks", "classes"):
                    money = seen["heads"][table].index("Amount")
                    for row in seen["rows"][table]:
                        self.assertLessEqual(row[0], seen["shown"], (table, row))
                        self.assertLessEqual(row[money], seen["shown"], (table, row))
                # One grid drawn, its hours whole in the window, and every chart's text readable.
                self.assertEqual(len(seen["grids"]), 1)
                for hour, right in seen["grids"][0]:
                    self.assertLessEqual(right, seen["shown"], hour)
                self.assertGreaterEqual(min(seen["fonts"]), 11)
                self.assertEqual(seen["cut"], [])
        self.assertGreater(browser.share_not_white(self.browser.screenshot(self.page, 390)), 0.01)


if __name__ == "__main__":
    unittest.main()
