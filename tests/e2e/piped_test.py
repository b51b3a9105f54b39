"""The built desk program with its input piped in: exact transcripts, exit
statuses and data file bytes for every menu choice."""

import contextlib
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from desk import (PATIENCE, ADD_INTRO, ADDSTU, COVERAGE, ASK_CLASS, ASK_END, ASK_NAME, ASK_NO, ASK_PAY, BACK, BEGIN, BYE,
                  CANNOT_WRITE, CLASS, CLEAR, ENTER_ZOE, ENTRY, ENTRY_PROMPTS, MENU, NAME, NO, NOT_FOUND, OTHER,
                  PAUSE, PROGRAM, TABLE_FULL, TIME_HINT, WINE, ZOE, END, bill, limit_file_size, put_clock, put_text, record,
                  RECORDS, clock, put_file, repaired, run, shown, stored, students, text, too_long, typed,
                  workdir)
VERSION = os.environ.get("LABDESK_VERSION", "")
USAGE = b"Usage: labdesk [--save-bills] [--resume] [--help|--version]\n       labdesk --close-day[=FOLDER]\n"

# The Windows C runtime calls a folder opened as a file a matter of permission.
FOLDER_REASON = b"Permission denied" if WINE else os.strerror(21).encode()
# Faults made with Linux's own means (another user, a resource limit, a
# tracer), which the Windows build under Wine cannot meet as Windows would.
linux_only = unittest.skipIf(WINE, "a Linux fault; the Windows build meets it only through Wine")
# The account a test weighs the desk's file by: labdesk-records, the Linux
# build's under Wine too (the Wine suite names it beside the Windows build),
# since the file is the same on both and it runs there without Wine's cost.
ACCOUNT = os.environ.get("LABDESK_LINUX_RECORDS", "") if WINE else RECORDS
needs_account = unittest.skipUnless(ACCOUNT, "needs the Linux labdesk-records, not built here (it needs iconv)")


def account(*args, cwd):
    """ACCOUNT run with `args` in `cwd`: its status and both outputs."""
    p = subprocess.run([ACCOUNT, *args], stdin=subprocess.DEVNULL, capture_output=True, cwd=cwd, timeout=PATIENCE)
    return p.returncode, p.stdout, p.stderr


def entered_over(loaded, no, klass, name, begin):
    """The record that an entry makes over a loaded spare slot: only the typed
    text (each up to its NUL) and the begin time change."""
    entered = bytearray(loaded)
    for field, word in [(NO, no), (CLASS, klass), (NAME, name)]:
        put_text(entered, field, word)
    put_clock(entered, BEGIN, begin)
    return bytes(entered)


class Arguments(unittest.TestCase):
    """The desk takes none from its attendant; these are for whoever installs it."""

    def desk(self, *args):
        r = run(b"8\n", args=args)
        return r.status, r.out, r.err

    def test_help_and_version_print_and_end(self):
        status, out, _ = self.desk("--help")
        self.assertEqual(status, 0)
        self.assertTrue(out.startswith(USAGE), out)
        manual = b"labdesk.txt, beside the program," if WINE else b"labdesk(1)"
        self.assertTrue(out.endswith(b"\n\nSee " + manual + b" for more.\n"), out)
        self.assertNotIn(MENU, out)
        status, out, _ = self.desk("--version")
        self.assertEqual(status, 0)
        self.assertTrue(out.startswith(b"labdesk " + VERSION.encode() + b"\nCopyright (C) 2026 The labdesk"
                                       b" developers\nLicense MIT"), out)

    def test_any_other_argument_is_a_usage_error(self):
        for args in [("-x",), ("jifang.txt",), ("--help", "--version"), ("--save-bills", "--save-bills"),
                     ("--save-bill",), ("--resume", "--resume"), ("--resume", "--save-bills", "-x"),
                     ("--close-day", "--resume"), ("--close-day=",), ("--close-days",), ("--resume=.",)]:
            with self.subTest(args=args):
                status, out, err = self.desk(*args)
                self.assertEqual((status, out), (2, b""))
                self.assertTrue(err.endswith(USAGE), err)


def local_time(*when):
    """Seconds since 1970 of a local date and time (year, month, day, hour, minute)."""
    return time.mktime((*when, 0, 0, 0, -1))


def not_closed(into=None, why=b""):
    """The line of a --close-day that moved nothing."""
    return b"labdesk: jifang.txt was not closed" + (b" into " + into if into else b"") + b": " + why + b"\n"


