"""What the desk prints and stores, written out from its documented texts,
and a way to run the built program in a fresh directory."""

import csv
import fcntl
import json
import os
import pwd
import resource
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

PROGRAM = os.environ.get("LABDESK", "")
RECORDS = os.environ.get("LABDESK_RECORDS", "")
# How long a test waits for what it waits for (a program's output, its end,
# a file it makes) before it gives up: the wait ends as soon as that comes,
# so the bound costs an idle machine nothing, and it is generous, since a
# loaded one can be many times slower. ctest's own bound on an entry is
# longer still (tests/CMakeLists.txt).
PATIENCE = 300
# Whether the programs were built to count the lines they run (gcov).
COVERAGE = os.environ.get("LABDESK_COVERAGE", "") not in ("", "OFF", "0")


def ctest_entry(name):
    """Puts a test class or method in a ctest entry of its own, named after its
    module's and NAME (see run_tests.py): for tests that need a tool the rest
    do not, so that ctest reports them skipped on their own, or that take long."""
    def mark(test):
        test.ctest_entry = name
        return test
    return mark
# Set to the wine command when PROGRAM is the Windows build.
WINE = os.environ.get("LABDESK_WINE", "")

# ---- The stored record ---------------------------------------------------------
# 84 bytes: three NUL-terminated texts, then four little-endian signed 32-bit
# integers. Every test, the fuzzer's corpus writer and the bench generator
# build and read records through these names.
RECORD_SIZE = 84
NO, CLASS, NAME = slice(0, 20), slice(20, 40), slice(40, 68)
BEGIN, END = slice(68, 76), slice(76, 84)  # hour and minute each
_LAYOUT = struct.Struct("<20s20s28siiii")
assert _LAYOUT.size == RECORD_SIZE


def record(no, klass, name, begin, end=(0, 0)):
    """A record's 84 stored bytes: three NUL-padded texts, four little-endian int32."""
    return _LAYOUT.pack(no, klass, name, begin[0], begin[1], end[0], end[1])


def text(rec, field):
    """A text field up to its NUL, or its whole width when it has none."""
    return bytes(rec[field]).split(b"\0", 1)[0]


def clock(rec, field):
    """The (hour, minute) stored in BEGIN or END."""
    return struct.unpack("<ii", bytes(rec[field]))


def put_text(rec, field, word):
    """Stores a word as the desk does: its bytes and one NUL at the start of the
    field, the rest of the field as it was. `rec` is a bytearray."""
    rec[field.start:field.start + len(word) + 1] = word + b"\0"


def put_clock(rec, field, hour_minute):
    rec[field] = struct.pack("<ii", *hour_minute)


# ---- The lock the desks share ---------------------------------------------------------
# One byte far past any data, which desks on Linux and Windows alike lock.
DESK_LOCK_OFFSET = 0x7FFFFFFF << 32


def hold_desk_lock(file, exclusive=True):
    """Takes the desks' lock on an open file, as another desk appending (or a
    labdesk-records reading) would; closing the file lets it go."""
    kind = fcntl.F_WRLCK if exclusive else fcntl.F_RDLCK
    fcntl.fcntl(file, fcntl.F_OFD_SETLKW, struct.pack("hhqqi4x", kind, os.SEEK_SET, DESK_LOCK_OFFSET, 1, 0))


def hold_old_desk_lock(file, exclusive=True):
    """Takes the lock of the Linux desks built before the byte-range lock: a
    flock of the whole file (flock_desk.py appends under it)."""
    fcntl.flock(file, fcntl.LOCK_EX if exclusive else fcntl.LOCK_SH)


# ---- Records the tests share ----------------------------------------------------------
ZOE = record(b"A1", b"CS1", b"Zoe", (8, 30))
ENTER_ZOE = b"6 A1 CS1 Zoe 8:30\n"  # choice 6, making ZOE
OTHER = record(b"B7", b"EE2", b"Ann", (9, 5))  # a student of an earlier day, first in the file
# A file-size limit that a desk reaches inside its third record: an append
# that must be cut back.
FILE_SIZE_LIMIT = 200


