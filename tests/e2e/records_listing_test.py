"""labdesk-records' listing of a day's records, run as a user would run it: the
table, GBK names, CSV and what a spreadsheet would take from it, a file read
as it grows, the texts in each encoding, odd times and the edges of a record."""

import os
import subprocess
import unittest

from desk import NO, RECORDS, ZOE, record, run
from tool import ANN_BILLED, CSV_HEADER, Tool, desk_file, listing, row


class Listing(Tool):
    def test_a_file_the_desk_wrote_is_listed_in_file_order(self):
        # Zoe is appended before her bill (end 0:00), then again with it by choice 7.
        # The bill asks twice: she is in the table and first in the file.
        desk = run(b"6 A1 CS1 Zoe 8:30\n5 A1 10:05 10:05\n7\n8\n")
        r = self.records(data=desk.data)
        # Each column as wide as its head or its widest value.
        self.assertEqual(r.out, b"#  No  Class  Name  Begin    End  Minutes  Amount\n"
                                b"1  A1  CS1    Zoe    8:30\n"
                                b"2  A1  CS1    Zoe    8:30  10:05       95    9.50\n"
                                b"2 records\n")
        self.assertEqual((r.status, r.err), (0, b""))

    def test_times_minutes_and_amounts(self):
        cases = [  # begin, end, and how they show with the minutes, the amount and what is odd
            ((9, 5), (11, 40), b"9:05", b"11:40", b"155", b"15.50", b""),
            ((23, 0), (1, 0), b"23:00", b"1:00", b"-1320", b"-132.00", b"end before begin"),
            ((8, 0), (8, 1), b"8:00", b"8:01", b"1", b"0.10", b""),
            ((0, 0), (0, 59), b"0:00", b"0:59", b"59", b"5.90", b""),
            ((8, 75), (9, -5), b"8:75", b"9:-5", b"-20", b"-2.00", b"minute, end before begin"),
            ((24, 0), (25, 0), b"24:00", b"25:00", b"60", b"6.00", b"hour"),
            ((-2147483648, -2147483648), (2147483647, 2147483647), b"-2147483648:-2147483648",
             b"2147483647:2147483647", b"261993004995", b"26199300499.50", b"hour, minute"),
        ]
        for begin, end, *shown, odd in cases:
            with self.subTest(begin=begin, end=end):
                r = self.records(data=record(b"A1", b"CS1", b"Zoe", begin, end))
                self.assertEqual(r.out, listing(row(1, b"A1", b"CS1", b"Zoe", *shown, odd=odd)) + b"1 record\n")

    def test_an_end_time_of_midnight_is_no_bill(self):
        r = self.records(data=record(b"A1", b"CS1", b"Zoe", (22, 0), (0, 0)))
        self.assertEqual(r.out.splitlines()[1], b"1  A1  CS1    Zoe   22:00")

    def test_texts_stop_at_their_nul_or_their_width(self):
        full = bytearray(record(b"N" * 20, b"K" * 20, b"M" * 28, (9, 0)))
        tail = bytearray(record(b"A1", b"CS1", b"Zoe", (9, 0)))
        tail[NO.start + 3:NO.stop] = b"x" * 17  # bytes after the NUL are not the text
        r = self.records("--force", data=bytes(full) + bytes(tail))  # no desk leaves a text without its NUL
        self.assertEqual(r.out, listing(row(1, b"N" * 20, b"K" * 20, b"M" * 28, b"9:00"),
                                        row(2, b"A1", b"CS1", b"Zoe", b"9:00")) + b"2 records\n")

    def test_control_bytes_are_shown_as_question_marks_in_the_table(self):
        r = self.records("--force", data=record(b"A\n1", b"\x1b[2J", b"Zoe\x7f", (9, 0)))
        self.assertEqual(r.out, listing(row(1, b"A?1", b"?[2J", b"Zoe?", b"9:00")) + b"1 record\n")

    def test_an_empty_file_and_standard_input(self):
        self.assertEqual(self.records(data=b"").out, b"#  No  Class  Name  Begin  End  Minutes  Amount\n0 records\n")
        r = self.records("-", stdin=ZOE)
        self.assertEqual(r.out, listing(row(1, b"A1", b"CS1", b"Zoe", b"8:30")) + b"1 record\n")
        # Read ahead to size the table, standard input is still listed once, whole.
        r = self.records("-", "jifang.txt", stdin=ZOE + ANN_BILLED, data=ZOE)
        self.assertEqual(r.out.count(b"  Zoe "), 2)
        self.assertEqual(r.out.count(b"  Ann "), 1)

    def test_a_torn_tail_is_named_and_not_listed(self):
        r = self.records(data=ZOE + ANN_BILLED[:30])
        self.assertEqual(r.out, listing(row(1, b"A1", b"CS1", b"Zoe", b"8:30")) + b"1 record\n")
        self.assertEqual(r.err, b"labdesk-records: jifang.txt: a torn piece of 30 bytes at offset 84"
                         b" is not listed\n")
        self.assertEqual(r.status, 1)


