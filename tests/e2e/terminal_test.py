"""The built desk program in a real pseudo-terminal: the pause waits for one
fresh key from the terminal, leaves typed-ahead input alone, swallows the
whole key, and always leaves the terminal as it found it."""

import fcntl
import os
import pty
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest

from desk import PATIENCE, ADDSTU, BYE, MENU, OTHER, PROGRAM, ZOE, default_signals, hold_desk_lock, put_file, record, workdir

CTEST_LABEL = "tty"

PROMPT = b"Press any key to continue . . ."
CLEAR = b"\x1b[H\x1b[2J\x1b[3J"
MENU_PROMPT = b"Please type what u want:"
FAREWELL = b"You are going to exit the system"


class Terminal:
    """The desk running on the slave side of a new pseudo-terminal."""

    def __init__(self, locale="C", command=None, more_env=None):
        self.dir = tempfile.mkdtemp(prefix="labdesk-pty-")
        self.master, self.slave = pty.openpty()
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": locale, "TERM": "xterm",
               **(more_env or {})}

        def own_session():
            # A session of its own, with the pty as its controlling terminal, as
            # a terminal window gives: a shell in it then has job control.
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            default_signals()

        self.proc = subprocess.Popen(command or [PROGRAM], stdin=self.slave, stdout=self.slave,
                                     stderr=self.slave, cwd=self.dir, env=env, preexec_fn=own_session)
        self.seen = b""
        self.pos = 0  # how far read_until has looked

    def type(self, data):
        os.write(self.master, data)

    def read_until(self, text, timeout=PATIENCE):
        """Reads the screen until `text` appears after what was found last."""
        start = self.pos
        deadline = time.monotonic() + timeout
        while text not in self.seen[start:]:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(f"{text!r} never appeared; screen so far: {self.seen[start:]!r}")
            ready, _, _ = select.select([self.master], [], [], left)
            if ready:
                self.seen += os.read(self.master, 65536)
        self.pos = self.seen.index(text, start) + len(text)
        return self.seen[start:self.pos]

    def settle(self, seconds=0.3):
        """Collects whatever the program prints in the next moments."""
        deadline = time.monotonic() + seconds
        while (left := deadline - time.monotonic()) > 0:
            ready, _, _ = select.select([self.master], [], [], left)
            if ready:
                self.seen += os.read(self.master, 65536)

    def close_system(self):
        """Chooses 8 at the menu and ends its farewell's pause with a key;
        returns the desk's status."""
        self.type(b"8\n")
        self.read_until(FAREWELL + b"\r\n" + PROMPT)
        self.type(b" ")
        return self.wait()

    def local_modes(self):
        return termios.tcgetattr(self.slave)[3]

    def wait(self, timeout=PATIENCE):
        return self.proc.wait(timeout=timeout)

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        os.close(self.master)
        os.close(self.slave)
        shutil.rmtree(self.dir, ignore_errors=True)


class TerminalCase(unittest.TestCase):
    def start(self, locale="C"):
        t = Terminal(locale)
        self.addCleanup(t.close)
        return t


