"""labdesk-records --student: one student's stays, whoever typed her."""

import csv as csv_module
import datetime
import io
import os
import re
import unittest

from desk import OPENPYXL, close_days, workbook_cells
from tool import Tool, WORKBOOKS, desk_file


class OneStudentWhoeverTypedHer(Tool):
    """A Windows desk stores what is typed in GBK, a Linux desk in UTF-8: the
    same student typed at both is one student, and her class one class, in
    every sum, on the page and in the workbook; the records stay as stored."""

    HE_JING, ZHANG_SAN, CLASS = "何静", "张三", "软件1班"

    def day(self, encoding, begin):
        """A session of the desk typing in `encoding`: 何静 billed, 张三 never."""
        typed = lambda text: text.encode(encoding)
        return (b"6 000 CS1 First 7:00\n6 001 %s %s %s\n6 007 %s %s %s\n5 001 %s\n7\n8\n"
                % (typed(self.CLASS), typed(self.HE_JING), begin[0], typed(self.CLASS), typed(self.ZHANG_SAN),
                   begin[1], begin[2]))

    def setUp(self):
        super().setUp()
        self.room = os.path.join(self.dir, "room")
        close_days(self.room, [(datetime.date(2026, 11, 2), self.day("gbk", (b"8:00", b"9:00", b"9:00"))),
                               (datetime.date(2026, 11, 3), self.day("utf-8", (b"10:00", b"11:00", b"10:30")))])

    def rows(self, *args):
        r = self.records(*args, "room/days")
        self.assertEqual((r.status, r.err), (0, b""))
        return list(csv_module.reader(io.StringIO(r.out.decode(errors="replace"), newline="")))[1:]

    def test_a_student_and_her_class_are_what_their_texts_say(self):
        self.assertEqual(self.rows("--summary=student", "--csv"),
                         [["000", "First", "2", "0", "2", "0", "0.00"], ["001", self.HE_JING, "2", "2", "0", "90", "9.00"],
                          ["007", self.ZHANG_SAN, "2", "0", "2", "0", "0.00"]])
        self.assertEqual(self.rows("--summary=class", "--csv"),
                         [[self.CLASS, "4", "2", "2", "90", "9.00", "100.0%", "2", "45.0"],
                          ["CS1", "2", "0", "2", "0", "0.00", "0.0%", "1", ""]])
        # Their week has three students, however each desk typed them; each day has the three too.
        self.assertEqual([row[8] for row in self.rows("--summary=week", "--csv")], ["3"])
        self.assertEqual([row[-2] for row in self.rows("--summary=day", "--csv")], ["3", "3"])
        # Each record is listed as stored, and read as it reads.
        listed = self.rows("--csv")
        self.assertEqual([row[5] for row in listed if row[3] == "001"], [self.HE_JING] * 4)
        stored = self.records("--csv", "--encoding=bytes", "room/days").out
        self.assertIn(b",001," + self.CLASS.encode("gbk") + b"," + self.HE_JING.encode("gbk") + b",", stored)
        self.assertIn(b",001," + self.CLASS.encode() + b"," + self.HE_JING.encode() + b",", stored)
        # As stored, they are the bytes they are: two of each.
        self.assertEqual([row[1] for row in self.rows("--summary=student", "--csv", "--encoding=bytes")].count(
            self.HE_JING.encode("gbk").decode(errors="replace")), 1)
        self.assertEqual(len(self.rows("--summary=student", "--csv", "--encoding=bytes")), 5)
        # --encoding=gbk reads the UTF-8 desk's bytes as something else: another student.
        as_gbk = self.records("--summary=class", "--csv", "--encoding=gbk", "room/days")
        self.assertEqual(len(as_gbk.out.splitlines()), 4)
        self.assertEqual(as_gbk.err, b"labdesk-records: room/days/2026-11-03.txt: 6 bytes of text did not convert and"
                                     b" show as U+FFFD\n")

    def test_the_page_ranks_and_lists_her_once(self):
        page = self.records("--report", "room/days").out.decode()
        top = re.search(r"id=top-students.*?</table>", page, re.S).group(0)
        self.assertEqual(top.count(self.HE_JING), 1)
        self.assertIn("<td>%s</td><td class=n>¥9.00</td><td>%s</td><td class=n>2</td><td class=n>90</td>"
                      % (self.HE_JING, self.CLASS), top)
        unbilled = re.search(r"id=unbilled-students.*?</table>", page, re.S).group(0)
        self.assertEqual(unbilled.count(self.ZHANG_SAN), 1)
        self.assertIn("<td>%s</td><td class=n>2</td><td>2026-11-02, 2026-11-03</td>" % self.CLASS + "", unbilled)

    @unittest.skipUnless(WORKBOOKS and OPENPYXL, "needs the workbook (libxlsxwriter) and python3-openpyxl")
    def test_the_workbook_sums_her_once(self):
        r = self.records("--xlsx=term.xlsx", "room/days")
        self.assertEqual((r.status, r.err), (0, b""))
        book = workbook_cells(os.path.join(self.dir, "term.xlsx"))
        students = [row[1][0] for row in book["Students"][1:] if row[0][0] == "001"]
        self.assertEqual(students, [self.HE_JING])
        self.assertEqual([row[0][0] for row in book["Classes"][1:]].count(self.CLASS), 1)

    def test_the_check_finds_her_typed_at_both_desks_into_one_file(self):
        # Both desks append to one jifang.txt: the same student at the same
        # time from each is one visit typed twice.
        shared = desk_file(self.day("utf-8", (b"8:00", b"9:00", b"9:00")),
                           data=desk_file(self.day("gbk", (b"8:00", b"9:00", b"9:00")), data=b""))
        self.put("jifang.txt", shared)
        r = self.records("--check")
        self.assertEqual(r.out.decode().splitlines()[:-1],
                         ["jifang.txt: 001 %s %s, 8:00 and 8:00: in the room twice at once: likely one visit"
                            % (self.CLASS, self.HE_JING),
                          "jifang.txt: 007 %s %s, 9:00 and 9:00: in the room twice at once: likely one visit"
                            % (self.CLASS, self.ZHANG_SAN)])
        self.assertEqual(self.rows_of_file("--summary=student", "--csv")[1], ["001", self.HE_JING, "2", "2", "0", "120", "12.00"])

    def test_the_same_bytes_read_two_ways_are_two_students(self):
        # GBK's 邪胁 is UTF-8's ав, byte for byte: a file of a GBK desk reads
        # it as the first, one of a UTF-8 desk as the second.
        for day, encoding, people in [(2, "gbk", ["张伟", "邪胁"]), (3, "utf-8", ["李娜", "ав"])]:
            typed = b"".join(b"6 A%d CS1 %s 8:00\n" % (k, name.encode(encoding)) for k, name in enumerate(people))
            self.put("2026-12-%02d.txt" % day, desk_file(typed + b"8\n", data=b""))
        r = self.records("--summary=student", "--csv", "2026-12-02.txt", "2026-12-03.txt")
        self.assertEqual([row.split(b",")[1].decode() for row in r.out.splitlines()[1:]], ["张伟", "邪胁", "李娜", "ав"])

    def rows_of_file(self, *args):
        r = self.records(*args)
        return list(csv_module.reader(io.StringIO(r.out.decode(), newline="")))[1:]


if __name__ == "__main__":
    unittest.main()
