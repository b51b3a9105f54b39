"""What README.md shows, replayed: its first session at the desk, typed into
the built program in a pseudo-terminal from an empty folder and compared
byte for byte; the owner's commands after it; and its two commands, the
test command being the one CI runs."""

import os
import re
import shutil
import subprocess
import time
import unittest

from desk import COVERAGE, ENTER_ZOE, OTHER, PROGRAM, RECORDS, ZOE, ctest_entry, put_file, workdir
from terminal_test import CLEAR, PROMPT, Terminal

CTEST_LABEL = "tty"
# Why what runs labdesk-records is skipped where it was not built.
NO_RECORDS = "needs labdesk-records, which is built only with iconv"

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
# How the README's session marks a clearing of the screen, which a terminal
# shows as nothing at all.
CLEARED = b"~~~~ the screen is cleared ~~~~\n"


def readme():
    with open(os.path.join(SOURCE, "README.md"), "rb") as f:
        return f.read()


def block(text, heading, fence):
    """The first fenced block of kind FENCE after HEADING."""
    start = text.index(b"\n" + heading + b"\n")
    opening = b"\n```" + fence + b"\n"
    begin = text.index(opening, start) + len(opening)
    return text[begin:text.index(b"\n```\n", begin) + 1]


def waiting_for_input(pid):
    """Whether the program sleeps (in its read of the terminal, as nothing else
    makes it sleep), rather than still printing."""
    with open(f"/proc/{pid}/stat", "rb") as f:
        return f.read().rsplit(b")", 1)[1].split()[0] == b"S"


def quiet(t, seconds=0.3):
    """Collects the screen until the program has printed nothing for SECONDS
    and waits for input, or has ended."""
    while True:
        before = len(t.seen)
        t.settle(seconds)
        if len(t.seen) == before and (t.proc.poll() is not None or waiting_for_input(t.proc.pid)):
            return


@unittest.skipUnless(os.path.exists("/proc/self/stat"), "needs /proc to tell when the desk waits")
@unittest.skipIf(COVERAGE, "a coverage build's counters may write on the terminal the session is compared on")
class FirstSession(unittest.TestCase):
    def test_the_readme_session_is_what_the_desk_shows_from_an_empty_folder(self):
        # Each answer is the line the README shows where the desk waits; at a
        # pause a key is pressed, which the terminal does not echo.
        expected = block(readme(), b"## A first session", b"text")
        t = Terminal("C.UTF-8")
        self.addCleanup(t.close)
        self.assertEqual(os.listdir(t.dir), [])

        def screen():
            return t.seen.replace(b"\r\n", b"\n").replace(CLEAR, CLEARED)

        for _ in range(100):
            quiet(t)
            shown = screen()
            if t.proc.poll() is not None:
                break
            self.assertEqual(shown, expected[:len(shown)], "the desk parted from the README here")
            if shown.endswith(PROMPT):
                t.type(b" ")
                continue
            rest = expected[len(shown):]
            self.assertIn(b"\n", rest, "the desk waits for input after the README's session ended")
            t.type(rest[:rest.index(b"\n") + 1])
        self.assertEqual(t.wait(), 0)
        t.settle(0.1)
        self.assertEqual(screen(), expected)
        with self.subTest("the owner's commands"):
            if not RECORDS:
                self.skipTest(NO_RECORDS)
            self.owner_commands(t.dir)
        with self.subTest("a day in the room"):
            if not RECORDS:
                self.skipTest(NO_RECORDS)
            self.a_day(t.dir)

    def console(self, folder, heading, count):
        """Runs the "$ command" lines of the console block after HEADING in
        FOLDER, as the README runs them in the clone, each to print what
        follows it there."""
        pieces = re.split(rb"^\$ (.*)\n", block(readme(), heading, b"console"), flags=re.M)
        self.assertEqual(pieces[0], b"")
        self.assertEqual(len(pieces), 1 + 2 * count, "%d commands" % count)
        build = os.path.join(folder, "build")
        if not os.path.exists(build):
            os.symlink(os.path.dirname(RECORDS), build)
        env = {"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8"}
        for command, output in zip(pieces[1::2], pieces[2::2]):
            with self.subTest(command=command):
                self.assertRegex(command, rb"^(\./build/labdesk(-records)?( |$)|mkdir )")
                p = subprocess.run(["sh", "-c", command], cwd=folder, env=env,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                self.assertEqual((p.returncode, p.stdout, p.stderr), (0, output, b""))

    def owner_commands(self, folder):
        self.console(folder, b"## The owner's first three commands", 3)
        with open(os.path.join(folder, "report.html"), "rb") as f:
            self.assertTrue(f.read().startswith(b"<!DOCTYPE html>"))

    def a_day(self, folder):
        # The desk as a room starts it finds Zoe unbilled, and the bill it
        # then makes is saved; the answers are those the README names.
        text = readme()
        said = re.search(rb"\n    (labdesk: stays with no saved bill.*\n)", text).group(1)
        desk = subprocess.run([PROGRAM, "--save-bills", "--resume"], input=b"5\n2024017\n10:05\n10:05\n8\n",
                              cwd=folder, capture_output=True, env={"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8"})
        self.assertEqual((desk.returncode, desk.stderr), (0, said))
        # The day file is named for the day of its last change: the README's.
        day = re.search(rb"days/(\d{4})-(\d\d)-(\d\d)\.txt", text).groups()
        noon = time.mktime((*map(int, day), 12, 0, 0, 0, 0, -1))
        os.utime(os.path.join(folder, "jifang.txt"), (noon, noon))
        self.console(folder, b"## A day in the room", 3)


# The man pages as the build under test installs them.
BUILD_MAN = os.path.join(os.environ.get("LABDESK_BUILD_DIR", ""), "man")


def man_page(name, folder=BUILD_MAN):
    """The man page of `folder` (its .in when there is none) as man shows it,
    in lines wide enough for any synopsis."""
    path = os.path.join(folder, name + ".1")
    if not os.path.isfile(path):
        path = os.path.join(SOURCE, "man", name + ".1.in")
    p = subprocess.run(["man", "-l", path],
                       env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "MANWIDTH": "250",
                            "LC_ALL": "C.UTF-8", "MAN_KEEP_FORMATTING": ""},
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True)
    return p.stdout.decode()


