"""The desk on file systems that lack a call a local disk has: one that
cannot rename without replacing (some network and FUSE file systems), one
that keeps no flock, and one that keeps a flock as a byte-range lock over the
whole file (SMB). Each is made by a shim preloaded into the desk, which
answers those calls as such a file system would, and notes each answer so
that the test knows the desk met it."""

import os
import shutil
import subprocess
import unittest

from desk import (ADDSTU, BACK, BYE, CLEAR, ENTER_ZOE, MENU, OTHER, PATIENCE, PROGRAM, WINE, ZOE, hold_desk_lock,
                  read_file, workdir)
from piped_test import local_time

SHIM = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

static void note(const char* what) {
  const char* log = getenv("SHIM_LOG");
  int fd = log ? open(log, O_WRONLY | O_APPEND | O_CREAT, 0600) : -1;
  if (fd < 0) return;
  if (write(fd, what, strlen(what)) < 0) {}
  close(fd);
}

static int is(const char* kind) {
  const char* fs = getenv("SHIM_FS");
  return fs && strcmp(fs, kind) == 0;
}

/* No RENAME_NOREPLACE: any flag is an invalid argument, as such a file
   system's driver answers. */
int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) {
  static int (*real)(int, const char*, int, const char*, unsigned int);
  if (!real) real = (int (*)(int, const char*, int, const char*, unsigned int))dlsym(RTLD_NEXT, "renameat2");
  if (flags != 0 && is("no-noreplace")) {
    note("renameat2 refused\n");
    errno = EINVAL;
    return -1;
  }
  return real(from_dir, from, to_dir, to, flags);
}

/* SMB's flock: a write lock over the whole file, held by another open
   description, so that it bars this description's own byte-range locks. */
static int whole[1024];

int flock(int fd, int operation) {
  static int (*real)(int, int);
  if (!real) real = (int (*)(int, int))dlsym(RTLD_NEXT, "flock");
  if (is("no-flock")) {
    note("flock refused\n");
    errno = ENOLCK;
    return -1;
  }
  if (!is("smb") || fd < 0 || fd >= 1024) return real(fd, operation);
  if (operation & LOCK_UN) {
    if (whole[fd] > 0) close(whole[fd]);
    whole[fd] = 0;
    return 0;
  }
  char path[64];
  snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  int other = open(path, ((operation & LOCK_EX) ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  struct flock all = {.l_type = (operation & LOCK_EX) ? F_WRLCK : F_RDLCK, .l_whence = SEEK_SET};
  if (other < 0 || fcntl(other, F_OFD_SETLK, &all) != 0) {
    if (other >= 0) close(other);
    errno = EWOULDBLOCK;
    return -1;
  }
  note("flock as a lock over the whole file\n");
  whole[fd] = other;
  return 0;
}
"""


@unittest.skipIf(WINE, "the shim is preloaded into the Linux desk")
@unittest.skipUnless(shutil.which("cc"), "no C compiler (cc) to build the shim with")
class LesserFileSystems(unittest.TestCase):
    def setUp(self):
        self.shim_dir = workdir(self)
        with open(os.path.join(self.shim_dir, "shim.c"), "w") as f:
            f.write(SHIM)
        subprocess.run(["cc", "-shared", "-fPIC", "-o", "shim.so", "shim.c", "-ldl"], cwd=self.shim_dir, check=True)

    def desk(self, folder, kind, stdin=b"", args=(), when_waiting=None):
        """Runs the desk in `folder` as if jifang.txt were on a file system of
        `kind`: (status, out, err, what the shim answered). `when_waiting` is
        called once the desk says that it waits for another."""
        log = os.path.join(self.shim_dir, "log-%s" % kind)
        if os.path.exists(log):
            os.remove(log)
        env = dict(os.environ, LD_PRELOAD=os.path.join(self.shim_dir, "shim.so"), SHIM_FS=kind, SHIM_LOG=log,
                   # A sanitizer's runtime would have to come first among the preloaded.
                   ASAN_OPTIONS="verify_asan_link_order=0")
        p = subprocess.Popen([PROGRAM, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, cwd=folder, env=env)
        self.addCleanup(p.kill)
        first = b""
        if when_waiting:
            p.stdin.write(stdin)
            p.stdin.close()
            p.stdin, stdin = None, None
            # The desk gives up on the lock after ten seconds and says so, so
            # that this line comes either way.
            first = p.stderr.readline()
            when_waiting()
        out, err = p.communicate(stdin, timeout=PATIENCE)
        answered = read_file(log).decode().splitlines() if os.path.exists(log) else []
        return p.returncode, out, first + err, answered

    def test_the_day_is_closed_by_a_link_where_no_rename_keeps_a_name(self):
        # Closed twice on one day: the second takes the next name, as on a
        # local disk; neither is written over.
        d = workdir(self)
        os.mkdir(os.path.join(d, "days"))
        day = local_time(2025, 3, 10, 9, 0)
        for data, name in [(ZOE, "2025-03-10.txt"), (OTHER, "2025-03-10-2.txt")]:
            with self.subTest(name=name):
                path = os.path.join(d, "jifang.txt")
                with open(path, "wb") as f:
                    f.write(data)
                os.utime(path, (day, day))
                status, out, err, answered = self.desk(d, "no-noreplace", args=("--close-day=days/",))
                self.assertIn("renameat2 refused", answered)
                self.assertEqual((status, out, err), (0, b"jifang.txt is now days/" + name.encode() + b"\n", b""))
                self.assertFalse(os.path.exists(path))
        self.assertEqual(sorted(os.listdir(os.path.join(d, "days"))), ["2025-03-10-2.txt", "2025-03-10.txt"])
        self.assertEqual(read_file(os.path.join(d, "days", "2025-03-10.txt")), ZOE)
        self.assertEqual(read_file(os.path.join(d, "days", "2025-03-10-2.txt")), OTHER)

    WAITS = b"labdesk: another desk is saving to jifang.txt; this one waits for it to finish\n"

    def test_an_append_takes_the_byte_alone_where_the_flock_cannot_serve(self):
        # Alone, it appends at once; with another desk's byte lock held, it
        # waits and says so, then appends. Where the flock is no lock at all,
        # an older desk's flock cannot be met, so that case is left out.
        for kind, answer in [("no-flock", "flock refused"), ("smb", "flock as a lock over the whole file")]:
            for held in (False, True):
                with self.subTest(kind=kind, held=held):
                    d = workdir(self)
                    path = os.path.join(d, "jifang.txt")
                    with open(path, "wb") as f:
                        f.write(OTHER)
                    holder = open(path, "ab")
                    self.addCleanup(holder.close)
                    if held:
                        hold_desk_lock(holder)
                    status, out, err, answered = self.desk(d, kind, ENTER_ZOE + b"8\n",
                                                           when_waiting=holder.close if held else None)
                    self.assertIn(answer, answered)
                    self.assertEqual(out, MENU + CLEAR + ADDSTU + b"\n" + BACK + BYE)
                    self.assertEqual((status, err, read_file(path)), (0, self.WAITS if held else b"", OTHER + ZOE))


if __name__ == "__main__":
    unittest.main()
