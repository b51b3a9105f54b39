"""The Windows build on a console: Wine, run in a pseudo-terminal, gives it a
console that the console API drives. The pause must wait for one fresh key
that no read then takes, and leave what was typed ahead to be read.
wine_suite.py runs this; Wine draws the screen its own way, so only the
texts and the data file are compared, never the escape sequences."""

# Run under Wine by wine_suite.py, not as a ctest entry of its own.
CTEST_LABEL = None

import os
import subprocess
import termios
import threading
import time
import unittest

from desk import PATIENCE, PROGRAM, WINE, hold_desk_lock, put_file, record, run, workdir
from terminal_test import Terminal

PAUSE = b"Press any key to continue . . ."


def wine_terminal(test, command, locale="C"):
    """A Windows program under Wine on a console in a new pseudo-terminal."""
    more_env = {k: os.environ[k] for k in ("WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES", "HOME")
                if k in os.environ}
    t = Terminal(locale=locale, command=[WINE, *command], more_env=more_env)
    test.addCleanup(t.close)
    return t


def wait_for_exit(process, seconds):
    """Whether `process` ends within `seconds`."""
    try:
        process.wait(timeout=seconds)
        return True
    except subprocess.TimeoutExpired:
        return False


def wait_for_the_menu(test, t):
    t.read_until(b"Please type what u want:", timeout=PATIENCE)
    # Wine's console takes the terminal's keys one by one once it has set
    # the terminal to raw mode; what is typed before then is cooked.
    deadline = time.monotonic() + PATIENCE
    while t.local_modes() & termios.ICANON:
        test.assertLess(time.monotonic(), deadline, "Wine never took the terminal")
        time.sleep(0.05)


@unittest.skipUnless(WINE, "needs the Windows build under Wine")
class WindowsConsole(unittest.TestCase):
    def start(self):
        t = wine_terminal(self, [PROGRAM])
        wait_for_the_menu(self, t)
        return t

    def test_the_pause_takes_one_fresh_key_and_keeps_what_was_typed_ahead(self):
        t = self.start()
        # The lookup after the entry is typed before the pause begins.
        t.type(b"6\rA1\rCS1\rZoe\r8:30\r2\rA1\r")
        t.read_until(b"please type begin time:")
        t.read_until(PAUSE)
        t.settle(0.5)
        self.assertNotIn(b"The NO IS:", t.seen[t.pos:], "the pause did not wait")
        t.type(b"x")  # the key: were it read, the menu would refuse "x2"
        t.read_until(b"The NO IS:A1")
        t.read_until(PAUSE)
        t.type(b" ")
        t.read_until(b"The NO IS:A1")  # again: the spare slot holds the file's first record, Zoe
        t.read_until(PAUSE)
        t.type(b" ")
        t.read_until(b"Please type what u want:")
        t.type(b"8\r")
        t.read_until(b"You are going to exit the system")
        t.read_until(PAUSE)
        t.type(b"q")
        self.assertEqual(t.wait(timeout=PATIENCE), 0)
        with open(os.path.join(t.dir, "jifang.txt"), "rb") as f:
            self.assertEqual(f.read(), record(b"A1", b"CS1", b"Zoe", (8, 30)))


    def test_ctrl_c_ends_the_desk_with_the_status_that_says_so(self):
        # STATUS_CONTROL_C_EXIT, 0xC000013A; Wine hands its low byte to Linux.
        for where in ("the menu", "a pause"):
            with self.subTest(at=where):
                t = self.start()
                if where == "a pause":
                    t.type(b"2\rA1\r")
                    t.read_until(PAUSE)
                    t.settle(0.3)
                t.type(b"\x03")
                self.assertEqual(t.wait(timeout=PATIENCE), 0xC000013A & 0xFF)


RECORDS = os.environ.get("LABDESK_RECORDS", "")
CONSOLE_KEYS = os.environ.get("LABDESK_CONSOLE_KEYS", "")


def windows_path(path):
    """The path as a Windows program sees it through Wine's drive Z:."""
    return "Z:" + path.replace("/", "\\")


def ask(test, t, what):
    """Has console_keys.exe do `what` (see console_keys.cc), and waits till it has."""
    path = os.path.join(t.dir, what)
    open(path, "w").close()
    deadline = time.monotonic() + PATIENCE
    while os.path.exists(path):
        test.assertLess(time.monotonic(), deadline, "console_keys.exe never did " + what)
        time.sleep(0.05)


