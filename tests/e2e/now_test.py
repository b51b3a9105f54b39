"""labdesk-records --now through pipes, on files the real desks write: who is
seated in the open day of each room, with the minutes and money so far, as
a table within 80 columns and as CSV; and --student, one student's stays
in every mode over closed days and open ones."""

import os
import subprocess
import unittest

from desk import RECORDS, run, workdir
from tool import columns_of

CTEST_LABEL = "e2e"

NOTE = (b"The file cannot tell a bill made after a desk last saved its table (choice 7)\n"
        b"unless the desks run with labdesk --save-bills: some of these may have left.\n")
NOTE_LINE = NOTE.replace(b"(choice 7)\n", b"(choice 7) ")


def desk(folder, typed, *args):
    r = run(typed, cwd=folder, args=args)
    assert r.status == 0, r.err


def records(folder, *args):
    return subprocess.run([RECORDS, *args], cwd=folder, capture_output=True, timeout=60,
                          stdin=subprocess.DEVNULL)


class Rooms(unittest.TestCase):
    """Two rooms: east closed a day (Ann billed) and opened the next, where
    Ann came back and Bob was billed at once; west's desk saves no bill, and
    Ann is entered there after the time asked for."""

    def setUp(self):
        self.top = workdir(self)
        east, west = os.path.join(self.top, "east"), os.path.join(self.top, "west")
        os.makedirs(os.path.join(east, "days"))
        os.makedirs(west)
        desk(east, b"6\nA1\nCS1\nAnn\n8:00\n5\nA1\n9:00\n9:00\n8\n", "--save-bills")
        desk(east, b"", "--close-day=days")
        desk(east, b"6\nA1\nCS1\nAnn\n9:10\n6\nB2\nCS2\nBob\n9:30\n5\nB2\n10:00\n8\n", "--save-bills")
        desk(west, "6\nC3\nCS1\n王小明\n8:45\n6\nA1\nCS1\nAnn\n11:00\n8\n".encode())

    def test_the_seated_of_every_room_at_a_time(self):
        p = records(self.top, "--now=10:30", "east", "west")
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertEqual(p.stdout.decode(),
                         "Room  No  Class  Name    Begin  Minutes  Amount\n"
                         "east  A1  CS1    Ann      9:10       80    8.00\n"
                         "west  C3  CS1    王小明   8:45      105   10.50\n"
                         "2 seated at 10:30: 185 minutes, 18.50 so far\n"
                         "In each room: east 1, west 1\n"
                         + NOTE.decode() +
                         "1 stay begins after 10:30 and is not counted.\n")
        self.assertEqual(p.stderr, b"")

    def test_csv_has_its_columns_and_the_notes_go_to_standard_error(self):
        p = records(self.top, "--now=10:30", "--csv", "east", "west")
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertEqual(p.stdout.decode(),
                         "room,no,class,name,begin,minutes,amount\r\n"
                         "east,A1,CS1,Ann,9:10,80,8.00\r\n"
                         "west,C3,CS1,王小明,8:45,105,10.50\r\n")
        self.assertEqual(p.stderr, b"labdesk-records: " + NOTE_LINE +
                         b"labdesk-records: 1 stay begins after 10:30 and is not counted.\n")

    def test_one_room_has_no_room_column_and_reads_only_the_open_day(self):
        p = records(os.path.join(self.top, "east"), "--now=9:20")
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertEqual(p.stdout,
                         b"No  Class  Name  Begin  Minutes  Amount\n"
                         b"A1  CS1    Ann    9:10       10    1.00\n"
                         b"1 seated at 9:20: 10 minutes, 1.00 so far\n" + NOTE)
        p = records(self.top, "--now=10:30", "--csv", "east")
        self.assertEqual(p.stdout, b"room,no,class,name,begin,minutes,amount\r\n,A1,CS1,Ann,9:10,80,8.00\r\n")

    def test_a_room_with_no_day_open_is_said_and_no_error(self):
        desk(os.path.join(self.top, "east"), b"", "--close-day=days")
        p = records(self.top, "--now=10:30", "east", "west")
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertEqual(p.stderr, b"labdesk-records: east: no day is open (no jifang.txt)\n")
        self.assertEqual(p.stdout.decode().splitlines()[2:4], ["1 seated at 10:30: 105 minutes, 10.50 so far",
                                                               "In each room: west 1"])
        p = records(os.path.join(self.top, "east"), "--now=10:30")
        self.assertEqual(p.returncode, 2)
        self.assertIn(b"jifang.txt: No such file or directory", p.stderr)

    def test_files_of_two_folders_are_two_rooms(self):
        p = records(self.top, "--now=10:30", "--csv", "east/jifang.txt", "west/jifang.txt")
        self.assertEqual(p.stdout.decode().splitlines(), ["room,no,class,name,begin,minutes,amount",
                                                          "east,A1,CS1,Ann,9:10,80,8.00",
                                                          "west,C3,CS1,王小明,8:45,105,10.50"])
        p = records(self.top, "--now=10:30", "--room=R1", "east/jifang.txt")
        self.assertTrue(p.stdout.startswith(b"Room  No  Class"), p.stdout)
        self.assertIn(b"1 seated at 10:30: 80 minutes, 8.00 so far\nIn each room: R1 1\n", p.stdout)

    def test_one_student_over_every_file_and_room(self):
        days = os.path.join("east", "days")
        p = records(self.top, "--student=A1", "--stays", days, "east", "west")
        self.assertEqual(p.returncode, 0, p.stderr)
        lines = p.stdout.decode().splitlines()
        self.assertEqual(lines[-1], "3 stays: 1 billed, 2 unbilled, 60 minutes, 6.00")
        self.assertEqual(sorted(line.split()[4] for line in lines[1:-1]), ["11:00", "8:00", "9:10"])
        p = records(self.top, "--student=A1", "--summary=student", "--csv", days, "east", "west")
        self.assertEqual(p.stdout, b"no,name,stays,billed,unbilled,minutes,amount\r\nA1,Ann,3,1,2,60,6.00\r\n")
        p = records(self.top, "--student=B2", "--summary=total", "--csv", days, "east", "west")
        self.assertEqual(p.stdout, b"stays,billed,unbilled,minutes,amount,average_minutes\r\n1,1,0,30,3.00,30.0\r\n")
        p = records(self.top, "--student=A1", "--csv", days)
        self.assertEqual(p.stdout.count(b"\r\n"), 4)  # the head and Ann's three records, billed twice
        p = records(self.top, "--student=A1", "--now=10:30", "--csv", "east", "west")
        self.assertEqual(p.stdout, b"room,no,class,name,begin,minutes,amount\r\neast,A1,CS1,Ann,9:10,80,8.00\r\n")
        p = records(self.top, "--student=NOBODY", "--stays", "east", "west")
        self.assertEqual(p.stdout.decode().splitlines()[-1], "0 stays: 0 billed, 0 unbilled, 0 minutes, 0.00")