class Pause(TerminalCase):
    def test_waits_for_a_key_and_not_for_the_line_end_left_unread(self):
        t = self.start()
        t.read_until(MENU_PROMPT)
        t.type(b"8\n")  # the line end after 8 stays unread at the pause
        t.read_until(FAREWELL + b"\r\n" + PROMPT)
        t.settle()
        self.assertIsNone(t.proc.poll(), "the pause ended without a key")
        self.assertFalse(t.local_modes() & (termios.ICANON | termios.ECHO))
        t.type(b"q")
        self.assertEqual(t.wait(), 0)
        t.settle(0.1)
        self.assertTrue(t.seen.endswith(PROMPT + b"\r\n" + CLEAR), t.seen[-80:])
        self.assertTrue(t.local_modes() & termios.ICANON and t.local_modes() & termios.ECHO)

    def test_input_typed_ahead_survives_the_pause(self):
        # The 8 for the menu is typed before the entry's pause: as a line of its own,
        # which the terminal still holds, or on the entry's line, which the program
        # has already read. Either way it must not be taken as the pause's key.
        for typed in [b"1\nA1 CS1 Zoe 8:30\n8\n", b"1\nA1 CS1 Zoe 8:30 8\n"]:
            with self.subTest(typed=typed):
                t = self.start()
                t.read_until(MENU_PROMPT)
                t.type(typed)
                t.read_until(b"please type begin time:")
                t.read_until(PROMPT)
                t.settle()
                self.assertIsNone(t.proc.poll())
                self.assertNotIn(FAREWELL, t.seen)
                t.type(b"k")  # ends the entry's pause; the menu then reads the 8
                t.read_until(FAREWELL + b"\r\n" + PROMPT)
                t.type(b"k")
                self.assertEqual(t.wait(), 0)

    def test_an_arrow_key_ends_the_pause_and_reaches_no_read(self):
        t = self.start()
        t.read_until(MENU_PROMPT)
        t.type(b"3 CS1\n")
        t.read_until(PROMPT)
        t.type(b"\x1b[A")
        t.read_until(CLEAR)
        t.read_until(MENU_PROMPT)
        t.settle()
        # Had "[A" reached the menu, it would be refused and the menu shown once more.
        self.assertNotIn(MENU_PROMPT, t.seen[t.pos:])
        t.type(b"8\n")
        t.read_until(PROMPT)
        t.type(b"\x1bOB")  # the other form of an arrow key
        self.assertEqual(t.wait(), 0)
        self.assertEqual(t.seen.count(MENU_PROMPT), 2)

    def test_the_terminal_is_restored_when_a_signal_ends_the_pause(self):
        cases = [(sig, None) for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT)]
        cases += [(signal.SIGINT, b"\x03"), (signal.SIGQUIT, b"\x1c")]  # Ctrl-C, Ctrl-\\ pressed
        for sig, key in cases:
            with self.subTest(signal=sig.name, key=key):
                t = self.start()
                before = termios.tcgetattr(t.slave)
                t.read_until(MENU_PROMPT)
                t.type(b"8\n")
                t.read_until(PROMPT)
                self.assertFalse(t.local_modes() & termios.ICANON)
                if key:
                    t.type(key)
                else:
                    t.proc.send_signal(sig)
                self.assertEqual(t.wait(), -sig)
                self.assertEqual(termios.tcgetattr(t.slave), before)

    def test_a_key_is_one_whole_character_of_the_terminals_encoding(self):
        cases = [  # locale, the key's bytes as they arrive
            ("C", [b"\xd5\x66"]),                 # GBK: a trail byte that is also ASCII
            ("C", [b"\xd5", b"\x66"]),             # ... arriving apart
            ("C.UTF-8", [b"\xe8\xaa", b"\xaa"]),   # UTF-8, arriving apart
            ("C.UTF-8", [b"\xc3\xa9"]),
        ]
        for locale, pieces in cases:
            with self.subTest(locale=locale, key=pieces):
                t = self.start(locale)
                t.read_until(MENU_PROMPT)
                t.type(b"3 CS1\n")
                t.read_until(PROMPT)
                for piece in pieces:
                    t.type(piece)
                    time.sleep(0.01)
                t.read_until(MENU_PROMPT)
                # Had a byte of the key been left, "8" would come after it and be refused.
                self.assertEqual(t.close_system(), 0)
                self.assertEqual(t.seen.count(MENU_PROMPT), 2)

    def test_the_screen_is_cleared_with_escape_sequences(self):
        t = self.start()
        t.read_until(MENU_PROMPT)
        t.type(b"7\n")
        self.assertEqual(t.read_until(CLEAR)[-len(CLEAR) - 3:], b"7\r\n" + CLEAR)
        t.read_until(MENU_PROMPT)
        self.assertEqual(t.close_system(), 0)