class Gbk(Tool):
    ZHANG_WEI = "张伟".encode("gbk")

    def test_names_typed_in_gbk_are_shown_in_utf8_and_aligned_by_columns(self):
        desk = run(b"6 B7 EE2 " + self.ZHANG_WEI + b" 9:05\n8\n")
        name = "张伟".encode()
        for args in [(), ("--from-gbk",), ("--encoding=gbk",)]:
            with self.subTest(args=args):
                r = self.records(*args, data=desk.data)
                self.assertEqual(r.out, listing(row(1, b"B7", b"EE2", name, b"9:05")) + b"1 record\n")
                self.assertEqual(r.out.splitlines()[1], "1  B7  EE2    张伟   9:05".encode())
        self.assertEqual(self.records("--encoding=bytes", data=desk.data).out,
                         listing(row(1, b"B7", b"EE2", self.ZHANG_WEI, b"9:05")) + b"1 record\n")

    def test_bytes_that_do_not_convert_become_replacement_characters(self):
        fffd = "\ufffd".encode()
        # 0xFF starts no character; a lone 0xD5 is cut off by the field's end.
        r = self.records("--from-gbk", "--csv", data=record(b"\xffA", b"EE2", b"Ann\xd5", (9, 5)))
        self.assertEqual(r.out, CSV_HEADER + self.where() + b"1," + fffd + b"A,EE2,Ann" + fffd + b",9:05,,,\r\n")


    def test_what_did_not_convert_is_counted_once_for_each_text_shown(self):
        # One stay saved twice: the listing shows both records, the others the stay once,
        # however often a page or a summary shows its texts.
        saved = record(b"A1", b"EE2", b"Ann\xd5", (9, 5))
        data = saved + saved
        for args, count in [((), b"2 bytes"), (("--stays",), b"1 byte"), (("--summary",), b"1 byte"),
                            (("--stays", "--csv"), b"1 byte"), (("--report",), b"1 byte"), (("--check",), b"1 byte")]:
            with self.subTest(args=args):
                r = self.records("--from-gbk", *args, data=data)
                self.assertEqual(r.err, b"labdesk-records: jifang.txt: " + count
                                 + b" of text did not convert and show as U+FFFD\n")


class Csv(Tool):
    def test_rows_with_a_header_and_fields_quoted_where_needed(self):
        data = ANN_BILLED + record(b"A,1", b'C"S', b"Zo\r\ne", (8, 30))
        r = self.records("--csv", "--force", data=data)  # no desk types a CR or LF in a word
        self.assertEqual(r.out, CSV_HEADER + self.where() + b"1,B7,EE2,Ann,9:05,11:40,155,15.50\r\n"
                         + self.where() + b'2,"A,1","C""S","Zo\r\ne",8:30,,,\r\n')
        self.assertEqual(r.status, 0)


