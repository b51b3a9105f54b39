"""labdesk-records' report page: its text, and the page as a browser lays it out."""

import os
import re
import shutil
import unittest

from browser import BROWSER, Browser, CJK_FONT, PageTables, share_not_white
from desk import ctest_entry, record, students, typed
from tool import DAY, Tool, WEEK, desk_file


class Report(Tool):
    def test_the_page_escapes_every_text_from_the_file(self):
        data = desk_file(DAY) + record(b"<b>", b"a&b", b"\"'x", (8, 0))
        r = self.records("--report", data=data)
        self.assertEqual(r.status, 0)
        self.assertTrue(r.out.startswith(b"<!DOCTYPE html>"))
        self.assertIn(b"<td>&lt;b&gt;</td><td>&quot;&#39;x</td><td class=n>\xc2\xa515.50</td><td>a&amp;b</td>", r.out)
        self.assertIn(b"<td>&lt;b&gt;</td><td>&quot;&#39;x</td><td>a&amp;b</td><td class=n>8:00</td>", r.out)
        self.assertNotIn(b"<b>", r.out)
        self.assertNotIn(b"<script", r.out)
        self.assertNotIn(b"http", r.out.replace(b"http://www.w3.org/2000/svg", b""))
        self.assertIn(b"<td class=n id=total-money>\xc2\xa512.50</td>", r.out)


