"""The data file when several desks share it, when a desk is killed in the
middle of an append, and when the system fails one of its calls: every record
a desk reported saved is in the file, whole and once; a record reported not
saved is not there; and the file holds only whole records.

These use Linux's own means (resource limits, signals, strace, a mounted
filesystem); the Windows build's locking is tried under Wine in windows_test."""

import fcntl
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import threading
import time
import unittest

from desk import (PATIENCE, DESK_LOCK_OFFSET, ADDSTU, ASK_END, ASK_NO, ASK_PAY, BACK, BYE, CANNOT_WRITE, CLEAR, ENTER_ZOE,
                  COVERAGE, FILE_SIZE_LIMIT, MENU, NO, NOT_FOUND, OTHER, PAUSE, PROGRAM, RECORD_SIZE, RECORDS, ZOE,
                  LiveDesk, close_days_while_desks_append, ctest_entry, default_signals, hold_desk_lock, hold_old_desk_lock, limit_file_size, record,
                  numbers_in, put_file, read_file, records, repaired, run, stored, students, text, typed, workdir)

# How many sessions of 30 appends each good desk runs in the concurrency tests.
ROUNDS = int(os.environ.get("LABDESK_STRESS_ROUNDS", "3"))
# How many times the kill tests end a desk in the middle of its appends.
KILLS = int(os.environ.get("LABDESK_KILLS", "20"))



def records_of(data):
    return [data[k:k + RECORD_SIZE] for k in range(0, len(data), RECORD_SIZE)]


def now_ends_in(size):
    return (b"jifang.txt now ends in %d bytes of this append; this desk's next append removes them,"
            b" unless another desk appends first\n" % size)


class TornTail(unittest.TestCase):
    def test_a_torn_tail_is_cut_off_before_the_next_append(self):
        for torn in (1, 42, 83):
            with self.subTest(torn=torn):
                r = run(ENTER_ZOE + b"8\n", data=OTHER + ZOE[:torn])
                self.assertEqual(r.out, MENU + CLEAR + ADDSTU + repaired(torn) + b"\n" + PAUSE + CLEAR
                                 + MENU + BYE)
                self.assertEqual(r.data, OTHER + ZOE)

    def test_a_torn_first_record_loads_nothing_and_is_then_removed(self):
        r = run(b"2 B7\n" + ENTER_ZOE + b"8\n", data=OTHER[:50])
        self.assertIn(ASK_NO + NOT_FOUND + PAUSE, r.out)
        self.assertIn(repaired(50), r.out)
        self.assertEqual(r.data, ZOE)


class NotAFile(unittest.TestCase):
    def test_a_fifo_loads_nothing_and_takes_no_append(self):
        # Nobody opens the FIFO's other end: any blocking open or read would hang.
        r = run(b"2 B7\n" + ENTER_ZOE + b"8\n", prepare=os.mkfifo)
        self.assertEqual(r.out, MENU + CLEAR + ASK_NO + NOT_FOUND + BACK
                         + CLEAR + ADDSTU + CANNOT_WRITE + b"not a regular file\n\n" + PAUSE + CLEAR
                         + MENU + BYE)
        self.assertEqual(r.status, 0)


class FileSizeLimit(unittest.TestCase):
    @unittest.skipIf(COVERAGE, "the desk built for coverage writes its line counts at its end, past the "
                     "file size limit, and dies of the SIGXFSZ this test leaves at its default")
    def test_a_file_size_limit_fails_the_append_without_ending_the_desk(self):
        # SIGXFSZ left at its default, which would end the program.
        r = run(ENTER_ZOE + b"7\n8\n", data=OTHER, preexec=limit_file_size(sigxfsz=signal.SIG_DFL))
        too_large = CANNOT_WRITE + os.strerror(27).encode() + b"\n\n"
        self.assertEqual(r.out, MENU + CLEAR + ADDSTU + b"\n" + BACK
                         + CLEAR + too_large + MENU + BYE)
        self.assertEqual((r.status, r.data), (0, OTHER + ZOE))


# The desks' lock, on the one byte far past the data that Windows desks lock
# too, as strace shows it; and the look at the name once it is had.
LOCK_BYTE = r"l_whence=SEEK_SET, l_start=%d, l_len=1" % DESK_LOCK_OFFSET
LOCK = r"fcntl\(\1, F_OFD_SETLK, \{l_type=F_WRLCK, " + LOCK_BYTE + r"\}\) += 0\n"
UNLOCK = r"fcntl\(\1, F_OFD_SETLK, \{l_type=F_UNLCK, " + LOCK_BYTE + r"\}\) += 0\n"
NAME_STILL_MEANS_IT = r'newfstatat\(AT_FDCWD, "jifang.txt", .*\) += 0\n'


