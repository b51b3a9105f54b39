"""labdesk-records reading several files, standard input and a file a desk
is appending to: each file's texts read its own way and its problems said
of it, standard input's rows in their places with no day, the tool's own
figures written as they are, and a file read to the length it had under
the desks' lock."""

import os
import shutil
import subprocess
import unittest

from desk import PATIENCE, OPENPYXL, RECORDS, record, workbook_cells, workdir
from tool import CSV_HEADER, STAY_CSV_HEADER, WORKBOOKS, Tool

FFFD = "\ufffd".encode()
# 邪胁 typed in GBK (D0 B0 D0 B2) is ав in UTF-8 too: a tie, read the way its file leans.
TIE = "邪胁".encode("gbk")
GUESS = b"the encoding of 1 text is a guess (it reads as well in GBK as in UTF-8): read as %s, as more of the" \
        b" file's texts are"


class TextsOfEachFile(Tool):
    """A Windows desk's file (GBK) and then a Linux desk's (UTF-8): the later
    file's ties read as it leans, and what did not convert in it is said of it."""

    def write_files(self):
        self.put("windows.txt", record(b"A1", b"CS1", "张伟".encode("gbk"), (8, 0)) + record(b"A2", b"CS1", TIE, (8, 5)))
        self.put("linux.txt", record(b"B1", b"CS1", "李娜".encode(), (9, 0)) + record(b"B2", b"CS1", "José".encode(), (9, 5))
                 + record(b"B3", b"CS1", TIE * 3, (9, 10)) + record(b"B4", b"CS1", b"Bo\xff", (9, 15)))
        return "windows.txt", "linux.txt"

    WINDOWS = [(b"A1", "张伟".encode(), b"8:00"), (b"A2", "邪胁".encode(), b"8:05")]
    LINUX = [(b"B1", "李娜".encode(), b"9:00"), (b"B2", "José".encode(), b"9:05"), (b"B3", "ававав".encode(), b"9:10"),
             (b"B4", b"Bo" + FFFD, b"9:15")]

    @staticmethod
    def said(order):
        """What is said of the files, in their order: what did not convert, then the guesses."""
        return (b"labdesk-records: linux.txt: 1 byte of text did not convert and show as U+FFFD\n"
                + b"".join(b"labdesk-records: %s: " % name.encode() + GUESS % (b"GBK" if name == "windows.txt" else b"UTF-8")
                           + b"\n" for name in order))

    def test_the_listing_reads_each_file_its_own_way(self):
        files = self.write_files()
        people = {"windows.txt": self.WINDOWS, "linux.txt": self.LINUX}
        for order in (files, files[::-1]):
            with self.subTest(order=order):
                r = self.records("--csv", *order)
                self.assertEqual(r.out, CSV_HEADER + b"".join(
                    self.where(name) + b"%d,%s,CS1,%s,%s,,,\r\n" % (k + 1, no, shown, begin)
                    for name in order for k, (no, shown, begin) in enumerate(people[name])))
                self.assertEqual((r.status, r.err), (0, self.said(order)))
        # The table, sized in a first reading and then printed, reads them so both times.
        r = self.records(*files)
        # (Linux's tie, as wide as its name column, takes six columns as it leans; twelve the other way.)
        self.assertEqual(r.out.decode(), "File         #  No  Class  Name    Begin  End  Minutes  Amount\n"
                                         "windows.txt  1  A1  CS1    张伟     8:00\n"
                                         "windows.txt  2  A2  CS1    邪胁     8:05\n"
                                         "linux.txt    1  B1  CS1    李娜     9:00\n"
                                         "linux.txt    2  B2  CS1    José     9:05\n"
                                         "linux.txt    3  B3  CS1    ававав   9:10\n"
                                         "linux.txt    4  B4  CS1    Bo\ufffd      9:15\n"
                                         "6 records\n")
        self.assertEqual((r.status, r.err), (0, self.said(files)))

    def test_the_stays_read_each_file_its_own_way(self):
        files = self.write_files()
        r = self.records("--stays", "--csv", *files)
        self.assertEqual(r.out, STAY_CSV_HEADER + b"".join(
            self.where(name) + b"%s,CS1,%s,%s,,,,1,unbilled,\r\n" % (no, shown, begin)
            for name, people in [("windows.txt", self.WINDOWS), ("linux.txt", self.LINUX)]
            for no, shown, begin in people))
        self.assertEqual((r.status, r.err), (0, self.said(files)))


