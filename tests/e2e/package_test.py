"""What `cmake --install` and the Debian package put where, and that the
programs they install run a short piped session."""

import gzip
import os
import shutil
import subprocess
import tempfile
import unittest

from desk import PATIENCE, ADDSTU, BACK, BYE, CLEAR, MENU, ZOE, ctest_entry

CTEST_LABEL = "package"

BUILD = os.environ.get("LABDESK_BUILD_DIR", "")
VERSION = os.environ.get("LABDESK_VERSION", "")
# Empty when labdesk-records was not built (no iconv): then it is not installed either.
RECORDS_BUILT = bool(os.environ.get("LABDESK_RECORDS", ""))
# A sanitizer or fuzzer build links its instrumentation's runtimes, the C++
# one among them with clang: no package is ever made from one.
INSTRUMENTED = os.environ.get("LABDESK_INSTRUMENTED", "") not in ("", "OFF", "0")
PROGRAMS = ["labdesk", "labdesk-records"] if RECORDS_BUILT else ["labdesk"]
# What is installed beside the programs, under the prefix.
DOCS = ["share/doc/labdesk/README.md", "share/doc/labdesk/design.md", "share/doc/labdesk/hacking.md",
        "share/doc/labdesk/changelog.gz", "share/doc/labdesk/copyright"]
MAN_PAGES = ["share/man/man1/%s.1.gz" % name for name in PROGRAMS]

SESSION = b"6 A1 CS1 Zoe 8:30\n8\n"
TRANSCRIPT = MENU + CLEAR + ADDSTU + b"\n" + BACK + BYE


class Installed(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="labdesk-package-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def check_programs_run(self, bin_dir):
        work = os.path.join(self.dir, "work")
        os.makedirs(work, exist_ok=True)
        p = subprocess.run([os.path.join(bin_dir, "labdesk")], input=SESSION, capture_output=True,
                           cwd=work, timeout=PATIENCE)
        self.assertEqual((p.returncode, p.stdout, p.stderr), (0, TRANSCRIPT, b""))
        with open(os.path.join(work, "jifang.txt"), "rb") as f:
            self.assertEqual(f.read(), ZOE)
        if not RECORDS_BUILT:
            return
        p = subprocess.run([os.path.join(bin_dir, "labdesk-records"), "--check"], capture_output=True,
                           cwd=work, timeout=PATIENCE)
        self.assertEqual((p.returncode, p.stdout), (0, b"1 file: 1 record, 1 stay, 1 unbilled; nothing needs attention\n"))

    def test_cmake_install_puts_the_programs_in_bin_and_the_docs_in_share(self):
        prefix = os.path.join(self.dir, "prefix")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        for path in ["bin/" + name for name in PROGRAMS] + DOCS + MAN_PAGES:
            self.assertTrue(os.path.isfile(os.path.join(prefix, path)), path)
        self.check_programs_run(os.path.join(prefix, "bin"))
        # The man pages read as man pages, and say the version.
        for page in MAN_PAGES:
            with gzip.open(os.path.join(prefix, page), "rb") as f:
                roff = f.read()
            self.assertTrue(roff.startswith(b".TH "), page)
            self.assertIn(b'"labdesk ' + VERSION.encode() + b'"', roff.splitlines()[0])
            if shutil.which("man"):
                shown = subprocess.run(["man", "-l", os.path.join(prefix, page)], capture_output=True,
                                       env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING=""),
                                       timeout=PATIENCE)
                self.assertEqual(shown.returncode, 0, shown.stderr)
                self.assertIn(b"EXIT STATUS", shown.stdout)

    @unittest.skipUnless(shutil.which("cpack") and shutil.which("dpkg-deb") and shutil.which("dpkg-shlibdeps"),
                         "cpack, dpkg-deb or dpkg-shlibdeps (dpkg-dev) is not installed")
    @ctest_entry("debian")
    @unittest.skipIf(INSTRUMENTED, "packages are made from plain builds, and this one is instrumented "
                                   "(LABDESK_SANITIZE or LABDESK_FUZZ)")
    def test_the_debian_package(self):
        out = os.path.join(self.dir, "out")
        subprocess.run(["cpack", "-G", "DEB", "-B", out], cwd=BUILD, check=True, stdout=subprocess.DEVNULL)
        arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                              check=True).stdout.strip()
        deb = os.path.join(out, "labdesk_%s_%s.deb" % (VERSION, arch))
        self.assertTrue(os.path.isfile(deb), os.listdir(out))

        contents = subprocess.run(["dpkg-deb", "--contents", deb], capture_output=True, text=True,
                                  check=True).stdout
        files = sorted(line.split()[-1] for line in contents.splitlines() if not line.startswith("d"))
        self.assertEqual(files, sorted(["./usr/bin/" + name for name in PROGRAMS]
                                       + ["./usr/" + path for path in DOCS + MAN_PAGES]))
        for line in contents.splitlines():
            if line.endswith(("/labdesk", "/labdesk-records")):
                self.assertTrue(line.startswith("-rwxr-xr-x root/root"), line)

        def field(name):
            return subprocess.run(["dpkg-deb", "-f", deb, name], capture_output=True, text=True,
                                  check=True).stdout.strip()

        self.assertEqual((field("Package"), field("Version"), field("Architecture")),
                         ("labdesk", VERSION, arch))
        self.assertRegex(field("Maintainer"), r"^[^<>]+ <[^<>@\s]+@[^<>@\s]+>$")
        self.assertRegex(field("Depends"), r"(^|, )libc6 \(>= [\d.]+\)")
        self.assertNotIn("libstdc++", field("Depends"))
        if shutil.which("lintian"):
            said = subprocess.run(["lintian", "--pedantic", deb], capture_output=True, text=True, timeout=600)
            errors_and_warnings = [line for line in said.stdout.splitlines() if line[:2] in ("E:", "W:")]
            self.assertEqual(errors_and_warnings, [], said.stdout)

        root = os.path.join(self.dir, "root")
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
        self.check_programs_run(os.path.join(root, "usr", "bin"))


if __name__ == "__main__":
    unittest.main()