class PauseDevice(unittest.TestCase):
    def test_the_input_being_a_terminal_decides_that_the_desk_waits(self):
        # Keys come from the input: with it on a terminal and the output in a
        # file, the pause waits for a key; it does not without one.
        d = workdir(self, "labdesk-pty-")
        master, slave = pty.openpty()
        self.addCleanup(os.close, master)
        out = os.path.join(d, "out")
        with open(out, "wb") as f:
            p = subprocess.Popen([PROGRAM], stdin=slave, stdout=f, stderr=subprocess.DEVNULL, cwd=d,
                                 preexec_fn=default_signals)
        self.addCleanup(p.kill)
        os.close(slave)
        os.write(master, b"1 A1 CS1 Zoe 8:30\n8\n")
        deadline = time.monotonic() + PATIENCE
        while PROMPT not in open(out, "rb").read():
            self.assertLess(time.monotonic(), deadline, open(out, "rb").read()[-200:])
            time.sleep(0.02)
        time.sleep(0.5)
        self.assertTrue(open(out, "rb").read().endswith(PROMPT), "the pause did not wait for a key")
        self.assertIsNone(p.poll())
        os.write(master, b" ")
        deadline = time.monotonic() + PATIENCE
        while open(out, "rb").read().count(PROMPT) < 2:
            self.assertLess(time.monotonic(), deadline, open(out, "rb").read()[-200:])
            time.sleep(0.02)
        os.write(master, b" ")
        self.assertEqual(p.wait(timeout=PATIENCE), 0)


class KeysInASession(TerminalCase):
    def test_an_ss3_key_and_a_key_with_a_line_behind_it(self):
        cases = [  # what is written at the entry's pause, in one write, then more when needed
            (b"\x1bOP", b"8\n"),   # F1 in SS3 form: all three bytes are the key
            (b"\x1bOA", b"8\n"),   # an arrow in application mode
            (b"k8\n", b""),         # a key with the next line behind it: the line is kept
        ]
        for at_pause, after in cases:
            with self.subTest(at_pause=at_pause):
                t = self.start()
                t.read_until(MENU_PROMPT)
                t.type(b"1 A1 CS1 Zoe 8:30\n")
                t.read_until(PROMPT)
                t.type(at_pause)
                t.read_until(MENU_PROMPT)
                t.type(after)
                t.read_until(FAREWELL + b"\r\n" + PROMPT)
                t.type(b" ")
                self.assertEqual(t.wait(), 0)
                self.assertEqual(t.seen.count(MENU_PROMPT), 2)

    def test_a_hangup_ignored_at_the_start_stays_ignored_during_a_pause(self):
        # As under nohup.
        t = Terminal(command=[sys.executable, "-c", "import os, signal, sys; "
                              "signal.signal(signal.SIGHUP, signal.SIG_IGN); os.execv(sys.argv[1], sys.argv[1:])",
                              PROGRAM])
        self.addCleanup(t.close)
        t.read_until(MENU_PROMPT)
        t.type(b"8\n")
        t.read_until(PROMPT)
        t.proc.send_signal(signal.SIGHUP)
        t.settle()
        self.assertIsNone(t.proc.poll())
        self.assertFalse(t.local_modes() & termios.ICANON)  # still one key, no line
        t.type(b"k")
        self.assertEqual(t.wait(), 0)


class EndOfInput(TerminalCase):
    def test_one_ctrl_d_ends_the_input_on_a_fresh_line(self):
        # The desk leaves the cursor at the start of a line, for the shell's
        # prompt, and what it says of the input begins on a line of its own,
        # also after a prompt that ends no line.
        dropped = b"labdesk: the input ended in the middle of an operation; it was dropped\r\n"
        cases = [  # typed before Ctrl-D, the prompt it comes at, the status, the screen after it
            (b"", MENU_PROMPT, 0, b"\r\n\r\n\t\t\t\r\n"),
            (b"1\n", b"please type stu NO:", 1, b"\r\n" + dropped),
            (b"1\nA1 CS1\n", b"please type stu NAME:", 1, b"\r\n" + dropped),
            (b"5\n", b"please inpu NO:", 1, b"\r\n" + dropped),
        ]
        for typed, prompt, status, after in cases:
            with self.subTest(typed=typed):
                t = self.start()
                t.read_until(MENU_PROMPT)
                t.type(typed)
                if typed:
                    t.read_until(prompt)
                t.type(b"\x04")
                self.assertEqual(t.wait(timeout=PATIENCE), status)
                t.settle(0.2)
                self.assertEqual(t.seen[t.pos:], after)

    def test_a_terminal_that_goes_away_during_a_read_is_a_read_error(self):
        # A read waiting on a terminal whose other side closes fails with EIO
        # (reads begun after that see the end). The pty is not the desk's
        # controlling terminal, so no SIGHUP comes with it.
        master, slave = pty.openpty()
        directory = workdir(self, "labdesk-pty-")
        proc = subprocess.Popen([PROGRAM], stdin=slave, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                cwd=directory, start_new_session=True, preexec_fn=default_signals)
        os.close(slave)
        seen = b""
        while MENU_PROMPT not in seen:
            chunk = os.read(proc.stdout.fileno(), 65536)
            self.assertTrue(chunk, "the desk ended before its menu")
            seen += chunk
        def state():
            with open(f"/proc/{proc.pid}/stat") as f:
                return f.read().rsplit(")", 1)[1].split()[0]

        # After its prompt the desk's only wait is the read of the answer.
        deadline = time.monotonic() + PATIENCE
        while state() != "S":
            self.assertLess(time.monotonic(), deadline, "the desk never waited for its answer")
            time.sleep(0.01)
        os.close(master)
        _, err = proc.communicate(timeout=PATIENCE)
        self.assertEqual((proc.returncode, err),
                         (1, b"labdesk: standard input: " + os.strerror(5).encode() + b"\n"))


