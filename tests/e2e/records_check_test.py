"""labdesk-records --check, run as a user would run it."""

import unittest

from desk import ZOE, record
from tool import DAY, Tool, desk_file


class Check(Tool):
    def test_whole_and_torn_files(self):
        # What needs attention first, then one line of what was checked: a
        # torn piece is named with its offset.
        cases = [  # bytes, what is said, status
            (b"", b"1 file: 0 records, 0 stays, 0 unbilled; nothing needs attention\n", 0),
            (ZOE, b"1 file: 1 record, 1 stay, 1 unbilled; nothing needs attention\n", 0),
            (ZOE * 3, b"1 file: 3 records, 1 stay, 1 unbilled; nothing needs attention\n", 0),
            (ZOE[:1], b"jifang.txt: a torn piece of 1 bytes at offset 0 was left out\n"
                      b"1 file: 0 records, 0 stays, 0 unbilled; 1 line above needs attention\n", 1),
            (ZOE * 2 + ZOE[:83], b"jifang.txt: a torn piece of 83 bytes at offset 168 was left out\n"
                                 b"1 file: 2 records, 1 stay, 1 unbilled; 1 line above needs attention\n", 1),
        ]
        for data, said, status in cases:
            with self.subTest(size=len(data)):
                r = self.records("--check", data=data)
                self.assertEqual((r.status, r.out, r.err), (status, said, b""))

    def test_records_no_desk_could_write_are_named(self):
        # (Without --force such a file is refused, as in every mode.)
        bad = [bytes(84), record(b"A" * 20, b"CS1", b"Zoe", (8, 0)), record(b"A 1", b"CS1", b"Zoe", (8, 0))]
        r = self.records("--check", "--force",
                         data=ZOE + b"".join(bad) + record(b"A1", b"CS1", b"Zoe", (25, 99)))
        said = b"is not one a desk could write (each text is one word, ended by a NUL)\n"
        self.assertEqual(r.out, b"jifang.txt: record 2 at offset 84 " + said
                         + b"jifang.txt: record 3 at offset 168 " + said
                         + b"jifang.txt: record 4 at offset 252 " + said
                         # record 2 begins at 0:00, after Zoe's 8:30
                         + b"jifang.txt: may hold several days: a stay begins at 0:00 after one began at 8:30;"
                         + b" keep one file a day\n"
                         + b"jifang.txt: A1 CS1 Zoe, 25:99: odd times (hour, minute); counted in no sum\n"
                         + b"1 file: 5 records, 5 stays, 4 unbilled; 2 lines above need attention\n")
        self.assertEqual(r.status, 0)

    def test_bytes_no_desk_could_begin_are_no_data_file_in_every_mode(self):
        # A picture, a text file long and short, and a desk's day with an
        # export pasted on its end: no append of a desk begins so.
        day = desk_file(DAY)
        png = b"\x89PNG\r\n\x1a\n" + bytes(range(256)) * 4
        text = (b"No,Class,Name\r\nA1,CS1,Zoe\r\n" * 40)[:840]
        whole = len(day) // 84
        cases = [(png, 1), (text, 1), (text[:22], 1), (day + b"A1,CS1\r\n", whole + 1),
                 (day + b"A1".ljust(20, b"\0") + b"CS 1", whole + 1)]
        for data, first in cases:
            for mode in ("--check", "--stays", "--summary", "--list"):
                with self.subTest(size=len(data), mode=mode):
                    r = self.records(*[m for m in [mode] if m != "--list"], data=data)
                    self.assertEqual((r.status, r.err), (2, b"labdesk-records: jifang.txt: not a data file of the"
                                                         b" desk (record %d at offset %d)\n" % (first, 84 * (first - 1))))
                    if mode == "--check":
                        self.assertEqual(r.out, b"")
        # A piece a desk's append could have begun is torn, as before (what
        # follows a NUL may be anything).
        r = self.records("--check", data=day + b"A1\0C S".ljust(20, b"\0") + b"CS")
        self.assertEqual((r.status, r.out.splitlines()[0]),
                         (1, b"jifang.txt: a torn piece of 22 bytes at offset %d was left out" % (84 * whole)))

    def test_a_file_written_past_its_buffer_is_read_whole(self):
        # More records than one read takes, with the torn piece far from the start.
        r = self.records("--check", data=ZOE * 2000 + b"x")
        self.assertEqual(r.out, b"jifang.txt: a torn piece of 1 bytes at offset 168000 was left out\n"
                         b"1 file: 2000 records, 1 stay, 1 unbilled; 1 line above needs attention\n")


if __name__ == "__main__":
    unittest.main()
