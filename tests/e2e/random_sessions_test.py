"""Generated desk sessions, valid and broken answers mixed, run through the
built program and checked against a small model of the table and the data
file: the exact transcript, status and file bytes the model predicts.

The sessions come from a fixed seed, so a failure is repeatable; set
LABDESK_RANDOM_SEED to try others and LABDESK_RANDOM_SESSIONS to run more."""

import os
import random
import unittest

from desk import (ADD_INTRO, ASK_END, ASK_PAY, BACK, BEGIN, BYE, CLASS, CLEAR, END, ENTRY_PROMPTS, INPUT_ENDED,
                  LOOKUPS, MENU, NAME, NO, NOT_FOUND, PAUSE, RECORD_SIZE, TABLE_FULL, TIME_HINT, amount,
                  bill_lines, clock, put_clock, put_text, record, repaired, run, shown, text, too_long)

SEED = int(os.environ.get("LABDESK_RANDOM_SEED", "20261222"))
SESSIONS = int(os.environ.get("LABDESK_RANDOM_SESSIONS", "300"))

class Desk:
    """The model: the table of 30 entry slots plus the spare one, the count of
    entries, and the data file's bytes."""

    def __init__(self, data):
        self.slots = [bytearray(RECORD_SIZE) for _ in range(31)]
        self.count = 0
        self.file = data

    def load_spare(self):
        if self.file is not None and len(self.file) >= RECORD_SIZE:
            self.slots[self.count][:] = self.file[:RECORD_SIZE]

    def append(self, records):
        """Appends as the desk does, and returns what it prints: a torn piece
        at the end of the file is cut off first, and said so."""
        data = self.file or b""
        torn = len(data) % RECORD_SIZE
        self.file = data[:len(data) - torn] + b"".join(bytes(r) for r in records)
        return (repaired(torn) if torn else b"") + b"\n"