class LockWait(TerminalCase):
    NOTE = b"labdesk: another desk is saving to jifang.txt; this one waits for it to finish\r\n"

    def test_the_note_of_a_wait_comes_below_what_the_desk_printed_before_it(self):
        # Another desk holds the data file's lock for over a second. Choice 6
        # typed on one line has its prompts still unwritten when its append
        # begins to wait; choice 7 waits right after its clear.
        on_screen = lambda text: text.replace(b"\n", b"\r\n")
        cases = [  # typed first, the choice, the screen from its clear to the note, and after the note
            (b"", b"6 A1 CS1 Zoe 8:30\n", on_screen(ADDSTU), b"\r\n" + PROMPT),
            (b"1 A1 CS1 Zoe 8:30\n", b"7\n", b"", b"\r\n" + on_screen(MENU)),
        ]
        for first, choice, before, after in cases:
            with self.subTest(choice=choice):
                t = self.start()
                holder = open(os.path.join(t.dir, "jifang.txt"), "ab")
                self.addCleanup(holder.close)
                holder.write(OTHER)
                holder.flush()
                hold_desk_lock(holder)
                t.read_until(MENU_PROMPT)
                if first:
                    t.type(first)
                    t.read_until(PROMPT)
                    t.type(b" ")
                    t.read_until(MENU_PROMPT)
                t.type(choice)
                t.read_until(CLEAR)
                self.assertEqual(t.read_until(self.NOTE), before + self.NOTE)
                holder.close()
                self.assertEqual(t.read_until(after), after)
                if after.endswith(PROMPT):
                    t.type(b" ")
                    t.read_until(MENU_PROMPT)
                self.assertEqual(t.close_system(), 0)
                self.assertEqual(t.seen.count(self.NOTE), 1)
                with open(os.path.join(t.dir, "jifang.txt"), "rb") as f:
                    self.assertEqual(f.read(), OTHER + ZOE)


SHELLS = [["bash", "--norc", "--noprofile", "--noediting", "-i"], ["dash", "-i"]]