class SpreadsheetFormulas(Tool):
    def test_a_text_a_spreadsheet_would_run_is_written_with_an_apostrophe(self):
        # Typed at the desk or a file's name: =, +, -, @ at the start make a
        # formula (=HYPERLINK, =WEBSERVICE); the figures keep their sign.
        data = record(b"=1+1", b"-5", b"@SUM(A1)", (10, 0), (9, 0)) + record(b"+A1", b"CS1", b"Zoe", (8, 0))
        name = "=cmd.txt"
        self.put(name, data)
        r = self.records("--csv", name)
        guarded = self.where(name, b"'=cmd.txt")
        self.assertEqual(r.out.splitlines()[1:], [guarded + b"1,'=1+1,'-5,'@SUM(A1),10:00,9:00,-60,-6.00",
                                                  guarded + b"2,'+A1,CS1,Zoe,8:00,,,"])
        stays = self.records("--stays", "--csv", name).out.splitlines()
        self.assertTrue(stays[1].startswith(guarded + b"'=1+1,'-5,'@SUM(A1),10:00,"), stays[1])
        self.assertIn(guarded + b"2,0,1,0,0.00,2,", self.records("--summary=day", "--csv", name).out.splitlines())
        self.assertIn(b"'-5,1,0,0,0,0.00,0.0%,1,", self.records("--summary=class", "--csv", name).out.splitlines())
        self.assertIn(b"'+A1,Zoe,1,0,1,0,0.00", self.records("--summary=student", "--csv", name).out.splitlines())
        # --csv-raw keeps every text as stored.
        raw = self.records("--csv-raw", name).out.splitlines()
        self.assertEqual(raw[1], self.where(name) + b"1,=1+1,-5,@SUM(A1),10:00,9:00,-60,-6.00")