# ---- Directories, files and sessions the tests build ----------------------------------
def workdir(test, prefix="labdesk-e2e-"):
    """A fresh directory for `test`, removed after it."""
    path = tempfile.mkdtemp(prefix=prefix)
    test.addCleanup(shutil.rmtree, path, ignore_errors=True)
    return path


def put_file(directory, name, data):
    """Writes `data` as the file `name` of `directory`; returns its path."""
    path = os.path.join(directory, name)
    with open(path, "wb") as f:
        f.write(data)
    return path


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def students(no=b"N%d", klass=b"C", name=b"S%d", count=30):
    """A table of students, full unless told: the k-th numbered `no % k` and
    named `name % k` (or `name` itself when it has no %d), in at 8:k."""
    def nth(pattern, k):
        return pattern % k if b"%d" in pattern else pattern
    return [(nth(no, k), klass, nth(name, k), (8, k)) for k in range(count)]


def typed(seated, choice=6, then=b""):
    """What an attendant types to enter each of `seated` ((no, class, name,
    (hour, minute)) each) with `choice`, 6 (saved at once) or 1, then `then`."""
    return b"".join(b"%d %s %s %s %d:%d\n" % (choice, no, klass, name, *begin)
                    for no, klass, name, begin in seated) + then


def stored(seated, end=(0, 0)):
    """The records of `seated` as the file holds them, all with `end`."""
    return b"".join(record(no, klass, name, begin, end) for no, klass, name, begin in seated)


def numbers_in(data):
    """{number: how many records of `data` have it}."""
    counts = {}
    for k in range(0, len(data) - len(data) % RECORD_SIZE, RECORD_SIZE):
        no = text(data[k:k + RECORD_SIZE], NO)
        counts[no] = counts.get(no, 0) + 1
    return counts


# ---- What the desk prints ---------------------------------------------------------
_BOX = [
    b"|*********************|",
    b"|        MENU         |",
    b"|   1 Type stu info   |",
    b"|   2 serch by stu NO |",
    b"|   3 serch by CLASS  |",
    b"|   4 serch by NAME   |",
    b"|   5 Pay Money       |",
    b"|   6 add student     |",
    b"|   7 add to file     |",
    b"|   8 Close system    |",
    b"|*********************|",
]
MENU = b"".join(b"\t\t\t" + line + b"\n" for line in _BOX) + b"\n\n\n\t\t\tPlease type what u want:\n\n\t\t\t"
CLEAR = b"\f"
PAUSE = b"Press any key to continue . . .\n"
BYE = CLEAR + b"You are going to exit the system\n" + PAUSE + CLEAR
# An operation's pause, the clear after it, and the menu again.
BACK = PAUSE + CLEAR + MENU
NOT_FOUND = b"Can not find this person\n"
ENTRY_PROMPTS = (b"please type stu NO:\n", b"please type stu CLASS:\n", b"please type stu NAME:\n",
                 b"please type begin time:\n")
ENTRY = b"".join(ENTRY_PROMPTS)
ADD_INTRO = b"please in pu student info:\n"  # choice 6, before the entry
ADDSTU = ADD_INTRO + ENTRY
TABLE_FULL = b"The table is full: no more than 30 students can be entered\n"
ASK_NO, ASK_CLASS, ASK_NAME = b"please inpu No:", b"please inpu Class:", b"please inpu Name:"
ASK_PAY = b"please inpu NO:"
ASK_END = b"Please input end time:"
# Each lookup's choice: its prompt, the field it compares, its begin-time label,
# and whether it pauses after every slot (or once, after the last).
LOOKUPS = {
    2: (ASK_NO, NO, b"Begin time is:", True),
    3: (ASK_CLASS, CLASS, b"Begin time is", False),
    4: (ASK_NAME, NAME, b"Begin time is:", False),
}
YUAN = b"\xa3\xa4"
TIME_HINT = b"Type the time as hour:minute, for example 8:30\n"
CANNOT_WRITE = b"Can not write jifang.txt: "
INPUT_ENDED = b"labdesk: the input ended in the middle of an operation; it was dropped\n"