class JobControl(TerminalCase):
    """Ctrl-Z during a pause, under a shell with job control, then fg."""

    def start_shell(self, shell):
        """An interactive shell on a terminal of its own, at its prompt."""
        t = Terminal(command=shell, more_env={"PS1": "$ ", "ENV": ""})
        self.addCleanup(t.close)
        t.read_until(b"$ ")
        return t

    def test_ctrl_z_gives_the_shell_its_terminal_and_fg_resumes_the_pause(self):
        for shell in SHELLS:
            if not shutil.which(shell[0]):
                continue
            with self.subTest(shell=shell[0]):
                t = self.start_shell(shell)
                cooked = termios.tcgetattr(t.slave)
                t.type(PROGRAM.encode() + b"\n")
                t.read_until(MENU_PROMPT)
                t.type(b"8\n")
                t.read_until(PROMPT)
                t.type(b"\x1a")  # Ctrl-Z
                t.read_until(b"Stopped")
                t.read_until(b"$ ")
                # The shell has the terminal as it was before the pause.
                # Stopped twice in the same pause, and continued each time.
                for stop in (1, 2):
                    self.assertEqual(termios.tcgetattr(t.slave)[3], cooked[3])
                    t.type(b"fg\n")
                    t.settle()
                    self.assertFalse(t.local_modes() & (termios.ICANON | termios.ECHO))
                    if stop == 1:
                        t.type(b"\x1a")  # Ctrl-Z again
                        t.read_until(b"Stopped")
                        t.read_until(b"$ ")
                t.type(b"k")  # one key, no Enter, and not echoed
                t.read_until(CLEAR)
                t.type(b"echo status=$?\n")
                t.read_until(b"status=0")
                # After fg the shell names the job; the pause says again that it
                # waits for a key, then ends its line, with no "k".
                resumed = t.seen[t.seen.rindex(b"fg\r\n") + 4:t.seen.rindex(CLEAR)]
                self.assertEqual(resumed, PROGRAM.encode() + b"\r\n" + PROMPT + b"\r\n")

    def test_after_fg_the_prompt_is_not_written_again_into_a_file(self):
        # Keys from the terminal, the screen's text into a file: the prompt
        # said again after fg is for a screen, and the file keeps the
        # transcript a pipe would give.
        for shell in SHELLS:
            if not shutil.which(shell[0]):
                continue
            with self.subTest(shell=shell[0]):
                t = self.start_shell(shell)
                out = os.path.join(t.dir, "out.txt")
                t.type(PROGRAM.encode() + b" > out.txt\n")
                for shown, then in ((MENU_PROMPT, b"8\n"), (PROMPT, b"\x1a")):  # Ctrl-Z at the pause
                    deadline = time.monotonic() + PATIENCE
                    while not os.path.exists(out) or shown not in open(out, "rb").read():
                        self.assertLess(time.monotonic(), deadline, "the desk never showed %r" % shown)
                        time.sleep(0.02)
                    t.type(then)
                t.read_until(b"Stopped")
                t.read_until(b"$ ")
                t.type(b"fg\n")
                deadline = time.monotonic() + PATIENCE
                while t.local_modes() & termios.ICANON:  # the pause has the terminal again
                    self.assertLess(time.monotonic(), deadline, "the pause never went on after fg")
                    time.sleep(0.02)
                t.settle()
                t.type(b"k")
                t.read_until(b"$ ")
                with open(out, "rb") as f:
                    self.assertEqual(f.read(), MENU + BYE)


