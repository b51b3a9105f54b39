"""What the tests of labdesk-records share: the test case that runs it in a
folder of its own, the listing's layout, the records and the desk's week
they read."""

import os
import time
import unicodedata
import unittest

from desk import RECORDS, put_file, record, records, run, workdir


VERSION = os.environ.get("LABDESK_VERSION", "")
WORKBOOKS = os.environ.get("LABDESK_WORKBOOKS", "") in ("1", "ON", "TRUE")
INSTRUMENTED = os.environ.get("LABDESK_INSTRUMENTED", "") in ("1", "ON", "TRUE")
CSV_HEADER = b"day,file,position,no,class,name,begin,end,minutes,amount\r\n"
STAY_CSV_HEADER = b"day,file,no,class,name,begin,end,minutes,amount,copies,status,ends\r\n"


def columns_of(text):
    """The columns a terminal gives a text: two for a wide character of UTF-8;
    bytes that are not UTF-8 are GBK, two bytes and two columns a character."""
    try:
        decoded = text.decode()
    except UnicodeDecodeError:
        return len(text)
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in decoded)


def row(position, no, klass, name, begin, end=b"", minutes=b"", amount=b"", odd=b""):
    """A record's cells as the listing shows them, with what is odd about its times."""
    return (b"%d" % position, no, klass, name, begin, end, minutes, amount), odd


def listing(*rows):
    """The table of the records as the listing lays it out, without its count:
    each column as wide as its head and its widest value, numbers and times to
    the right, two blanks between columns, what is odd last, no blanks at the
    end of a line."""
    heads = (b"#", b"No", b"Class", b"Name", b"Begin", b"End", b"Minutes", b"Amount")
    right = (True, False, False, False, True, True, True, True)
    widths = [max(columns_of(cells[k]) for cells in [heads] + [r[0] for r in rows]) for k in range(len(heads))]
    lines = []
    for cells, odd in [(heads, b"")] + list(rows):
        padded = [b" " * (widths[k] - columns_of(c)) + c if right[k] else c + b" " * (widths[k] - columns_of(c))
                  for k, c in enumerate(cells)]
        lines.append((b"  ".join(padded) + (b"  odd: " + odd if odd else b"")).rstrip(b" ") + b"\n")
    return b"".join(lines)


@unittest.skipUnless(RECORDS, "labdesk-records was not built")
class Tool(unittest.TestCase):
    def setUp(self):
        self.dir = workdir(self, "labdesk-records-")

    def records(self, *args, data=None, stdin=b"", preexec=None):
        return records(*args, cwd=self.dir, data=data, stdin=stdin, preexec=preexec)

    def put(self, name, data):
        """Writes the file `name` (of this test's folder) with `data`."""
        return put_file(self.dir, name, data)

    def read(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def path(self, name):
        return os.path.join(self.dir, name)

    def where(self, name="jifang.txt", shown=None):
        """The day and file fields that begin a CSV row of the file `name`:
        a file whose path names no date is of the day it was last written."""
        modified = os.stat(os.path.join(self.dir, name)).st_mtime
        return time.strftime("%Y-%m-%d", time.localtime(modified)).encode() + b"," + (shown or name.encode()) + b","


ANN_BILLED = record(b"B7", b"EE2", b"Ann", (9, 5), (11, 40))
ANN = record(b"B7", b"EE2", b"Ann", (9, 5))  # first in the file: unbilled, left from an earlier hour


# Zoe sits down (6), is billed at 10:05, saved (7), billed again at 10:35,
# saved again (7); then Bo sits down (6) and never pays.
DAY = b"6 A1 CS1 Zoe 8:30\n5 A1 10:05\n7\n5 A1 10:35\n7\n6 C3 EE2 Bo 9:00\n8\n"


# Five days, one file each, each attendant with a habit of the desk's, and
# what the bills took each day (worked out by hand).
WEEK = {
    # saves with 7 at closing: 9.50 + 15.50
    "mon.txt": (b"1 A1 CS1 Zoe 8:30\n1 B7 EE2 Bob 9:05\n5 A1 10:05\n5 B7 11:40\n7\n8\n", b"25.00"),
    # an entry after a lookup takes the spare slot's end: 6.00 only
    "tue.txt": (b"1 A1 CS1 Ann 8:00\n5 A1 9:00\n7\n3 CS1\n1 B2 CS1 Bo 10:00\n7\n8\n", b"6.00"),
    # a student who came back: 6.00 + 12.00
    "wed.txt": (b"6 A1 CS1 Ann 8:00\n5 A1 9:00 9:00\n7\n2 ZZ\n6 A1 CS1 Ann 14:00\n"
                b"5 A1 16:00 16:00 16:00\n7\n8\n", b"18.00"),
    # billed, saved, billed again by mistake, saved: the last counts, 12.50
    "thu.txt": (b"6 A1 CS1 Zoe 8:30\n5 A1 10:05 10:05\n7\n5 A1 10:35 10:35\n7\n8\n", b"12.50"),
    # every student saved with 6 and billed, then 7: 3.00 + 4.50
    "fri.txt": (b"6 A1 CS1 Zoe 8:00\n6 B2 EE2 Bo 8:30\n5 A1 8:30 8:30\n5 B2 9:15\n7\n8\n", b"7.50"),
}


def desk_file(stdin, data=ANN):
    """What the real desk leaves in jifang.txt after a session."""
    r = run(stdin, data=data)
    assert r.status == 0, r.err
    return r.data
