"""labdesk-records on folders: the days found in them, and what it cannot read."""

import os
import pwd
import resource
import shutil
import subprocess
import unittest

from desk import COVERAGE, RECORDS, ZOE
from tool import INSTRUMENTED, Tool, WORKBOOKS


class FolderWalks(Tool):
    """--recursive over links back into the folder and into a large tree,
    under a cap of time and memory that an endless walk meets, and a folder
    whose files another user cannot reach."""

    def walk(self, *args, user=None, program=RECORDS):
        """The status, standard error and peak memory (KiB) of a run, which
        its own end bounds: a walk with no end meets the caps and is killed."""
        def capped():
            resource.setrlimit(resource.RLIMIT_CPU, (60, 60))
            if not INSTRUMENTED:  # the sanitizers reserve terabytes of address space
                resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))
        users = dict(user=user, group="nogroup", extra_groups=[]) if user is not None else {}
        p = subprocess.Popen([program, *args], cwd=self.dir, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             preexec_fn=capped, **users)
        err = p.stderr.read()
        p.stderr.close()
        _, status, usage = os.wait4(p.pid, 0)
        p.returncode = os.waitstatus_to_exitcode(status)
        return p.returncode, err, usage.ru_maxrss

    def test_links_back_to_the_folder_are_followed_once(self):
        os.mkdir(os.path.join(self.dir, "days"))
        self.put("days/2025-03-10.txt", ZOE)
        for name in ("again", "twice"):
            os.symlink(".", os.path.join(self.dir, "days", name))
        status, err, _ = self.walk("--summary=total", "--recursive", "days")
        self.assertEqual((status, err), (0, b"labdesk-records: days/again: is left out: a link to the folder days, read once\n"
                                            b"labdesk-records: days/twice: is left out: a link to the folder days, read once\n"))

    @unittest.skipUnless(os.path.isdir("/usr/share"), "no /usr/share to link to")
    def test_a_link_to_a_large_tree_is_walked_once_in_little_memory(self):
        os.mkdir(os.path.join(self.dir, "days"))
        self.put("days/2025-03-10.txt", ZOE)
        os.symlink(".", os.path.join(self.dir, "days", "again"))
        os.symlink("/usr", os.path.join(self.dir, "days", "usr"))
        status, err, peak = self.walk("--summary=total", "--recursive", "days")
        self.assertIn(status, (0, 2), err[-2000:])  # /usr may hold links to nothing
        lines = err.splitlines()
        self.assertIn(b"labdesk-records: days/again: is left out: a link to the folder days, read once", lines)
        # Of all /usr holds, a thousand lines are named and the rest counted.
        self.assertLessEqual(len(lines), 1001 + 1)
        self.assertRegex(lines[-1], rb"^labdesk-records: days: \d+ more in it are left out, not named one by one$")
        self.assertLess(peak, 256 * 1024)

    def test_a_days_file_past_the_longest_path_is_an_error(self):
        # Folders of 200-letter names, deeper than a path may be long.
        os.mkdir(self.path("days"))
        self.put("days/2025-03-10.txt", ZOE)
        here = os.open(self.path("days"), os.O_RDONLY)
        depth = 0
        try:
            while depth * 201 < os.pathconf(self.dir, "PC_PATH_MAX"):
                os.mkdir("f" * 200, dir_fd=here)
                deeper = os.open("f" * 200, os.O_RDONLY, dir_fd=here)
                os.close(here)
                here, depth = deeper, depth + 1
            with open(os.open("2025-03-11.txt", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=here), "wb") as f:
                f.write(ZOE)
        finally:
            os.close(here)
        self.addCleanup(subprocess.run, ["rm", "-rf", self.path("days")])
        status, err, _ = self.walk("--summary=total", "--recursive", "days")
        self.assertEqual(status, 2)
        self.assertRegex(err, rb"^labdesk-records: days/(f{200}/)+(f{200}|2025-03-11\.txt): is left out: File name too"
                              rb" long\n$")

    def test_a_folder_another_user_cannot_search_is_an_error(self):
        if os.geteuid() != 0:
            self.skipTest("the folder's owner and the reader must differ: needs root")
        if COVERAGE:
            self.skipTest("the program built for coverage, run as nobody, says on standard error that it "
                          "cannot write its line counts")
        os.chmod(self.dir, 0o777)
        program = shutil.copy(RECORDS, os.path.join(self.dir, "labdesk-records"))
        os.chmod(program, 0o755)
        days = os.path.join(self.dir, "days")
        os.mkdir(days)
        self.put("days/2025-03-10.txt", ZOE)
        self.put("days/2025-03-11.txt", ZOE)
        os.chmod(days, 0o644)  # listed, but no file in it opened
        nobody = pwd.getpwnam("nobody").pw_uid
        denied = (b"labdesk-records: days/2025-03-10.txt: is left out: Permission denied\n"
                  b"labdesk-records: days/2025-03-11.txt: is left out: Permission denied\n")
        for args in [("--summary=total", "days"), ("--check", "--recursive", "days")]:
            with self.subTest(args=args):
                status, err, _ = self.walk(*args, user=nobody, program=program)
                self.assertEqual((status, err), (2, denied))
        if WORKBOOKS:
            os.chmod(days, 0o755)
            self.assertEqual(self.records("--xlsx=keep.xlsx", "days").status, 0)
            os.chmod(self.path("keep.xlsx"), 0o666)
            book = self.read("keep.xlsx")
            os.chmod(days, 0o644)
            status, err, _ = self.walk("--xlsx=keep.xlsx", "days", user=nobody, program=program)
            self.assertEqual((status, err), (2, denied + b"labdesk-records: keep.xlsx: not every file was read: nothing"
                                                           b" was written, and the old workbook is kept as it was\n"))
            self.assertEqual(self.read("keep.xlsx"), book)


if __name__ == "__main__":
    unittest.main()
