"""labdesk-records' workbook: its sheets, its formulas as spreadsheets work them
out, and the place it is written to."""

import io
import os
import re
import resource
import shutil
import signal
import struct
import subprocess
import threading
import time
import unittest
import zipfile

from desk import (ADDSTU, CANNOT_WRITE, COVERAGE, OPENPYXL, PATIENCE, PAUSE, RECORDS, RECORD_SIZE, SOFFICE, SSCONVERT,
                  ZOE, gnumeric_recalculated_sheets, limit_file_size, numbers_in, recalculated_sheets, record, run,
                  students, typed, workbook_cells, workbook_printing, workbook_tables)
from tool import Tool, WEEK, WORKBOOKS, desk_file


class Workbook(Tool):
    def workbook(self, *args, name="week.xlsx"):
        r = self.records("--xlsx", name, *args)
        self.assertEqual((r.status, r.out, r.err), (0, b"", b""))
        return workbook_cells(os.path.join(self.dir, name))

    def write_week(self):
        for name, (stdin, _) in WEEK.items():
            self.put("2025-03-%02d-%s" % (10 + list(WEEK).index(name), name), desk_file(stdin, data=b""))
        # Texts a spreadsheet would take for a number, a date or a formula.
        self.put("2025-03-15-sat.txt", record(b"007", b"1e5", b"2024-01-02", (8, 0), (8, 30)) + record(b"=1+1", b"@SUM(A1)", b"-5", (9, 0)))
        return sorted(n for n in os.listdir(self.dir) if n.startswith("2025-03-"))

    @unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
    @unittest.skipUnless(OPENPYXL, "openpyxl is not installed (Debian: python3-openpyxl)")
    def test_a_week_as_typed_sheets_with_no_formulas(self):
        book = self.workbook(*self.write_week())
        self.assertEqual(list(book), ["Days", "Stays", "Classes", "Students", "Attention"])
        days = book["Days"]
        # The heads are the table's and CSV's.
        self.assertEqual([c[0] for c in days[0]], ["Day", "Weekday", "File", "Stays", "Billed", "Unbilled",
                                                   "Minutes", "Amount", "Busiest hour", "Students", "Average minutes"])
        # Each day a date cell, its money what the bills took (worked out by hand), as a number in yuan.
        taken = [25.0, 6.0, 18.0, 12.5, 7.5, 3.0]
        self.assertEqual([row[0][0] for row in days[1:7]],
                         ["2025-03-10", "2025-03-11", "2025-03-12", "2025-03-13", "2025-03-14", "2025-03-15"])
        self.assertEqual([row[0][1] for row in days[1:7]], ["d"] * 6)
        self.assertEqual([row[1][0] for row in days[1:7]], ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat"])
        self.assertEqual([row[7][0] for row in days[1:7]], taken)
        for row in days[1:-1]:
            self.assertEqual(row[7][1], "n")
            self.assertIn("\u00a5", row[7][2])
            self.assertEqual(row[6][1], "n")
        # Times of day: Tuesday's busiest hour is Ann's, alone in the room from 8:00 to 9:00.
        self.assertEqual([row[8][1] for row in days[1:7]], ["d"] * 6)
        self.assertEqual(days[2][8][:3], ["8:00", "d", "h:mm"])
        # The totals row is the table's: SUBTOTAL over this tool's figures only, the one kind of formula,
        # each over the plain range of its column's rows (not the table's name, which Gnumeric cannot read).
        self.assertEqual([c[0] for c in days[7]], ["Total", None, None] +
                         ["=SUBTOTAL(9,%s2:%s7)" % (column, column) for column in "DEFGH"] + [None] +
                         # The week's students, each once, and its average stay: figures, not sums of the days'.
                         [len(book["Students"]) - 2, book["Classes"][-1][8][0]])
        self.assertEqual([c[2] for c in days[7][3:8]], ["0"] * 3 + ["0", days[1][7][2]])
        # Each day's students and average stay, as --summary=day counts them (Wednesday: Ann twice, one student).
        per_day = [line.split(b",") for line in self.records("--summary=day", "--csv", *self.write_week()).out.splitlines()[1:]]
        self.assertEqual([[c[0] for c in row[9:]] for row in days[1:7]],
                         [[int(row[7]), float(row[8]) if row[8] else None] for row in per_day])
        self.assertEqual(days[3][9][0], 1)
        tables = workbook_tables(os.path.join(self.dir, "week.xlsx"))
        for sheet, ref, summed in [("Days", "A1:K8", ("Stays", "Billed", "Unbilled", "Minutes", "Amount")),
                                   ("Stays", "A1:L%d" % (len(book["Stays"])), ("Minutes", "Amount", "Copies")),
                                   ("Classes", "A1:I%d" % len(book["Classes"]),
                                    ("Stays", "Billed", "Unbilled", "Minutes", "Amount", "Share")),
                                   ("Students", "A1:G%d" % len(book["Students"]),
                                    ("Stays", "Billed", "Unbilled", "Minutes", "Amount")),
                                   ("Attention", "A1:A%d" % len(book["Attention"]), ())]:
            with self.subTest(sheet=sheet):
                heads = [c[0] for c in book[sheet][0]]
                self.assertEqual(tables[sheet][0], [[sheet, ref, 1 if summed else 0,
                                                  [[h, "sum" if h in summed else None] for h in heads]]])
                formulas = [c for row in book[sheet] for c in row if c[1] == "f"]
                self.assertEqual(len(formulas), len(summed))
                for cell in book[sheet][-1] if summed else []:
                    self.assertIn(cell[1], ("f", "n") if cell[0] != "Total" else ("s",))
        stays = book["Stays"]
        self.assertEqual([c[0] for c in stays[0]], ["Day", "File", "No", "Class", "Name", "Begin", "End", "Minutes",
                                                    "Amount", "Copies", "Status", "Ends"])
        typed = [row for row in stays if row[1][0] == "2025-03-15-sat.txt"]
        self.assertEqual([[c[0] for c in row[2:5]] for row in typed], [["007", "1e5", "2024-01-02"], ["=1+1", "@SUM(A1)", "-5"]])
        for row in typed:
            self.assertEqual([c[1] for c in row[2:5]], ["s", "s", "s"])  # text, never a formula ("f")
        self.assertEqual([typed[0][7][:2], typed[0][8][:2]], [[30, "n"], [3.0, "n"]])
        self.assertEqual([typed[1][7][0], typed[1][8][0], typed[1][10][0]], [None, None, "unbilled"])
        self.assertEqual([typed[0][5][:3], typed[0][6][:3]], [["8:00", "d", "h:mm"], ["8:30", "d", "h:mm"]])
        self.assertEqual(sum(row[8][0] or 0 for row in stays[1:-1]), sum(taken))
        classes = book["Classes"]
        self.assertEqual([c[0] for c in classes[0]], ["Class", "Stays", "Billed", "Unbilled", "Minutes", "Amount", "Share",
                                                      "Students", "Average minutes"])
        # The students of a class are each counted once, so its totals row counts them once too, as a
        # figure, not a SUBTOTAL of the rows; so is the average stay of them all.
        self.assertEqual([c[:2] for c in classes[-1][7:]],
                         [[len(book["Students"]) - 2, "n"], [round(sum(taken) * 10 / sum(1 for row in stays[1:-1] if row[7][0] is not None), 1), "n"]])
        self.assertEqual(classes[1][0][0], "CS1")  # the most money first
        self.assertAlmostEqual(sum(row[6][0] for row in classes[1:-1]), 1.0)
        self.assertEqual(classes[1][6][2], "0.0%")
        students = book["Students"]
        self.assertEqual([c[0] for c in students[0]], ["No", "Name", "Stays", "Billed", "Unbilled", "Minutes", "Amount"])
        self.assertIn(["007", "2024-01-02"], [[c[0] for c in row[:2]] for row in students])
        self.assertEqual(sum(row[6][0] for row in students[1:-1]), sum(taken))

    @unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
    @unittest.skipUnless(SOFFICE, "LibreOffice is not installed (Debian: libreoffice-calc-nogui)")
    def test_a_spreadsheet_works_the_totals_out_to_the_tools(self):
        self.check_recalculated(recalculated_sheets)

    @unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
    @unittest.skipUnless(SSCONVERT, "Gnumeric's ssconvert is not installed (Debian: gnumeric)")
    def test_gnumeric_works_the_totals_out_to_the_tools(self):
        self.check_recalculated(gnumeric_recalculated_sheets)

    @unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
    @unittest.skipUnless(OPENPYXL, "openpyxl is not installed (Debian: python3-openpyxl)")
    def test_each_sheet_prints_one_page_wide_with_its_heads_on_every_page(self):
        self.workbook(*self.write_week())
        printing = workbook_printing(os.path.join(self.dir, "week.xlsx"))
        self.assertEqual(list(printing), ["Days", "Stays", "Classes", "Students", "Attention"])
        for sheet, (orientation, wide, tall, fitted, heads) in printing.items():
            with self.subTest(sheet=sheet):
                self.assertEqual([wide or 1, tall, fitted, heads], [1, 0, True, "$1:$1"])
                # The days, the stays and the classes are wider than a portrait page; the rest are not.
                self.assertEqual(orientation, "landscape" if sheet in ("Days", "Stays", "Classes") else "portrait")

    @unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
    @unittest.skipUnless(SOFFICE and shutil.which("pdfinfo"), "needs LibreOffice and pdfinfo (Debian: poppler-utils)")
    def test_libreoffice_prints_a_sheet_a_page(self):
        self.workbook(*self.write_week())
        scratch = os.path.join(self.dir, "printed")
        os.mkdir(scratch)
        profile = os.path.join(scratch, "profile")
        subprocess.run([SOFFICE, "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", "pdf",
                        os.path.join(self.dir, "week.xlsx")], cwd=scratch, capture_output=True, check=True, timeout=120)
        info = subprocess.run(["pdfinfo", os.path.join(scratch, "week.pdf")], capture_output=True, check=True).stdout
        self.assertEqual(re.search(rb"Pages:\s+(\d+)", info).group(1), b"5")

    def check_recalculated(self, recalculated):
        files = self.write_week()
        self.workbook(*files)
        scratch = os.path.join(self.dir, "recalculated")
        os.mkdir(scratch)
        sheets = recalculated(os.path.join(self.dir, "week.xlsx"), scratch)
        total = self.records("--summary=total", "--csv", *files).out.splitlines()[1].split(b",")
        stays, billed, unbilled, minutes, amount = (float(x) for x in total[:5])
        for sheet, first, sums in [("Days", 3, [stays, billed, unbilled, minutes, amount]),
                                   ("Classes", 1, [stays, billed, unbilled, minutes, amount, 1.0]),
                                   ("Students", 2, [stays, billed, unbilled, minutes, amount]),
                                   ("Stays", 7, [minutes, amount])]:
            with self.subTest(sheet=sheet):
                rows = sheets[sheet]
                self.assertEqual(rows[-1][0], "Total")
                figures = [float(cell.rstrip("%")) / (100 if cell.endswith("%") else 1)
                           for cell in rows[-1][first:first + len(sums)]]
                self.assertEqual([round(x, 6) for x in figures], sums)
                # What the spreadsheet works out is the sum of the rows above it, the totals row not among them.
                for k, figure in enumerate(figures):
                    column = [row[first + k] for row in rows[1:-1] if row[first + k]]
                    self.assertAlmostEqual(sum(float(c.rstrip("%")) / (100 if c.endswith("%") else 1)
                                               for c in column), figure)

    @unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
    @unittest.skipUnless(OPENPYXL, "openpyxl is not installed (Debian: python3-openpyxl)")
    def test_the_attention_sheet_says_what_needs_a_look(self):
        self.put("mon.txt", ZOE)
        self.assertEqual([row[0][0] for row in self.workbook("mon.txt")["Attention"]],
                         ["Attention", "Nothing: every file was read whole, and every stay is plain."])
        self.put("torn.txt", record(b"A1", b"CS1", b"Zoe", (25, 30), (9, 0)) + ZOE[:10])
        r = self.records("--xlsx", "week.xlsx", "mon.txt", "torn.txt")
        self.assertEqual(r.status, 1, r.err)
        book = workbook_cells(os.path.join(self.dir, "week.xlsx"))
        self.assertEqual([[c[:2] for c in row] for row in book["Attention"]],
                         [[["Attention", "s"]],
                          [["torn.txt: a torn piece of 10 bytes at offset 84 was left out", "s"]],
                          [["torn.txt: A1 CS1 Zoe, 25:30 to 9:00: odd times (hour, end before begin); counted in no sum", "s"]]])
        # Each column as wide as what it holds and a margin, and no wider than 60 characters.
        _, widths = workbook_tables(os.path.join(self.dir, "week.xlsx"))["Stays"]
        # (The library adds under a character of its own, for the cell's padding.)
        for width, wanted in [(widths[1], len("torn.txt") + 2), (widths[11], len("Ends") + 2),
                              (workbook_tables(os.path.join(self.dir, "week.xlsx"))["Attention"][1][0], 60)]:
            self.assertLessEqual(wanted, width)
            self.assertLessEqual(width, wanted + 1)
        # A time no clock shows stays as the table shows it: text, not a time.
        self.assertEqual([c[:2] for c in book["Stays"][1:3] for c in [c[5]]], [["8:30", "d"], ["25:30", "s"]])

    @unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
    @unittest.skipUnless(OPENPYXL, "openpyxl is not installed (Debian: python3-openpyxl)")
    def test_a_workbook_is_written_over_but_no_other_file(self):
        self.put("jifang.txt", ZOE)
        self.workbook("jifang.txt")
        self.assertEqual(self.workbook("jifang.txt")["Stays"][1][2][0], "A1")  # a workbook again
        zipped = io.BytesIO()
        with zipfile.ZipFile(zipped, "w") as z:
            z.writestr("[Content_Types].xml", "<Types/>")  # a zip, but no workbook's parts
        kept = {"notes.txt": b"the owner's notes\n", "empty.xlsx": b"",
                "pk.txt": b"PK\x03\x04" + ZOE[4:], "other.zip": zipped.getvalue()}
        for name, data in kept.items():
            self.put(name, data)
        os.symlink("week.xlsx", os.path.join(self.dir, "link.xlsx"))
        os.symlink("nowhere.xlsx", os.path.join(self.dir, "dangling.xlsx"))
        book = self.read("week.xlsx")
        # An earlier run's scratch file, here a link to the data file, is left alone.
        os.symlink("jifang.txt", os.path.join(self.dir, "new.xlsx.labdesk-part-1-0"))
        for name, why in [("jifang.txt", b"one of the files read"), ("notes.txt", b"not a workbook"),
                          ("empty.xlsx", b"not a workbook"), ("pk.txt", b"not a workbook"),
                          ("other.zip", b"not a workbook"), (".", b"not a file"),
                          ("link.xlsx", b"a link, not the workbook itself"),
                          ("dangling.xlsx", b"a link, not the workbook itself")]:
            with self.subTest(name=name):
                r = self.records("--xlsx", name, "jifang.txt")
                self.assertEqual(r.status, 2)
                self.assertEqual(r.err, b"labdesk-records: " + name.encode() + b": " + why + b": nothing was written\n")
        self.assertEqual(self.read("jifang.txt"), ZOE)
        for name, data in kept.items():
            self.assertEqual(self.read(name), data, name)
        self.assertEqual(self.read("week.xlsx"), book)
        self.assertTrue(os.path.islink(os.path.join(self.dir, "link.xlsx")))
        self.assertFalse(os.path.lexists(os.path.join(self.dir, "nowhere.xlsx")))
        self.assertEqual(self.workbook("jifang.txt", name="new.xlsx")["Stays"][1][2][0], "A1")
        self.assertEqual([n for n in os.listdir(self.dir) if "-part" in n], ["new.xlsx.labdesk-part-1-0"])

    @unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
    @unittest.skipUnless(OPENPYXL, "openpyxl is not installed (Debian: python3-openpyxl)")
    def test_a_workbook_whose_zip_ends_in_the_zip64_form_is_written_over(self):
        # A long account's workbook may end in zip64 form: the end record's
        # size and offset of the directory say "see the zip64 record".
        self.put("jifang.txt", ZOE)
        self.workbook("jifang.txt")
        book = self.read("week.xlsx")
        end = book.rindex(b"PK\x05\x06")
        entries, size, at = struct.unpack("<HII", book[end + 10:end + 20])
        record64 = struct.pack("<4sQHHIIQQQQ", b"PK\x06\x06", 44, 45, 45, 0, 0, entries, entries, size, at)
        locator = struct.pack("<4sIQI", b"PK\x06\x07", 0, end, 1)
        zip64 = book[:end] + record64 + locator + book[end:end + 12] + b"\xff" * 8 + book[end + 20:]
        self.assertEqual(zipfile.ZipFile(io.BytesIO(zip64)).namelist(), zipfile.ZipFile(io.BytesIO(book)).namelist())
        # Without the records it names, or with them elsewhere, it is no workbook.
        for name, data, written in [("long.xlsx", zip64, True),
                                    ("no-locator.xlsx", book[:end] + record64 + zip64[end + 76:], False),
                                    ("lost-record.xlsx", zip64.replace(b"PK\x06\x06", b"PK\x00\x00"), False)]:
            with self.subTest(name=name):
                self.put(name, data)
                r = self.records("--xlsx", name, "jifang.txt")
                if written:
                    self.assertEqual((r.status, r.err), (0, b""))
                    self.assertEqual(workbook_cells(os.path.join(self.dir, name))["Stays"][1][2][0], "A1")
                else:
                    self.assertEqual((r.status, r.err), (2, b"labdesk-records: " + name.encode()
                                                         + b": not a workbook: nothing was written\n"))
                    self.assertEqual(self.read(name), data)

    @unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
    def test_a_run_that_fails_leaves_the_old_workbook(self):
        self.put("mon.txt", ZOE)
        self.workbook("mon.txt", name="keep.xlsx")
        book = self.read("keep.xlsx")
        self.put("picture.txt", b"\x89PNG\r\n\x1a\n" * 30)
        # A day's file in a folder that cannot be opened (a link to nothing) is an error too.
        os.mkdir(os.path.join(self.dir, "days"))
        self.put("days/2025-03-10.txt", ZOE)
        os.symlink("gone.txt", os.path.join(self.dir, "days", "2025-03-11.txt"))
        for files, why in [(["mon.txt", "/nonexistent"], b"labdesk-records: /nonexistent: No such file or directory\n"),
                           (["mon.txt", "picture.txt"], b"labdesk-records: picture.txt: "),
                           (["days"], b"labdesk-records: days/2025-03-11.txt: is left out: No such file or directory\n")]:
            with self.subTest(files=files):
                r = self.records("--xlsx", "keep.xlsx", *files)
                self.assertEqual((r.status, r.out), (2, b""))
                self.assertTrue(r.err.startswith(why), r.err)
                self.assertTrue(r.err.endswith(b"\nlabdesk-records: keep.xlsx: not every file was read: nothing was written,"
                                               b" and the old workbook is kept as it was\n"), r.err)
                self.assertEqual(self.read("keep.xlsx"), book)
        r = self.records("--xlsx", "new.xlsx", "days")
        self.assertEqual(r.err.splitlines()[-1], b"labdesk-records: new.xlsx: not every file was read: nothing was written")
        shutil.rmtree(os.path.join(self.dir, "days"))
        # A torn file is read in part: its workbook is written, with status 1.
        self.put("torn.txt", ZOE + ZOE[:10])
        r = self.records("--xlsx", "keep.xlsx", "torn.txt")
        self.assertEqual(r.status, 1, r.err)
        self.assertNotEqual(self.read("keep.xlsx"), book)
        self.assertEqual(sorted(os.listdir(self.dir)), ["keep.xlsx", "mon.txt", "picture.txt", "torn.txt"])

    @unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
    def test_a_workbook_that_cannot_be_written_is_an_error(self):
        self.put("jifang.txt", ZOE)
        missing = os.path.join(self.dir, "missing", "week.xlsx")
        # The library's own errors are this tool's one line; none of its "[ERROR]" text passes.
        for place, preexec, why in [(missing, None, b"No such file or directory"),
                                    ("week.xlsx", limit_file_size(3000), b"it could not be written whole (is the disk full?)")]:
            with self.subTest(why=why):
                if COVERAGE and preexec:
                    self.skipTest("the program built for coverage writes its line counts at its end, past the "
                                  "limit, and says so on standard error")
                p = subprocess.run([RECORDS, "--xlsx", place, "jifang.txt"], cwd=self.dir, capture_output=True,
                                   preexec_fn=preexec, timeout=PATIENCE)
                self.assertEqual((p.returncode, p.stdout), (2, b""))
                self.assertEqual(p.stderr, b"labdesk-records: " + place.encode() + b": " + why + b": nothing was written\n")
                self.assertEqual(sorted(os.listdir(self.dir)), ["jifang.txt"])

    @unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
    def test_a_run_killed_while_it_zips_blocks_no_later_run(self):
        # Enough stays that the zip takes a second: the run is killed once its
        # scratch file has grown, before it is moved into place.
        self.put("big.txt", b"".join(record(b"N%d" % k, b"C%d" % (k % 50), b"S%d" % k, (8, k % 60), (9, k % 60))
                                     for k in range(60000)))
        def write():
            r = self.records("--xlsx", "week.xlsx", "big.txt")
            self.assertEqual((r.status, r.out, r.err), (0, b"", b""))
            with zipfile.ZipFile(os.path.join(self.dir, "week.xlsx")) as z:
                self.assertIn("xl/worksheets/sheet2.xml", z.namelist())
                self.assertIsNone(z.testzip())
        write()
        book = self.read("week.xlsx")
        p = subprocess.Popen([RECORDS, "--xlsx", "week.xlsx", "big.txt"], cwd=self.dir,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + PATIENCE
        scratch = []
        def zipping(folder):
            try:
                return os.path.getsize(os.path.join(self.dir, folder, "book.xlsx")) > 0
            except FileNotFoundError:
                return False
        while p.poll() is None and time.monotonic() < deadline:
            scratch = [n for n in os.listdir(self.dir) if n.startswith("week.xlsx.labdesk-part-")]
            if scratch and zipping(scratch[0]):
                p.kill()
                break
            time.sleep(0.001)
        p.wait()
        self.assertEqual(p.returncode, -9, "the run ended before it could be killed while zipping")
        self.assertEqual(self.read("week.xlsx"), book)
        self.assertEqual(len(scratch), 1)
        # A folder of its own, that no one else may write in.
        self.assertEqual(os.stat(os.path.join(self.dir, scratch[0])).st_mode & 0o777, 0o700)
        write()
        self.assertEqual([n for n in os.listdir(self.dir) if "-part" in n], scratch)

    @unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
    def test_a_workbook_that_fails_half_written_leaves_nothing_in_the_way(self):
        # A disk that fills as the workbook is written (here, a limit on the
        # size of a file): nothing is left behind, so the next try works.
        def small_files():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (2048, 2048))
        r = self.records("--xlsx", "week.xlsx", data=ZOE, preexec=small_files)
        self.assertEqual((r.status, r.out), (2, b""))
        self.assertIn(b"labdesk-records: week.xlsx: ", r.err)
        self.assertEqual(sorted(os.listdir(self.dir)), ["jifang.txt"])
        r = self.records("--xlsx", "week.xlsx")
        self.assertEqual((r.status, r.out, r.err), (0, b"", b""))
        self.assertEqual(sorted(os.listdir(self.dir)), ["jifang.txt", "week.xlsx"])

    @unittest.skipIf(WORKBOOKS, "labdesk-records was built with libxlsxwriter")
    def test_a_build_without_the_library_says_so(self):
        r = self.records("--xlsx", "week.xlsx", data=ZOE)
        self.assertEqual(r.status, 2)
        self.assertIn(b"built without libxlsxwriter: it writes CSV only", r.err)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "week.xlsx")))


