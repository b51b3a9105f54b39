"""The Windows build on a console: Wine, run in a pseudo-terminal, gives it a
console that the console API drives. The pause must wait for one fresh key
that no read then takes, and leave what was typed ahead to be read.
wine_suite.py runs this; Wine draws the screen its own way, so only the
texts and the data file are compared, never the escape sequences."""

import os
import termios
import time
import unittest

from desk import PROGRAM, WINE, record
from terminal_test import Terminal

PAUSE = b"Press any key to continue . . ."


@unittest.skipUnless(WINE, "needs the Windows build under Wine")
class WindowsConsole(unittest.TestCase):
    def start(self):
        more_env = {k: os.environ[k] for k in ("WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES", "HOME")
                    if k in os.environ}
        t = Terminal(command=[WINE, PROGRAM], more_env=more_env)
        self.addCleanup(t.close)
        t.read_until(b"Please type what u want:", timeout=60)
        # Wine's console takes the terminal's keys one by one once it has set
        # the terminal to raw mode; what is typed before then is cooked.
        deadline = time.monotonic() + 30
        while t.local_modes() & termios.ICANON:
            self.assertLess(time.monotonic(), deadline, "Wine never took the terminal")
            time.sleep(0.05)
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
        self.assertEqual(t.wait(timeout=30), 0)
        with open(os.path.join(t.dir, "jifang.txt"), "rb") as f:
            self.assertEqual(f.read(), record(b"A1", b"CS1", b"Zoe", (8, 30)))


if __name__ == "__main__":
    unittest.main()