class CurrencySign(TerminalCase):
    def test_the_sign_follows_standard_output_not_standard_input(self):
        session = b"1 A1 CS1 Zoe 8:30\n5 A1 10:05\n8\n"
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C.UTF-8"}
        d = workdir(self, "labdesk-pty-")
        # Input piped, output on a UTF-8 terminal: the terminal's sign.
        master, slave = pty.openpty()
        self.addCleanup(os.close, master)
        p = subprocess.Popen([PROGRAM], stdin=subprocess.PIPE, stdout=slave, stderr=slave, cwd=d, env=env)
        os.close(slave)
        p.communicate(session, timeout=PATIENCE)
        shown = b""
        while select.select([master], [], [], 0.5)[0]:
            try:
                shown += os.read(master, 65536)
            except OSError:
                break
        self.assertIn(b"is:\xef\xbf\xa59.50", shown)
        # Input on the terminal, output to a file: the GBK bytes, the file's own.
        master, slave = pty.openpty()
        self.addCleanup(os.close, master)
        out = os.path.join(d, "out")
        with open(out, "wb") as f:
            p = subprocess.Popen([PROGRAM], stdin=slave, stdout=f, stderr=subprocess.DEVNULL, cwd=d, env=env)
        os.close(slave)
        os.write(master, session)
        for pauses in (1, 2, 3):  # each pause waits for a key pressed once it has begun
            deadline = time.monotonic() + PATIENCE
            while open(out, "rb").read().count(PROMPT) < pauses:
                self.assertLess(time.monotonic(), deadline, open(out, "rb").read()[-200:])
                time.sleep(0.02)
            os.write(master, b" ")
        self.assertEqual(p.wait(timeout=PATIENCE), 0)
        self.assertIn(b"is:\xa3\xa49.50", open(out, "rb").read())

    def bill(self, locale, more_env=None):
        t = Terminal(locale, more_env=more_env)
        self.addCleanup(t.close)
        t.read_until(MENU_PROMPT)
        t.type(b"1 A1 CS1 Zoe 8:30\n")
        t.read_until(PROMPT)
        t.type(b" ")
        t.read_until(MENU_PROMPT)
        t.type(b"5 A1\n10:05\n")
        line = t.read_until(b"9.50")
        t.read_until(PROMPT)
        t.type(b" ")
        t.read_until(MENU_PROMPT)
        t.close_system()
        return line[line.rindex(b":") + 1:]

    def test_utf8_terminal_gets_the_sign_in_utf8(self):
        self.assertEqual(self.bill("C.UTF-8"), "\uffe5".encode() + b"9.50")

    def test_other_terminals_get_the_gbk_bytes(self):
        self.assertEqual(self.bill("C"), b"\xa3\xa49.50")

    def test_a_locale_not_installed_here_is_judged_by_its_name(self):
        # A user's locale this machine lacks (none but C and C.UTF-8 are
        # sure to be here): its name still says what the terminal shows,
        # taken from the first of LC_ALL, LC_CTYPE and LANG that is set.
        for lc_all, more_env, sign in [
                ("zh_CN.UTF-8", {}, "\uffe5".encode()),
                ("zh_CN.utf8", {"LANG": "zh_CN.GBK"}, "\uffe5".encode()),
                ("zh_CN.GBK", {"LANG": "zh_CN.UTF-8"}, b"\xa3\xa4"),
                ("", {"LC_CTYPE": "zh_CN.GB18030", "LANG": "zh_CN.UTF-8"}, b"\xa3\xa4"),
                ("", {"LANG": "zh_CN.UTF-8"}, "\uffe5".encode())]:
            with self.subTest(LC_ALL=lc_all, **more_env):
                self.assertEqual(self.bill(lc_all, more_env), sign + b"9.50")


class SavedBills(unittest.TestCase):
    """labdesk --save-bills on a terminal while another desk holds the lock:
    the desk says it waits, and a bill reaches the screen only once it is in
    the file, so a console closed during the wait has shown no bill."""

    WAITS = b"labdesk: another desk is saving to jifang.txt; this one waits for it to finish\r\n"

    def held(self):
        """A desk started with --save-bills, a file holding OTHER whose lock
        another desk holds, and B7's bill asked for, with its end typed."""
        t = Terminal(command=[PROGRAM, "--save-bills"])
        self.addCleanup(t.close)
        path = put_file(t.dir, "jifang.txt", OTHER)
        holder = open(path, "ab")
        self.addCleanup(holder.close)
        hold_desk_lock(holder)
        t.read_until(MENU_PROMPT)
        t.type(b"5 B7\n10:05\n")
        t.read_until(b"Please input end time:")
        t.read_until(self.WAITS, timeout=PATIENCE)
        return t, path, holder

    def test_a_hangup_during_the_wait_leaves_no_bill_shown_and_none_saved(self):
        t, path, holder = self.held()
        t.settle(0.5)
        os.kill(t.proc.pid, signal.SIGHUP)
        self.assertEqual(t.wait(), -signal.SIGHUP)
        t.settle(0.2)
        self.assertNotIn(b"Begin time is", t.seen)
        with open(path, "rb") as f:
            self.assertEqual(f.read(), OTHER)

    def test_the_bill_is_shown_once_it_is_saved_and_the_wait_said_first(self):
        t, path, holder = self.held()
        t.settle(0.5)
        self.assertNotIn(b"Begin time is", t.seen)
        holder.close()
        shown = t.read_until(b"6.00\r\n")
        self.assertTrue(shown.startswith(b"\r\n\r\nBegin time is:9:5\r\n"), shown)
        # Shown, so saved: a hangup now loses nothing.
        os.kill(t.proc.pid, signal.SIGHUP)
        t.wait()
        with open(path, "rb") as f:
            data = f.read()
        self.assertEqual(data, OTHER + record(b"B7", b"EE2", b"Ann", (9, 5), (10, 5)))


if __name__ == "__main__":
    unittest.main()
