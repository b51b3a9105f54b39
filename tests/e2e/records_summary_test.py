"""labdesk-records' sums by day, week and month."""

import re
import unittest

from tool import Tool, desk_file


class SumsByPeriod(Tool):
    def test_each_class_and_student_by_day(self):
        # X comes first, then EE2, CS1 and MA3; MA3 takes the most money, X and CS1 none.
        day = b"6 000 X First 7:00\n6 E1 EE2 Eve 8:00\n6 C1 CS1 Cy 8:10\n6 M1 MA3 Mo 8:20\n5 E1 8:30\n7\n5 M1 9:20\n7\n8\n"
        for name in ("2026-11-02.txt", "2026-11-03.txt"):
            self.put(name, desk_file(day, data=b""))
        r = self.records("--summary=class,day", "--csv", "2026-11-02.txt", "2026-11-03.txt")
        self.assertEqual((r.status, r.err), (0, b""))
        self.assertEqual(r.out.splitlines(), [b"class,day,stays,billed,unbilled,minutes,amount,students,average_minutes"] + [
            b"%s,%s,%s" % (klass, date, sums) for klass, sums in
            [(b"MA3", b"1,1,0,60,6.00,1,60.0"), (b"EE2", b"1,1,0,30,3.00,1,30.0"), (b"X", b"1,0,1,0,0.00,1,"),
             (b"CS1", b"1,0,1,0,0.00,1,")]
            for date in (b"2026-11-02", b"2026-11-03")])
        students = self.records("--summary=student,week", "2026-11-02.txt", "2026-11-03.txt").out.splitlines()
        self.assertEqual([line.split() for line in students[1:3]], [
            [b"000", b"First", b"2026-W45", b"2026-11-02", b"2", b"0", b"2", b"0", b"0.00"],
            [b"E1", b"Eve", b"2026-W45", b"2026-11-02", b"2", b"2", b"0", b"60", b"6.00"]])
        self.assertEqual(students[-1].split(), [b"Total", b"8", b"4", b"4", b"180", b"18.00"])

    def test_the_page_says_what_the_unbilled_would_come_to_at_least(self):
        # Cy came at 8:10 and left with no bill; the day was last saved at
        # 9:20, Mo's bill: so he stayed 70 minutes at least, each day.
        day = b"6 E1 EE2 Eve 8:00\n6 C1 CS1 Cy 8:10\n6 M1 MA3 Mo 8:20\n5 E1 8:30\n7\n5 M1 9:20\n7\n8\n"
        self.put("2026-11-02.txt", desk_file(day))
        self.put("2026-11-03.txt", desk_file(day.replace(b"9:20", b"9:50")))
        page = self.records("--report", "2026-11-02.txt", "2026-11-03.txt").out.decode()
        unbilled = re.search(r"id=unbilled-students>.*?</table>", page, re.S).group(0)
        self.assertIn("<th>No</th><th>Name</th><th class=n>At least</th><th>Class</th>", unbilled)
        # Ann (of the file the desk started on, 9:05) and Cy: 70 and 100 minutes.
        self.assertIn("<tr><td>C1</td><td>Cy</td><td class=n>¥17.00</td><td>CS1</td><td class=n>2</td>", unbilled)
        self.assertIn("<tr><td>B7</td><td>Ann</td><td class=n>¥6.00</td><td>EE2</td><td class=n>2</td>", unbilled)
        self.assertIn("<p>At least: what a student's unbilled stays would come to, each billed at its day's last"
                      " save", page)


if __name__ == "__main__":
    unittest.main()