class Session:
    """Builds one session's input line by line, and what the model says the
    program prints after each answer is taken."""

    def __init__(self, rng, data):
        self.rng = rng
        self.desk = Desk(data)
        self.data = data
        # Per answer: the bytes typed, what is printed up to the next read, whether
        # that read is the menu's, what the data file then holds, and whether the
        # answer was refused (which drops the rest of its line).
        self.answers = []

    def answer(self, typed, output, at_menu=False, refused=False):
        self.answers.append((typed, output, at_menu, self.desk.file, refused))

    # ---- Words that may be typed -------------------------------------------------

    def too_long_word(self, limit):
        return b"W" * (limit + 1 + self.rng.randrange(4))

    def ask_word(self, prompt, limit, pool):
        """Answers one word prompt, now and then with a word too long first.
        Returns the word taken; the prompt itself is already printed."""
        while self.rng.random() < 0.15:
            self.answer(self.too_long_word(limit), too_long(limit) + prompt, refused=True)
        return self.rng.choice([w for w in pool if len(w) <= limit])

    def ask_time(self, prompt):
        """Answers a time prompt (already printed), now and then with a broken
        time first. Returns the time taken and how it is typed."""
        while self.rng.random() < 0.15:
            bad = self.rng.choice([b"830", b"8-30", b"x", b":30", b"8.30", b"99999999999:1"])
            self.answer(bad, TIME_HINT + prompt, refused=True)
        if self.rng.random() < 0.1:
            h, m = self.rng.choice([(-2147483648, -2147483648), (2147483647, 2147483647), (-5, 70)])
        else:
            h, m = self.rng.randrange(24), self.rng.randrange(60)
        return (h, m), b"%d:%d" % (h, m)

    # ---- The menu choices -------------------------------------------------------

    def entry(self, choice, pools):
        desk = self.desk
        head = CLEAR + (ADD_INTRO if choice == 6 else b"")
        if desk.count == 30:
            self.answer(b"%d" % choice, CLEAR + TABLE_FULL + BACK, at_menu=True,
                        refused=True)
            return
        self.answer(b"%d" % choice, head + ENTRY_PROMPTS[0])
        words = []
        for k, (limit, pool) in enumerate([(19, pools[0]), (19, pools[1]), (27, pools[2])]):
            w = self.ask_word(ENTRY_PROMPTS[k], limit, pool)
            words.append(w)
            self.answer(w, ENTRY_PROMPTS[k + 1])
        begin, typed = self.ask_time(ENTRY_PROMPTS[3])
        slot = desk.slots[desk.count]
        for field, w in zip([NO, CLASS, NAME], words):
            put_text(slot, field, w)
        put_clock(slot, BEGIN, begin)
        desk.count += 1
        saved = desk.append([slot]) if choice == 6 else b""
        self.answer(typed, saved + BACK, at_menu=True)

    def lookup(self, choice, pools):
        desk = self.desk
        prompt, field, label, each = LOOKUPS[choice]
        self.answer(b"%d" % choice, CLEAR + prompt)
        desk.load_spare()
        key = self.ask_word(prompt, 99, pools[choice - 2])
        out = b""
        for rec in desk.slots[:desk.count + 1]:
            if text(rec, field) == key:
                out += shown(text(rec, NO), text(rec, CLASS), text(rec, NAME), clock(rec, BEGIN), label)
            else:
                out += NOT_FOUND
            if each:
                out += PAUSE + CLEAR
        if not each:
            out += PAUSE + CLEAR
        self.answer(key, out + MENU, at_menu=True)

    def pay(self, pools):
        desk = self.desk
        self.answer(b"5", CLEAR + ASK_PAY)
        desk.load_spare()
        key = self.ask_word(ASK_PAY, 99, pools[0])
        typed, out = key, b""
        for rec in desk.slots[:desk.count + 1]:
            if text(rec, NO) != key:
                continue
            self.answer(typed, out + ASK_END)
            end, typed = self.ask_time(ASK_END)
            put_clock(rec, END, end)
            begin = clock(rec, BEGIN)
            minutes = (end[0] - begin[0]) * 60 + (end[1] - begin[1])
            out = bill_lines(text(rec, NO), text(rec, CLASS), text(rec, NAME), begin, amount(minutes))
        self.answer(typed, out + BACK, at_menu=True)

    def add_to_file(self):
        saved = self.desk.append(self.desk.slots[:self.desk.count])
        self.answer(b"7", CLEAR + saved + MENU, at_menu=True)

    def not_a_choice(self):
        # A number outside the menu shows it again; what is no number at all is
        # refused, with the rest of its line.
        typed = self.rng.choice([b"0", b"9", b"-1", b"x", b"99999999999", b"+"])
        self.answer(typed, MENU, at_menu=True, refused=typed in (b"x", b"99999999999", b"+"))

    # ---- The whole session ------------------------------------------------------

    def build(self, length, pools):
        weights = {1: 6, 2: 3, 3: 2, 4: 2, 5: 3, 6: 3, 7: 1, 0: 1}
        for _ in range(length):
            choice = self.rng.choices(list(weights), list(weights.values()))[0]
            if choice in (1, 6):
                self.entry(choice, pools)
            elif choice in (2, 3, 4):
                self.lookup(choice, pools)
            elif choice == 5:
                self.pay(pools)
            elif choice == 7:
                self.add_to_file()
            else:
                self.not_a_choice()

    def expected(self, close):
        """Input, transcript, stderr, status and data file: closed with choice 8,
        or cut off after a random answer."""
        answers = self.answers
        if close:
            answers = answers + [(b"8", BYE, True, self.desk.file, False)]
            cut = len(answers)
        else:
            cut = self.rng.randrange(len(answers) + 1)
        typed = b""
        for k, (word, _, _, _, refused) in enumerate(answers[:cut]):
            # Answers on one line as if typed ahead, but a refused one always ends its line.
            joined = k + 1 < cut and self.rng.random() < 0.4 and not refused
            typed += word + (b" " if joined else b"\n")
        out = MENU + b"".join(output for _, output, *_ in answers[:cut])
        _, _, at_menu, data, _ = answers[cut - 1] if cut else (None, None, True, self.data, False)
        return typed, out, b"" if at_menu else INPUT_ENDED, 0 if at_menu else 1, data


class RandomSessions(unittest.TestCase):
    def test_generated_sessions_match_the_model(self):
        rng = random.Random(SEED)
        other = record(b"B7", b"EE2", b"Ann", (9, 5))
        full = record(b"N" * 20, b"K" * 20, b"M" * 28, (9, 0))
        for n in range(SESSIONS):
            data = rng.choice([None, None, other, other + other, other[:40], full])
            # Few numbers, classes and names, so that lookups find several slots.
            pools = ([b"A1", b"A2", b"B7", b"N" * 20, b"\xd5\xc5"],
                     [b"CS1", b"EE2", b"K" * 20], [b"Zoe", b"Ann", b"M" * 28, b"\xd5\xc5\xce\xb0"])
            session = Session(rng, data)
            session.build(rng.choice([3, 10, 40, 100]), pools)
            stdin, out, err, status, stored = session.expected(close=rng.random() < 0.6)
            with self.subTest(seed=SEED, session=n, stdin=stdin[:200]):
                r = run(stdin, data=data)
                self.assertEqual((r.status, r.err), (status, err))
                self.assertEqual(r.out, out)
                self.assertEqual(r.data, stored)
                if r.data is not None and r.data != data:
                    self.assertEqual(len(r.data) % RECORD_SIZE, 0)  # appended: only whole records


if __name__ == "__main__":
    unittest.main()
