"""labdesk-records' stays, read the way the desk made the file, on files the
real desk writes."""

import csv as csv_module
import datetime
import io
import os
import time
import unittest

from desk import ZOE, close_days, put_file, record, run
from tool import ANN, ANN_BILLED, CSV_HEADER, DAY, STAY_CSV_HEADER, Tool, WEEK, desk_file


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

    WEEK = WEEK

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


if __name__ == "__main__":
    unittest.main()