class CloseDay(unittest.TestCase):
    """labdesk --close-day[=FOLDER]: jifang.txt renamed for the day of its last
    change; several desks appending at once are in datafile_test."""

    def folder(self):
        return workdir(self, "labdesk-close-")

    def close(self, d, data, changed, folder=None, prepare=None):
        """Closes a jifang.txt of `data` last changed at `changed` (local) in `d`."""
        def made(path):
            if prepare:
                prepare(path)
            os.utime(path, (local_time(*changed),) * 2)
        args = ("--close-day" + ("=" + folder if folder is not None else ""),)
        return run(data=data, cwd=d, args=args, prepare=made if data is not None else prepare)

    def test_the_day_file_is_named_for_its_last_change(self):
        d = self.folder()
        os.mkdir(os.path.join(d, "days"))
        zoe_torn = ZOE + OTHER[:30]
        # (data, last change, FOLDER, what it says, the day's file, what it holds)
        for data, changed, folder, said, name, held in [
                (ZOE, (2025, 3, 10, 23, 59), None, b"", "2025-03-10.txt", ZOE),
                # The same day again, a folder with and without its slash.
                (OTHER, (2025, 3, 10, 0, 0), "days/", b"", "days/2025-03-10.txt", OTHER),
                (ZOE + OTHER, (2025, 3, 10, 12, 0), "days", b"", "days/2025-03-10-2.txt", ZOE + OTHER),
                (OTHER, (2025, 3, 10, 8, 0), os.path.join(d, "days"), b"", "days/2025-03-10-3.txt", OTHER),
                # Just after midnight, the next day; empty, a day with no student.
                (b"", (2025, 3, 11, 0, 1), "days", b"", "days/2025-03-11.txt", b""),
                # A torn append is cut off first; the date is the one before the cut.
                (zoe_torn, (2024, 12, 31, 22, 0), "days", repaired(30), "days/2024-12-31.txt", ZOE)]:
            with self.subTest(name=name):
                r = self.close(d, data, changed, folder)
                # The folder as given, and the system's separator after it unless it ends in one.
                separator = "\\" if WINE else "/"
                shown_name = name if folder is None or folder.endswith("/") else \
                    folder + separator + os.path.basename(name)
                self.assertEqual((r.status, r.out, r.err, r.data),
                                 (0, said + b"jifang.txt is now " + shown_name.encode() + b"\n", b"", None))
                with open(os.path.join(d, name), "rb") as f:
                    self.assertEqual(f.read(), held)
        # The next append starts a new jifang.txt.
        r = run(ENTER_ZOE + b"8\n", cwd=d)
        self.assertEqual((r.status, r.data), (0, ZOE))

    def test_what_it_cannot_do_whole_is_refused_and_nothing_moves(self):
        d = self.folder()
        os.mkdir(os.path.join(d, "days"))
        put_file(d, "a-file", b"x")
        other_fs = "/dev/shm" if os.path.isdir("/dev/shm") and os.stat("/dev/shm").st_dev != os.stat(d).st_dev else None
        text = b"No,Class,Name\r\nA1,CS1,Zoe\r\n" * 4
        day = (2025, 3, 10, 9, 0)
        # (what jifang.txt holds, FOLDER, the line said)
        rows = [(None, None, not_closed(why=b"No such file or directory")),
                (None, "days", not_closed(why=b"No such file or directory")),
                (text, "days", not_closed(why=b"it is not a data file of the desk")),
                (text[:84] + ZOE, None, not_closed(why=b"it is not a data file of the desk")),
                (ZOE, "missing", not_closed(b"missing", b"No such file or directory")),
                (ZOE, "a-file", not_closed(b"a-file", b"Not a directory"))]
        if other_fs:
            rows.append((ZOE, other_fs, not_closed(other_fs.encode(), b"it is on another file system, and"
                                                   b" the day's file is only ever moved, never copied")))
        for data, folder, said in rows:
            with self.subTest(data=data and data[:20], folder=folder):
                r = self.close(d, data, day, folder)
                self.assertEqual((r.status, r.out, r.err, r.data), (2, b"", said, data))
                self.assertEqual(sorted(os.listdir(os.path.join(d, "days"))), [])
                if data is not None:
                    os.remove(os.path.join(d, "jifang.txt"))
        if not other_fs:
            self.skipTest("no other file system at /dev/shm")

    def folder_keeping_far_times(self):
        """A fresh folder on a file system that keeps a last change far past
        2446, where ext4's times end (tmpfs keeps them): the temporary
        folder's, or one in /dev/shm; None when neither does."""
        for parent in (None, "/dev/shm"):
            if parent and not os.path.isdir(parent):
                continue
            path = tempfile.mkdtemp(prefix="labdesk-close-", dir=parent)
            self.addCleanup(shutil.rmtree, path, ignore_errors=True)
            probe = put_file(path, "probe", b"")
            os.utime(probe, (2 ** 40,) * 2)
            kept = os.stat(probe).st_mtime == 2 ** 40
            os.remove(probe)
            if kept:
                return path
        return None

    def test_a_last_change_on_no_day_a_days_file_is_named_for_is_refused(self):
        # A day's file is named only for a day that an account of its folder
        # reads, 1970 to 2999: a last change outside them is refused with its
        # day, and nothing is cut or moved; one at either end is closed, and read.
        d = self.folder_keeping_far_times()
        if d is None:
            self.skipTest("no file system here keeps a last change past 2446 (ext4's end)")
        os.mkdir(os.path.join(d, "days"))
        torn = ZOE + OTHER[:30]
        # The Windows C runtime gives no date before 1970 or after 3000.
        no_date = b"at a time the system gives no date for"
        range_said = b", is outside the days a day's file is named for (1970-01-01 to 2999-12-31)"
        for changed, day in [((1969, 12, 31, 12, 0), b"on 1969-12-31"), ((3000, 1, 1, 0, 0), b"on 3000-01-01"),
                             ((10000, 3, 1, 9, 0), b"on 10000-03-01"), (2 ** 40, b"on 36812-02-20")]:
            with self.subTest(changed=changed):
                seconds = changed if isinstance(changed, int) else local_time(*changed)
                if WINE and not 0 <= seconds < local_time(3000, 12, 31, 0, 0):
                    day = no_date
                r = run(data=torn, cwd=d, args=("--close-day=days",),
                        prepare=lambda path: os.utime(path, (seconds,) * 2))
                said = not_closed(why=b"its last change, " + day + range_said)
                self.assertEqual((r.status, r.out, r.err, r.data), (2, b"", said, torn))
                self.assertEqual(os.listdir(os.path.join(d, "days")), [])
        # Past any year a clock shows (a time Wine gives Windows programs as
        # another, since Windows file times end in 30828).
        if not WINE:
            r = run(data=ZOE, cwd=d, args=("--close-day=days",), prepare=lambda path: os.utime(path, (2 ** 60,) * 2))
            self.assertEqual((r.status, r.err, r.data),
                             (2, not_closed(why=b"its last change, " + no_date + range_said), ZOE))
        separator = "\\" if WINE else "/"
        for changed, name in [((1970, 1, 1, 12, 0), "days" + separator + "1970-01-01.txt"),
                              ((2999, 12, 31, 23, 59), "days" + separator + "2999-12-31.txt")]:
            r = self.close(d, ZOE, changed, "days")
            self.assertEqual((r.status, r.out, r.err), (0, b"jifang.txt is now " + name.encode() + b"\n", b""))
        if ACCOUNT:
            status, out, err = account("--summary=total", "--csv", "days", cwd=d)
            self.assertEqual((status, err), (0, b""))
            self.assertEqual(out.splitlines()[1].split(b",")[0], b"2")

    @linux_only
    def test_a_working_folder_it_may_not_write_is_named_as_such(self):
        # A rename changes both folders; the one that refused is named, not
        # FOLDER when it is the working folder that may not be written.
        if COVERAGE:
            self.skipTest("the desk built for coverage, run as nobody, says on standard error that it "
                          "cannot write its line counts")
        d = self.folder()
        os.chmod(d, 0o755)
        room, days = os.path.join(d, "room"), os.path.join(d, "days")
        os.mkdir(room, 0o755)
        os.mkdir(days)
        os.chmod(days, 0o777)
        put_file(room, "jifang.txt", ZOE)
        os.chmod(os.path.join(room, "jifang.txt"), 0o666)
        program = shutil.copy(PROGRAM, os.path.join(d, "labdesk"))
        os.chmod(program, 0o755)
        # Root may write any folder: the desk runs as nobody, in root's folder.
        user = dict(user="nobody", group="nogroup", extra_groups=[]) if os.geteuid() == 0 else {}
        if not user:
            os.chmod(room, 0o555)
            self.addCleanup(os.chmod, room, 0o755)
        for args in (["--close-day=" + days], ["--close-day"]):
            with self.subTest(args=args):
                p = subprocess.run([program, *args], cwd=room, capture_output=True, timeout=PATIENCE, **user)
                self.assertEqual((p.returncode, p.stdout, p.stderr),
                                 (2, b"", not_closed(why=b"the working folder may not be written: Permission denied")))
        self.assertEqual((os.listdir(room), os.listdir(days)), (["jifang.txt"], []))

    @linux_only
    def test_a_link_named_jifang_txt_is_not_moved(self):
        # jifang.txt a link to the day's file (the link swap): a rename would
        # move the link, and the day's file would be a link to nothing.
        d = self.folder()
        os.mkdir(os.path.join(d, "days"))
        put_file(d, "tue.txt", ZOE)
        os.symlink("tue.txt", os.path.join(d, "jifang.txt"))
        r = run(cwd=d, args=("--close-day=days",))
        self.assertEqual((r.status, r.out, r.err, r.data), (2, b"", not_closed(why=b"it is a link, and a rename would"
                                                                            b" move the link, not the file it names"), ZOE))
        self.assertEqual((os.readlink(os.path.join(d, "jifang.txt")), os.listdir(os.path.join(d, "days"))),
                         ("tue.txt", []))

    @linux_only
    def test_a_folder_it_may_not_write_is_refused(self):
        if os.geteuid() != 0:
            self.skipTest("the folder's owner and the desk's user must differ: needs root")
        if COVERAGE:
            self.skipTest("the desk built for coverage, run as nobody, says on standard error that it "
                          "cannot write its line counts")
        d = self.folder()
        os.chmod(d, 0o755)
        days = os.path.join(d, "days")
        os.mkdir(days, 0o755)  # root's: nobody may reach it, not write it
        r = run(data=ZOE, args=("--close-day=" + days,), as_nobody=True, prepare=lambda path: os.chmod(path, 0o666))
        self.assertEqual((r.status, r.out, r.err, r.data), (2, b"", not_closed(days.encode(), b"Permission denied"), ZOE))
        self.assertEqual(os.listdir(days), [])


