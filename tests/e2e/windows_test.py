"""The Windows build under Wine against the Linux build: for the same
sessions, the same data file bytes, and the same transcript once CR LF is
read as LF. wine_suite.py runs this with both programs named."""

# Run under Wine by wine_suite.py, not as a ctest entry of its own.
CTEST_LABEL = None

import os
import random
import re
import subprocess
import threading
import unittest
import zipfile

from desk import (PATIENCE, ADDSTU, CANNOT_WRITE, OPENPYXL, PAUSE, PROGRAM, RECORD_SIZE, WINE, close_days_while_desks_append,
                  numbers_in, put_file, read_file, record, repaired, run, students, typed, workbook_cells,
                  workdir)
from random_sessions_test import Session

LINUX_PROGRAM = os.environ.get("LABDESK_LINUX", "")
SESSIONS = 40


@unittest.skipUnless(WINE and LINUX_PROGRAM, "needs the Windows build under Wine and the Linux build")
class SameAsLinux(unittest.TestCase):
    def test_generated_sessions_give_the_same_bytes(self):
        rng = random.Random(3)
        other = record(b"B7", b"EE2", b"Ann", (9, 5), (10, 0))
        pools = ([b"A1", b"A2", b"B7", b"\xd5\xc5"], [b"CS1", b"EE2"],
                 [b"Zoe", b"Ann", b"\xd5\xc5\xce\xb0"])
        for n in range(SESSIONS):
            data = rng.choice([None, other])
            session = Session(rng, data)
            # Enough appends (choices 6 and 7) that most sessions leave a file behind.
            session.build(rng.choice([5, 15, 40]), pools)
            stdin, _, _, _, _ = session.expected(close=rng.random() < 0.7)
            with self.subTest(session=n, stdin=stdin[:200]):
                windows = run(stdin, data=data)
                linux = run(stdin, data=data, program=LINUX_PROGRAM)
                self.assertEqual(windows.data, linux.data)
                self.assertEqual(windows.out, linux.out)
                self.assertEqual((windows.status, windows.err), (linux.status, linux.err))


