"""A room as its owner leaves it: the days closed into the folder days, and
labdesk-records run with no file named, as a double click runs it; and the
paths both programs make, written as the system writes them. Run on Linux,
and under Wine by wine_suite.py, where a path is days\\2027-01-04.txt."""

import datetime
import os
import subprocess
import unittest

from desk import ENTER_ZOE, RECORDS, WINE, close_days, put_file, record, run, workdir

SEPARATOR = b"\\" if WINE else b"/"
MONDAY, TUESDAY = datetime.date(2027, 1, 4), datetime.date(2027, 1, 5)
SESSIONS = [(MONDAY, ENTER_ZOE + b"8\n"), (TUESDAY, b"6 B7 EE2 Ann 9:05\n8\n")]


def records_in(room, *args):
    """labdesk-records (under Wine for the Windows build) run in `room`: its
    status and outputs, CR LF read as LF."""
    command = [WINE, RECORDS, *args] if WINE else [RECORDS, *args]
    p = subprocess.run(command, capture_output=True, cwd=room, stdin=subprocess.DEVNULL, timeout=300)
    return p.returncode, p.stdout.replace(b"\r\n", b"\n"), p.stderr.replace(b"\r\n", b"\n")


def path(*parts):
    return SEPARATOR.join(parts)


def where(room):
    """The folder as the program names it: through Wine's drive Z:."""
    return ("Z:" + room.replace("/", "\\")).encode() if WINE else room.encode()


@unittest.skipUnless(RECORDS, "needs labdesk-records")
class NoFileNamed(unittest.TestCase):
    def room(self):
        room = workdir(self, "labdesk-room-")
        close_days(room, SESSIONS)
        return room

    def test_the_closed_days_are_read_and_named(self):
        # No jifang.txt after the close: the account is of the days, the same
        # as when the folder is named, and standard error says which files.
        room = self.room()
        self.assertFalse(os.path.exists(os.path.join(room, "jifang.txt")))
        for args in [(), ("--summary=total",), ("--check",)]:
            with self.subTest(args=args):
                status, out, err = records_in(room, *args)
                self.assertEqual((status, out), records_in(room, *args, "days")[:2])
                self.assertIn(b"Zoe", out) if not args else None
                self.assertEqual(err, b"labdesk-records: no file named: reading the 2 days' files "
                                 + path(b"days", b"2027-01-04.txt") + b" to "
                                 + path(b"days", b"2027-01-05.txt") + b"\n")

    def test_todays_file_is_read_after_the_days(self):
        room = self.room()
        run(b"6 C3 CS1 Bo 10:00\n8\n", cwd=room)
        status, out, err = records_in(room, "--stays")
        self.assertEqual((status, out), records_in(room, "--stays", "days", "jifang.txt")[:2])
        self.assertIn(b"Bo", out)
        self.assertEqual(err, b"labdesk-records: no file named: reading the 2 days' files "
                         + path(b"days", b"2027-01-04.txt") + b" to " + path(b"days", b"2027-01-05.txt")
                         + b" and jifang.txt\n")
        # One day closed: named alone.
        one = workdir(self, "labdesk-room-")
        close_days(one, SESSIONS[:1])
        self.assertEqual(records_in(one, "--check")[2],
                         b"labdesk-records: no file named: reading " + path(b"days", b"2027-01-04.txt") + b"\n")

    def test_without_days_jifang_txt_is_read_as_ever(self):
        # No folder days, or one without a day's file: jifang.txt alone, with
        # nothing said about it.
        for make_days in (False, True):
            with self.subTest(empty_days=make_days):
                room = workdir(self, "labdesk-room-")
                put_file(room, "jifang.txt", record(b"A1", b"CS1", b"Zoe", (8, 30)))
                if make_days:
                    os.mkdir(os.path.join(room, "days"))
                status, out, err = records_in(room)
                self.assertEqual((status, out, err), records_in(room, "jifang.txt"))
                self.assertEqual(err, b"")

    def test_with_neither_it_says_what_it_looked_for_and_where(self):
        for make_days in (False, True):
            with self.subTest(empty_days=make_days):
                room = workdir(self, "labdesk-room-")
                if make_days:
                    os.mkdir(os.path.join(room, "days"))
                self.assertEqual(records_in(room), (
                    2, b"", b"labdesk-records: no file named, and " + where(room)
                    + b" holds neither jifang.txt nor a day's file in days"
                      b" (the folder of labdesk --close-day=days)\n"))


@unittest.skipUnless(RECORDS, "needs labdesk-records")
class PathsAsTheSystemWritesThem(unittest.TestCase):
    def test_the_close_and_the_folders_name_files_with_the_systems_separator(self):
        room = workdir(self, "labdesk-room-")
        os.mkdir(os.path.join(room, "days"))
        r = run(ENTER_ZOE + b"8\n", cwd=room)
        noon = datetime.datetime(2027, 1, 4, 12).timestamp()
        os.utime(os.path.join(room, "jifang.txt"), (noon, noon))
        r = run(cwd=room, args=("--close-day=days",))
        self.assertEqual((r.status, r.out), (0, b"jifang.txt is now " + path(b"days", b"2027-01-04.txt") + b"\n"))
        put_file(os.path.join(room, "days"), "notes.txt", b"")
        # A torn piece on the day's file, for --check to name the file.
        with open(os.path.join(room, "days", "2027-01-04.txt"), "ab") as f:
            f.write(b"A1\0")
        status, out, err = records_in(room, "--check", "days")
        self.assertEqual(out, path(b"days", b"2027-01-04.txt") + b": a torn piece of 3 bytes at offset 84 was left out\n"
                         b"1 file: 1 record, 1 stay, 1 unbilled; 1 line above needs attention\n")
        self.assertEqual(err, b"labdesk-records: " + path(b"days", b"notes.txt") + b": is left out:"
                         b" not a day's file (a .txt whose name carries a date, or jifang.txt)\n")


if __name__ == "__main__":
    unittest.main()