def section(page, title):
    return page.split("\n" + title + "\n", 1)[1].split("\n\n", 1)[0] if title == "SYNOPSIS" else \
        re.split(r"\n[A-Z][A-Z ]+\n", page.split("\n" + title + "\n", 1)[1], maxsplit=1)[0]


def words(text):
    """TEXT with its spaces made one, and none around a bar: the man page may
    space the alternatives of a group, which the usage line packs."""
    return re.sub(r" ?\| ?", "|", " ".join(text.split()))


def help_of(program):
    return subprocess.run([program, "--help"], stdout=subprocess.PIPE, check=True).stdout.decode()


def check_synopsis_is_usage(test, page, help_text):
    usage = help_text.split("\n\n", 1)[0]
    usage = "".join(line for line in usage.splitlines(keepends=True) if line.startswith(("Usage: ", " ")))
    test.assertEqual(words(section(page, "SYNOPSIS")), words(usage.replace("Usage: ", "", 1)))


def check_every_option_has_its_entry(test, page, help_text):
    options = re.findall(r"^  (--[a-z-]+)", help_text, flags=re.M)
    test.assertIn("--version", options)
    described = section(page, "OPTIONS")
    for option in options:
        # An entry's head begins a line of its own, at the section's indent.
        test.assertRegex(described, r"(?m)^       " + re.escape(option) + r"\b", option)


@unittest.skipUnless(shutil.which("man"), "needs man (man-db) to read the man pages")
class ManPages(unittest.TestCase):
    """The man pages' synopses are the programs' usage lines, which
    labdesk-records makes from its table of options; and every option that
    --help names has its entry in the man page."""

    def programs(self):
        return [("labdesk", PROGRAM)] + ([("labdesk-records", RECORDS)] if RECORDS else [])

    def test_the_synopsis_is_the_usage(self):
        for name, program in self.programs():
            with self.subTest(name):
                check_synopsis_is_usage(self, man_page(name), help_of(program))

    def test_every_option_of_the_help_has_its_entry(self):
        for name, program in self.programs():
            with self.subTest(name):
                check_every_option_has_its_entry(self, man_page(name), help_of(program))

    @unittest.skipUnless(RECORDS, NO_RECORDS)
    @unittest.skipUnless(os.environ.get("LABDESK_WORKBOOKS", "") in ("1", "ON", "TRUE"),
                         "labdesk-records was built without libxlsxwriter")
    def test_the_help_names_the_workbooks_sheets_as_the_man_page_does(self):
        def sheets(text):
            named = re.search(r"with the sheets ((?:\w+, )*\w+ and \w+)", words(text))
            return named.group(1) if named else words(text)[:300]

        described = section(man_page("labdesk-records"), "OPTIONS").split("--xlsx=FILE", 1)[1]
        self.assertEqual(sheets(help_of(RECORDS)), sheets(described))

    def test_the_examples_run(self):
        # Each page's examples in turn, in one folder that holds what they name.
        workbooks = os.environ.get("LABDESK_WORKBOOKS", "") in ("1", "ON", "TRUE")
        for name, program in self.programs():
            with self.subTest(name):
                folder = workdir(self, "labdesk-examples-")
                for room in ("days", "east", "west"):
                    os.mkdir(os.path.join(folder, room))
                for file, data in (("day.txt", ENTER_ZOE + b"8\n"), ("mon.txt", OTHER + ZOE), ("tue.txt", ZOE),
                                   ("days/2026-09-07.txt", ZOE), ("east/2026-09-07.txt", OTHER + ZOE),
                                   ("west/2026-09-08.txt", ZOE)):
                    put_file(folder, file, data)
                bin_dir = os.path.join(folder, "bin")
                os.mkdir(bin_dir)
                os.symlink(PROGRAM, os.path.join(bin_dir, "labdesk"))
                if RECORDS:
                    os.symlink(RECORDS, os.path.join(bin_dir, "labdesk-records"))
                examples = re.findall(r"^ {14}((?:labdesk|labdesk-records) .*)$",
                                      section(man_page(name), "EXAMPLES"), flags=re.M)
                self.assertGreaterEqual(len(examples), 4)
                for command in examples:
                    if "--xlsx" in command and not workbooks:
                        continue
                    if "labdesk-records" in command and not RECORDS:
                        with self.subTest(command=command):
                            self.skipTest(NO_RECORDS)
                        continue
                    p = subprocess.run(["sh", "-c", command], cwd=folder, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                       env={"PATH": bin_dir + ":/usr/bin:/bin", "LC_ALL": "C.UTF-8"})
                    self.assertEqual(p.returncode, 0, (command, p.stderr))
                    if command.startswith("labdesk-records") and ">" not in command and "--xlsx" not in command:
                        self.assertTrue(p.stdout, command)


