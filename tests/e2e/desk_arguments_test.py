"""The desk's arguments, for whoever installs it: its --help and usage line,
made from one table of its options, and what it says of an argument it does
not take."""

import re
import shutil
import unittest

from desk import run
from docs_test import man_page, section

USAGE = b"Usage: labdesk [--save-bills] [--resume] [--help|--version]\n       labdesk --close-day[=FOLDER]\n"

# Past the usage, the whole of --help but its last line, which names the manual.
HELP = USAGE + b"""\
The front desk of a students' computer room. With no arguments it shows
its menu and takes the attendant's answers from standard input:

  1 enter a student   2, 3, 4 look students up by number, class, name
  5 bill a student at 0.1 per minute   6 enter a student and save the record
  7 save every record entered in this run   8 close the system

Records are appended to jifang.txt in the working directory, 84 bytes each.
The status is 0 when the system is closed or the input ends at the menu,
1 when the input ends inside an operation or a standard stream fails, and
2 for an argument it does not take or a --close-day that moved nothing.

  --save-bills  append each bill to jifang.txt before it is printed, so
                that the file holds every bill even when choice 7 is not
                chosen before closing; a room whose account must equal its
                takings starts the desk this way
  --resume      load the stays of jifang.txt with no saved bill into the
                table before the menu, the latest first, as many as fit
  --close-day[=FOLDER]  rename jifang.txt to YYYY-MM-DD.txt in FOLDER (the
                working folder by default), the day of its last change,
                while no desk saves to it, and end
  --help        show this help
  --version     show the version

See """


class Help(unittest.TestCase):

    def test_the_help_is_laid_out_from_the_table(self):
        r = run(args=("--help",))
        self.assertEqual((r.status, r.err), (0, b""))
        self.assertEqual(r.out[:len(HELP)], HELP)
        self.assertRegex(r.out[len(HELP):], rb"\A[^\n]+ for more\.\n\Z")

    @unittest.skipUnless(shutil.which("man"), "needs man (man-db) to read the man pages")
    def test_the_help_names_every_exit_status_of_the_manual(self):
        statuses = re.findall(r"(?m)^       ([0-9]) ", section(man_page("labdesk"), "EXIT STATUS"))
        self.assertEqual(statuses, ["0", "1", "2"])
        said = run(args=("--help",)).out.decode().split("The status is ", 1)[1].split("\n\n", 1)[0]
        self.assertEqual(re.findall(r"(?:^|\n|, )(?:and\n)?([0-9]) (?:when|for) ", said), statuses)


class UsageError(unittest.TestCase):

    def test_an_argument_not_taken_is_said_with_every_one_taken(self):
        for args in [("-x",), ("--help=x",), ("--version", "--help"), ("--close-day", "."),
                     ("--resume", "--close-day=days")]:
            with self.subTest(args=args):
                r = run(b"8\n", args=args)
                self.assertEqual((r.status, r.out), (2, b""))
                self.assertEqual(r.err, b"labdesk: takes no argument but --save-bills, --resume, --close-day,"
                                 b" --help or --version\n" + USAGE)


if __name__ == "__main__":
    unittest.main()