class Menu(unittest.TestCase):
    def test_close_system(self):
        r = run(b"8\n")
        self.assertEqual(r.out, MENU + BYE)
        self.assertEqual((r.status, r.err, r.data), (0, b"", None))

    def test_answers_outside_the_menu_show_it_again_without_clearing(self):
        for answer in [b"9", b"0", b"-1", b"abc", b"x8", b"99999999999", b"2147483648 2", b"+", b"4294967303"]:
            with self.subTest(answer=answer):
                r = run(answer + b"\n8\n")
                self.assertEqual(r.out, MENU + MENU + BYE)
                self.assertEqual(r.status, 0)

    def test_white_space_before_the_choice_is_passed_over(self):
        self.assertEqual(run(b"\n\n   \t8\n").out, MENU + BYE)

    def test_end_of_input_at_the_menu_ends_with_status_zero(self):
        for stdin in [b"", b"\n \n", b"0\n"]:
            with self.subTest(stdin=stdin):
                r = run(stdin)
                self.assertEqual((r.status, r.err), (0, b""))
                self.assertEqual(r.out, MENU * (2 if stdin == b"0\n" else 1))

    def test_a_lone_cr_ends_a_refused_line(self):
        r = run(b"abc\r2 k\r8\r")
        self.assertEqual(r.out, MENU + MENU + CLEAR + ASK_NO + NOT_FOUND + BACK + BYE)
        self.assertEqual(run(b"abc\r\n8\r\n").out, MENU + MENU + BYE)

    def test_a_choice_can_be_followed_by_its_answer(self):
        # 3x runs the lookup by class with x as the key.
        r = run(b"3x\n8\n")
        self.assertEqual(r.out, MENU + CLEAR + ASK_CLASS + NOT_FOUND + BACK + BYE)