@unittest.skipUnless(WINE, "needs the Windows build under Wine")
class SharedFile(unittest.TestCase):
    """The Windows side of the data file's lock and repair, as Wine gives them."""

    def test_a_torn_tail_is_cut_off_before_the_next_append(self):
        zoe = record(b"A1", b"CS1", b"Zoe", (8, 30))
        r = run(b"6 A1 CS1 Zoe 8:30\n8\n", data=zoe + zoe[:30])
        self.assertIn(ADDSTU + repaired(30) + b"\n" + PAUSE, r.out)
        self.assertEqual(r.data, zoe + zoe)

    def test_desks_appending_at_once_keep_every_record_once(self):
        directory = workdir(self, "labdesk-wine-")
        outs = {}

        def desk(d):
            stdin = typed(students(no=b"w%dn%%d" % d, name=b"S"), then=b"8\n")
            outs[d] = subprocess.run([WINE, PROGRAM], input=stdin, capture_output=True, cwd=directory,
                                     timeout=300).stdout

        threads = [threading.Thread(target=desk, args=(d,)) for d in range(4)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        for d, out in outs.items():
            self.assertEqual(out.count(ADDSTU.replace(b"\n", b"\r\n") + b"\r\n" + PAUSE[:-1]), 30,
                             out[-500:])
            self.assertNotIn(CANNOT_WRITE, out)
        data = read_file(os.path.join(directory, "jifang.txt"))
        self.assertEqual(len(data), 4 * 30 * RECORD_SIZE)
        self.assertEqual(numbers_in(data), {b"w%dn%d" % (d, k): 1 for d in range(4) for k in range(30)})


    @unittest.skipUnless(LINUX_PROGRAM, "needs the Linux build too")
    def test_linux_and_windows_desks_on_one_file_honour_one_lock(self):
        # Two Windows desks under Wine and two Linux desks append at once, and
        # the Linux ones are killed now and then in the middle of it. Every
        # record a desk said it saved must be in the file once, and nothing in
        # the file may be torn: the two systems' locks meet on one byte.
        directory = workdir(self, "labdesk-mixed-")
        saved_said = "please type begin time:\n\n"
        said = {}
        kills = []
        lock = threading.Lock()

        def desk(name, command, rounds, rng):
            for r in range(rounds):
                seated = students(no=b"%sr%dn%%d" % (name, r), name=b"S")
                numbers = [no for no, *_ in seated]
                stdin = typed(seated, then=b"8\n")
                p = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, cwd=directory)
                # Every other Linux session is killed at some moment of its appends.
                killed = None
                if command[0] == LINUX_PROGRAM and r % 2:
                    killed = threading.Timer(rng.uniform(0.0005, 0.01), p.kill)
                    killed.start()
                out, _ = p.communicate(stdin, timeout=300)
                if killed:
                    killed.cancel()
                # What the desk said before it ended, however it ended.
                reports = out.replace(b"\r\n", b"\n").decode("latin-1").count(saved_said)
                with lock:
                    said[(name, r)] = numbers[:reports]
                    if p.returncode < 0:
                        kills.append(name)

        desks = [threading.Thread(target=desk, args=(b"W%d" % d, [WINE, PROGRAM], 2, random.Random(d)))
                 for d in range(2)]
        desks += [threading.Thread(target=desk, args=(b"L%d" % d, [LINUX_PROGRAM], 20, random.Random(9 + d)))
                  for d in range(2)]
        for t in desks:
            t.start()
        for t in desks:
            t.join()
        # One more append by a Linux desk cuts off what a kill tore.
        subprocess.run([LINUX_PROGRAM], input=b"6 last C S 9:00\n8\n", cwd=directory, capture_output=True,
                       timeout=PATIENCE, check=True)
        data = read_file(os.path.join(directory, "jifang.txt"))
        self.assertEqual(len(data) % RECORD_SIZE, 0)
        found = numbers_in(data)
        saved = [no for numbers in said.values() for no in numbers]
        lost = [no for no in saved if found.get(no) != 1]
        print("\n2 Windows and 2 Linux desks, %d kills: %d records said saved, %d in the file, %d lost"
              % (len(kills), len(saved), len(data) // RECORD_SIZE, len(lost)))
        self.assertEqual(lost, [])
        self.assertTrue(all(no.startswith((b"W", b"L", b"last")) for no in found), found)


    @unittest.skipUnless(LINUX_PROGRAM, "needs the Linux build too")
    def test_days_closed_while_windows_and_linux_desks_append_lose_no_record(self):
        # The Windows close, with Windows desks waiting on the file it moves
        # and Linux desks killed now and then.
        directory = workdir(self, "labdesk-wine-close-")
        desks = [(b"W%d" % d, [WINE, PROGRAM], 2, False) for d in range(2)]
        desks += [(b"L%d" % d, [LINUX_PROGRAM], 10, True) for d in range(2)]
        told, closed = close_days_while_desks_append(self, directory, desks, [WINE, PROGRAM, "--close-day=days"],
                                                     random.Random(5))
        print("\n2 Windows and 2 Linux desks, Windows closes: %d records told saved, %d days closed" % (told, closed))
        self.assertGreater(closed, 1)


LINUX_RECORDS = os.environ.get("LABDESK_LINUX_RECORDS", "")
WINDOWS_RECORDS = os.environ.get("LABDESK_RECORDS", "")


@unittest.skipUnless(WINE and LINUX_RECORDS and WINDOWS_RECORDS,
                     "needs labdesk-records.exe under Wine and the Linux labdesk-records (built only with iconv)")
class RecordsSameAsLinux(unittest.TestCase):
    def test_the_same_csv_and_stays_for_the_same_files(self):
        directory = workdir(self, "labdesk-wine-records-")
        zhang = "张伟".encode("gbk")
        data = (record(b"B7", b"EE2", b"Ann", (9, 5), (11, 40)) + record(b"A1", b"CS1", zhang, (8, 30))
                + record(b"A1", b"CS1", zhang, (8, 30), (10, 5)) + record(b"A2", b"CS1", "李".encode(), (8, 0))
                + record(b"A3", b"C,1", b"Bo\xff", (25, 0), (8, 0)))
        for name, content in [("mon", data), ("tue", data[:84 * 3] + data[:40])]:
            put_file(directory, name, content)
        for args in [("--csv",), ("--stays", "--csv"), ("--summary=day", "--csv"), ("--summary",), ("--stays",), ("--check",),
                     ("--csv", "--encoding=bytes"), ("--report",)]:
            with self.subTest(args=args):
                windows = subprocess.run([WINE, WINDOWS_RECORDS, *args, "mon", "tue"], capture_output=True,
                                         cwd=directory, timeout=300)
                linux = subprocess.run([LINUX_RECORDS, *args, "mon", "tue"], capture_output=True,
                                       cwd=directory, timeout=PATIENCE)
                self.assertEqual(windows.stdout, linux.stdout)
                self.assertEqual(windows.stderr.replace(b"\r\n", b"\n"), linux.stderr)
                self.assertEqual(windows.returncode, linux.returncode)

    def test_the_same_rooms_from_the_same_folders(self):
        # Each folder's day files in day order, the rest named, each folder a room.
        directory = workdir(self, "labdesk-wine-rooms-")
        for path, day in [("east/2025-03-11.txt", (9, 5)), ("east/2025-03-10.txt", (8, 0)), ("east/JIFANG.TXT", (10, 0)),
                          ("east/old/2024-12-31.txt", (7, 0)), ("west/2025-03-10-2.txt", (11, 0))]:
            os.makedirs(os.path.dirname(os.path.join(directory, path)), exist_ok=True)
            put_file(directory, path, record(b"A1", b"CS1", b"Zoe", day, (day[0] + 1, 0)))
        put_file(directory, "east/notes.doc", b"x")
        for args in [("--summary=day", "--csv", "east", "west"), ("--summary=room", "--csv", "--recursive", "east", "west"),
                     ("--summary=week", "--csv", "--from=2025-03-10", "east"), ("--stays", "--csv", "east")]:
            with self.subTest(args=args):
                windows = subprocess.run([WINE, WINDOWS_RECORDS, *args], capture_output=True, cwd=directory, timeout=300)
                linux = subprocess.run([LINUX_RECORDS, *args], capture_output=True, cwd=directory, timeout=PATIENCE)
                # The same but for the separator in the paths each system makes (east\2025-03-10.txt).
                self.assertIn(b"east\\", windows.stdout + windows.stderr)
                self.assertEqual(windows.stdout.replace(b"\\", b"/"), linux.stdout)
                self.assertEqual(windows.stderr.replace(b"\r\n", b"\n").replace(b"\\", b"/"), linux.stderr)
                self.assertEqual(windows.returncode, linux.returncode)
                self.assertIn(b"\r\n", linux.stdout)  # rows were read

    def test_the_same_seated_and_the_same_student_from_the_same_rooms(self):
        # Rooms the Windows desk wrote: east with a closed day and an open one, west open.
        directory = workdir(self, "labdesk-wine-now-")
        for room in ("east/days", "west"):
            os.makedirs(os.path.join(directory, room))
        east, west = os.path.join(directory, "east"), os.path.join(directory, "west")
        for folder, typed, args in [(east, b"6\nA1\nCS1\nAnn\n8:00\n5\nA1\n9:00\n9:00\n8\n", ("--save-bills",)),
                                    (east, b"", ("--close-day=days",)),
                                    (east, b"6\nA1\nCS1\nAnn\n9:10\n6\nB2\nCS2\nBob\n9:30\n8\n", ()),
                                    (west, "6\nC3\nCS1\n张伟\n8:45\n6\nA1\nCS1\nAnn\n11:00\n8\n".encode("gbk"), ())]:
            self.assertEqual(run(typed, cwd=folder, args=args).status, 0)
        for args in [("--now=10:30", "east", "west"), ("--now=10:30", "--csv", "east", "west"),
                     ("--now=9:20",), ("--student=A1", "--stays", "--csv", "east/days", "east", "west"),
                     ("--student=A1", "--summary=student", "east/days", "east")]:
            with self.subTest(args=args):
                cwd = east if args == ("--now=9:20",) else directory
                windows = subprocess.run([WINE, WINDOWS_RECORDS, *args], capture_output=True, cwd=cwd, timeout=300)
                linux = subprocess.run([LINUX_RECORDS, *args], capture_output=True, cwd=cwd, timeout=60)
                # The same but for the separator in the paths each system makes (east\days\...).
                self.assertEqual(windows.stdout.replace(b"\\", b"/"), linux.stdout)
                self.assertEqual(windows.stderr.replace(b"\r\n", b"\n").replace(b"\\", b"/"), linux.stderr)
                self.assertEqual(windows.returncode, linux.returncode)
                self.assertIn(b"A", linux.stdout)  # rows were read

    def test_links_back_into_a_folder_are_walked_once(self):
        directory = workdir(self, "labdesk-wine-links-")
        os.mkdir(os.path.join(directory, "east"))
        put_file(directory, "east/2025-03-10.txt", record(b"A1", b"CS1", b"Zoe", (8, 0), (9, 0)))
        for name in ("again", "twice"):
            os.symlink(".", os.path.join(directory, "east", name))
        windows = subprocess.run([WINE, WINDOWS_RECORDS, "--summary=total", "--csv", "--recursive", "east"],
                                 capture_output=True, cwd=directory, timeout=300)
        linux = subprocess.run([LINUX_RECORDS, "--summary=total", "--csv", "--recursive", "east"], capture_output=True,
                               cwd=directory, timeout=PATIENCE)
        self.assertEqual((windows.returncode, windows.stdout), (linux.returncode, linux.stdout))
        # Wine may show a link as the folder it leads to: either way, left out once each.
        lines = windows.stderr.replace(b"\r\n", b"\n").splitlines()
        self.assertEqual(len(lines), 2, windows.stderr)
        for line, name in zip(lines, (b"again", b"twice")):
            self.assertRegex(line, rb"^labdesk-records: east\\" + name + rb": is left out: (a link to the folder east,"
                                   rb"|the folder east again,) read once$")

    def test_a_days_file_named_outside_the_code_page_is_an_error(self):
        # Listed with a '?' for the rune, which no file's name holds: the day
        # is left out, and the account is not taken for whole.
        directory = workdir(self, "labdesk-wine-names-")
        os.mkdir(os.path.join(directory, "days"))
        zoe = record(b"A1", b"CS1", b"Zoe", (8, 0), (9, 0))
        put_file(directory, "days/2025-03-10.txt", zoe)
        put_file(directory, "days/2025-03-11-\u16a0.txt", zoe)
        windows = subprocess.run([WINE, WINDOWS_RECORDS, "--summary=total", "--csv", "days"], capture_output=True,
                                 cwd=directory, timeout=300)
        self.assertEqual((windows.returncode, windows.stderr.replace(b"\r\n", b"\n")),
                         (2, b"labdesk-records: days\\2025-03-11-?.txt: is left out: a name this system cannot open"
                             b" (a character outside its code page)\n"))
        self.assertIn(b"\r\n1,1,0,60,6.00,60.0\r\n", windows.stdout)

    @unittest.skipUnless(OPENPYXL, "openpyxl is not installed (Debian: python3-openpyxl)")
    def test_the_same_workbook_for_the_same_files(self):
        directory = workdir(self, "labdesk-wine-workbook-")
        zhang = "张伟".encode("gbk")
        for name, data in [("2025-03-10.txt", record(b"B7", b"EE2", b"Ann", (9, 5), (11, 40))
                            + record(b"007", b"1e5", zhang, (8, 30), (10, 5))),
                           ("2025-03-11.txt", record(b"=1+1", b"CS1", b"Bo", (8, 0)))]:
            put_file(directory, name, data)
        files = ["2025-03-10.txt", "2025-03-11.txt"]
        windows = subprocess.run([WINE, WINDOWS_RECORDS, "--xlsx=windows.xlsx", *files], capture_output=True,
                                 cwd=directory, timeout=300)
        if b"built without libxlsxwriter" in windows.stderr:
            self.skipTest("labdesk-records.exe was built without libxlsxwriter's source (cmake/fetch-xlsxwriter-source)")
        self.assertEqual((windows.returncode, windows.stderr), (0, b""))
        linux = subprocess.run([LINUX_RECORDS, "--xlsx=linux.xlsx", *files], capture_output=True, cwd=directory,
                               timeout=PATIENCE)
        self.assertEqual((linux.returncode, linux.stderr), (0, b""))

        def rounded(book):
            # The two builds may write the last digit of a share apart.
            return {sheet: [[[round(v, 9) if isinstance(v, float) else v, *rest] for v, *rest in row]
                            for row in rows] for sheet, rows in book.items()}
        cells = rounded(workbook_cells(os.path.join(directory, "windows.xlsx")))
        self.assertEqual(cells, rounded(workbook_cells(os.path.join(directory, "linux.xlsx"))))
        self.assertEqual([c[0] for c in cells["Stays"][2][2:5]], ["007", "1e5", "张伟"])
        # Written over: Windows swaps no names, so the old workbook is moved
        # aside, judged and let go, and the run's folder goes with it.
        again = subprocess.run([WINE, WINDOWS_RECORDS, "--xlsx=windows.xlsx", files[0]], capture_output=True,
                               cwd=directory, timeout=300)
        self.assertEqual((again.returncode, again.stderr), (0, b""))
        linux = subprocess.run([LINUX_RECORDS, "--xlsx=linux.xlsx", files[0]], capture_output=True, cwd=directory,
                               timeout=PATIENCE)
        self.assertEqual((linux.returncode, linux.stderr), (0, b""))
        self.assertEqual(rounded(workbook_cells(os.path.join(directory, "windows.xlsx"))),
                         rounded(workbook_cells(os.path.join(directory, "linux.xlsx"))))
        self.assertNotEqual(rounded(workbook_cells(os.path.join(directory, "windows.xlsx"))), cells)
        self.assertEqual(sorted(os.listdir(directory)), sorted(files + ["linux.xlsx", "windows.xlsx"]))


ZIP = os.environ.get("LABDESK_WINDOWS_ZIP", "")
VERSION = os.environ.get("LABDESK_VERSION", "")


@unittest.skipUnless(WINE and ZIP, "needs the Windows build's zip and Wine")
class Zip(unittest.TestCase):
    def test_one_folder_with_both_programs_and_texts_in_cr_lf(self):
        folder = "labdesk-%s-win64/" % VERSION
        with zipfile.ZipFile(ZIP) as z:
            self.assertEqual(sorted(z.namelist()), sorted(folder + name for name in (
                "labdesk.exe", "labdesk-records.exe", "README.txt", "LICENSE.txt", "labdesk.txt",
                "labdesk-records.txt")))
            for text in ("README.txt", "LICENSE.txt", "labdesk.txt", "labdesk-records.txt"):
                content = z.read(folder + text)
                self.assertEqual(content.count(b"\n"), content.count(b"\r\n"), text)
            self.assertIn(b"MIT License", z.read(folder + "LICENSE.txt"))
            # Written for whoever unpacks it: how to start the desk, the code
            # pages, where the records go, the owner's tool.
            readme = z.read(folder + "README.txt")
            self.assertTrue(readme.startswith(b"labdesk " + VERSION.encode() + b" for Windows\r\n"), readme[:80])
            for said in (b"Start in", b"chcp 65001", b"jifang.txt", b"--report > report.html",
                         b"A double click on labdesk.exe", b"waits for a key",
                         b"labdesk.txt and labdesk-records.txt"):
                self.assertIn(said, readme)
            # Every path it gives to the programs is in the zip's own folder.
            places = re.findall(rb"C:\\([\w.-]+)", readme)
            self.assertTrue(places)
            self.assertEqual(set(places), {folder[:-1].encode()})
            # The manuals are the man pages, as text a Windows editor shows.
            for page in ("labdesk", "labdesk-records"):
                manual = z.read(folder + page + ".txt")
                self.assertTrue(manual.startswith(page.upper().encode() + b"(1)"), manual[:40])
                self.assertIn(b"\r\nSYNOPSIS\r\n", manual)
                self.assertTrue(manual.isascii() and b"\b" not in manual)
            unpacked = workdir(self, "labdesk-zip-")
            z.extractall(unpacked)
        for program in ("labdesk.exe", "labdesk-records.exe"):
            p = subprocess.run([WINE, os.path.join(unpacked, folder, program), "--version"], capture_output=True,
                               timeout=300)
            self.assertEqual(p.returncode, 0)
            self.assertTrue(p.stdout.startswith(program[:-4].encode() + b" " + VERSION.encode()), p.stdout)
            # --help sends the reader to the manual beside the program.
            p = subprocess.run([WINE, os.path.join(unpacked, folder, program), "--help"], capture_output=True,
                               timeout=300)
            manual = program[:-4] + ".txt"
            self.assertTrue(p.stdout.replace(b"\r\n", b"\n").endswith(
                b"\nSee " + manual.encode() + b", beside the program, for more.\n"), p.stdout[-80:])
            self.assertTrue(os.path.exists(os.path.join(unpacked, folder, manual)))


if __name__ == "__main__":
    unittest.main()