@unittest.skipUnless(WINE and CONSOLE_KEYS, "needs the Windows build and console_keys.exe under Wine")
class ModifierKeys(unittest.TestCase):
    def test_neither_a_lone_shift_nor_a_key_release_ends_the_pause(self):
        for what in ("shift", "release"):
            with self.subTest(event=what):
                t = wine_terminal(self, [CONSOLE_KEYS, windows_path(PROGRAM)])
                wait_for_the_menu(self, t)
                t.type(b"8\r")
                t.read_until(b"You are going to exit the system")
                t.read_until(PAUSE)
                t.settle(0.5)
                ask(self, t, what)
                t.settle(1.0)
                self.assertIsNone(t.proc.poll(), "the %s ended the pause" % what)
                t.type(b"q")
                self.assertEqual(t.wait(timeout=PATIENCE), 0)

    def test_a_clear_puts_the_cursor_at_the_top_left(self):
        # The console's own word, through the console API: the lookup's prompt,
        # printed right after the clear, stands on the first line.
        t = wine_terminal(self, [CONSOLE_KEYS, windows_path(PROGRAM)])
        wait_for_the_menu(self, t)
        t.type(b"\r\r\r\r2\r")  # the menu again, lower down each time, then a lookup
        t.read_until(b"please inpu No:")
        t.settle(0.5)
        ask(self, t, "cursor")
        with open(os.path.join(t.dir, "cursor.txt")) as f:
            self.assertEqual(f.read().split(), [str(len("please inpu No:")), "0"])
        t.type(b"A1\r")
        t.read_until(PAUSE)
        t.type(b" ")

    def test_the_pause_sets_a_mode_the_console_takes_and_puts_the_old_one_back(self):
        # The console's input mode, read back through the console API at the
        # menu, during an entry's pause and at the menu after it. Wine takes
        # any mode; a Windows console refuses echo without line input, and a
        # pause that asked for it would not wait.
        processed, line, echo = 0x1, 0x2, 0x4  # ENABLE_PROCESSED_INPUT, _LINE_INPUT, _ECHO_INPUT
        t = wine_terminal(self, [CONSOLE_KEYS, windows_path(PROGRAM)])
        wait_for_the_menu(self, t)

        def mode():
            ask(self, t, "mode")
            with open(os.path.join(t.dir, "mode.txt")) as f:
                return int(f.read())

        at_menu = mode()
        t.type(b"1 A1 CS1 Zoe 8:30\r")
        t.read_until(PAUSE)
        t.settle(0.3)
        paused = mode()
        t.type(b" ")
        t.read_until(b"Please type what u want:")
        t.settle(0.3)
        after = mode()
        t.type(b"8\r")
        t.read_until(PAUSE)
        t.type(b"q")
        self.assertEqual(t.wait(timeout=PATIENCE), 0)
        self.assertEqual(at_menu & (line | echo), line | echo)  # lines, echoed, as a console starts
        self.assertFalse(paused & echo and not paused & line, "echo without line input: %#x" % paused)
        self.assertFalse(paused & line, "the pause reads lines: %#x" % paused)
        self.assertTrue(paused & processed, "Ctrl+C would be a key: %#x" % paused)
        self.assertEqual(after, at_menu)


@unittest.skipUnless(WINE and RECORDS, "needs labdesk-records.exe under Wine")
class LockKinds(unittest.TestCase):
    """The Windows desk appends under an exclusive lock, labdesk-records.exe
    reads under a shared one: a reader holding the lock keeps the desk
    waiting, and lets another reader through."""

    def test_a_reader_keeps_the_desk_waiting_and_lets_the_tool_read(self):
        d = workdir(self, "labdesk-wine-locks-")
        path = put_file(d, "jifang.txt", record(b"B7", b"EE2", b"Ann", (9, 5)))
        reader = open(path, "rb")
        self.addCleanup(reader.close)
        hold_desk_lock(reader, exclusive=False)
        # A shared lock held for good: a tool that took an exclusive one would
        # wait its ten seconds and fail.
        tool = subprocess.run([WINE, RECORDS, "--check"], cwd=d, capture_output=True, timeout=120)
        self.assertEqual((tool.returncode, tool.stdout), (0, b"1 file: 1 record, 1 stay, 1 unbilled; nothing needs attention\n"))
        # The desk's append waits until the reader is done.
        threading.Timer(1.5, reader.close).start()
        start = time.monotonic()
        r = run(b"6 A1 CS1 Zoe 8:30\n8\n", cwd=d)
        self.assertGreaterEqual(time.monotonic() - start, 1.4)
        self.assertNotIn(b"Can not write", r.out)
        self.assertEqual(len(r.data), 2 * 84)