class SpareSlot(unittest.TestCase):
    def test_an_entry_over_the_spare_slot_after_a_bill_is_seated(self):
        # Ann is billed at 9:20 and saved at once; Bob, entered over the
        # spare slot, carries her 9:20, before his begin: no bill of his.
        folder = workdir(self)
        desk(folder, b"6\nA1\nCS1\nAnn\n8:50\n5\nA1\n9:20\n9:20\n6\nB2\nCS1\nBob\n9:42\n8\n", "--save-bills")
        p = records(folder, "--now=10:00")
        self.assertEqual(p.stdout,
                         b"No  Class  Name  Begin  Minutes  Amount\n"
                         b"B2  CS1    Bob    9:42       18    1.80\n"
                         b"1 seated at 10:00: 18 minutes, 1.80 so far\n" + NOTE +
                         b"Last saved whole, as far as the file tells: 9:20\n")

    def test_an_entry_over_the_spare_slot_in_the_minute_of_a_bill_is_seated(self):
        # Bob sits down at 9:42, the minute Ann's bill ended: his entry over
        # the spare slot carries her 9:42, no bill of his.
        folder = workdir(self)
        desk(folder, b"6\nA1\nCS1\nAnn\n8:50\n5\nA1\n9:42\n9:42\n6\nB2\nCS1\nBob\n9:42\n8\n", "--save-bills")
        p = records(folder, "--now=10:00", "--csv")
        self.assertEqual(p.stdout, b"room,no,class,name,begin,minutes,amount\r\n,B2,CS1,Bob,9:42,18,1.80\r\n")

    def test_the_seated_are_the_stays_the_account_calls_unbilled(self):
        # The sessions of the spare slot's ends at and after a begin: whatever
        # the account's rule makes of them, --now lists what --stays calls
        # unbilled or inherited, begun by the time asked for, and no other.
        sessions = [
            b"6\nA1\nCS1\nAnn\n8:50\n5\nA1\n9:42\n9:42\n6\nB2\nCS1\nBob\n9:42\n8\n",
            b"6\n1001\nCS1\nAnn\n8:00\n5\n1001\n9:00\n9:00\n6\n1001\nCS1\nAnn\n14:00\n5\n1001\n15:30\n15:30\n15:30\n"
            b"6\n1005\nCS1\nEve\n9:00\n5\n1005\n9:45\n8\n",
            b"6\nA1\nCS1\nAnn\n8:00\n6\nB2\nCS1\nBo\n9:00\n5\nA1\n10:00\n10:00\n7\n5\nB2\n11:30\n6\nC3\nCS1\nCy\n14:00\n8\n",
        ]
        for n, typed in enumerate(sessions):
            for args in [("--save-bills",), ()]:
                with self.subTest(session=n, args=args):
                    folder = workdir(self)
                    desk(folder, typed, *args)
                    stays = records(folder, "--stays", "--csv").stdout.decode().splitlines()[1:]
                    unbilled = {",".join(row.split(",")[2:6]) for row in stays
                                if row.split(",")[10] in ("unbilled", "inherited")}
                    now = records(folder, "--now=23:00", "--csv").stdout.decode().splitlines()[1:]
                    self.assertEqual({",".join(row.split(",")[1:5]) for row in now}, unbilled)
                    self.assertEqual(len(now), len(unbilled))

    def test_the_last_whole_save_is_said_when_arrivals_follow_it(self):
        # Ann billed and the table saved at 10:00; Bo billed at 11:30, saved
        # nowhere; Cy arrives at 14:00 and is saved alone.
        folder = workdir(self)
        desk(folder, b"6\nAnn\nC\nAnn\n8:00\n6\nBo\nC\nBo\n9:00\n5\nAnn\n10:00\n10:00\n7\n5\nBo\n11:30\n"
                     b"6\nCy\nC\nCy\n14:00\n8\n")
        p = records(folder, "--now=15:00")
        self.assertEqual(p.stdout,
                         b"No  Class  Name  Begin  Minutes  Amount\n"
                         b"Bo  C      Bo     9:00      360   36.00\n"
                         b"Cy  C      Cy    14:00       60    6.00\n"
                         b"2 seated at 15:00: 420 minutes, 42.00 so far\n" + NOTE +
                         b"Last saved whole, as far as the file tells: 10:00\n")
        p = records(folder, "--now=15:00", "--csv", "--student=Cy")
        self.assertEqual(p.stdout, b"room,no,class,name,begin,minutes,amount\r\n,Cy,C,Cy,14:00,60,6.00\r\n")
        self.assertEqual(p.stderr, b"labdesk-records: " + NOTE_LINE +
                         b"labdesk-records: Last saved whole, as far as the file tells: 10:00\n")

    def test_a_stay_billed_twice_is_not_seated(self):
        folder = workdir(self)
        desk(folder, b"6\nA1\nCS1\nAnn\n8:00\n6\nB2\nCS1\nBob\n8:10\n5\nB2\n9:00\n5\nB2\n9:05\n7\n8\n")
        p = records(folder, "--now=9:30", "--csv")
        self.assertEqual(p.stdout, b"room,no,class,name,begin,minutes,amount\r\n,A1,CS1,Ann,8:00,90,9.00\r\n")