class Entry(unittest.TestCase):
    def test_insert_fills_slots_in_order_and_writes_nothing(self):
        stdin = b"1\nA1\nCS1\nZoe\n8:30\n1 A2 CS1 Bo 08:05\n1 A3 CS2 Cy 25:99\n3 CS1\n8\n"
        r = run(stdin)
        entered = CLEAR + ENTRY + BACK
        self.assertEqual(r.out, MENU + entered * 3 + CLEAR + ASK_CLASS
                         + shown(b"A1", b"CS1", b"Zoe", (8, 30), b"Begin time is")
                         + shown(b"A2", b"CS1", b"Bo", (8, 5), b"Begin time is")
                         + NOT_FOUND + NOT_FOUND + BACK + BYE)
        self.assertIsNone(r.data)

    def test_addstu_appends_the_record_just_entered(self):
        r = run(b"6\nA1 CS1 Zoe 8:30\n8\n")
        self.assertEqual(r.out, MENU + CLEAR + ADDSTU + b"\n" + BACK + BYE)
        self.assertEqual(r.data, ZOE)

    def test_gbk_text_is_stored_and_shown_byte_for_byte(self):
        name = "张三".encode("gbk")
        r = run(b"6 A1 \xbc\xc6\xcb\xe3 " + name + b" 8: 30\n4 " + name + b"\n8\n")
        self.assertEqual(r.data, record(b"A1", "计算".encode("gbk"), name, (8, 30)))
        self.assertIn(shown(b"A1", "计算".encode("gbk"), name, (8, 30)), r.out)

    def test_a_name_with_a_space_leaves_the_rest_for_the_begin_time(self):
        r = run(b"6 A1 CS1 Zoe Lee\n8:30\n8\n")
        self.assertEqual(r.out, MENU + CLEAR + ADDSTU + TIME_HINT + ENTRY_PROMPTS[3] + b"\n"
                         + BACK + BYE)
        self.assertEqual(r.data, ZOE)

    def test_a_refused_time_drops_its_line_and_is_asked_again(self):
        r = run(b"6 A1 CS1 Zoe 830\n8 :30 9:00\n8:x\n99999999999:1\n7:45\n8\n")
        asked = ENTRY_PROMPTS[3]
        self.assertEqual(r.out, MENU + CLEAR + ADDSTU + (TIME_HINT + asked) * 4 + b"\n" + PAUSE
                         + CLEAR + MENU + BYE)
        self.assertEqual(r.data, record(b"A1", b"CS1", b"Zoe", (7, 45)))

    def test_a_word_too_long_for_its_field_is_refused_and_asked_again(self):
        stdin = (b"6 " + b"n" * 20 + b" lost\n" + b"n" * 19 + b" " + b"k" * 20 + b"\n" + b"k" * 19
                 + b" " + b"m" * 28 + b"\n" + b"m" * 27 + b" 8:30\n8\n")
        r = run(stdin)
        no, klass, name, begin = ENTRY_PROMPTS
        self.assertEqual(r.out, MENU + CLEAR + ADD_INTRO + no + too_long(19) + no
                         + klass + too_long(19) + klass + name + too_long(27) + name + begin
                         + b"\n" + BACK + BYE)
        self.assertEqual(r.data, record(b"n" * 19, b"k" * 19, b"m" * 27, (8, 30)))

    def test_a_refused_word_leaves_the_field_as_it_was(self):
        # The spare slot holds a loaded record; a refused number must not cut into it.
        r = run(b"2 nobody\n6 " + b"x" * 25 + b"\nZ9 CS1 Zoe 8:30\n8\n", data=OTHER)
        self.assertEqual(r.data, OTHER + entered_over(OTHER, b"Z9", b"CS1", b"Zoe", (8, 30)))

    def test_a_full_table_refuses_the_31st_entry_before_any_prompt(self):
        r = run(typed(students(), choice=1, then=b"1\n6\n7\n3 C\n8\n"))
        full = CLEAR + TABLE_FULL + BACK
        everyone = b"".join(shown(*who, b"Begin time is") for who in students())
        self.assertEqual(r.out, MENU + (CLEAR + ENTRY + BACK) * 30 + full * 2
                         + CLEAR + b"\n" + MENU
                         # the spare slot, past the 30th, holds the file's first record
                         + CLEAR + ASK_CLASS + everyone + shown(b"N0", b"C", b"S0", (8, 0), b"Begin time is")
                         + BACK + BYE)
        self.assertEqual(r.data, stored(students()))

    def test_a_refused_31st_entry_drops_the_answers_typed_after_it(self):
        thirty = typed(students(), choice=1)
        for choice in (b"1", b"6"):
            for ahead in (b"7 CS1 Zoe 8:30", b"5 CS1 Zoe 8:30"):
                with self.subTest(typed=choice + b" " + ahead):
                    r = run(thirty + choice + b" " + ahead + b"\n8\n")
                    self.assertTrue(r.out.endswith(MENU + CLEAR + TABLE_FULL + BACK + BYE),
                                    r.out[-300:])
                    self.assertIsNone(r.data)  # choice 7 never ran

    def test_a_word_holding_a_nul_byte_is_refused(self):
        refused = b"Refused: the answer holds a NUL byte\n"
        cases = [  # typed, then what is printed, and the file
            (b"2 \0\nA1\n8\n", CLEAR + ASK_NO + refused + ASK_NO + NOT_FOUND + BACK, None),
            (b"2 A\0B C\nA1\n8\n", CLEAR + ASK_NO + refused + ASK_NO + NOT_FOUND + BACK, None),
            (b"6 \0 lost\nA1 CS1 Zoe 8:30\n8\n",
             CLEAR + ADD_INTRO + ENTRY_PROMPTS[0] + refused + ENTRY + b"\n" + BACK,
             record(b"A1", b"CS1", b"Zoe", (8, 30))),
        ]
        for stdin, printed, stored in cases:
            with self.subTest(stdin=stdin):
                r = run(stdin)
                self.assertEqual(r.out, MENU + printed + BYE)
                self.assertEqual((r.status, r.data), (0, stored))

    def test_end_of_input_inside_an_entry_keeps_nothing(self):
        for stdin in [b"6\nA1 CS1 Zoe", b"6\nA1 CS1 Zoe 8:", b"6\nA1", b"1\n"]:
            with self.subTest(stdin=stdin):
                r = run(stdin)
                self.assertEqual(r.status, 1)
                self.assertEqual(r.err.count(b"\n"), 1)
                self.assertIn(b"input ended", r.err)
                self.assertIsNone(r.data)


class DataFile(unittest.TestCase):
    def test_add_to_file_with_nothing_entered_creates_an_empty_file(self):
        r = run(b"7\n2 A1\n8\n")
        self.assertEqual(r.out, MENU + CLEAR + b"\n" + MENU + CLEAR + ASK_NO + NOT_FOUND
                         + BACK + BYE)
        self.assertEqual(r.data, b"")

    def test_add_to_file_appends_every_entered_record_each_time(self):
        bo = record(b"A2", b"CS1", b"Bo", (9, 0))
        r = run(b"1 A1 CS1 Zoe 8:30\n1 A2 CS1 Bo 9:00\n7\n7\n8\n")
        self.assertEqual(r.data, ZOE + bo + ZOE + bo)
        r = run(b"6 A1 CS1 Zoe 8:30\n7\n8\n")
        self.assertEqual(r.data, ZOE + ZOE)

    def test_appends_go_after_what_the_file_held(self):
        r = run(b"6 A1 CS1 Zoe 8:30\n8\n", data=OTHER)
        self.assertEqual(r.data, OTHER + ZOE)

    def test_only_the_first_record_is_ever_read(self):
        second = record(b"C3", b"EE2", b"Cy", (10, 0))
        r = run(b"2 C3\n2 B7\n8\n", data=OTHER + second + second)
        self.assertEqual(r.out, MENU + CLEAR + ASK_NO + NOT_FOUND + BACK
                         + CLEAR + ASK_NO + shown(b"B7", b"EE2", b"Ann", (9, 5)) + PAUSE
                         + CLEAR + MENU + BYE)

    def test_the_first_record_loads_only_when_the_file_holds_it_whole(self):
        second = record(b"C3", b"EE2", b"Cy", (10, 0))
        for data, loads in [(b"", False), (OTHER[:1], False), (OTHER[:83], False),
                            (OTHER, True), (OTHER + b"\x01", True), (OTHER + second, True)]:
            with self.subTest(size=len(data)):
                r = run(b"2 B7\n8\n", data=data)
                found = shown(b"B7", b"EE2", b"Ann", (9, 5)) if loads else NOT_FOUND
                self.assertIn(ASK_NO + found + PAUSE, r.out)
                self.assertEqual(r.data, data)

    def test_text_without_a_nul_is_matched_and_shown_to_its_width(self):
        full = record(b"N" * 20, b"K" * 20, b"M" * 28, (9, 0))
        r = run(b"4 " + b"M" * 28 + b"\n2 " + b"N" * 20 + b"\n8\n", data=full + b"after")
        self.assertEqual(r.out.count(shown(b"N" * 20, b"K" * 20, b"M" * 28, (9, 0))), 2)

    @linux_only
    def test_a_data_file_that_may_not_be_written_is_not_loaded(self):
        r = run(b"2 B7\n8\n", data=OTHER, prepare=lambda path: os.chmod(path, 0o444),
                as_nobody=os.geteuid() == 0)
        self.assertIn(ASK_NO + NOT_FOUND + PAUSE, r.out)

    def test_an_entry_over_a_loaded_record_keeps_its_end_time_and_tail_bytes(self):
        stored = bytearray(record(b"B7", b"EE2", b"Ann", (9, 5), (10, 5)))
        stored[5:20] = b"t" * 15        # bytes after the NUL of each text
        stored[30:40] = b"u" * 10
        stored[50:68] = b"v" * 18
        r = run(b"2 nobody\n6 A1 CS1 Zoe 8:30\n8\n", data=bytes(stored))
        self.assertEqual(r.data, bytes(stored) + entered_over(stored, b"A1", b"CS1", b"Zoe", (8, 30)))

    def test_a_failed_append_is_reported_and_the_record_kept_in_memory(self):
        r = run(b"6 A1 CS1 Zoe 8:30\n7\n2 A1\n8\n", prepare=os.mkdir)
        failed = CANNOT_WRITE + FOLDER_REASON + b"\n\n"
        self.assertEqual(r.out, MENU + CLEAR + ADDSTU + failed + BACK
                         + CLEAR + failed + MENU
                         + CLEAR + ASK_NO + shown(b"A1", b"CS1", b"Zoe", (8, 30)) + PAUSE
                         + CLEAR + NOT_FOUND + BACK + BYE)
        self.assertEqual(r.status, 0)


