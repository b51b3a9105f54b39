"""What the desk prints and stores, written out from its documented texts,
and a way to run the built program in a fresh directory."""

import os
import pwd
import shutil
import struct
import subprocess
import tempfile

PROGRAM = os.environ.get("LABDESK", "")
# Set to the wine command when PROGRAM is the Windows build.
WINE = os.environ.get("LABDESK_WINE", "")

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
NOT_FOUND = b"Can not find this person\n"
ENTRY = b"please type stu NO:\nplease type stu CLASS:\nplease type stu NAME:\nplease type begin time:\n"
ADDSTU = b"please in pu student info:\n" + ENTRY
YUAN = b"\xa3\xa4"
TIME_HINT = b"Type the time as hour:minute, for example 8:30\n"


def too_long(limit):
    return b"Too long: type at most %d bytes\n" % limit


def record(no, klass, name, begin, end=(0, 0)):
    """A record's 84 stored bytes: three NUL-padded texts, four little-endian int32."""
    return struct.pack("<20s20s28siiii", no, klass, name, begin[0], begin[1], end[0], end[1])


def shown(no, klass, name, begin, label=b"Begin time is:"):
    """A lookup's four lines for one matching slot."""
    return (b"The NO IS:" + no + b"\nThe CLASS IS:" + klass + b"\nThe NAME IS:" + name + b"\n"
            + label + b"%d:%d\n" % begin)


def bill(no, klass, name, begin, amount, sign=YUAN):
    return (b"Please input end time:\n\nBegin time is:%d:%d\n" % begin + b"Your NO IS:" + no
            + b"\nYour CLASS IS:" + klass + b"\nYour NAME IS:" + name
            + b"\nThe money you should is:" + sign + amount + b"\n")


class Result:
    def __init__(self, status, out, err, data):
        self.status, self.out, self.err, self.data = status, out, err, data


def run(stdin, data=None, prepare=None, as_nobody=False, program=None, preexec=None):
    """Runs the desk with `stdin` piped in, in a new directory holding `data` as
    jifang.txt (when given). Returns the status, both outputs and the data
    file's bytes afterwards (None when there is none, or it is no file)."""
    workdir = tempfile.mkdtemp(prefix="labdesk-e2e-")
    try:
        path = os.path.join(workdir, "jifang.txt")
        if data is not None:
            with open(path, "wb") as f:
                f.write(data)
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
        command = [wine, program] if wine else [program]
        p = subprocess.run(command, input=stdin, capture_output=True, cwd=workdir,
                           timeout=60, preexec_fn=preexec, **kwargs)
        stored = None
        if os.path.isfile(path):
            with open(path, "rb") as f:
                stored = f.read()
        out, err = p.stdout, p.stderr
        if wine:
            # The Windows C runtime ends console lines with CR LF.
            out, err = out.replace(b"\r\n", b"\n"), err.replace(b"\r\n", b"\n")
        return Result(p.returncode, out, err, stored)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