@unittest.skipUnless(WORKBOOKS, "labdesk-records was built without libxlsxwriter")
class WorkbookPlaceTaken(Tool):
    """The workbook's place, or its scratch, taken while the account is made:
    by a desk that begins the day's file there, or by another user's link."""
    ROUNDS = int(os.environ.get("LABDESK_STRESS_ROUNDS", "5"))
    TAKEN = b": its place was taken while the account was made: nothing was written\n"
    OWN = b"the owner's own file\n"

    def setUp(self):
        super().setUp()
        # An account that takes a moment to make, for the place to be taken in.
        os.mkdir(os.path.join(self.dir, "days"))
        self.put("days/2025-03-10.txt", b"".join(record(b"N%d" % k, b"C%d" % (k % 50), b"S%d" % k, (8, k % 60),
                                                        (9, k % 60)) for k in range(20000)))
        os.chmod(self.put("owner.txt", self.OWN), 0o600)

    def start(self, name):
        """The run writing the workbook `name`, once its place is judged (its
        scratch is there), or it has ended."""
        p = subprocess.Popen([RECORDS, "--xlsx=" + name, "days"], cwd=self.dir, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        self.addCleanup(p.kill)
        while p.poll() is None and not self.scratch(name):
            time.sleep(0.001)
        return p

    def scratch(self, name):
        return [n for n in os.listdir(self.dir) if n.startswith(name + ".labdesk-part-")]

    def test_a_desk_that_begins_its_day_at_the_place_keeps_every_record(self):
        # The owner names the room's file by mistake before its first record:
        # the desks begin it while the account is made, appending until it ends.
        for round_ in range(self.ROUNDS):
            with self.subTest(round=round_):
                if os.path.exists(self.path("jifang.txt")):
                    os.remove(self.path("jifang.txt"))
                tool = self.start("jifang.txt")
                saved, sessions = [], 0
                while tool.poll() is None or sessions == 0:
                    seated = students(no=b"r%ds%dn%%d" % (round_, sessions))
                    desk = run(typed(seated, then=b"8\n"), cwd=self.dir)
                    said = [part.split(PAUSE, 1)[0] for part in desk.out.split(ADDSTU)[1:]]
                    self.assertEqual((desk.status, len(said)), (0, 30), desk.err)
                    saved += [no for (no, *_), report in zip(seated, said) if CANNOT_WRITE not in report]
                    sessions += 1
                out, err = tool.communicate(timeout=120)
                data = self.read("jifang.txt")
                if tool.returncode == 0:
                    # Placed before the desks began: they were told nothing was saved.
                    self.assertEqual((err, saved), (b"", []))
                    self.assertTrue(zipfile.is_zipfile(self.path("jifang.txt")))
                else:
                    self.assertEqual((tool.returncode, out, err), (2, b"", b"labdesk-records: jifang.txt" + self.TAKEN))
                    self.assertEqual(len(data) % RECORD_SIZE, 0)
                    numbers = numbers_in(data)
                    self.assertEqual([no for no in saved if numbers.get(no) != 1], [])
                    self.assertEqual(len(numbers), len(saved))
                self.assertEqual(self.scratch("jifang.txt"), [])

    def test_a_link_put_at_the_place_is_never_replaced(self):
        # Another user's link swapped in at a new name, or over the old workbook.
        raced = 0
        for round_ in range(self.ROUNDS):
            for old in (False, True):
                with self.subTest(round=round_, old=old):
                    for name in ("week.xlsx", "link"):
                        if os.path.lexists(self.path(name)):
                            os.remove(self.path(name))
                    if old:
                        self.assertEqual(self.records("--xlsx=week.xlsx", "days").status, 0)
                    tool = self.start("week.xlsx")
                    os.symlink("owner.txt", self.path("link"))
                    os.rename(self.path("link"), self.path("week.xlsx"))
                    out, err = tool.communicate(timeout=120)
                    self.assertEqual(self.read("owner.txt"), self.OWN)
                    if (tool.returncode, err) == (0, b"") and os.path.islink(self.path("week.xlsx")):
                        continue  # a loaded machine moved the workbook there before the link came: no race
                    raced += 1
                    self.assertEqual((tool.returncode, out, err), (2, b"", b"labdesk-records: week.xlsx" + self.TAKEN))
                    self.assertEqual(os.readlink(self.path("week.xlsx")), "owner.txt")
                    self.assertEqual(self.read("owner.txt"), self.OWN)
                    self.assertEqual(self.scratch("week.xlsx"), [])
        self.assertGreater(raced, 0)

    def test_a_link_put_at_the_scratch_never_receives_the_workbook(self):
        # A thread does what another user of a shared folder can: it puts a
        # link to the owner's file in place of the scratch file, or a link to
        # a folder of its own, holding such a link, in place of the scratch folder.
        os.mkdir(self.path("trap"))
        os.symlink("../owner.txt", self.path("trap/book.xlsx"))
        for round_ in range(self.ROUNDS):
            with self.subTest(round=round_):
                done = threading.Event()
                def plant():
                    while not done.is_set():
                        for n in self.scratch("week.xlsx"):
                            at = self.path(n)
                            try:
                                if os.path.isdir(at) and not os.path.islink(at):
                                    os.rename(at, self.path("moved-" + n))
                                    os.symlink("trap", at)
                                elif not os.path.islink(at):
                                    os.symlink("owner.txt", at + ".link")
                                    os.rename(at + ".link", at)
                            except OSError:
                                pass
                        time.sleep(0.0005)
                planter = threading.Thread(target=plant)
                planter.start()
                try:
                    r = self.records("--xlsx=week.xlsx", "days")
                finally:
                    done.set()
                    planter.join()
                self.assertEqual((r.status, r.err), (0, b""))
                self.assertEqual(self.read("owner.txt"), self.OWN)
                self.assertTrue(zipfile.is_zipfile(self.path("week.xlsx")))
                self.assertFalse(os.path.islink(self.path("week.xlsx")))
                for n in os.listdir(self.dir):
                    if "-part-" in n:
                        os.remove(self.path(n)) if os.path.islink(self.path(n)) else shutil.rmtree(self.path(n))


if __name__ == "__main__":
    unittest.main()