@ctest_entry("strace")
@unittest.skipUnless(shutil.which("strace"), "strace is not installed")
class Calls(unittest.TestCase):
    """What the desk asks of the system, seen with strace, and what it makes of
    each call failing."""

    def strace(self, directory, stdin, *options, trace="openat,newfstatat,fcntl,write,fsync,ftruncate,close"):
        log = os.path.join(directory, "..calls")
        path = os.path.join(directory, "jifang.txt")
        # Options after "--" are a command to run the desk under (strace follows its exec).
        command = [PROGRAM]
        if "--" in options:
            at = options.index("--")
            options, command = options[:at], [*options[at + 1:], PROGRAM]
        p = subprocess.run(["strace", "-qq", "-o", log, "-P", path, "-P", "jifang.txt", "-P", directory,
                            "-P", ".", "-e", "trace=" + trace, *options, *command],
                           input=stdin, cwd=directory, capture_output=True, timeout=PATIENCE,
                           # A sanitizer build's leak check cannot run under a tracer.
                           env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
        calls = read_file(log).decode()
        os.unlink(log)
        return p, calls

    def test_an_append_is_synced_before_the_lock_is_let_go_and_a_new_file_in_its_folder(self):
        d = workdir(self)
        _, calls = self.strace(d, ENTER_ZOE + b"7\n8\n")
        created = (r'openat\(AT_FDCWD, "jifang.txt", [^)]*O_CREAT\|O_EXCL[^)]*\) += (\d+)\n'
                   r'newfstatat\(\1, .*\n'
                   + LOCK + r'newfstatat\(\1, .*\n'
                   + NAME_STILL_MEANS_IT + r'write\(\1, .*, 84\) += 84\n'
                   r'fsync\(\1\) += 0\n'
                   + UNLOCK +
                   r'openat\(AT_FDCWD, "\.", [^)]*O_DIRECTORY[^)]*\) += (\d+)\n'
                   r'fsync\(\2\) += 0\n'
                   r'close\(\2\) += 0\n'
                   r'close\(\1\) += 0\n')
        m = re.search(created, calls)
        self.assertIsNotNone(m, calls)
        # The second append finds the file: no folder to sync.
        existing = (r'openat\(AT_FDCWD, "jifang.txt", O_RDWR[^)]*O_APPEND[^)]*\) += (\d+)\n'
                    r'newfstatat\(\1, .*\n'
                    + LOCK + r'newfstatat\(\1, .*\n'
                    + NAME_STILL_MEANS_IT + r'write\(\1, .*, 84\) += 84\n'
                    r'fsync\(\1\) += 0\n'
                    + UNLOCK + r'close\(\1\) += 0\n$')
        self.assertRegex(calls[m.end():], existing)

    @unittest.skipUnless(shutil.which("prlimit"), "prlimit (util-linux) is not installed")
    def test_the_cut_back_is_synced_before_the_file_is_closed(self):
        d = workdir(self)
        put_file(d, "jifang.txt", OTHER)
        # Room for one more record and a bit: choice 7's write stops inside its record.
        p, calls = self.strace(d, ENTER_ZOE + b"7\n8\n", "--", "prlimit", "--fsize=%d" % FILE_SIZE_LIMIT)
        self.assertIn(CANNOT_WRITE + os.strerror(27).encode(), p.stdout)
        self.assertRegex(calls, r"write\((\d+), .*, 84\) += 32\n"
                                r"write\(\1, .*, 52\) += -1 EFBIG .*\n"
                                r"(--- SIGXFSZ .*\n)?"  # sent, and ignored
                                r"ftruncate\(\1, 168\) += 0\n"
                                r"fsync\(\1\) += 0\n"
                                + UNLOCK + r"close\(\1\) += 0\n")
        self.assertEqual(read_file(os.path.join(d, "jifang.txt")), OTHER + ZOE)

    def test_a_lookup_makes_four_calls_on_the_data_file(self):
        d = workdir(self)
        put_file(d, "jifang.txt", OTHER)
        _, calls = self.strace(d, b"2 B7\n8\n", trace="all")
        names = [line.split("(")[0] for line in calls.splitlines()]
        self.assertEqual(names, ["openat", "newfstatat", "read", "close"], calls)

    def test_each_call_of_an_append_failing(self):
        eio, enospc = os.strerror(5).encode(), os.strerror(28).encode()
        saved, failed = b"\n", lambda reason: CANNOT_WRITE + reason + b"\n\n"
        cases = [  # faults, what choice 6 then choice 7 say, the file afterwards
            # Both opens for appending: for reading and writing, then (a file
            # that may be written but not read) for writing only.
            (["openat:error=EACCES:when=1..2"], failed(os.strerror(13).encode()), saved, OTHER + ZOE),
            (["newfstatat:error=EIO:when=1"], failed(eio), saved, OTHER + ZOE),
            (["fcntl:error=ENOLCK:when=1"], failed(os.strerror(37).encode()), saved, OTHER + ZOE),
            (["write:error=ENOSPC:when=1"], failed(enospc), saved, OTHER + ZOE),
            (["fsync:error=EIO:when=1"], failed(eio), saved, OTHER + ZOE),
            # The cut-back fails too: the record stays, is said to, and the next
            # append takes it away before it writes.
            (["fsync:error=EIO:when=1", "ftruncate:error=EIO:when=1"],
             CANNOT_WRITE + eio + b"\n" + now_ends_in(84) + b"\n",
             repaired(84) + saved, OTHER + ZOE),
            # Written and synced: saved, whatever the close says.
            (["close:error=EIO:when=1"], saved, saved, OTHER + ZOE + ZOE),
        ]
        for faults, first, second, stored in cases:
            with self.subTest(faults=faults):
                d = workdir(self)
                put_file(d, "jifang.txt", OTHER)
                options = [option for fault in faults for option in ("-e", "inject=" + fault)]
                p, _ = self.strace(d, ENTER_ZOE + b"7\n8\n", *options)
                self.assertEqual(p.stdout, MENU + CLEAR + ADDSTU + first + BACK
                                 + CLEAR + second + MENU + BYE)
                self.assertEqual(read_file(os.path.join(d, "jifang.txt")), stored)


    def test_what_a_failed_cut_back_left_stays_when_another_desk_appends_first(self):
        # The sync fails and so does the cut-back: the record stays at the end
        # of the file. Another desk appends behind it; this desk's next append
        # then finds the file no longer ends with it, and leaves it: a copy,
        # as the line said it might be.
        d = workdir(self)
        path = os.path.join(d, "jifang.txt")
        with open(path, "wb") as f:
            f.write(OTHER)
        # (A sanitizer build's leak check cannot run under a tracer.)
        desk = LiveDesk(d, under=["env", "ASAN_OPTIONS=detect_leaks=0",
                                  "strace", "-qq", "-o", "/dev/null", "-e", "trace=fsync,ftruncate",
                                  "-e", "inject=fsync:error=EIO:when=1", "-e", "inject=ftruncate:error=EIO:when=1"])
        self.addCleanup(desk.close)
        desk.read_until(MENU)
        desk.type(ENTER_ZOE)
        said = desk.read_until(MENU)
        self.assertIn(CANNOT_WRITE + os.strerror(5).encode() + b"\n" + now_ends_in(84) + b"\n", said)
        bo = record(b"A2", b"CS1", b"Bo", (9, 0))
        self.assertEqual(run(b"6 A2 CS1 Bo 9:00\n8\n", cwd=d).status, 0)
        desk.type(b"7\n")
        self.assertEqual(desk.read_until(MENU), CLEAR + b"\n")  # nothing removed, nothing said of it
        desk.type(b"8\n")
        self.assertEqual(desk.proc.wait(timeout=PATIENCE), 0)
        self.assertEqual(read_file(path), OTHER + ZOE + bo + ZOE)

    def test_a_signal_during_a_failing_sync_waits_for_the_cut_back(self):
        # The sync is held up for a while, and fails; the signal comes while it
        # waits. Were it not held back, the desk would end before cutting the
        # file back, leaving records that were never saved.
        for sig in (signal.SIGHUP, signal.SIGTERM, signal.SIGINT, signal.SIGQUIT):
            with self.subTest(signal=sig):
                d = workdir(self)
                path = os.path.join(d, "jifang.txt")
                with open(path, "wb") as f:
                    f.write(OTHER)
                log = os.path.join(d, "..calls")
                tracer = subprocess.Popen(  # strace passes its signal dispositions on to the desk
                    preexec_fn=default_signals, args=
                    ["strace", "-qq", "-o", log, "-P", path, "-e", "trace=write,fsync,ftruncate",
                     "-e", "inject=fsync:error=EIO:delay_enter=400000:when=1", PROGRAM],
                    stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=d,
                    env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
                tracer.stdin.write(ENTER_ZOE)
                tracer.stdin.flush()
                deadline = time.monotonic() + PATIENCE
                while b"write(" not in (read_file(log) if os.path.exists(log) else b""):
                    self.assertLess(time.monotonic(), deadline, "the append never began")
                    time.sleep(0.01)
                with open("/proc/%d/task/%d/children" % (tracer.pid, tracer.pid)) as f:
                    desk_pid = int(f.read().split()[0])
                os.kill(desk_pid, sig)
                tracer.stdin.close()
                tracer.wait(timeout=PATIENCE)
                self.assertEqual(read_file(path), OTHER)
                self.assertIn(b"ftruncate(", read_file(log))


@ctest_entry("strace")
@unittest.skipUnless(shutil.which("strace"), "strace is not installed")
class CloseDayCalls(unittest.TestCase):
    """What a close of the day asks of the system: the day's file is on the
    disk in its folder only once that folder is synced after the rename, and
    jifang.txt is gone from the working folder only once that one is."""

    def close(self, directory, folder):
        log = os.path.join(directory, "..calls")
        args = ["--close-day"] if folder is None else ["--close-day=" + folder]
        p = subprocess.run(["strace", "-f", "-qq", "-o", log, "-e",
                            "trace=rename,renameat,renameat2,link,unlink,fsync,fdatasync,openat,ftruncate", PROGRAM,
                            *args],
                           cwd=directory, capture_output=True, timeout=PATIENCE,
                           env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
        calls = read_file(log).decode()
        os.unlink(log)
        return p, calls

    @staticmethod
    def synced(folder, fd):
        """The calls that sync `folder`: opened as a folder (its descriptor the
        group named `fd`), then fsync'd."""
        return (r'(?:\d+ +)?openat\(AT_FDCWD, "%s", O_RDONLY\|[^)]*O_DIRECTORY[^)]*\) += (?P<%s>\d+)\n'
                r'(?:\d+ +)?fsync\((?P=%s)\) += 0\n') % (re.escape(folder), fd, fd)

    def test_each_folder_is_synced_after_the_rename(self):
        for folder, made, synced in [(None, None, "."), ("days", "days", "days"), ("days/", "days", "days/"),
                                     ("term/days", "term/days", "term/days")]:
            with self.subTest(folder=folder):
                d = workdir(self)
                if made:
                    os.makedirs(os.path.join(d, made))
                put_file(d, "jifang.txt", ZOE)
                p, calls = self.close(d, folder)
                self.assertEqual((p.returncode, p.stderr), (0, b""))
                renamed = re.search(r'renameat2\(AT_FDCWD, "jifang.txt", AT_FDCWD, "([^"]*)", RENAME_NOREPLACE\) += 0\n',
                                    calls)
                self.assertIsNotNone(renamed, calls)
                self.assertEqual(os.path.dirname(os.path.normpath(renamed[1])), made or "")
                self.assertEqual(read_file(os.path.join(d, renamed[1])), ZOE)
                after = calls[renamed.end():]
                # The day's folder, then the working folder, each opened and synced.
                self.assertRegex(after, "^" + self.synced(synced, "day") + self.synced(".", "working"), calls)

    def test_a_torn_tail_is_cut_off_and_synced_before_the_rename(self):
        d = workdir(self)
        os.mkdir(os.path.join(d, "days"))
        put_file(d, "jifang.txt", ZOE + OTHER[:30])
        p, calls = self.close(d, "days")
        self.assertEqual((p.returncode, p.stderr), (0, b""))
        self.assertRegex(calls, r'openat\(AT_FDCWD, "jifang.txt", [^)]*\) += (\d+)\n'
                                r'(?:.*\n)*?'  # its day asked of the time zone
                                r'(?:\d+ +)?ftruncate\(\1, 84\) += 0\n'
                                r'(?:\d+ +)?fsync\(\1\) += 0\n'
                                r'(?:\d+ +)?renameat2\(AT_FDCWD, "jifang.txt", AT_FDCWD, "days/[^"]*", RENAME_NOREPLACE\) += 0\n')


class Locking(unittest.TestCase):
    def locked_for(self, seconds, hold=hold_desk_lock):
        """A data file holding OTHER whose lock is taken, as another desk
        appending would, and let go after `seconds` (a `prepare` for run)."""
        def prepare(path):
            with open(path, "wb") as f:
                f.write(OTHER)
            f = open(path, "ab")
            hold(f)
            timer = threading.Timer(seconds, f.close)
            timer.start()
            self.addCleanup(timer.cancel)
            self.addCleanup(f.close)
        return prepare

    WAITS = b"labdesk: another desk is saving to jifang.txt; this one waits for it to finish\n"

    def test_an_append_waits_for_another_desk_to_finish(self):
        # A short wait goes unsaid; one past a second is said once, on
        # standard error, and the transcript is as it would be without it.
        for held, said in [(0.4, b""), (2.0, self.WAITS)]:
            with self.subTest(held=held):
                start = time.monotonic()
                r = run(ENTER_ZOE + b"8\n", prepare=self.locked_for(held))
                self.assertGreaterEqual(time.monotonic() - start, held - 0.1)
                self.assertEqual(r.out, MENU + CLEAR + ADDSTU + b"\n" + BACK + BYE)
                self.assertEqual((r.err, r.data), (said, OTHER + ZOE))

    def test_an_append_waits_for_desks_of_every_version(self):
        # Desks built before the byte-range lock take only the flock; those
        # of 0.2.0 and Windows desks only the byte; today's both.
        def both(f):
            hold_old_desk_lock(f)
            hold_desk_lock(f)

        for hold in (hold_old_desk_lock, hold_desk_lock, both):
            with self.subTest(held=hold.__name__):
                start = time.monotonic()
                r = run(ENTER_ZOE + b"8\n", prepare=self.locked_for(1.5, hold))
                self.assertGreaterEqual(time.monotonic() - start, 1.4)
                self.assertEqual(r.out, MENU + CLEAR + ADDSTU + b"\n" + BACK + BYE)
                self.assertEqual((r.err, r.data), (self.WAITS, OTHER + ZOE))

    def test_a_close_of_the_day_waits_for_desks_that_look_at_the_name_again(self):
        # The byte alone (a Windows desk, whose 0.3.0 looks again), or both (a
        # Linux desk of 0.3.0): the close waits for the append, then closes.
        def both(f):
            hold_old_desk_lock(f)
            hold_desk_lock(f)

        for hold in (hold_desk_lock, both):
            with self.subTest(held=hold.__name__):
                d = workdir(self)
                start = time.monotonic()
                r = run(cwd=d, args=("--close-day",), prepare=self.locked_for(1.5, hold))
                self.assertGreaterEqual(time.monotonic() - start, 1.4)
                day = time.strftime("%Y-%m-%d.txt").encode()
                self.assertEqual((r.status, r.out, r.err, r.data), (0, b"jifang.txt is now " + day + b"\n", self.WAITS, None))
                self.assertEqual(read_file(os.path.join(d, day.decode())), OTHER)

    def test_a_close_is_refused_while_a_desk_older_than_0_3_0_saves(self):
        # The flock alone is a Linux desk built before the byte lock, and
        # another such desk waiting behind the close would save into the
        # closed day's file: nothing is moved, at once.
        d = workdir(self)
        start = time.monotonic()
        r = run(cwd=d, args=("--close-day",), prepare=self.locked_for(30, hold_old_desk_lock))
        self.assertLess(time.monotonic() - start, 20)
        said = (b"labdesk: jifang.txt was not closed: a desk older than 0.3.0 is saving to it, and such a desk"
                b" that waits for the lock saves into the closed day's file: close the day once every desk"
                b" sharing the file is 0.3.0 or later\n")
        self.assertEqual((r.status, r.out, r.err, r.data), (2, b"", said, OTHER))
        self.assertEqual(os.listdir(d), ["jifang.txt"])

    def test_what_an_older_desk_saved_into_the_closed_day_is_said(self):
        # A desk older than 0.3.0 that opened jifang.txt before the close and
        # waited for the lock: once it has the lock it appends to the file it
        # opened, now the closed day's, and the close says so. The desk takes
        # its flock as soon as the close lets go; on a machine so busy that it
        # comes only after the close stopped watching, the try is made again.
        block = stored(students(no=b"late%d", klass=b"OLD", name=b"Flock"))
        day = time.strftime("%Y-%m-%d.txt")
        for attempt in range(10):
            d = workdir(self)
            put_file(d, "jifang.txt", OTHER)
            old = os.open(os.path.join(d, "jifang.txt"), os.O_RDWR | os.O_APPEND)
            self.addCleanup(os.close, old)
            close = subprocess.Popen([PROGRAM, "--close-day"], cwd=d, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            # The old desk polls for its flock once the close has its own, as a
            # desk that began to wait during the close.
            while not os.path.exists(os.path.join(d, day)):
                self.assertIsNone(close.poll(), "the close ended before it moved the file")
                time.sleep(0.0005)
            deadline = time.monotonic() + 30
            while True:
                try:
                    fcntl.flock(old, fcntl.LOCK_EX | fcntl.LOCK_NB)
                    break
                except BlockingIOError:
                    self.assertLess(time.monotonic(), deadline)
            os.write(old, block)
            os.fsync(old)
            fcntl.flock(old, fcntl.LOCK_UN)
            out, err = close.communicate(timeout=PATIENCE)
            self.assertEqual((close.returncode, out), (0, b"jifang.txt is now " + day.encode() + b"\n"))
            self.assertEqual(read_file(os.path.join(d, day)), OTHER + block)
            if err:
                break
        self.assertEqual(err, b"labdesk: " + day.encode() + b" grew by 30 records after the close: a desk older"
                         b" than 0.3.0 that waited for the lock saved them there, not in a new jifang.txt\n")

    def test_an_append_gives_up_after_ten_seconds(self):
        start = time.monotonic()
        r = run(ENTER_ZOE + b"8\n", prepare=self.locked_for(30))
        self.assertLess(time.monotonic() - start, 20)
        self.assertEqual(r.out, MENU + CLEAR + ADDSTU + CANNOT_WRITE + b"another program kept it locked\n\n"
                         + BACK + BYE)
        self.assertEqual((r.err, r.data), (self.WAITS, OTHER))

    def test_a_file_renamed_or_removed_during_the_wait_is_let_go_for_the_name(self):
        # At closing the day's file is renamed (or copied and removed) while a
        # desk waits for another's append: the record goes to jifang.txt.
        def renamed(path, other):
            os.rename(path, other)

        def copied_and_removed(path, other):
            shutil.copy(path, other)
            os.unlink(path)

        for move in (renamed, copied_and_removed):
            with self.subTest(move=move.__name__):
                d = workdir(self)
                path, other = os.path.join(d, "jifang.txt"), os.path.join(d, "mon.txt")
                with open(path, "wb") as f:
                    f.write(OTHER)
                holder = open(path, "ab")
                hold_desk_lock(holder)
                desk = LiveDesk(d)
                self.addCleanup(desk.close)
                desk.read_until(MENU)
                desk.type(ENTER_ZOE)
                # The desk waits for the lock; what it printed since the menu
                # shows only when it next reads.
                time.sleep(0.5)
                move(path, other)
                holder.close()
                self.assertTrue(desk.read_until(PAUSE).endswith(b"please type begin time:\n\n"))
                desk.type(b"8\n")
                self.assertEqual(desk.proc.wait(timeout=PATIENCE), 0)
                self.assertEqual((read_file(path), read_file(other)), (ZOE, OTHER))

    @unittest.skipUnless(RECORDS, "labdesk-records was not built")
    def test_the_records_tool_waits_for_an_append_in_progress(self):
        # A desk is in the middle of its append: half a record is in the file.
        # labdesk-records must wait for the lock, then read the whole record,
        # whether the desk is of today or was built before the byte-range lock.
        for hold in (hold_desk_lock, hold_old_desk_lock):
            with self.subTest(lock=hold.__name__):
                d = workdir(self)
                path = os.path.join(d, "jifang.txt")
                with open(path, "wb") as f:
                    f.write(OTHER + ZOE[:40])
                appending = open(path, "ab")
                self.addCleanup(appending.close)
                hold(appending)
                tool = subprocess.Popen([RECORDS, "--check"], cwd=d, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                time.sleep(0.5)
                still_waiting = tool.poll() is None
                appending.write(ZOE[40:])
                appending.close()  # and the lock with it
                out, err = tool.communicate(timeout=PATIENCE)
                self.assertTrue(still_waiting, out)
                self.assertEqual((tool.returncode, out, err), (0, b"1 file: 2 records, 2 stays, 2 unbilled; nothing needs attention\n", b""))


def session(desk, round_):
    """Thirty students entered with choice 6 by one desk in one session, each
    with a number of its own: what the file must hold, and the input."""
    seated = students(no=b"d%dr%dn%%d" % (desk, round_), klass=b"C%d" % desk)
    return [no for no, *_ in seated], typed(seated, then=b"8\n")


def reports(out):
    """What each choice 6 of a transcript said after its entry, in order."""
    return [part.split(PAUSE, 1)[0] for part in out.split(ADDSTU)[1:]]


class SharedFile(unittest.TestCase):
    """Several desks appending to one file at once, one of them failing."""

    def run_desks(self, directory, desks, preexec_of):
        saved, failed, ended = [], [], []
        lock = threading.Lock()

        def desk(d):
            for round_ in range(ROUNDS):
                numbers, stdin = session(d, round_)
                p = run(stdin, cwd=directory, preexec=preexec_of(d))
                said = reports(p.out)
                with lock:
                    ended.append((p.status, len(said), p.err))
                    for no, report in zip(numbers, said):
                        (saved if CANNOT_WRITE not in report else failed).append(no)

        threads = [threading.Thread(target=desk, args=(d,)) for d in range(desks)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        # Checked here: what a thread asserts fails only that thread.
        for status, reported, err in ended:
            self.assertEqual((status, reported), (0, 30), err)
        self.assertEqual(len(ended), desks * ROUNDS)
        return saved, failed

    def check_file(self, data, saved, failed, what):
        self.assertEqual(len(data) % RECORD_SIZE, 0)
        found = [text(r, NO) for r in records_of(data)]
        counts = {}
        for no in found:
            counts[no] = counts.get(no, 0) + 1
        lost = [no for no in saved if counts.get(no) != 1]
        stray = [no for no in found if no not in set(saved)]
        print("\n%s: %d appends, %d saved, %d reported failed, %d found in the file, %d lost, %d stray"
              % (what, len(saved) + len(failed), len(saved), len(failed), len(found), len(lost), len(stray)))
        self.assertEqual(lost, [])
        self.assertEqual(stray, [])

    def test_eight_desks_and_one_under_a_file_size_limit(self):
        d = workdir(self)
        # Below what the limited desk appends on its own, so that it fails
        # however the desks take turns, and the others append past it.
        limit = 30 * RECORD_SIZE * ROUNDS // 2 + 40
        # SIGXFSZ left at its default, which would end the desk, but where the
        # desk is built for coverage: there its line counts, written at its
        # end, outgrow the limit too.
        sigxfsz = signal.SIG_IGN if COVERAGE else signal.SIG_DFL

        def preexec_of(desk):
            return limit_file_size(limit, sigxfsz=sigxfsz) if desk == 0 else None

        saved, failed = self.run_desks(d, 9, preexec_of)
        self.assertTrue(failed, "the limited desk never failed")
        self.check_file(read_file(os.path.join(d, "jifang.txt")), saved, failed, "9 desks, one limited")

    @ctest_entry("full_disk")
    def test_desks_filling_a_small_filesystem(self):
        if os.geteuid() != 0:
            self.skipTest("mounting a filesystem needs root")
        mountpoint = workdir(self)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=32k", "tmpfs", mountpoint],
                          capture_output=True).returncode != 0:
            self.skipTest("no tmpfs can be mounted here")
        self.addCleanup(subprocess.run, ["umount", "-l", mountpoint])
        saved, failed = self.run_desks(mountpoint, 8, lambda desk: None)
        self.assertTrue(failed, "the filesystem never filled")
        self.check_file(read_file(os.path.join(mountpoint, "jifang.txt")), saved, failed, "8 desks, a full disk")


FLOCK_DESK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "flock_desk.py")


class Upgrade(unittest.TestCase):
    """A room updated one desk at a time: desks built before the byte-range
    lock (flock_desk.py appends as they did, under a flock only) beside
    today's, all appending blocks of 30 records to one file and killed at
    random moments, often inside an append, which tears it."""

    def test_old_and_new_desks_on_one_file_with_kills(self):
        d = workdir(self)
        told, lock = [], threading.Lock()  # the blocks told saved, by name
        running = {}  # worker -> the process it runs now
        stop = threading.Event()
        rng = random.Random(KILLS)

        def block_input(name):
            return typed(students(no=name + b".%d"), choice=1, then=b"7\n8\n")

        def worker(w, old):
            for round_ in range(ROUNDS * 20):
                names = [b"w%dr%db%d" % (w, round_, k) for k in range(2 if old else 1)]
                if old:
                    # Every third old desk is killed inside its last append.
                    killed = [b"!" if old and round_ % 3 == 0 and k == 1 else b"" for k in range(len(names))]
                    args = [(n + end).decode() for n, end in zip(names, killed)]
                    p = subprocess.Popen([sys.executable, FLOCK_DESK, *args], cwd=d,
                                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                else:
                    p = subprocess.Popen([PROGRAM], cwd=d, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         stderr=subprocess.PIPE, preexec_fn=default_signals)
                with lock:
                    running[w] = p
                out, err = p.communicate(None if old else block_input(names[0]), timeout=300)
                with lock:
                    del running[w]
                    if old:
                        # A line is said once its append is done, whether the desk is killed later or not.
                        told.extend(line.split()[1] for line in out.splitlines())
                    elif p.returncode == 0 and CANNOT_WRITE not in out:
                        # Choice 7's report is the only one in the session.
                        told.append(names[0])

        def killer():
            kills = 0
            while kills < KILLS * 5 and not stop.is_set():
                time.sleep(rng.uniform(0.002, 0.03))
                with lock:
                    if running:
                        running[rng.choice(sorted(running))].kill()
                        kills += 1

        workers = [threading.Thread(target=worker, args=(w, w < 3)) for w in range(6)]
        kill_thread = threading.Thread(target=killer)
        for t in workers + [kill_thread]:
            t.start()
        for t in workers:
            t.join()
        stop.set()
        kill_thread.join()
        # A desk killed in the last append may have left a torn tail; the next
        # append (here, one of today's desks) cuts it off.
        r = run(ENTER_ZOE + b"8\n", cwd=d)
        self.assertEqual(r.status, 0, r.err)
        data = read_file(os.path.join(d, "jifang.txt"))
        self.assertEqual(len(data) % RECORD_SIZE, 0)
        counts = numbers_in(data)
        lost = [name for name in told
                if any(counts.get(b"%s.%d" % (name, k)) != 1 for k in range(30))]
        print("\nold and new desks: %d blocks of 30 told saved, %d records in the file, %d blocks lost"
              % (len(told), len(data) // RECORD_SIZE, len(lost)))
        self.assertTrue(told)
        self.assertEqual(lost, [])


class CloseDay(unittest.TestCase):
    def test_days_closed_while_desks_append_with_kills_lose_no_record(self):
        d = workdir(self)
        desks = [(b"d%d" % k, [PROGRAM], ROUNDS * 4, k % 2 == 1) for k in range(4)]
        told, closed = close_days_while_desks_append(self, d, desks, [PROGRAM, "--close-day=days"],
                                                     random.Random(KILLS))
        print("\n4 desks, 2 of them killed now and then: %d records told saved, %d days closed" % (told, closed))
        self.assertGreater(closed, 1)


def where(pid):
    """What the kernel says a process is doing, for a failure message."""
    said = []
    for name in ("status", "wchan", "syscall", "stack"):
        try:
            with open("/proc/%d/%s" % (pid, name)) as f:
                text = f.read()
        except OSError:
            continue
        if name == "status":
            text = " ".join(line for line in text.splitlines() if line.startswith(("State", "Sig", "Shd")))
        said.append("%s: %s" % (name, text.strip()))
    return "; ".join(said)


class LoadOrder(unittest.TestCase):
    def test_a_lookup_or_bill_loads_the_file_after_its_choice_and_before_its_key(self):
        # The file appears while the desk waits for the key: that operation has
        # already loaded (nothing), and the next one sees the file's first record.
        for choice, asked, found in [(b"2", ASK_NO, b"The NO IS:B7"), (b"5", ASK_PAY, ASK_END)]:
            with self.subTest(choice=choice):
                d = workdir(self)
                desk = LiveDesk(d)
                self.addCleanup(desk.close)
                desk.read_until(MENU)
                desk.type(choice + b"\n")
                desk.read_until(asked)
                put_file(d, "jifang.txt", OTHER)
                desk.type(b"B7\n")
                self.assertNotIn(found, desk.read_until(MENU))
                # Chosen while the file is there, the same operation finds it.
                desk.type(choice + b" B7\n" + (b"10:05\n" if choice == b"5" else b""))
                self.assertIn(found, desk.read_until(MENU))


ENTER_30 = typed(students(), choice=1)
BLOCK = stored(students())


class Kills(unittest.TestCase):
    """Desks ended at random moments of a run of choice 7, each of which
    appends the same 30 records: the file must always be whole blocks of them,
    and, after a SIGKILL, a piece of the next block, which the next append
    cuts off."""

    def kill_during_appends(self, sig, kills):
        d = workdir(self)
        path = os.path.join(d, "jifang.txt")
        rng = random.Random(sig * 1000 + kills)
        reported = torn = 0
        for _ in range(kills):
            desk = LiveDesk(d)
            try:
                desk.type(ENTER_30)
                for _ in range(31):  # the first menu, then one after each entry
                    desk.read_until(MENU)
                # Appends whose report was seen must stay in the file.
                for _ in range(rng.randrange(1, 4)):
                    desk.type(b"7\n")
                    said = desk.read_until(MENU)
                    self.assertNotIn(CANNOT_WRITE, said)
                    reported += 1
                before = len(read_file(path)) // len(BLOCK)
                # Then a run of appends, ended at a random moment of it.
                desk.type(b"7\n" * 40)
                time.sleep(rng.random() * 0.05)
                desk.proc.send_signal(sig)
                try:
                    desk.proc.wait(timeout=PATIENCE)
                except subprocess.TimeoutExpired:
                    self.fail("the desk outlived %s: %s" % (sig, where(desk.proc.pid)))
            finally:
                desk.close()
            data = read_file(path)
            blocks, piece = divmod(len(data), len(BLOCK))
            self.assertGreaterEqual(blocks, before)
            self.assertEqual(data, BLOCK * blocks + BLOCK[:piece])
            if sig != signal.SIGKILL:
                self.assertEqual(piece, 0)  # held back until the append was whole
            # A kill inside a record tears it; one between two records of the
            # write leaves the first records whole, as a copy of them that
            # nothing said was saved, and no desk can tell from an append.
            torn_bytes = piece % RECORD_SIZE
            torn += torn_bytes > 0
            # The next desk's append cuts the torn piece off and lands whole after it.
            r = run(ENTER_30 + b"7\n8\n", cwd=d)
            self.assertEqual(r.status, 0)
            self.assertEqual(read_file(path), BLOCK * blocks + BLOCK[:piece - torn_bytes] + BLOCK)
            self.assertEqual(repaired(torn_bytes) in r.out, torn_bytes > 0)
            if piece != torn_bytes:
                # Back to whole blocks, so that the next rounds can count them.
                put_file(d, "jifang.txt", BLOCK * (blocks + 1))
        self.assertGreaterEqual(len(read_file(path)) // len(BLOCK), reported)
        return torn

    def test_sigkill_at_random_moments(self):
        torn = self.kill_during_appends(signal.SIGKILL, KILLS)
        print("\nSIGKILL: %d kills survived, %d of them tore a record" % (KILLS, torn))

    def test_hangup_terminate_interrupt_and_quit_never_tear_a_record(self):
        for sig in (signal.SIGHUP, signal.SIGTERM, signal.SIGINT, signal.SIGQUIT):
            with self.subTest(signal=sig):
                self.kill_during_appends(sig, max(KILLS // 3, 1))


@ctest_entry("records_during_appends")
@unittest.skipUnless(RECORDS, "labdesk-records was not built")
class CheckDuringAppends(unittest.TestCase):
    def test_check_never_takes_an_append_in_progress_for_a_torn_tail(self):
        d = workdir(self)
        stop = threading.Event()

        path = os.path.join(d, "jifang.txt")

        failed = []

        def keep_appending():
            # Sessions of 100 appends of 30 records each, one after another.
            # Between two, a file past 1 MiB is put back to its first
            # records, in one rename, so that each check reads about as much
            # however far the desks run ahead of the checks. A slip here
            # would leave the checks reading a file no desk appends to.
            try:
                while not stop.is_set():
                    run(ENTER_30 + b"7\n" * 100 + b"8\n", cwd=d, stdout=subprocess.DEVNULL)
                    if os.path.getsize(path) > 1 << 20:
                        with open(path, "rb") as f:
                            first = f.read(30 * RECORD_SIZE)
                        with open(path + ".new", "wb") as f:
                            f.write(first)
                        os.replace(path + ".new", path)
            except Exception as error:  # said by the test, not lost in its thread
                failed.append(error)

        desk = threading.Thread(target=keep_appending)
        desk.start()
        checks = torn = 0
        try:
            # A count of checks, not a time: a loaded machine makes each one slower.
            waited = time.monotonic() + PATIENCE
            while not os.path.exists(path):
                self.assertLess(time.monotonic(), waited, "the desk never made jifang.txt")
                time.sleep(0.001)
            while checks < 200:
                p = records("--check", cwd=d)
                self.assertIn(p.status, (0, 1), p.err)
                checks += 1
                torn += p.status == 1
        finally:
            stop.set()
            desk.join()
        print("\n--check run %d times while desks appended: %d torn" % (checks, torn))
        self.assertEqual(failed, [], "the appending desks stopped")
        self.assertEqual(torn, 0)


if __name__ == "__main__":
    unittest.main()