def repaired(torn):
    """What an append says when it first cuts off a torn piece of `torn` bytes."""
    return b"jifang.txt ended in %d bytes of an append that never finished; they were removed\n" % torn


def too_long(limit):
    return b"Too long: type at most %d bytes\n" % limit


def shown(no, klass, name, begin, label=b"Begin time is:"):
    """A lookup's four lines for one matching slot."""
    return (b"The NO IS:" + no + b"\nThe CLASS IS:" + klass + b"\nThe NAME IS:" + name + b"\n"
            + label + b"%d:%d\n" % begin)


def amount(minutes):
    """What `minutes` cost at 0.1 per minute, as the bill prints it: 9.50, -0.10."""
    tenths = abs(minutes)
    return (b"-" if minutes < 0 else b"") + b"%d.%d0" % (tenths // 10, tenths % 10)


def bill_lines(no, klass, name, begin, amount_text, sign=YUAN):
    """What a bill prints once its end time is read."""
    return (b"\n\nBegin time is:%d:%d\n" % begin + b"Your NO IS:" + no + b"\nYour CLASS IS:" + klass
            + b"\nYour NAME IS:" + name + b"\nThe money you should is:" + sign + amount_text + b"\n")


def bill(no, klass, name, begin, amount_text, sign=YUAN):
    """One bill: the end time asked for, then the bill."""
    return ASK_END + bill_lines(no, klass, name, begin, amount_text, sign)


def default_signals():
    """For a test's child process: the signals the desk deals with at their
    defaults. A shell without job control starts its background jobs with
    SIGINT and SIGQUIT ignored, the desk keeps an ignored signal ignored, and
    a test that ends a desk with one must not depend on how it was started."""
    for sig in (signal.SIGINT, signal.SIGQUIT, signal.SIGHUP, signal.SIGTERM, signal.SIGTSTP):
        signal.signal(sig, signal.SIG_DFL)


class Result:
    def __init__(self, status, out, err, data):
        self.status, self.out, self.err, self.data = status, out, err, data


def limit_file_size(limit=FILE_SIZE_LIMIT, sigxfsz=signal.SIG_IGN):
    """A preexec for a desk whose files may grow to `limit` bytes and no more:
    a write past it fails with EFBIG, or raises SIGXFSZ where the desk left it
    at `sigxfsz` (ignored, as a shell may have it, unless told)."""
    def limited():
        signal.signal(signal.SIGXFSZ, sigxfsz)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return limited


def run(stdin=b"", data=None, prepare=None, as_nobody=False, program=None, preexec=None, args=(),
        stdin_fd=None, stdout=None, cwd=None):
    """Runs the desk with `stdin` piped in (or reading `stdin_fd`), in `cwd` or a
    new directory holding `data` as jifang.txt (when given), with `args`.
    Returns the status, both outputs (out None when `stdout` was given) and
    the data file's bytes afterwards (None when there is none, or it is no file)."""
    workdir = cwd or tempfile.mkdtemp(prefix="labdesk-e2e-")
    try:
        path = os.path.join(workdir, "jifang.txt")
        if data is not None:
            put_file(workdir, "jifang.txt", data)
        if prepare:
            prepare(path)
        # The program under test (under Wine when it is the Windows build), or another named one.
        program, wine = (PROGRAM, WINE) if program is None else (program, "")
        kwargs = {}
        if as_nobody:
            # The build folder may be out of nobody's reach; a copy beside the data is not.
            os.chmod(workdir, 0o777)
            program = shutil.copy(program, os.path.join(workdir, "labdesk"))
            os.chmod(program, 0o755)
            kwargs = dict(user=pwd.getpwnam("nobody").pw_uid, group="nogroup", extra_groups=[])
        command = [wine, program, *args] if wine else [program, *args]
        streams = dict(stdout=subprocess.PIPE if stdout is None else stdout, stderr=subprocess.PIPE)
        streams.update(dict(input=stdin) if stdin_fd is None else dict(stdin=stdin_fd))
        p = subprocess.run(command, cwd=workdir, timeout=300, preexec_fn=preexec, **streams, **kwargs)
        stored = read_file(path) if os.path.isfile(path) else None
        out, err = p.stdout, p.stderr
        if wine and stdout is None and not args and not out:
            # Without arguments the desk prints its menu first: nothing at all means Wine
            # did not run it, or gave it no working standard handles. The test
            # fails; to say why, the same run again with Wine's errors shown.
            again = subprocess.run(command, input=stdin, capture_output=True, cwd=workdir, timeout=PATIENCE,
                                   env=dict(os.environ, WINEDEBUG="err+all,+process"))
            raise AssertionError("the Windows desk printed nothing (status %d, stderr %r); run again, it"
                                 " printed %d bytes, status %d, and Wine said: %r"
                                 % (p.returncode, err, len(again.stdout), again.returncode, again.stderr[-3000:]))
        if wine:
            # The Windows C runtime ends console lines with CR LF.
            out = out.replace(b"\r\n", b"\n") if out is not None else None
            err = err.replace(b"\r\n", b"\n")
        return Result(p.returncode, out, err, stored)
    finally:
        if cwd is None:
            shutil.rmtree(workdir, ignore_errors=True)


def records(*args, cwd, data=None, stdin=b"", preexec=None):
    """Runs labdesk-records with `args` in `cwd`, where `data` (when given)
    becomes jifang.txt, calling `preexec` in the child before it starts.
    Returns its status and both outputs."""
    if data is not None:
        put_file(cwd, "jifang.txt", data)
    p = subprocess.run([RECORDS, *args], input=stdin, capture_output=True, cwd=cwd, timeout=PATIENCE,
                       preexec_fn=preexec)
    return Result(p.returncode, p.stdout, p.stderr, None)


def openpyxl_python():
    """An interpreter that has openpyxl: this one, or the system's, where
    Debian's python3-openpyxl puts it."""
    for python in (sys.executable, "/usr/bin/python3"):
        if os.path.exists(python) and subprocess.run([python, "-c", "import openpyxl"],
                                                     capture_output=True).returncode == 0:
            return python
    return None


OPENPYXL = openpyxl_python()


def workbook_sheets(path):
    """[title, rows, tables, column widths, print setup] of each sheet, as openpyxl reads it (workbook_cells.py)."""
    here = os.path.dirname(os.path.abspath(__file__))
    return json.loads(subprocess.run([OPENPYXL, os.path.join(here, "workbook_cells.py"), path],
                                     capture_output=True, check=True).stdout)


def csv_text_of_cell(cell):
    """A workbook's cell [value, type, format] as labdesk-records --csv writes the same figure or text."""
    value, _, number_format = cell
    if value is None:
        return ""
    if number_format.endswith("0.00"):
        return "%.2f" % value
    if number_format == "0.0":
        return "%.1f" % value
    if number_format == "0.0%":
        return "%.1f%%" % (value * 100)
    if isinstance(value, float) and value.is_integer():
        return "%d" % value
    return str(value)


def workbook_cells(path):
    """{sheet: rows} of a workbook as openpyxl reads it."""
    return {title: rows for title, rows, *_ in workbook_sheets(path)}


def workbook_printing(path):
    """{sheet: [orientation, pages wide, pages tall, fitted, rows on each page]} as openpyxl reads them."""
    return {title: printed for title, _, _, _, printed in workbook_sheets(path)}


def workbook_tables(path):
    """{sheet: (its tables, its columns' widths)} of a workbook as openpyxl reads it."""
    return {title: (tables, widths) for title, _, tables, widths, _ in workbook_sheets(path)}


SOFFICE = shutil.which("soffice")


SSCONVERT = shutil.which("ssconvert")


def gnumeric_recalculated_sheets(path, scratch):
    """{sheet: rows of texts} of a workbook as Gnumeric reads it (ssconvert
    --recalc: every formula worked out again), each sheet saved as CSV in
    `scratch`."""
    shutil.copy(path, os.path.join(scratch, "book.xlsx"))
    subprocess.run([SSCONVERT, "--recalc", "-S", "book.xlsx", "gnumeric-%s.csv"], cwd=scratch, capture_output=True,
                   check=True, timeout=120)
    sheets = {}
    for name in os.listdir(scratch):
        if name.startswith("gnumeric-") and name.endswith(".csv"):
            with open(os.path.join(scratch, name), newline="", encoding="utf-8") as f:
                sheets[name[9:-4]] = list(csv.reader(f))
    return sheets


def recalculated_sheets(path, scratch):
    """{sheet: rows of texts} of a workbook as LibreOffice reads it, every
    formula worked out again (never its cached value), each sheet saved as
    CSV in `scratch`."""
    profile = os.path.join(scratch, "profile")
    os.makedirs(os.path.join(profile, "user"), exist_ok=True)
    with open(os.path.join(profile, "user", "registrymodifications.xcu"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<oor:items xmlns:oor="http://openoffice.org/2001/registry">'
                '<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" '
                'oor:op="fuse"><value>0</value></prop></item></oor:items>\n')
    shutil.copy(path, os.path.join(scratch, "book.xlsx"))
    subprocess.run([SOFFICE, "-env:UserInstallation=file://" + profile, "--headless", "--convert-to",
                    "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1", "book.xlsx"],
                   cwd=scratch, capture_output=True, check=True, timeout=120)
    sheets = {}
    for name in os.listdir(scratch):
        if name.startswith("book-") and name.endswith(".csv"):
            with open(os.path.join(scratch, name), newline="", encoding="utf-8") as f:
                sheets[name[5:-4]] = list(csv.reader(f))
    return sheets


class LiveDesk:
    """A desk on pipes, answered a line at a time: what it printed up to its
    next read is read back before anything more is typed."""

    def __init__(self, directory, under=()):
        """`under`: a command to run the desk under, such as strace and its options."""
        self.proc = subprocess.Popen([*under, PROGRAM], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, cwd=directory, preexec_fn=default_signals)
        self.seen = b""

    def type(self, line):
        self.proc.stdin.write(line)
        self.proc.stdin.flush()

    def read_until(self, marker, timeout=PATIENCE):
        deadline = time.monotonic() + timeout
        while marker not in self.seen:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.proc.stdout], [], [], left)[0]:
                raise AssertionError("no %r in %r" % (marker, self.seen[-300:]))
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                raise AssertionError("the desk ended; it printed %r" % self.seen[-300:])
            self.seen += chunk
        said, self.seen = self.seen.split(marker, 1)
        return said

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        self.proc.stdin.close()
        self.proc.stdout.close()