class FailingAppends(unittest.TestCase):
    """Real faults under the data file: each is reported, keeps the records in
    memory, and leaves only whole records in the file."""

    def check(self, r, reason, stored):
        failed = CANNOT_WRITE + reason + b"\n\n"
        self.assertEqual(r.out, MENU + CLEAR + ADDSTU + failed + BACK
                         + CLEAR + ASK_NAME + shown(b"A1", b"CS1", b"Zoe", (8, 30))
                         + NOT_FOUND + BACK + BYE)
        self.assertEqual((r.status, r.data), (0, stored))

    def test_a_device_in_place_of_the_file(self):
        r = run(b"6 A1 CS1 Zoe 8:30\n4 Zoe\n8\n",
                prepare=lambda path: os.symlink("/dev/full", path))
        self.check(r, b"not a regular file", None)

    @linux_only
    def test_a_link_that_leads_nowhere_fails_at_once(self):
        # A share not mounted, a target renamed at closing, a loop of links:
        # the append is told failed, and the desk goes on at once.
        cases = [(lambda path: os.symlink("missing/jifang.txt", path), os.strerror(2)),
                 (lambda path: os.symlink("gone.txt", path), os.strerror(2)),
                 (lambda path: os.symlink(os.path.basename(path), path), os.strerror(40))]
        for prepare, reason in cases:
            with self.subTest(reason=reason):
                r = run(b"6 A1 CS1 Zoe 8:30\n4 Zoe\n8\n", prepare=prepare)
                self.check(r, reason.encode(), None)

    def test_a_file_of_something_else_keeps_every_byte(self):
        # A notes file named jifang.txt: its length is no whole number of
        # records, but it is no torn append either, and nothing is cut off it.
        notes = b"Monday: the printer in row 3 is out of toner; call the office.\n" + b"x" * 30
        r = run(b"6 A1 CS1 Zoe 8:30\n4 Zoe\n8\n", data=notes)
        self.check(r, b"it is not a data file of the desk", notes)

    def test_a_short_piece_no_desk_began_is_cut_by_no_save(self):
        # Six bytes of a text file, and a desk's record with a line of text
        # after it: neither ends in the start of a record a desk writes (a
        # word, then its NUL), so neither is a torn append. Every save, the
        # resume and the close refuse the file in their own line, and nothing
        # is cut from it or added to it.
        refused = CANNOT_WRITE + b"it is not a data file of the desk"
        for data in (b"hello\n", ZOE + b"hello\n", b"hi there", ZOE + b"A1\0" + bytes(17) + b"CS1\r\n"):
            for args, stdin, said in [
                    ((), b"6 A1 CS1 Zoe 8:30\n8\n", refused),
                    ((), b"1 A1 CS1 Zoe 8:30\n7\n8\n", refused),
                    (("--save-bills",), b"1 A1 CS1 Zoe 8:30\n5 A1 9:00\n8\n", refused),
                    (("--resume",), b"8\n",
                     b"labdesk: nothing was loaded from jifang.txt: it is not a data file of the desk\n"),
                    (("--close-day",), b"",
                     b"labdesk: jifang.txt was not closed: it is not a data file of the desk\n")]:
                with self.subTest(data=data, args=args, stdin=stdin):
                    d = workdir(self, "labdesk-foreign-")
                    r = run(stdin, data=data, cwd=d, args=args)
                    self.assertIn(said, r.out + r.err)
                    self.assertNotIn(b"never finished", r.out + r.err)
                    self.assertEqual(r.data, data)
                    self.assertEqual(sorted(os.listdir(d)), ["jifang.txt"])
        # The start of a record a desk writes, cut short, is still cut off.
        for piece in (ZOE[:6], ZOE[:30], OTHER[:83]):
            with self.subTest(piece=piece):
                r = run(b"6 A1 CS1 Zoe 8:30\n8\n", data=ZOE + piece)
                self.assertEqual(r.data, ZOE + ZOE)

    @linux_only
    def test_a_file_that_may_not_be_written(self):
        r = run(b"6 A1 CS1 Zoe 8:30\n4 Zoe\n8\n", data=OTHER,
                prepare=lambda path: os.chmod(path, 0o444), as_nobody=os.geteuid() == 0)
        self.check(r, os.strerror(13).encode(), OTHER)

    @linux_only
    def test_a_write_cut_short_is_taken_back_whole(self):
        # Room for two records and a bit: the third append stops in the middle of
        # its record, and the file must be cut back to the two whole ones.
        r = run(b"6 A1 CS1 Zoe 8:30\n7\n7\n8\n", data=OTHER, preexec=limit_file_size())
        self.assertEqual(r.out, MENU + CLEAR + ADDSTU + b"\n" + BACK
                         + CLEAR + CANNOT_WRITE + os.strerror(27).encode() + b"\n\n" + MENU
                         + CLEAR + CANNOT_WRITE + os.strerror(27).encode() + b"\n\n" + MENU
                         + BYE)
        self.assertEqual(r.data, OTHER + ZOE)
        # What the cut left takes later appends whole, one record after another.
        bo = record(b"A2", b"CS1", b"Bo", (9, 0))
        self.assertEqual(run(b"6 A2 CS1 Bo 9:00\n8\n", data=r.data).data, OTHER + ZOE + bo)