class Width(unittest.TestCase):
    def test_the_longest_texts_fit_80_columns(self):
        top = workdir(self)
        rooms = ["a-room-with-a-long-name-%d" % k for k in range(2)]
        for k, room in enumerate(rooms):
            os.makedirs(os.path.join(top, room))
            typed = ("6\n%s\n%s\n%s\n9:0%d\n8\n" % ("9" * 19, "K" * 19, "欧阳" * 4 + "A", k)).encode()
            desk(os.path.join(top, room), typed)
        p = records(top, "--now=23:59", *rooms)
        self.assertEqual(p.returncode, 0, p.stderr)
        lines = p.stdout.decode().splitlines()
        for line in lines:
            self.assertLessEqual(columns_of(line.encode()), 80, line)
        self.assertIn("~", lines[1])  # what was cut is marked
        self.assertIn("2 seated at 23:59: 1797 minutes, 179.70 so far", lines)
        self.assertIn("In each room: a-room-with-a-long-name-0 1, a-room-with-a-long-name-1 1", lines)
        # CSV keeps every byte.
        p = records(top, "--now=23:59", "--csv", *rooms)
        self.assertIn("欧阳欧阳欧阳欧阳A".encode(), p.stdout)


class Usage(unittest.TestCase):
    def test_times_and_options_it_does_not_take(self):
        folder = workdir(self)
        cases = [
            (["--now=24:00"], b"--now takes H:MM, not 24:00"),
            (["--now=9:5"], b"--now takes H:MM, not 9:5"),
            (["--now=:30"], b"--now takes H:MM, not :30"),
            (["--now", "--from=2027-01-01"], b"--now reads the open day: it takes no --from or --to"),
            (["--now", "--recursive"], b"--now reads each folder's jifang.txt: it takes no --recursive"),
            (["--now", "--stays"], b" at most"),
            (["--student="], b"--student takes NO, not "),
        ]
        for args, said in cases:
            with self.subTest(args=args):
                p = records(folder, *args)
                self.assertEqual(p.returncode, 2)
                self.assertIn(said, p.stderr)
                self.assertEqual(p.stdout, b"")

    def test_midnight_and_the_last_minute(self):
        folder = workdir(self)
        desk(folder, b"6\nA1\nCS1\nAnn\n0:00\n8\n")
        for at, shown in [("0:00", b"1 seated at 0:00: 0 minutes, 0.00 so far"),
                          ("23:59", b"1 seated at 23:59: 1439 minutes, 143.90 so far")]:
            with self.subTest(at=at):
                self.assertIn(shown, records(folder, "--now=" + at).stdout)


if __name__ == "__main__":
    unittest.main()