def close_days_while_desks_append(test, directory, desks, close, rng):
    """Desks entering students with choice 6 into `directory`'s jifang.txt
    while `close` (a command, run there at random moments until the desks are
    done) closes the day into its folder "days". `desks`: (name, command, rounds,
    killed) for each desk, `killed` saying whether its sessions are killed at
    random moments. Then every record a desk was told saved must be in one of
    the day's files or the last jifang.txt, once, in none twice, and each
    day's file is named for the day of its last change. Returns how many
    records were told saved and how many days were closed."""
    os.mkdir(os.path.join(directory, "days"))
    told, lock, done = [], threading.Lock(), threading.Event()
    closed, refused, failed = [], [], []

    def desk(name, command, rounds, killed):
        # At least `rounds`, and on until days were closed while desks append
        # (a fast machine may finish its rounds between two closes).
        r = 0
        while r < rounds or (len(closed) < 3 and r < 25 * rounds):
            r += 1
            seated = students(no=b"%sr%dn%%d" % (name, r), name=b"S")
            numbers = [no for no, *_ in seated]
            stdin = typed(seated, then=b"8\n")
            p = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL, cwd=directory, preexec_fn=default_signals)
            timer = threading.Timer(rng.uniform(0.001, 0.05), p.kill) if killed and r % 2 else None
            if timer:
                timer.start()
            out, _ = p.communicate(stdin, timeout=300)
            if timer:
                timer.cancel()
            out = out.replace(b"\r\n", b"\n")
            failed.extend([name] if CANNOT_WRITE in out else [])
            # A record is told saved once its report, and the pause after it, are out.
            for no, part in zip(numbers, out.split(ADDSTU)[1:]):
                if PAUSE in part:
                    with lock:
                        told.append(no)

    def closer():
        while not done.is_set():
            time.sleep(rng.uniform(0.01, 0.08))
            p = subprocess.run(close, cwd=directory, capture_output=True, timeout=300)
            (closed if p.returncode == 0 else refused).append(p)

    threads = [threading.Thread(target=desk, args=d) for d in desks]
    closing = threading.Thread(target=closer)
    for t in threads + [closing]:
        t.start()
    for t in threads:
        t.join()
    done.set()
    closing.join()
    # A close never makes an append fail: a desk waiting for it goes on.
    test.assertEqual(failed, [])
    for p in refused:
        # Only when a close found no jifang.txt: between a close and the next append.
        test.assertEqual((p.returncode, p.stderr.replace(b"\r\n", b"\n")),
                         (2, b"labdesk: jifang.txt was not closed: No such file or directory\n"))
    # The last day: a kill may have left it torn, which the close cuts off.
    if os.path.exists(os.path.join(directory, "jifang.txt")):
        p = subprocess.run(close, cwd=directory, capture_output=True, timeout=300)
        test.assertEqual(p.returncode, 0, p.stderr)
        closed.append(p)
    counts = {}
    days = os.path.join(directory, "days")
    for name in sorted(os.listdir(days)):
        path = os.path.join(days, name)
        changed = time.strftime("%Y-%m-%d", time.localtime(os.stat(path).st_mtime))
        test.assertTrue(name.startswith(changed), (name, changed))
        data = read_file(path)
        test.assertEqual(len(data) % RECORD_SIZE, 0, name)
        for no, n in numbers_in(data).items():
            counts[no] = counts.get(no, 0) + n
    lost = [no for no in told if counts.get(no) != 1]
    twice = [no for no, n in counts.items() if n > 1]
    test.assertEqual((lost, twice), ([], []))
    test.assertEqual(len(closed), len(os.listdir(days)))
    return len(told), len(closed)


def close_days(room, sessions, folder="days"):
    """What a room's desk leaves after some days: for each (day, session), the
    real desk run on `session` in `room`, its jifang.txt last changed at noon
    of `day` (a datetime.date), then closed by labdesk --close-day into
    `folder` (made if need be). Returns the day files' paths, in `room`."""
    os.makedirs(os.path.join(room, folder), exist_ok=True)
    closed = []
    for day, session in sessions:
        r = run(session, cwd=room)
        assert r.status == 0 and r.data is not None, (day, r.err)
        noon = time.mktime((day.year, day.month, day.day, 12, 0, 0, 0, 0, -1))
        os.utime(os.path.join(room, "jifang.txt"), (noon, noon))
        r = run(cwd=room, args=("--close-day=" + folder,))
        assert r.status == 0, r.err
        closed.append(r.out.rsplit(b" is now ", 1)[1].strip().decode())
    return closed