class Streams(unittest.TestCase):
    """Standard input that cannot be read and standard output that cannot be
    written: said in one line, status 1."""

    def desk(self, stdout, stdin=None, typed=b"", preexec=None):
        """Runs the desk in a new directory; returns its status, its standard
        error and the data file's bytes."""
        r = run(typed, stdin_fd=stdin, stdout=stdout, preexec=preexec)
        return r.status, r.err, r.data

    @linux_only
    def test_a_folder_as_standard_input(self):
        fd = os.open("/", os.O_RDONLY | os.O_DIRECTORY)
        self.addCleanup(os.close, fd)
        self.assertEqual(self.desk(subprocess.DEVNULL, stdin=fd),
                         (1, b"labdesk: standard input: " + os.strerror(21).encode() + b"\n", None))

    @linux_only
    def test_output_that_cannot_be_written(self):
        # The desk goes on, and the record is kept whole, though nothing can be
        # shown. With standard output closed, the data file must not take its
        # place: a transcript written into it would show as a bad record.
        def closed(stack):
            return subprocess.DEVNULL, (lambda: os.close(1))

        def full(stack):
            return stack.enter_context(open("/dev/full", "wb")), None

        def reader_gone(stack):
            read_end, write_end = os.pipe()
            os.close(read_end)
            stack.callback(os.close, write_end)
            return write_end, (lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))

        for make, errno in [(closed, 9), (full, 28), (reader_gone, 32)]:
            with self.subTest(stdout=make.__name__), contextlib.ExitStack() as stack:
                stdout, preexec = make(stack)
                result = self.desk(stdout, typed=ENTER_ZOE + b"2 A1\n8\n", preexec=preexec)
                self.assertEqual(result, (1, b"labdesk: standard output: " + os.strerror(errno).encode() + b"\n",
                                          ZOE))


class Billing(unittest.TestCase):
    def test_the_amount_is_the_minutes_divided_by_ten(self):
        cases = [
            (b"8:30", b"10:05", (8, 30), b"9.50"),
            (b"8:00", b"8:01", (8, 0), b"0.10"),
            (b"8:00", b"8:00", (8, 0), b"0.00"),
            (b"10:00", b"9:55", (10, 0), b"-0.50"),
            (b"8:00", b"8:75", (8, 0), b"7.50"),
            (b"8:05", b"8:06", (8, 5), b"0.10"),
            (b"0:0", b"0:-1", (0, 0), b"-0.10"),
            (b"-2147483648:-2147483648", b"2147483647:2147483647", (-2147483648, -2147483648),
             b"26199300499.50"),
            (b"2147483647:2147483647", b"-2147483648:-2147483648", (2147483647, 2147483647),
             b"-26199300499.50"),
        ]
        for begin, end, shown_begin, amount in cases:
            with self.subTest(begin=begin, end=end):
                r = run(b"1 A1 CS1 Zoe " + begin + b"\n5 A1\n" + end + b"\n8\n")
                self.assertEqual(r.out, MENU + CLEAR + ENTRY + BACK + CLEAR
                                 + ASK_PAY + bill(b"A1", b"CS1", b"Zoe", shown_begin, amount)
                                 + BACK + BYE)

    def test_a_number_that_matches_nothing_prints_nothing(self):
        r = run(b"1 A1 CS1 Zoe 8:30\n5 Z9\n8\n")
        self.assertEqual(r.out, MENU + CLEAR + ENTRY + BACK + CLEAR + ASK_PAY
                         + BACK + BYE)

    def test_every_matching_slot_is_billed_in_slot_order(self):
        r = run(b"1 A1 CS1 Zoe 8:30\n1 A1 CS2 Bo 9:00\n5 A1\n10:05\n10:00\n8\n")
        self.assertIn(ASK_PAY + bill(b"A1", b"CS1", b"Zoe", (8, 30), b"9.50")
                      + bill(b"A1", b"CS2", b"Bo", (9, 0), b"6.00") + PAUSE, r.out)

    def test_the_files_first_record_is_billed_too(self):
        # Zoe's record is both in the table and first in the new file: two bills.
        r = run(b"6 A1 CS1 Zoe 8:30\n5 A1\n10:05 10:10\n8\n")
        self.assertIn(ASK_PAY + bill(b"A1", b"CS1", b"Zoe", (8, 30), b"9.50")
                      + bill(b"A1", b"CS1", b"Zoe", (8, 30), b"10.00") + PAUSE, r.out)
        self.assertEqual(r.data, ZOE)  # billing writes nothing

    def test_the_end_time_stays_in_the_record(self):
        r = run(b"1 A1 CS1 Zoe 8:30\n5 A1\n10:05\n7\n5 B7\n11:00\n7\n8\n", data=OTHER)
        self.assertEqual(r.data, OTHER + record(b"A1", b"CS1", b"Zoe", (8, 30), (10, 5)) * 2)
        self.assertIn(bill(b"B7", b"EE2", b"Ann", (9, 5), b"11.50"), r.out)

    def test_a_refused_end_time_is_asked_again(self):
        r = run(b"1 A1 CS1 Zoe 8:30\n5 A1\n10.05\n10:05\n8\n")
        self.assertIn(ASK_PAY + ASK_END + TIME_HINT
                      + bill(b"A1", b"CS1", b"Zoe", (8, 30), b"9.50") + PAUSE, r.out)

    def test_end_of_input_at_the_end_time(self):
        r = run(b"1 A1 CS1 Zoe 8:30\n5 A1\n")
        self.assertEqual(r.status, 1)
        self.assertTrue(r.out.endswith(ASK_PAY + ASK_END))


