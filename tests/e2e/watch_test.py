"""labdesk-records --now --watch in a real pseudo-terminal, over a file that
real desks write while it runs: it shows who sits down, follows a day
closed to the new one, and gives the terminal back as it was however it
ends."""

import fcntl
import os
import pty
import re
import shutil
import signal
import struct
import subprocess
import termios
import unittest

from desk import PROGRAM, RECORDS, run, workdir
from terminal_test import SHELLS, Terminal

CTEST_LABEL = "tty"

ENTER = b"\x1b[?1049h\x1b[?25l"
LEAVE = b"\x1b[?25h\x1b[?1049l"


def enter(folder, no, klass, name, begin, args=()):
    """A desk in `folder` enters one student with choice 6 and closes."""
    result = run(b"6\n%s\n%s\n%s\n%s\n8\n" % (no, klass, name, begin), cwd=folder, args=args)
    assert result.status == 0, result.err


class Watch(unittest.TestCase):
    def start(self, *args):
        self.folder = workdir(self)
        enter(self.folder, b"A1", b"CS1", b"Ann", b"9:00", args=("--save-bills",))
        # A new terminal's modes, as this one had them before the program
        # started (which may change them before the test can look).
        master, slave = pty.openpty()
        self.before = termios.tcgetattr(slave)
        os.close(master)
        os.close(slave)
        t = Terminal(command=[RECORDS, "--now=10:30", "--watch", *args, self.folder])
        self.addCleanup(t.close)
        t.read_until(b"10:30  1 seated")
        t.read_until(b"Ann")
        return t

    def assert_given_back(self, t):
        self.assertEqual(termios.tcgetattr(t.slave), self.before)
        t.settle(0.2)
        # The alternate screen was left, and the cursor shown, after it was last taken.
        self.assertIn(LEAVE, t.seen)
        self.assertGreater(t.seen.rindex(LEAVE), t.seen.rindex(ENTER))

    def test_a_student_another_desk_enters_is_shown(self):
        t = self.start()
        t.read_until(b"1 seated at 10:30: 90 minutes, 9.00 so far")
        enter(self.folder, b"B2", b"CS2", b"Bob", b"10:00")
        t.read_until(b"10:30  2 seated")
        screen = t.read_until(b"2 seated at 10:30: 120 minutes, 12.00 so far")
        self.assertIn(b"Bob", screen)
        t.type(b"q")
        self.assertEqual(t.wait(), 0)
        self.assert_given_back(t)

    def test_a_bill_saved_at_once_leaves_the_list(self):
        t = self.start()
        run(b"5\nA1\n10:10\n10:10\n8\n", cwd=self.folder, args=("--save-bills",))
        t.read_until(b"10:30  0 seated")
        t.type(b"q")
        self.assertEqual(t.wait(), 0)

    def test_a_day_closed_is_followed_to_the_new_one(self):
        t = self.start()
        os.mkdir(os.path.join(self.folder, "days"))
        closed = subprocess.run([PROGRAM, "--close-day=days"], cwd=self.folder, capture_output=True)
        self.assertEqual(closed.returncode, 0, closed.stderr)
        t.read_until(b"10:30  0 seated")
        t.read_until(b"no day is open")
        enter(self.folder, b"C3", b"CS1", b"Cy", b"10:15")
        screen = t.read_until(b"1 seated at 10:30: 15 minutes, 1.50 so far")
        self.assertIn(b"Cy", screen)
        self.assertNotIn(b"Ann", screen)
        t.type(b"q")
        self.assertEqual(t.wait(), 0)

    def test_every_way_out_gives_the_terminal_back(self):
        ways = {
            "ctrl-c": (lambda t: t.type(b"\x03"), -signal.SIGINT),
            "sigterm": (lambda t: t.proc.send_signal(signal.SIGTERM), -signal.SIGTERM),
            "sighup": (lambda t: t.proc.send_signal(signal.SIGHUP), -signal.SIGHUP),
            "q": (lambda t: t.type(b"q"), 0),
        }
        for way, (leave, status) in ways.items():
            with self.subTest(way=way):
                t = self.start()
                self.assertNotEqual(termios.tcgetattr(t.slave)[3], self.before[3])
                leave(t)
                self.assertEqual(t.wait(), status)
                self.assert_given_back(t)

    def test_a_list_longer_than_the_screen_says_how_many_more(self):
        t = self.start()
        typed = b"".join(b"6\nN%d\nCS1\nS%d\n10:%02d\n" % (k, k, k) for k in range(10))
        self.assertEqual(run(typed + b"8\n", cwd=self.folder).status, 0)
        t.read_until(b"10:30  11 seated")
        t.read_until(b"11 seated at 10:30")
        # A screen of 12 rows: the kernel tells the program, which draws again.
        fcntl.ioctl(t.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 12, 80, 0, 0))
        screen = t.read_until(b"and 8 more, whom labdesk-records --now lists")
        self.assertIn(b"N1 ", screen)
        self.assertNotIn(b"N2 ", screen.rsplit(b"10:30  11 seated", 1)[1])
        t.type(b"q")
        self.assertEqual(t.wait(), 0)

    def test_a_room_whose_day_opens_is_watched_from_the_start(self):
        top = workdir(self)
        east, west = os.path.join(top, "east"), os.path.join(top, "west")
        os.mkdir(east)
        os.mkdir(west)
        enter(east, b"A1", b"CS1", b"Ann", b"9:00")
        t = Terminal(command=[RECORDS, "--now=10:30", "--watch", east, west])
        self.addCleanup(t.close)
        t.read_until(b"In each room: east 1\r\n")
        t.read_until(b"west: no day is open")
        enter(west, b"B2", b"CS2", b"Bob", b"10:00")
        t.read_until(b"10:30  2 seated")
        t.read_until(b"In each room: east 1, west 1\r\n")
        t.type(b"q")
        self.assertEqual(t.wait(), 0)

    def test_other_keys_leave_it_running(self):
        t = self.start()
        t.type(b"x\x1b[A")
        enter(self.folder, b"B2", b"CS2", b"Bob", b"10:00")
        t.read_until(b"Bob")
        self.assertIsNone(t.proc.poll())
        t.type(b"Q")
        self.assertEqual(t.wait(), 0)