@unittest.skipUnless(WINE and RECORDS, "needs labdesk-records.exe under Wine")
class RecordsOnAConsole(unittest.TestCase):
    def test_texts_reach_a_gbk_console_as_gbk_and_others_as_utf8(self):
        # Wine shows the console's text on the terminal in UTF-8: a name sent in
        # the console's own code page arrives whole, and one sent in another
        # arrives garbled.
        name = "张伟"
        for code_page in ("936", "65001"):
            with self.subTest(code_page=code_page):
                t = wine_terminal(self, ["cmd", "/c", "chcp %s >nul & labdesk-records.exe --stays jifang.txt"
                                         % code_page], locale="C.UTF-8")
                put_file(t.dir, "jifang.txt", record(b"A1", b"CS1", name.encode("gbk"), (8, 30)))
                os.symlink(RECORDS, os.path.join(t.dir, "labdesk-records.exe"))
                t.read_until(b"1 stay:", timeout=PATIENCE)
                self.assertIn(b"A1  ", t.seen)
                self.assertIn(name.encode(), t.seen)



OWN_CONSOLE = os.environ.get("LABDESK_OWN_CONSOLE", "")
WINE_DISPLAY = os.environ.get("LABDESK_WINE_DISPLAY", "")
NO_WINDOW = "needs Xvfb (Debian: xvfb) for a console window of its own"


def double_click(test, folder, command_line):
    """Starts COMMAND_LINE in FOLDER as a double click starts it, on a console
    of its own in a window (own_console.exe); fails if it ends before a key
    is pressed in that window, and returns its status once a key ended it."""
    env = dict(os.environ, DISPLAY=WINE_DISPLAY)
    launcher = subprocess.Popen([WINE, OWN_CONSOLE, command_line], cwd=folder, env=env,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    test.addCleanup(launcher.kill)
    said = lambda: launcher.stdout.readline().replace(b"\r\n", b"\n")  # its lines end in CR LF
    test.assertEqual(said(), b"window\n", "the program ended before its window showed")
    # What the program prints takes moments; that it then waits is seen in
    # that it has not ended when the first key is pressed, however late. A
    # key pressed before its wait began is typed ahead, which the wait
    # leaves unread, so keys are pressed until it ends.
    time.sleep(2)
    test.assertIsNone(launcher.poll(), "the window closed without a key")
    presses, heard = 0, b""
    while launcher.poll() is None:
        try:
            launcher.stdin.write(b"key\n")
            launcher.stdin.flush()
        except BrokenPipeError:
            break
        line = said()
        heard += line
        if presses == 0:
            test.assertEqual(line, b"key\n", "the window closed without a key")
        presses += 1
        if line != b"key\n" or wait_for_exit(launcher, 5):
            break
    launcher.stdin.close()
    heard += launcher.stdout.read().replace(b"\r\n", b"\n")
    status = launcher.wait()
    test.assertRegex(heard, rb"\nended %d\n$" % status)
    return status


@unittest.skipUnless(WINE and RECORDS, "needs labdesk-records.exe under Wine")
class RecordsWindow(unittest.TestCase):
    """Started from Explorer, labdesk-records.exe has a console of its own,
    which closes with it: it waits for a key first. own_console.exe starts
    it so, in a new console, which Wine shows as a window on the suite's X
    display. From a Command Prompt the console is the prompt's, and the
    tool ends at once. (A program Wine starts from a terminal may share that
    terminal's console with Wine's own start.exe, for a moment or for good:
    neither case is a double click.)"""

    CLOSE = b"Press any key to close this window . . ."

    @unittest.skipUnless(OWN_CONSOLE and WINE_DISPLAY, NO_WINDOW)
    def test_its_own_console_waits_for_a_key(self):
        d = workdir(self, "labdesk-wine-window-")
        self.assertEqual(double_click(self, d, windows_path(RECORDS) + " --version"), 0)

    def test_a_command_prompts_console_is_left_at_once(self):
        t = wine_terminal(self, ["cmd", "/c", "labdesk-records.exe --version"])
        os.symlink(RECORDS, os.path.join(t.dir, "labdesk-records.exe"))
        t.read_until(b"There is NO WARRANTY", timeout=PATIENCE)
        self.assertEqual(t.wait(timeout=PATIENCE), 0)
        t.settle(0.2)
        self.assertNotIn(self.CLOSE, t.seen)


if __name__ == "__main__":
    unittest.main()
