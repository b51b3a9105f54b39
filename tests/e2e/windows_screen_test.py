"""The Windows build on consoles of each code page a room may have: 437 (a
Windows set to English), 65001 (UTF-8) and 936 (GBK, a Chinese Windows).
console_screen.exe (console_screen.cc) sets the code page, starts the
program on its console and reads back what the console holds, as a person
would see it, through the console API; and labdesk-records.exe started as a
double click starts it, on a console of its own. wine_suite.py runs this."""

# Run under Wine by wine_suite.py, not as a ctest entry of its own.
CTEST_LABEL = None

import datetime
import os
import time
import unittest

from desk import PATIENCE, ENTER_ZOE, PROGRAM, RECORDS, WINE, close_days, put_file, record, run, workdir
from terminal_test import Terminal
from windows_console_test import (NO_WINDOW, OWN_CONSOLE, WINE_DISPLAY, double_click, wait_for_the_menu,
                                  windows_path, wine_terminal)

CONSOLE_SCREEN = os.environ.get("LABDESK_CONSOLE_SCREEN", "")
CODE_PAGES = ("437", "65001", "936")
ZHANG = "张伟"
PAUSE = b"Press any key to continue . . ."
MENU_PROMPT = b"Please type what u want:"


def wait_gone(test, path, what):
    deadline = time.monotonic() + PATIENCE
    while os.path.exists(path):
        test.assertLess(time.monotonic(), deadline, "console_screen.exe never " + what)
        time.sleep(0.05)


class OnAConsole:
    """A program run by console_screen.exe on a console of code page `code_page`,
    in a pseudo-terminal, with the files `files` (name: bytes) in its folder."""

    def __init__(self, test, code_page, command, files):
        self.test = test
        self.t = wine_terminal(test, [CONSOLE_SCREEN, code_page, command])
        for name, data in files.items():
            put_file(self.t.dir, name, data)
        go = os.path.join(self.t.dir, "go")
        open(go, "w").close()
        wait_gone(test, go, "started the program")

    def screen(self):
        """What the console holds now, down to the cursor's line."""
        asked = os.path.join(self.t.dir, "screen")
        open(asked, "w").close()
        wait_gone(self.test, asked, "read the screen")
        with open(os.path.join(self.t.dir, "screen.txt"), encoding="utf-8") as f:
            return f.read()

    def end(self):
        """The program's status, and what the console held when it had ended."""
        status = self.t.wait(timeout=PATIENCE)
        with open(os.path.join(self.t.dir, "end.txt"), encoding="utf-8") as f:
            return status, f.read()


@unittest.skipUnless(WINE and CONSOLE_SCREEN, "needs the Windows build and console_screen.exe under Wine")
class TheSignOnEveryConsole(unittest.TestCase):
    def test_the_bill_shows_the_yuan_sign_and_the_name_as_typed(self):
        # The file's first record is 张伟's, typed in GBK at a Chinese desk:
        # the spare slot bills it. The sign is the desk's own text and reads as
        # the sign on every console; the name is the bytes typed, which a
        # console shows in its code page, as ever.
        gbk = ZHANG.encode("gbk")
        names = {"437": gbk.decode("cp437"), "936": ZHANG}  # what 65001 makes of GBK is its own
        for code_page in CODE_PAGES:
            with self.subTest(code_page=code_page):
                c = OnAConsole(self, code_page, windows_path(PROGRAM),
                               {"jifang.txt": record(b"A1", b"CS1", gbk, (8, 30))})
                wait_for_the_menu(self, c.t)
                c.t.type(b"5\rA1\r10:05\r")
                c.t.read_until(PAUSE, timeout=PATIENCE)
                c.t.settle(0.3)
                screen = c.screen()
                self.assertIn("The money you should is:\uffe59.50\nPress any key to continue . . .", screen)
                if code_page in names:
                    self.assertIn("Your NAME IS:%s\n" % names[code_page], screen)
                c.t.type(b" ")
                c.t.read_until(MENU_PROMPT, timeout=PATIENCE)
                c.t.type(b"8\r")
                c.t.read_until(PAUSE, timeout=PATIENCE)
                c.t.type(b"q")
                self.assertEqual(c.end()[0], 0)

    def test_labdesk_records_shows_the_names_on_every_console(self):
        # Converted from GBK, a table's names read right whatever the code page.
        data = record(b"A1", b"CS1", ZHANG.encode("gbk"), (8, 30), (10, 5))
        for code_page in CODE_PAGES:
            with self.subTest(code_page=code_page):
                c = OnAConsole(self, code_page, windows_path(RECORDS) + " --stays jifang.txt",
                               {"jifang.txt": data})
                status, screen = c.end()
                self.assertEqual(status, 0)
                self.assertRegex(screen, r"\nA1 +CS1 +%s +8:30 +10:05 +95 +9\.50 " % ZHANG)
                self.assertIn("\n1 stay:", screen)


@unittest.skipUnless(WINE and RECORDS, "needs labdesk-records.exe under Wine")
class DoubleClickAfterAClose(unittest.TestCase):
    """After labdesk --close-day=days there is no jifang.txt: labdesk-records.exe,
    naming no file, shows the days; double-clicked, it then waits for a key
    before its window closes."""

    CLOSE = b"Press any key to close this window . . ."

    def room(self):
        room = workdir(self, "labdesk-wine-room-")
        close_days(room, [(datetime.date(2027, 1, 4), ENTER_ZOE + b"8\n"),
                          (datetime.date(2027, 1, 5), b"6 B7 EE2 Ann 9:05\n8\n")])
        self.assertFalse(os.path.exists(os.path.join(room, "jifang.txt")))
        return room

    def test_the_closed_days_show_on_its_console(self):
        # From a Command Prompt in the room, whose console shows what it prints.
        more_env = {k: os.environ[k] for k in ("WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES", "HOME")
                    if k in os.environ}
        t = Terminal(command=["sh", "-c", 'cd "$1" && exec "$2" cmd /c "$3"', "sh", self.room(), WINE,
                              windows_path(RECORDS)], more_env=more_env)
        self.addCleanup(t.close)
        # (The console is 80 columns wide: the line breaks after "to".)
        t.read_until(b"labdesk-records: no file named: reading the 2 days' files days\\2027-01-04.txt to")
        t.read_until(b"days\\2027-01-05.txt")
        t.read_until(b"A1")
        t.read_until(b"B7")
        t.read_until(b"2 records")
        self.assertEqual(t.wait(), 0)

    @unittest.skipUnless(OWN_CONSOLE and WINE_DISPLAY, NO_WINDOW)
    def test_its_own_window_waits_for_a_key(self):
        self.assertEqual(double_click(self, self.room(), windows_path(RECORDS)), 0)


if __name__ == "__main__":
    unittest.main()