class OnTheClock(unittest.TestCase):
    def test_the_clock_draws_the_list_again_at_each_new_minute(self):
        # No file changes: only the new minute can draw it again. Ann sat
        # down at 0:00, so that she is seated at whatever time this runs.
        folder = workdir(self)
        enter(folder, b"A1", b"CS1", b"Ann", b"0:00")
        t = Terminal(command=[RECORDS, "--now", "--watch", folder])
        self.addCleanup(t.close)
        hour, minute = map(int, re.search(rb"1 seated at (\d+):(\d\d): ", t.read_until(b" so far")).groups())
        hour, minute = divmod((hour * 60 + minute + 1) % (24 * 60), 60)
        # At most a minute away, bounded here by the output it waits for.
        t.read_until(b"1 seated at %d:%02d: " % (hour, minute))
        t.type(b"q")
        self.assertEqual(t.wait(), 0)


# inotify_add_watch as it answers past the user's limit of watches, for the
# folders whose path holds UNWATCHABLE.
UNWATCHABLE_SHIM = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

int inotify_add_watch(int fd, const char* path, uint32_t mask) {
  static int (*real)(int, const char*, uint32_t);
  if (!real) real = (int (*)(int, const char*, uint32_t))dlsym(RTLD_NEXT, "inotify_add_watch");
  const char* unwatchable = getenv("UNWATCHABLE");
  if (unwatchable && strstr(path, unwatchable)) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, path, mask);
}
"""


@unittest.skipUnless(shutil.which("cc"), "no C compiler (cc) to build the shim with")
class PastTheLimitOfWatches(unittest.TestCase):
    def watch(self, unwatchable):
        top = workdir(self)
        with open(os.path.join(top, "shim.c"), "w") as f:
            f.write(UNWATCHABLE_SHIM)
        subprocess.run(["cc", "-shared", "-fPIC", "-o", "shim.so", "shim.c", "-ldl"], cwd=top, check=True)
        east, west = os.path.join(top, "east"), os.path.join(top, "west")
        for folder, no, name in ((east, b"A1", b"Ann"), (west, b"C3", b"Cy")):
            os.mkdir(folder)
            enter(folder, no, b"CS1", name, b"9:00")
        t = Terminal(command=[RECORDS, "--now=10:30", "--watch", east, west],
                     more_env={"LD_PRELOAD": os.path.join(top, "shim.so"), "UNWATCHABLE": unwatchable,
                               "ASAN_OPTIONS": "verify_asan_link_order=0"})
        self.addCleanup(t.close)
        return t, east, west

    def test_no_folder_watched_is_an_error_before_the_screen_is_taken(self):
        t, _, _ = self.watch("/")
        t.read_until(b"labdesk-records: cannot watch the files: " + os.strerror(28).encode())
        self.assertEqual(t.wait(), 2)
        self.assertNotIn(ENTER, t.seen)

    def test_the_folders_it_can_watch_are_watched(self):
        t, east, west = self.watch("/west")
        t.read_until(b"10:30  2 seated")
        enter(east, b"B2", b"CS2", b"Bob", b"10:00")
        t.read_until(b"10:30  3 seated")
        t.type(b"q")
        self.assertEqual(t.wait(), 0)

    def test_a_folder_past_the_limit_draws_nothing_of_itself_but_is_read_at_each_drawing(self):
        t, east, west = self.watch("/west")
        t.read_until(b"10:30  2 seated")
        enter(west, b"D4", b"CS1", b"Di", b"10:00")
        # Time enough to draw again, which it must not do for the unwatched folder.
        t.settle(1.5)
        self.assertNotIn(b"3 seated", t.seen)
        enter(east, b"B2", b"CS2", b"Bob", b"10:05")
        t.read_until(b"10:30  4 seated")
        screen = t.read_until(b"4 seated at 10:30")
        self.assertIn(b"west  D4  CS1    Di", screen)
        t.type(b"q")
        self.assertEqual(t.wait(), 0)


class JobControl(unittest.TestCase):
    def test_ctrl_z_gives_the_shell_its_terminal_and_fg_draws_again(self):
        for shell in SHELLS:
            if not shutil.which(shell[0]):
                continue
            with self.subTest(shell=shell[0]):
                folder = workdir(self)
                enter(folder, b"A1", b"CS1", b"Ann", b"9:00")
                t = Terminal(command=shell, more_env={"PS1": "$ ", "ENV": ""})
                self.addCleanup(t.close)
                t.read_until(b"$ ")
                cooked = termios.tcgetattr(t.slave)
                t.type(b"%s --now=10:30 --watch %s\n" % (RECORDS.encode(), folder.encode()))
                t.read_until(b"1 seated at 10:30")
                t.type(b"\x1a")  # Ctrl-Z
                t.read_until(b"Stopped")
                t.read_until(b"$ ")
                self.assertEqual(termios.tcgetattr(t.slave)[3], cooked[3])
                self.assertGreater(t.seen.rindex(LEAVE), t.seen.rindex(ENTER))
                # Another desk enters a student while it is stopped: fg shows them.
                enter(folder, b"B2", b"CS2", b"Bob", b"10:00")
                t.type(b"fg\n")
                t.read_until(ENTER)
                t.read_until(b"2 seated at 10:30")
                self.assertFalse(t.local_modes() & (termios.ICANON | termios.ECHO))
                t.type(b"q")
                t.read_until(LEAVE)
                t.type(b"echo status=$?\n")
                t.read_until(b"status=0")
                self.assertEqual(termios.tcgetattr(t.slave)[3], cooked[3])


class NotOnATerminal(unittest.TestCase):
    def test_watch_wants_a_terminal_and_now(self):
        folder = workdir(self)
        cases = [
            (["--now", "--watch"], b"--watch shows the list on a terminal"),
            (["--watch"], b"--watch goes with --now"),
            (["--now", "--watch", "--csv"], b"--watch shows a table: it takes no --csv"),
        ]
        for args, said in cases:
            with self.subTest(args=args):
                p = subprocess.run([RECORDS, *args], cwd=folder, capture_output=True,
                                   stdin=subprocess.DEVNULL, timeout=60)
                self.assertEqual(p.returncode, 2)
                self.assertIn(said, p.stderr)
                self.assertIn(b"Usage: labdesk-records", p.stderr)
                self.assertEqual(p.stdout, b"")


if __name__ == "__main__":
    unittest.main()