class SaveBills(unittest.TestCase):
    """labdesk --save-bills: each bill is in the data file once it is printed."""

    def test_without_the_option_nothing_changes_and_with_it_each_bill_is_saved(self):
        session = ENTER_ZOE + b"5 A1 10:05\n8\n"
        plain = run(session, data=OTHER)
        saved = run(session, data=OTHER, args=("--save-bills",))
        bill_text = bill(b"A1", b"CS1", b"Zoe", (8, 30), b"9.50")
        # Only what the append reports is new: the empty line after the bill.
        self.assertEqual(plain.out, MENU + CLEAR + ADDSTU + b"\n" + BACK + CLEAR + ASK_PAY + bill_text
                         + BACK + BYE)
        self.assertEqual(saved.out, plain.out.replace(bill_text, bill_text + b"\n"))
        billed = bytearray(ZOE)
        put_clock(billed, END, (10, 5))
        self.assertEqual((plain.data, saved.data), (OTHER + ZOE, OTHER + ZOE + bytes(billed)))
        self.assertEqual((saved.status, saved.err), (0, b""))

    def test_the_spare_slots_bill_is_saved_too(self):
        # Zoe is the file's first record as well: her slot and the spare slot
        # holding her record are billed, and both are saved.
        r = run(ENTER_ZOE + b"5 A1 10:05 10:05\n8\n", data=b"", args=("--save-bills",))
        billed = bytearray(ZOE)
        put_clock(billed, END, (10, 5))
        self.assertEqual(r.data, ZOE + bytes(billed) * 2)
        self.assertEqual(r.out.count(bill(b"A1", b"CS1", b"Zoe", (8, 30), b"9.50") + b"\n"), 2)

    @linux_only
    def test_a_failing_append_after_a_bill_is_told_and_the_desk_goes_on(self):
        r = run(ENTER_ZOE + b"5 A1 10:05\n2 A1\n8\n", data=OTHER, args=("--save-bills",),
                preexec=limit_file_size())
        failed = CANNOT_WRITE + os.strerror(27).encode() + b"\n\n"
        self.assertIn(bill(b"A1", b"CS1", b"Zoe", (8, 30), b"9.50") + failed + PAUSE, r.out)
        self.assertTrue(r.out.endswith(BYE))
        self.assertEqual((r.status, r.data), (0, OTHER + ZOE))


def resumed(loaded, left_out):
    """What --resume says on standard error."""
    return (b"labdesk: stays with no saved bill in jifang.txt: %d loaded, %d did not fit in the table\n"
            % (loaded, left_out))


# A student of an earlier day, billed: no stay to resume.
EARLIER = record(b"B7", b"EE2", b"Ann", (9, 5), (10, 0))


