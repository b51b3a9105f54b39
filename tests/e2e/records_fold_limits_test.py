"""What labdesk-records keeps of each file when it sums the files one by one
and lets their stays go: each file's second morning, however many files
before it had one, and the first 500 unbilled stays the page lists."""

import unittest

from desk import record
from tool import Tool


def several_days(evening, morning):
    """A file whose last stay begins at `morning`, hours before the one
    begun at `evening`: a second morning."""
    return record(b"A1", b"CS1", b"Zoe", (8, 30)) + record(b"B2", b"CS1", b"Bo", evening) \
        + record(b"C3", b"CS1", b"Cy", morning)


ONE_DAY = record(b"A1", b"CS1", b"Zoe", (8, 30)) + record(b"B2", b"CS1", b"Bo", (17, 0)) \
    + record(b"C3", b"CS1", b"Cy", (14, 15))


class EachFilesSecondMorning(Tool):
    def test_every_file_of_several_days_is_named_after_the_first(self):
        self.put("2025-03-10.txt", several_days((17, 0), (8, 15)))
        self.put("2025-03-11.txt", ONE_DAY)
        self.put("2025-03-12.txt", several_days((18, 5), (7, 40)))
        self.put("2025-03-13.txt", several_days((16, 0), (9, 0)))
        names = ("2025-03-10.txt", "2025-03-11.txt", "2025-03-12.txt", "2025-03-13.txt")
        said = [b"2025-03-10.txt: may hold several days: a stay begins at 8:15 after one began at 17:00;"
                b" keep one file a day",
                b"2025-03-12.txt: may hold several days: a stay begins at 7:40 after one began at 18:05;"
                b" keep one file a day",
                b"2025-03-13.txt: may hold several days: a stay begins at 9:00 after one began at 16:00;"
                b" keep one file a day"]
        check = self.records("--check", *names)
        self.assertEqual(check.status, 0)
        self.assertEqual([line for line in check.out.splitlines() if b"several days" in line], said)
        page = self.records("--report", *names).out
        attention = page[page.index(b"<ul id=attention>"):page.index(b"</ul>")]
        # (The page names a file by its day.)
        self.assertEqual([line.split(b"<li>")[-1] for line in attention.split(b"</li>") if b"several days" in line],
                         [line.replace(b".txt:", b":", 1) for line in said])


class TheFirstUnbilled(Tool):
    def test_the_page_lists_the_first_500_unbilled_and_says_the_rest(self):
        # Each of two files holds half; the 500th unbilled is in the second.
        for count, more in [(500, b""), (501, b"<p>1 more are not shown here."),
                            (502, b"<p>2 more are not shown here.")]:
            with self.subTest(count=count):
                stays = [record(b"S%d" % k, b"CS1", b"Ann", (8 + k % 10, k % 60)) for k in range(count)]
                half = count // 2
                self.put("2025-03-10.txt", b"".join(stays[:half]))
                self.put("2025-03-11.txt", b"".join(stays[half:]))
                page = self.records("--report", "2025-03-10.txt", "2025-03-11.txt").out
                start = page.index(b"<table id=unbilled>")
                table = page[start:page.index(b"</table>", start)]
                self.assertEqual(table.count(b"<tr><td>"), 500)
                self.assertIn(b"<td>S499</td>", table)
                self.assertNotIn(b"<td>S500</td>", table)
                after = page[start:page.index(b"<h2>", start)]
                if more:
                    self.assertIn(more, after)
                else:
                    self.assertNotIn(b"more are not shown here", after)


if __name__ == "__main__":
    unittest.main()