@ctest_entry("without_workbooks")
@unittest.skipUnless(RECORDS and shutil.which("man"), "needs labdesk-records and man (man-db)")
class WithoutTheWorkbookLibrary(unittest.TestCase):
    """A build without libxlsxwriter (-DLABDESK_XLSX=OFF stands for a machine
    that lacks it) offers no workbook: neither its --help, its usage line nor
    the man page it installs names --xlsx, and they still agree."""

    def test_neither_the_help_nor_the_man_page_offers_the_workbook(self):
        build = workdir(self, "labdesk-no-workbook-")
        subprocess.run(["cmake", "-S", SOURCE, "-B", build, "-DLABDESK_XLSX=OFF", "-DBUILD_TESTING=OFF"],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", build, "-j", "6", "--target", "labdesk-records", "labdesk_docs"],
                       check=True, stdout=subprocess.DEVNULL)
        program = os.path.join(build, "labdesk-records")
        help_text = help_of(program)
        page = man_page("labdesk-records", os.path.join(build, "man"))
        self.assertNotIn("--xlsx", help_text)
        self.assertNotIn("xlsx", page)
        self.assertIn("--check", section(page, "SYNOPSIS"))
        check_synopsis_is_usage(self, page, help_text)
        check_every_option_has_its_entry(self, page, help_text)
        # Given anyway, it says why it writes nothing.
        p = subprocess.run([program, "--xlsx=week.xlsx"], cwd=build, capture_output=True)
        self.assertEqual((p.returncode, p.stdout), (2, b""))
        self.assertIn(b"built without libxlsxwriter: it writes CSV only", p.stderr)


class Commands(unittest.TestCase):
    def test_ci_runs_the_readme_test_command(self):
        # The README's two commands are its indented lines that begin with cmake.
        start, test = re.findall(rb"^    (cmake .*)$", readme(), flags=re.M)
        self.assertTrue(test.endswith(b"&& ctest --preset default"), test)
        with open(os.path.join(SOURCE, ".ci", "run"), "rb") as f:
            self.assertIn(b"\n" + test + b"\n", f.read())

    def test_the_packages_for_every_test_are_those_ci_installs(self):
        line = re.search(rb"^    apt-get install -y (.*)$", readme(), flags=re.M).group(1).split()
        with open(os.path.join(SOURCE, ".ci", "run"), "rb") as f:
            installed = {name for group in re.findall(rb"need\+=\(([^)]*)\)", f.read()) for name in group.split()}
        self.assertEqual(set(line) - installed, set())

    def test_the_named_files_are_those_the_build_makes(self):
        # The built man pages, and the package and zip of this version.
        text = readme().decode()
        for page in re.findall(r"man -l (build/\S+)`", text):
            with self.subTest(page):
                if "labdesk-records" in page and not RECORDS:
                    self.skipTest(NO_RECORDS)
                self.assertTrue(os.path.isfile(os.path.join(os.environ["LABDESK_BUILD_DIR"], page[len("build/"):])))
        version = os.environ["LABDESK_VERSION"]
        self.assertIn("labdesk_%s_amd64.deb" % version, text)
        self.assertIn("labdesk-%s-win64.zip" % version, text)
        self.assertEqual(len(re.findall(r"labdesk_[0-9.]+_amd64\.deb|labdesk-[0-9.]+-win64\.zip", text)), 2)


if __name__ == "__main__":
    unittest.main()