class Resume(unittest.TestCase):
    """labdesk --resume: the stays of jifang.txt with no saved bill, loaded
    into the table before the menu as if entered in this run."""

    def folder(self):
        return workdir(self, "labdesk-resume-")

    def test_a_killed_desks_seated_students_are_billed_by_the_next_one(self):
        d = self.folder()
        put_file(d, "jifang.txt", EARLIER)
        seated = [(b"A1", b"CS1", b"Zoe", (8, 30)), (b"B2", b"CS1", b"Bo", (9, 0)), (b"C3", b"EE2", b"Ann", (9, 15))]
        desk = subprocess.Popen([WINE, PROGRAM] if WINE else [PROGRAM], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, cwd=d)
        self.addCleanup(desk.wait)
        self.addCleanup(desk.kill)
        desk.stdin.write(typed(seated))
        desk.stdin.flush()
        out = b""
        while out.replace(b"\r\n", b"\n").count(MENU) < 4:  # the menu again after the third entry
            chunk = os.read(desk.stdout.fileno(), 65536)
            self.assertTrue(chunk, out)
            out += chunk
        desk.kill()
        desk.wait()
        r = run(b"5 A1 10:05\n5 B2 10:30\n5 C3 11:00\n8\n", cwd=d, args=("--save-bills", "--resume"))
        bills = [((b"A1", b"CS1", b"Zoe", (8, 30)), (10, 5), b"9.50"), ((b"B2", b"CS1", b"Bo", (9, 0)), (10, 30), b"9.00"),
                 ((b"C3", b"EE2", b"Ann", (9, 15)), (11, 0), b"10.50")]
        self.assertEqual(r.out, MENU + b"".join(CLEAR + ASK_PAY + bill(*who, amount) + b"\n" + BACK
                                                for who, _, amount in bills) + BYE)
        self.assertEqual((r.status, r.err), (0, resumed(3, 0)))
        entered = stored(seated)
        self.assertEqual(r.data, EARLIER + entered + b"".join(record(*who, end) for who, end, _ in bills))
        if ACCOUNT:
            status, out, _ = account("--stays", cwd=d)
            self.assertEqual(status, 0)
            self.assertTrue(out.endswith(b"4 stays: 4 billed, 0 unbilled, 345 minutes, 34.50\n"), out)

    def test_the_table_takes_as_many_as_its_free_slots_the_latest_first(self):
        waiting = [record(*who) for who in students(name=b"S", count=32)]
        data = EARLIER + b"".join(waiting)
        r = run(b"1 X C Y 9:00\n2 N2\n7\n8\n", data=data, args=("--resume",))
        # Slots 0 to 29 hold N31 to N2, the spare slot the file's first record;
        # N1 and N0 did not fit, and no 31st entry does.
        found = (CLEAR + ASK_NO + (NOT_FOUND + PAUSE + CLEAR) * 29 + shown(b"N2", b"C", b"S", (8, 2)) + PAUSE + CLEAR
                 + NOT_FOUND + PAUSE + CLEAR + MENU)
        self.assertEqual((r.status, r.err), (0, resumed(30, 2)))
        self.assertEqual(r.out, MENU + CLEAR + TABLE_FULL + BACK + found + CLEAR + b"\n" + MENU + BYE)
        # Choice 7 saves them as it saves every slot.
        self.assertEqual(r.data, data + b"".join(reversed(waiting[2:])))

    def test_without_a_file_or_with_one_that_is_no_desks_nothing_is_loaded(self):
        text = b"No,Class,Name\r\nA1,CS1,Zoe\r\n" * 4
        for data, said in [(None, resumed(0, 0)), (b"", resumed(0, 0)), (ZOE[:40], resumed(0, 0)),
                           (text, b"labdesk: nothing was loaded from jifang.txt: it is not a data file of the desk\n")]:
            with self.subTest(data=data):
                r = run(b"8\n", data=data, args=("--resume",))
                self.assertEqual((r.status, r.out, r.err, r.data), (0, MENU + BYE, said, data))

    @needs_account
    def test_what_it_loads_is_what_the_account_calls_unbilled(self):
        d = self.folder()
        first = record(b"B7", b"EE2", b"Ann", (9, 5), (10, 0))
        data = b"".join([first,
                         record(b"A1", b"CS1", b"Zoe", (8, 30)), record(b"A1", b"CS1", b"Zoe", (8, 30)),
                         record(b"B2", b"CS1", b"Bo", (10, 0), (10, 0)),   # the spare slot's end, at the begin: no bill
                         record(b"C3", b"CS1", b"Cy", (11, 0), (10, 0)),   # before the begin: inherited, no bill
                         record(b"D4", b"EE2", b"Di", (8, 0)), record(b"D4", b"EE2", b"Di", (14, 0), (16, 0)),
                         record(b"D4", b"EE2", b"Di", (8, 0), (16, 0)),    # the later stay's end
                         record(b"E5", b"EE2", b"Ed", (25, 0)),            # odd
                         record(b"F6", b"CS1", b"Fay", (9, 0)), record(b"F6", b"CS1", b"Fay", (9, 0), (10, 0))])

        def unbilled():
            rows = [line.split(b",") for line in account("--stays", "--csv", cwd=d)[1].splitlines()[1:]]
            return [(row[2], row[3], row[4], row[5]) for row in rows if row[10] in (b"unbilled", b"inherited")]

        put_file(d, "jifang.txt", data)
        want = list(reversed(unbilled()))
        self.assertEqual([no for no, *_ in want], [b"D4", b"C3", b"B2", b"A1"])
        r = run(b"7\n8\n", cwd=d, args=("--resume",))
        self.assertEqual((r.status, r.err), (0, resumed(4, 0)))
        loaded = [r.data[k:k + 84] for k in range(len(data), len(r.data), 84)]
        self.assertEqual([(text(x, NO), text(x, CLASS), text(x, NAME), b"%d:%02d" % clock(x, BEGIN)) for x in loaded],
                         want)
        # Saved again, they are copies of the same stays, still unbilled.
        self.assertEqual(unbilled(), list(reversed(want)))


    @needs_account
    def test_the_largest_file_of_one_students_many_stays(self):
        # As many records as a desk resumes from, all of one student, a class
        # a record, every second one billed at one end: each later stay takes
        # the end from the ones before it, so nearly every stay is unbilled.
        # Weighing them once took the square of the student's stays (23 s).
        d = self.folder()
        data = b"".join(record(b"S1", b"C%d" % k, b"Zoe", (8 + k // 120 % 14, k // 2 % 60),
                               (22, 0) if k % 2 else (0, 0)) for k in range(65536))
        put_file(d, "jifang.txt", data)
        rows = [line.split(b",") for line in account("--stays", "--csv", cwd=d)[1].splitlines()[1:]]
        unbilled = [(row[3], row[5]) for row in rows if row[10] in (b"unbilled", b"inherited")]
        self.assertGreater(len(unbilled), 60000)
        r = run(b"7\n8\n", cwd=d, args=("--resume",))
        self.assertEqual((r.status, r.err), (0, resumed(30, len(unbilled) - 30)))
        loaded = [r.data[k:k + 84] for k in range(len(data), len(r.data), 84)]
        self.assertEqual([(text(x, CLASS), b"%d:%02d" % clock(x, BEGIN)) for x in loaded],
                         list(reversed(unbilled))[:30])


class Lookups(unittest.TestCase):
    def test_times_are_printed_as_plain_integers_at_every_width(self):
        # Numbers below 100 take a short path when they are printed; these sit at its edges.
        for value in (0, 9, 10, 99, 100, 101, -1, -9, -10, -99, -100, -101):
            with self.subTest(value=value):
                r = run(b"1 A1 CS1 Zoe %d:%d\n2 A1\n5 A1 %d:%d\n8\n" % (value, value, 8, value))
                self.assertIn(shown(b"A1", b"CS1", b"Zoe", (value, value)), r.out)
                self.assertIn(b"Begin time is:%d:%d\nYour NO IS:A1" % (value, value), r.out)

    def test_an_empty_table_without_a_file_walks_only_the_spare_slot(self):
        for choice, prompt in [(b"2", ASK_NO), (b"3", ASK_CLASS),
                               (b"4", ASK_NAME)]:
            with self.subTest(choice=choice):
                r = run(choice + b" A1\n8\n")
                self.assertEqual(r.out, MENU + CLEAR + prompt + NOT_FOUND + BACK + BYE)

    def test_number_pauses_after_every_slot_class_and_name_once(self):
        setup = b"1 A1 CS1 Zoe 8:30\n1 A2 CS1 Bo 9:05\n"
        bo = shown(b"A2", b"CS1", b"Bo", (9, 5))
        r = run(setup + b"2 A2\n8\n")
        self.assertIn(CLEAR + ASK_NO + NOT_FOUND + PAUSE + CLEAR + bo + PAUSE + CLEAR
                      + NOT_FOUND + BACK, r.out)
        r = run(setup + b"4 Bo\n8\n")
        self.assertIn(CLEAR + ASK_NAME + NOT_FOUND + bo + NOT_FOUND + BACK, r.out)
        r = run(setup + b"3 CS1\n8\n")
        self.assertIn(CLEAR + ASK_CLASS + shown(b"A1", b"CS1", b"Zoe", (8, 30), b"Begin time is")
                      + shown(b"A2", b"CS1", b"Bo", (9, 5), b"Begin time is") + NOT_FOUND + PAUSE, r.out)

    def test_keys_are_compared_exactly(self):
        r = run(b"1 A1 CS1 Zoe 8:30\n3 cs1\n3 CS\n4 Zoe\n8\n")
        self.assertEqual(r.out.count(b"The NO IS:"), 1)

    def test_the_files_first_record_is_found_by_every_lookup(self):
        ann = shown(b"B7", b"EE2", b"Ann", (9, 5))
        r = run(b"2 B7\n3 EE2\n4 Ann\n8\n", data=OTHER)
        self.assertEqual(r.out.count(ann), 2)
        self.assertEqual(r.out.count(shown(b"B7", b"EE2", b"Ann", (9, 5), b"Begin time is")), 1)

    def test_a_student_entered_and_first_in_the_file_is_found_twice(self):
        r = run(b"6 A1 CS1 Zoe 8:30\n4 Zoe\n8\n")
        zoe = shown(b"A1", b"CS1", b"Zoe", (8, 30))
        self.assertIn(ASK_NAME + zoe + zoe + PAUSE, r.out)

    def test_a_key_too_long_is_refused_and_asked_again(self):
        r = run(b"2 " + b"k" * 100 + b" more\n" + b"k" * 99 + b"\n8\n")
        self.assertEqual(r.out, MENU + CLEAR + ASK_NO + too_long(99) + ASK_NO
                         + NOT_FOUND + BACK + BYE)

    def test_end_of_input_at_the_key(self):
        r = run(b"3")
        self.assertEqual((r.status, r.out), (1, MENU + CLEAR + ASK_CLASS))


if __name__ == "__main__":
    unittest.main()
