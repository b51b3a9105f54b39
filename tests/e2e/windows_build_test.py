"""The Windows build for whoever builds it: libxlsxwriter's source given as
a file, checked against the SHA-256 that cmake/xlsxwriter-windows.cmake
pins; and a build without it, which offers no workbook in its --help, its
usage line or its manual, run under Wine. wine_suite.py runs this."""

# Run under Wine by wine_suite.py, not as a ctest entry of its own.
CTEST_LABEL = None

import os
import re
import shutil
import subprocess
import unittest

from desk import WINE, workdir
from docs_test import check_every_option_has_its_entry, check_synopsis_is_usage

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CROSS = shutil.which("x86_64-w64-mingw32-g++")


def pinned(name):
    with open(os.path.join(SOURCE, "cmake", "xlsxwriter-windows.cmake")) as f:
        return re.search(r"^set\(LABDESK_XLSXWRITER_%s (\S+)\)$" % name, f.read(), re.M)[1]


def configure(test, *args):
    build = workdir(test, "labdesk-win-build-")
    p = subprocess.run(["cmake", "-S", SOURCE, "--preset", "windows", "-B", build, *args],
                       capture_output=True, timeout=300)
    return build, p


@unittest.skipUnless(CROSS, "needs the mingw-w64 cross compiler")
class SourceGivenAsAFile(unittest.TestCase):
    def test_a_file_that_is_not_the_pinned_source_stops_the_configure(self):
        scratch = workdir(self, "labdesk-win-source-")
        other = os.path.join(scratch, "libxlsxwriter_%s.orig.tar.gz" % pinned("DEBIAN_VERSION").split("-")[0])
        with open(other, "wb") as f:
            f.write(b"not the source\n")
        for given, said in [(other, b"is not the libxlsxwriter %s source pinned" % pinned("DEBIAN_VERSION").encode()),
                            (os.path.join(scratch, "missing.tar.gz"), b"is no file")]:
            with self.subTest(given=given):
                _, p = configure(self, "-DLABDESK_XLSXWRITER_SOURCE=" + given)
                self.assertNotEqual(p.returncode, 0)
                stderr = b" ".join(p.stderr.split())
                self.assertIn(b"LABDESK_XLSXWRITER_SOURCE: " + given.encode() + b" " + said, stderr)
                if given == other:
                    self.assertIn(pinned("SHA256").encode(), stderr)

    def test_the_pinned_source_given_as_a_file_is_the_one_built(self):
        name = "libxlsxwriter_%s.orig.tar.gz" % pinned("DEBIAN_VERSION").split("-")[0]
        fetched = os.path.join(SOURCE, "third_party", name)
        if not os.path.isfile(fetched):
            self.skipTest("no libxlsxwriter source in third_party/ (cmake/fetch-xlsxwriter-source)")
        elsewhere = os.path.join(workdir(self, "labdesk-win-source-"), name)
        shutil.copy(fetched, elsewhere)
        build, p = configure(self, "-DLABDESK_XLSXWRITER_SOURCE=" + elsewhere)
        self.assertEqual(p.returncode, 0, p.stderr[-2000:])
        self.assertNotIn(b"--xlsx is not built", p.stdout)
        # The file unpacked is the one given, not the one in third_party/.
        stamp = os.path.join(build, "xlsxwriter-build", "src", "xlsxwriter_windows-stamp",
                             "extract-xlsxwriter_windows.cmake")
        with open(stamp, "rb") as f:
            extract = f.read()
        self.assertIn(elsewhere.encode(), extract)
        self.assertNotIn(fetched.encode(), extract)


@unittest.skipUnless(CROSS and WINE and shutil.which("man"), "needs the cross compiler, man (man-db) and Wine")
class WithoutTheWorkbook(unittest.TestCase):
    def test_neither_the_help_nor_the_manual_offers_the_workbook(self):
        build, p = configure(self, "-DLABDESK_XLSX=OFF")
        self.assertEqual(p.returncode, 0, p.stderr[-2000:])
        subprocess.run(["cmake", "--build", build, "-j", "6", "--target", "labdesk-records", "labdesk_docs"],
                       check=True, stdout=subprocess.DEVNULL, timeout=900)
        program = os.path.join(build, "labdesk-records.exe")
        shown = subprocess.run([WINE, program, "--help"], capture_output=True, timeout=300)
        help_text = shown.stdout.replace(b"\r\n", b"\n").decode()
        with open(os.path.join(build, "labdesk-records.txt"), "rb") as f:
            manual = f.read().replace(b"\r\n", b"\n").decode()
        self.assertIn("--check", help_text)
        self.assertNotIn("--xlsx", help_text)
        self.assertNotIn("xlsx", manual)
        check_synopsis_is_usage(self, manual, help_text)
        check_every_option_has_its_entry(self, manual, help_text)
        with open(os.path.join(build, "README.txt"), "rb") as f:
            self.assertIn(b"This build writes CSV only", f.read())
        given = subprocess.run([WINE, program, "--xlsx=week.xlsx"], capture_output=True, cwd=build, timeout=300)
        self.assertEqual(given.returncode, 2)
        self.assertIn(b"built without libxlsxwriter: it writes CSV only", given.stderr)


if __name__ == "__main__":
    unittest.main()