class Streaming(Tool):
    def peak_kib(self, *args):
        p = subprocess.Popen([RECORDS, *args], cwd=self.dir, stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(p.pid, 0)
        self.assertEqual(os.waitstatus_to_exitcode(status), 0)
        return usage.ru_maxrss

    def test_memory_does_not_grow_with_the_file(self):
        self.put("small", ZOE)
        self.put("large", ANN_BILLED * 250_000)  # 21 MB
        for option in ["--check", "--csv"]:
            with self.subTest(option=option):
                self.assertLess(self.peak_kib(option, "large") - self.peak_kib(option, "small"), 1024)


class Encodings(Tool):
    GBK = "张伟".encode("gbk")
    UTF8 = "张伟".encode()

    def test_auto_decides_each_file_and_counts_what_does_not_convert(self):
        # A file is read as UTF-8 when all its texts are UTF-8 and some are not
        # ASCII, and as GBK otherwise: 陆伟 typed in GBK (C2 BD CE B0) is also
        # valid UTF-8 (½ΰ), but the rest of its file tells.
        lu_wei = "陆伟".encode("gbk")
        files = {"gbk.txt": record(b"A1", b"CS1", self.GBK, (8, 0)) + record(b"A2", b"CS1", lu_wei, (8, 0))
                 + record(b"A3", b"CS1", b"Bo\xff", (8, 0)),
                 "utf8.txt": record(b"A4", b"CS1", self.UTF8, (8, 0))}
        for name, data in files.items():
            self.put(name, data)
        r = self.records("--csv", "gbk.txt", "utf8.txt")
        self.assertEqual(r.out.splitlines()[1:], [self.where("gbk.txt") + b"1,A1,CS1," + self.UTF8 + b",8:00,,,",
                                                  self.where("gbk.txt") + b"2,A2,CS1," + "陆伟".encode() + b",8:00,,,",
                                                  self.where("gbk.txt") + b"3,A3,CS1,Bo\xef\xbf\xbd,8:00,,,",
                                                  self.where("utf8.txt") + b"1,A4,CS1," + self.UTF8 + b",8:00,,,"])
        self.assertEqual(r.err, b"labdesk-records: gbk.txt: 1 byte of text did not convert and show as U+FFFD\n")
        # Both names take four columns in the table, whatever they were typed in.
        self.assertEqual(self.records("gbk.txt").out,
                         listing(row(1, b"A1", b"CS1", self.UTF8, b"8:00"), row(2, b"A2", b"CS1", "陆伟".encode(), b"8:00"),
                                 row(3, b"A3", b"CS1", "Bo\ufffd".encode(), b"8:00")) + b"3 records\n")

    def test_a_file_two_kinds_of_desk_share_is_read_text_by_text(self):
        # A Windows desk types GBK, a Linux desk UTF-8, into one jifang.txt.
        # 陆伟 and 谢强 in GBK are valid UTF-8 too (½ΰ, лǿ), a jumble that way.
        windows = [("A1", "张伟"), ("A2", "陆伟"), ("A3", "谢强")]
        linux = [("B1", "李娜"), ("B2", "さくら"), ("B3", "José"), ("B4", "Zoë")]
        def entries(people, encoding):
            return b"".join(b"6 %s CS1 %s 8:00\n" % (no.encode(), name.encode(encoding)) for no, name in people)
        shared = desk_file(entries(linux, "utf-8") + b"8\n", data=desk_file(entries(windows, "gbk") + b"8\n", data=b""))
        only_ambiguous = desk_file(entries(windows[1:], "gbk") + b"8\n", data=b"")
        for name, data, people in [("shared.txt", shared, windows + linux), ("gbk.txt", only_ambiguous, windows[1:])]:
            with self.subTest(file=name):
                with open(os.path.join(self.dir, name), "wb") as f:
                    f.write(data)
                r = self.records("--stays", "--csv", name)
                self.assertEqual([tuple(line.split(b",")[2:5:2]) for line in r.out.splitlines()[1:]],
                                 [(no.encode(), shown.encode()) for no, shown in people])
                self.assertEqual((r.status, r.err), (0, b""))
        # GBK's 邪胁 reads as a name in UTF-8 too (ав): a tie, read as the
        # rest of its file is, and said to be a guess.
        with open(os.path.join(self.dir, "tie.txt"), "wb") as f:
            f.write(desk_file(entries(windows + [("A4", "邪胁")], "gbk") + b"8\n", data=b""))
        guess = b"tie.txt: the encoding of 1 text is a guess (it reads as well in GBK as in UTF-8): read as GBK, " \
                b"as more of the file's texts are"
        r = self.records("--stays", "--csv", "tie.txt")
        self.assertEqual(r.out.splitlines()[-1].split(b",")[4], "邪胁".encode())
        self.assertEqual(r.err, b"labdesk-records: " + guess + b"\n")
        check = self.records("--check", "tie.txt")
        self.assertIn(guess, check.out.splitlines())
        self.assertEqual(check.err, b"")
        # (the page names the file by its day)
        self.assertIn(b": " + guess.split(b": ", 1)[1].replace(b"'", b"&#39;") + b"</li>",
                      self.records("--report", "tie.txt").out)
        # An encoding named reads every text its way, and guesses nothing.
        for option, zhang_wei, li_na in [("--encoding=gbk", "张伟", "鏉庡"), ("--encoding=utf-8", "\ufffd\ufffd\u03b0", "李娜")]:
            with self.subTest(option=option):
                r = self.records("--stays", "--csv", option, "shared.txt")
                names = [line.split(b",")[4] for line in r.out.splitlines()[1:]]
                self.assertEqual(names[0], zhang_wei.encode())
                self.assertTrue(names[3].startswith(li_na.encode()), names[3])
                self.assertNotIn(b"guess", r.err)

    def test_each_encoding_by_name(self):
        data = record(b"A1", b"CS1", self.UTF8, (8, 0))
        fffd = "\ufffd".encode()
        # Taken in any case, as other programs name them.
        cases = [("--encoding=utf-8", self.UTF8), ("--encoding=bytes", self.UTF8),
                 ("--encoding=auto", self.UTF8), ("--encoding=UTF-8", self.UTF8), ("--encoding=Utf8", self.UTF8),
                 ("--encoding=BYTES", self.UTF8)]
        for option, name in cases:
            with self.subTest(option=option):
                self.assertEqual(self.records("--csv", option, data=data).out.splitlines()[1],
                                 self.where() + b"1,A1,CS1," + name + b",8:00,,,")
        # UTF-8 bytes read as GBK are not what was typed, but each shows as something.
        self.assertNotEqual(self.records("--csv", "--encoding=gbk", data=data).out.splitlines()[1],
                            self.where() + b"1,A1,CS1," + self.UTF8 + b",8:00,,,")
        gbk_as_utf8 = self.records("--csv", "--encoding=utf-8", data=record(b"A1", b"C", self.GBK, (8, 0)))
        # D5 C5 CE B0: two bytes that start no character here, then CE B0, which is one.
        self.assertEqual(gbk_as_utf8.out.splitlines()[1], self.where() + b"1,A1,C," + fffd * 2 + b"\xce\xb0,8:00,,,")

    def test_a_file_name_is_shown_without_its_control_bytes_everywhere(self):
        # ESC, BEL and the C1 byte 0x9B that an 8-bit terminal takes for ESC [; 0xFF is no control.
        bad, shown = b"bad\xff\x9b[2J\x1b]0;x\x07.txt", b"bad\xff?[2J?]0;x?.txt"
        with open(os.path.join(self.dir.encode(), bad), "wb") as f:
            f.write(ZOE + ZOE[:10])
        self.put("jifang.txt", ZOE)
        torn = b"labdesk-records: " + shown + b": a torn piece of 10 bytes at offset 84"
        r = self.records(bad, "jifang.txt", bad)
        self.assertEqual(r.status, 1)
        self.assertTrue(r.err.startswith(torn), r.err)
        self.assertIn(b"labdesk-records: " + shown + b": the same file as " + shown + b"; read once\n", r.err)
        self.assertIn(b"\n" + shown + b"  1  A1", r.out)  # both of one day: each named by its name
        for args, put in [(("--check",), b"\n" + shown + b": a torn piece of 10 bytes"), (("--stays", "--csv"), b"," + shown + b",A1,"),
                          (("--csv",), b"," + shown + b",1,A1,"), (("--report",), b"<code>" + shown + b"</code>")]:
            with self.subTest(args=args):
                r = self.records(*args, bad)
                self.assertIn(put, b"\n" + r.out)
                self.assertTrue(r.err.startswith(torn) or args == ("--check",), r.err)
                self.assertNotIn(b"\x1b", r.out + r.err)
                self.assertNotIn(b"\x07", r.out + r.err)
                self.assertNotIn(b"\x9b", r.out + r.err)
        r = self.records("--stays", b"--x\x1b[2J")
        self.assertTrue(r.err.startswith(b"labdesk-records: unknown option --x?[2J\n"), r.err)

    def test_a_byte_order_mark_for_spreadsheets(self):
        r = self.records("--csv", "--bom", data=ZOE)
        self.assertTrue(r.out.startswith(b"\xef\xbb\xbf" + CSV_HEADER), r.out[:20])


class OddTimes(Tool):
    def test_check_says_odd_times_of_the_stay_and_keeps_its_status(self):
        data = ZOE + record(b"A2", b"CS1", b"Bo", (25, 0)) + record(b"A3", b"CS1", b"Cy", (9, 0), (8, 0))
        r = self.records("--check", data=data)
        # By the time each stay began, the student and the times; no record's number.
        self.assertEqual(r.out, b"jifang.txt: A3 CS1 Cy, 9:00 to 8:00: odd times (end before begin); counted in no sum\n"
                         b"jifang.txt: A2 CS1 Bo, 25:00: odd times (hour); counted in no sum\n"
                         b"1 file: 3 records, 3 stays, 1 unbilled; 2 lines above need attention\n")
        self.assertEqual(r.status, 0)
        stays = self.records("--stays", data=data).out.splitlines()
        self.assertTrue(stays[2].endswith(b"odd: hour"), stays[2])


class Edges(Tool):
    def test_minutes_below_ten_get_their_zero(self):
        for minute, shown in [(0, b"8:00"), (9, b"8:09"), (10, b"8:10"), (59, b"8:59"), (100, b"8:100")]:
            with self.subTest(minute=minute):
                r = self.records("--csv", data=record(b"A1", b"C", b"Zoe", (8, minute)))
                self.assertEqual(r.out.splitlines()[1], self.where() + b"1,A1,C,Zoe," + shown + b",,,")

    def test_a_field_of_only_a_cr_or_only_an_lf_is_quoted(self):
        r = self.records("--csv-raw", "--force", data=record(b"\r", b"\n", b"x", (8, 0)))
        self.assertEqual(r.out.split(b"\r\n")[1], self.where() + b'1,"\r","\n",x,8:00,,,')

    def test_a_full_width_gbk_letter_takes_two_columns(self):
        wide_a = b"\xa3\xc1"  # GBK for U+FF21, FULLWIDTH LATIN CAPITAL LETTER A
        r = self.records(data=record(b"A1", b"CS1", wide_a, (8, 0)))
        self.assertEqual(r.out, listing(row(1, b"A1", b"CS1", "\uff21".encode(), b"8:00")) + b"1 record\n")

    def test_counts_at_a_hundred(self):
        data = ZOE * 100
        self.assertEqual(self.records("--check", data=data).out,
                         b"1 file: 100 records, 1 stay, 1 unbilled; nothing needs attention\n")
        listed = self.records(data=data).out.splitlines()
        self.assertEqual((listed[1][:5], listed[100][:5], listed[-1]), (b"  1  ", b"100  ", b"100 records"))
        self.assertEqual(self.records("--stays", data=data).out.splitlines()[1].split()[-2:], [b"100", b"unbilled"])


if __name__ == "__main__":
    unittest.main()