class OwnFiguresInCsv(Tool):
    """CSV guards the texts that come from outside (typed at the desk, a
    file's or room's name) against a spreadsheet running them; the tool's
    own figures, an odd stay's time such as -1:30 among them, are written as
    they are, and so are its statuses and ends."""

    def test_an_odd_time_and_a_negative_figure_keep_their_sign(self):
        data = (record(b"B2", b"-5", b"Bo", (-1, 30), (-1, 45))  # times no clock shows: an odd stay
                + record(b"A1", b"CS1", b"Ann", (23, 0), (1, 0)))  # an end before its begin
        self.put("odd.txt", data)
        r = self.records("--csv", "odd.txt")
        self.assertEqual(r.out, CSV_HEADER + self.where("odd.txt") + b"1,B2,'-5,Bo,-1:30,-1:45,15,1.50\r\n"
                         + self.where("odd.txt") + b"2,A1,CS1,Ann,23:00,1:00,-1320,-132.00\r\n")
        r = self.records("--stays", "--csv", "odd.txt")
        self.assertEqual(r.out, STAY_CSV_HEADER + self.where("odd.txt") + b"B2,'-5,Bo,-1:30,,,,1,odd,-1:45\r\n"
                         + self.where("odd.txt") + b"A1,CS1,Ann,23:00,,,,1,odd,1:00\r\n")
        self.assertEqual(r.status, 0)
        # A stay saved, then saved again with an end no clock shows: its Ends cell is the tool's own too.
        self.put("odd-end.txt", record(b"C3", b"CS1", b"Cy", (9, 0)) + record(b"C3", b"CS1", b"Cy", (9, 0), (-1, 30)))
        stays = self.records("--stays", "--csv", "odd-end.txt").out.splitlines()
        self.assertEqual(stays[1], self.where("odd-end.txt") + b"C3,CS1,Cy,9:00,,,,2,odd,-1:30")


@unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
@unittest.skipUnless(OPENPYXL, "openpyxl is not installed (Debian: python3-openpyxl)")
class WorkbookOfStandardInput(Tool):
    """Standard input has no day: its rows keep their Day cell, empty, so that
    every other cell stays under its head."""

    ANN = record(b"A1", b"CS1", b"Ann", (9, 0), (10, 0))
    BO = record(b"B2", b"EE2", b"Bo", (9, 30), (10, 15))

    def book(self, *args, stdin):
        r = self.records("--xlsx=book.xlsx", *args, stdin=stdin)
        self.assertEqual((r.status, r.out, r.err), (0, b"", b""))
        book = workbook_cells(os.path.join(self.dir, "book.xlsx"))
        return {sheet: [[c[0] for c in cells] for cells in book[sheet][:-1]] for sheet in ("Days", "Stays")}

    def test_standard_input_alone(self):
        book = self.book("-", stdin=self.ANN + self.BO)
        self.assertEqual(book["Days"], [["Day", "Weekday", "File", "Stays", "Billed", "Unbilled", "Minutes", "Amount",
                                         "Busiest hour", "Students", "Average minutes"],
                                        [None, None, "-", 2, 2, 0, 105, 10.5, "9:00", 2, 52.5]])
        self.assertEqual(book["Stays"][1:], [[None, "-", "A1", "CS1", "Ann", "9:00", "10:00", 60, 6, 1, "billed", "10:00"],
                                             [None, "-", "B2", "EE2", "Bo", "9:30", "10:15", 45, 4.5, 1, "billed", "10:15"]])

    def test_standard_input_after_a_day_and_in_a_room(self):
        self.put("2025-03-10.txt", self.ANN)
        book = self.book("2025-03-10.txt", "-", stdin=self.BO)
        self.assertEqual(book["Days"][1:], [["2025-03-10", "Mon", "2025-03-10.txt", 1, 1, 0, 60, 6, "9:00", 1, 60],
                                            [None, None, "-", 1, 1, 0, 45, 4.5, "9:00", 1, 45]])
        self.assertEqual([cells[:3] for cells in book["Stays"][1:]], [["2025-03-10", "2025-03-10.txt", "A1"],
                                                                       [None, "-", "B2"]])
        book = self.book("--room=east", "2025-03-10.txt", "--room=west", "-", stdin=self.BO)
        self.assertEqual(book["Days"][1:], [["east", "2025-03-10", "Mon", "2025-03-10.txt", 1, 1, 0, 60, 6, "9:00", 1, 60],
                                            ["west", None, None, "-", 1, 1, 0, 45, 4.5, "9:00", 1, 45]])
        self.assertEqual(book["Stays"][2], ["west", None, "-", "B2", "EE2", "Bo", "9:30", "10:15", 45, 4.5, 1, "billed",
                                            "10:15"])