@ctest_entry("browser")
@unittest.skipUnless(BROWSER, "no Chromium is installed (Debian: chromium-headless-shell)")
class InABrowser(Tool):
    """The report of a week, as a person sees it in Chromium on a phone, on a
    desktop and on paper."""

    def setUp(self):
        super().setUp()
        # The five days of habits, each in a file named by its date, and a
        # busy Saturday that fills pages, with a name in Chinese.
        self.week = list(WEEK.values())
        for k, (stdin, _) in enumerate(self.week):
            self.put("2025-03-%02d.txt" % (10 + k), desk_file(stdin, data=b""))

        # More students than one session's table holds, from 8:00 to the evening: saved as several desks would.
        def student(j, end=(0, 0)):
            return record(b"S%d" % j, b"C%d" % (j % 3), b"N%d" % j, (8 + j % 14, j % 60), end)
        busy = b"".join(student(j) for j in range(120)) + record(b"Z1", b"C0", "张伟".encode(), (8, 0))
        busy += b"".join(student(j, (9 + j % 14, j % 60)) for j in range(0, 120, 2))  # each an hour
        self.put("2025-03-15.txt", busy)
        files = sorted(n for n in os.listdir(self.dir) if n.startswith("2025-03-"))
        r = self.records("--report", *files)
        self.assertEqual(r.status, 0, r.err)
        self.page = r.out
        self.browser = Browser(self.dir)

    def test_every_figure_against_the_figures_worked_out_by_hand(self):
        # What needs attention names each file by its day, as the tables do.
        self.assertIn(b"<li>2025-03-11: B2 CS1 Bo, 10:00: no bill was saved: the desk entered this student", self.page)
        page = PageTables(self.browser.dom(self.page))
        days = page.tables["days"]
        self.assertEqual([row[:2] for row in days[:6]], [["2025-03-10", "Mon"], ["2025-03-11", "Tue"],
                                                         ["2025-03-12", "Wed"], ["2025-03-13", "Thu"],
                                                         ["2025-03-14", "Fri"], ["2025-03-15", "Sat"]])
        self.assertEqual([row[2] for row in days[:5]], ["\u00a5" + money.decode() for _, money in self.week])
        # Saturday: 121 stays, of which the 60 even ones billed an hour each.
        saturday_minutes = 60 * 60
        # Its last save as far as the file tells: S55's begin at 21:55 (the latest end is S54's 21:54).
        self.assertEqual(days[5][3:8], ["121", "60", "61", "21:55", str(saturday_minutes)])
        self.assertEqual(days[6][0], "Total")
        self.assertEqual(days[6][2], "\u00a5%.2f" % (69 + saturday_minutes / 10))
        self.assertEqual(days[7][0], "Average day")
        self.assertEqual(days[7][3], "%.1f" % ((9 + 121) / 6))
        # Monday: Zoe 8:30 to 10:05 and Bob 9:05 to 11:40 in the room.
        self.assertEqual(page.hours("2025-03-10"), {8: 1, 9: 2, 10: 2, 11: 1})
        classes = page.tables["classes"]
        money = [float(row[1].lstrip("\u00a5")) for row in classes]
        self.assertEqual(money, sorted(money, reverse=True))
        self.assertIn("\u5f20\u4f1f", [row[1] for row in page.tables["unbilled-students"]])
        self.assertEqual(len(page.tables["every-stay"]), 9 + 121 + 6)  # and each day's sum

    def test_on_a_phone_and_a_desktop(self):
        # No sideways scroll: the wide tables scroll in their own boxes.
        for width in (390, 1280):
            with self.subTest(width=width):
                scroll, shown, edge, what = self.browser.layout(self.page, width)
                self.assertLessEqual(scroll, shown)
                self.assertLessEqual(edge, shown, what)
                self.assertGreater(shown, width * 0.9)
        self.assertGreater(share_not_white(self.browser.screenshot(self.page, 390)), 0.01)

    def test_a_phone_sees_each_key_and_its_money_every_hour_and_readable_charts(self):
        for width in (390, 1280):
            with self.subTest(width=width):
                seen = self.browser.seen(self.page, width)
                # Each table's key (its first columns: a stay's day, number and name) and its money,
                # whole within the window, unscrolled; every stay's too, and what the unbilled owe at least.
                for table, key, head in [("totals", 1, "Amount"), ("days", 1, "Amount"), ("classes", 1, "Amount"),
                                         ("top-students", 2, "Amount"), ("every-stay", 3, "Amount"),
                                         ("unbilled-students", 2, "At least")]:
                    money = seen["heads"][table].index(head)
                    for row in seen["rows"][table]:
                        if len(row) < len(seen["heads"][table]):
                            continue  # a day's sum, across the columns
                        self.assertLessEqual(row[key - 1], seen["shown"], (table, row))
                        self.assertLessEqual(row[money], seen["shown"], (table, row))
                # The grid drawn is one of the two, and it shows 8 to 21 h, each hour whole in the window.
                self.assertEqual(len(seen["grids"]), 1)
                hours = seen["grids"][0]
                self.assertEqual([h for h, _ in hours], [str(h) for h in range(8, 22)])
                for hour, right in hours:
                    self.assertLessEqual(right, seen["shown"], hour)
                # Every text of a chart or the grid drawn at 11px or more.
                self.assertGreater(len(seen["fonts"]), 20)
                self.assertGreaterEqual(min(seen["fonts"]), 11)

    @unittest.skipUnless(CJK_FONT, "no CJK font is installed (Debian: fonts-noto-cjk)")
    def test_a_chinese_name_is_drawn_not_boxed(self):
        # The name in the page's own fonts, against the boxes a text with no glyph gets.
        name = self.browser.screenshot_of_text(self.page, "\u5f20\u4f1f")
        boxes = self.browser.screenshot_of_text(self.page, "\U0010fffe\U0010fffe")
        self.assertGreater(share_not_white(name), 0.001)
        with open(name, "rb") as a, open(boxes, "rb") as b:
            self.assertNotEqual(a.read(), b.read())

    @unittest.skipUnless(shutil.which("pdftotext") and shutil.which("pdfinfo"),
                         "poppler-utils is not installed")
    def test_on_paper(self):
        # A4 and Letter: every page of the stays repeats the heads, and a
        # chart's caption is on the page of its chart.
        for size in ("A4", "Letter"):
            with self.subTest(paper=size):
                pages = self.browser.printed_pages(self.page, size)
                self.assertGreater(len(pages), 2)
                first = next(k for k, text in enumerate(pages) if "Every stay" in text)
                heads = re.compile(r"File\s+No\s+Name\s+Amount\s+Class\s+Begin\s+End\s+Minutes\s+Status")
                for k in range(first, len(pages)):
                    self.assertRegex(pages[k], heads, "page %d" % (k + 1))
                for caption, last_label in [("Money per day", "2025-03-15"), ("Minutes per day", "2025-03-15"),
                                            ("Money per class", "C")]:
                    page_of = next(k for k, text in enumerate(pages) if caption in text)
                    below = pages[page_of][pages[page_of].index(caption):]
                    self.assertIn(last_label, below, caption)
                self.assertIn("\u5f20\u4f1f", "".join(pages))  # mapped back to the characters typed
                # A section's head is never left at a page's foot: what it heads follows it, a table's
                # heads and rows with them.
                for head in ("What needs your attention", "Totals", "Per day", "Busy hours", "Per class",
                             "Per student", "The most minutes, and so the most money",
                             "Everyone with an unbilled stay", "Unbilled stays", "Every stay"):
                    on = [text for text in pages if re.search(r"^\s*" + re.escape(head) + r"\s*$", text, re.M)]
                    self.assertEqual(len(on), 1, head)
                    after = re.split(r"^\s*" + re.escape(head) + r"\s*$", on[0], flags=re.M)[1]
                    self.assertGreaterEqual(len([line for line in after.splitlines() if line.strip()]), 3, head)


@unittest.skipUnless(BROWSER, "no Chromium is installed (Debian: chromium-headless-shell)")
class ChartsInABrowser(Tool):
    def test_no_charts_label_is_cut_at_its_edge(self):
        # A class of thirty, each in from about 8:00 to 23:00, four days: over ¥10,000, a value of nine columns.
        seated = students(klass=b"C1")
        bills = b"".join(b"5 %s 23:00\n" % no for no, *_ in seated)
        days = ["2025-03-%02d.txt" % (10 + k) for k in range(4)]
        for day in days:
            self.put(day, desk_file(b"6 X0 C2 First 7:00\n" + typed(seated, then=bills + b"7\n8\n")))
        page = self.records("--report", *days).out
        self.assertIn(">¥10277.60</text>".encode(), page)
        browser = Browser(self.dir)
        for width in (390, 1280):
            with self.subTest(width=width):
                self.assertEqual(browser.seen(page, width)["cut"], [])


if __name__ == "__main__":
    unittest.main()