# Stands in for a desk that appends while labdesk-records reads: right after
# the reader lets go of the desks' lock (its length measured), the first
# half of a record is appended; the rest just before the reader asks for the
# lock again, as a desk holds the lock until its append is done.
APPENDER = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

static int halves;

static int is_the_file(int fd) {
  const char* path = getenv("APPEND_TO");
  struct stat a, b;
  return path && fstat(fd, &a) == 0 && stat(path, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

static void append_half(void) {
  char record[84];
  int in = open(getenv("APPENDED"), O_RDONLY);
  if (in < 0 || read(in, record, sizeof record) != (ssize_t)sizeof record) abort();
  close(in);
  int out = open(getenv("APPEND_TO"), O_WRONLY | O_APPEND);
  if (out < 0 || write(out, record + 42 * halves, 42) != 42) abort();
  close(out);
  ++halves;
}

int fcntl(int fd, int cmd, ...) {
  static int (*real)(int, int, ...);
  if (!real) real = (int (*)(int, int, ...))dlsym(RTLD_NEXT, "fcntl");
  va_list args;
  va_start(args, cmd);
  void* arg = va_arg(args, void*);
  va_end(args);
  const struct flock* lock = arg;
  const int of_lock = cmd == F_OFD_SETLK && is_the_file(fd);
  if (of_lock && lock->l_type != F_UNLCK && halves == 1) append_half();
  const int result = real(fd, cmd, arg);
  if (of_lock && lock->l_type == F_UNLCK && halves == 0) append_half();
  return result;
}
"""


@unittest.skipUnless(RECORDS, "labdesk-records was not built")
@unittest.skipUnless(shutil.which("cc"), "no C compiler (cc) to build the appender with")
class ReadDuringAnAppend(unittest.TestCase):
    """An append that begins once the reader has measured the file is not read
    as a torn tail: the reader stops at the length it measured under the lock."""

    def setUp(self):
        self.dir = workdir(self, "labdesk-records-")
        with open(os.path.join(self.dir, "appender.c"), "w") as f:
            f.write(APPENDER)
        subprocess.run(["cc", "-shared", "-fPIC", "-o", "appender.so", "appender.c", "-ldl"], cwd=self.dir, check=True)

    DAY = record(b"A1", b"CS1", b"Ann", (9, 0), (10, 0)) + record(b"B2", b"CS1", b"Bo", (9, 30), (10, 15))
    CY = record(b"C3", b"CS1", b"Cy", (9, 45), (10, 20))

    def read_during_an_append(self, *args):
        day = os.path.join(self.dir, "2025-03-10.txt")
        with open(day, "wb") as f:
            f.write(self.DAY)
        with open(os.path.join(self.dir, "cy"), "wb") as f:
            f.write(self.CY)
        env = dict(os.environ, LD_PRELOAD=os.path.join(self.dir, "appender.so"), APPEND_TO=day, APPENDED="cy",
                   # A sanitizer's runtime would have to come first among the preloaded.
                   ASAN_OPTIONS="verify_asan_link_order=0")
        p = subprocess.run([RECORDS, *args, "2025-03-10.txt"], cwd=self.dir, env=env, capture_output=True, timeout=PATIENCE)
        with open(day, "rb") as f:
            grown = f.read()
        return p, grown

    def test_the_file_is_read_to_its_length_under_the_lock(self):
        for args, out in [(("--summary=total", "--csv"), b"stays,billed,unbilled,minutes,amount,average_minutes\r\n"
                                                             b"2,2,0,105,10.50,52.5\r\n"),
                          (("--check",), b"1 file: 2 records, 2 stays, 0 unbilled; nothing needs attention\n"),
                          (("--csv",), CSV_HEADER + b"2025-03-10,2025-03-10.txt,1,A1,CS1,Ann,9:00,10:00,60,6.00\r\n"
                                                    b"2025-03-10,2025-03-10.txt,2,B2,CS1,Bo,9:30,10:15,45,4.50\r\n")]:
            with self.subTest(args=args):
                p, grown = self.read_during_an_append(*args)
                self.assertEqual(grown, self.DAY + self.CY[:42])  # the append was under way as it read
                self.assertEqual((p.returncode, p.stdout, p.stderr), (0, out, b""))
        # The table is sized in a first reading, then printed in a second: by
        # then the append was done, and its record is there whole.
        p, grown = self.read_during_an_append()
        self.assertEqual(grown, self.DAY + self.CY)
        self.assertEqual((p.returncode, p.stderr), (0, b""))
        self.assertEqual(p.stdout.splitlines()[-2:], [b"3  C3  CS1    Cy     9:45  10:20       35    3.50", b"3 records"])


if __name__ == "__main__":
    unittest.main()
