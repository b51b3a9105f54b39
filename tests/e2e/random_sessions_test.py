"""Generated desk sessions, valid and broken answers mixed, run through the
built program and checked against a small model of the table and the data
file: the exact transcript, status and file bytes the model predicts.

The sessions come from a fixed seed, so a failure is repeatable; set
LABDESK_RANDOM_SEED to try others and LABDESK_RANDOM_SESSIONS to run more."""

import os
import random
import struct
import unittest

from desk import ADDSTU, BYE, CLEAR, ENTRY, MENU, NOT_FOUND, PAUSE, TIME_HINT, YUAN, record, run, too_long

SEED = int(os.environ.get("LABDESK_RANDOM_SEED", "20261222"))
SESSIONS = int(os.environ.get("LABDESK_RANDOM_SESSIONS", "300"))

NO, CLASS, NAME = (0, 20), (20, 40), (40, 68)  # where each text lies in a record
INPUT_ENDED = b"labdesk: the input ended in the middle of an operation; it was dropped\n"


def text(rec, field):
    """A text field up to its NUL, or its whole width when it has none."""
    raw = bytes(rec[field[0]:field[1]])
    return raw.split(b"\0", 1)[0]


def ints(rec):
    return struct.unpack_from("<iiii", bytes(rec), 68)


def amount(minutes):
    tenths = abs(minutes)
    return (b"-" if minutes < 0 else b"") + b"%d.%d0" % (tenths // 10, tenths % 10)


class Desk:
    """The model: the table of 30 entry slots plus the spare one, the count of
    entries, and the data file's bytes."""

    def __init__(self, data):
        self.slots = [bytearray(84) for _ in range(31)]
        self.count = 0
        self.file = data

    def load_spare(self):
        if self.file is not None and len(self.file) >= 84:
            self.slots[self.count][:] = self.file[:84]

    def append(self, records):
        self.file = (self.file or b"") + b"".join(bytes(r) for r in records)


class Session:
    """Builds one session's input line by line, and what the model says the
    program prints after each answer is taken."""

    def __init__(self, rng, data):
        self.rng = rng
        self.desk = Desk(data)
        self.data = data
        # Per answer: the bytes typed, what is printed up to the next read, whether
        # that read is the menu's, and what the data file then holds.
        self.answers = []

    def answer(self, typed, output, at_menu=False):
        self.answers.append((typed, output, at_menu, self.desk.file))

    # ---- Words that may be typed -------------------------------------------------

    def too_long_word(self, limit):
        return b"W" * (limit + 1 + self.rng.randrange(4))

    def ask_word(self, prompt, limit, pool):
        """Answers one word prompt, now and then with a word too long first.
        Returns the word taken; the prompt itself is already printed."""
        while self.rng.random() < 0.15:
            self.answer(self.too_long_word(limit), too_long(limit) + prompt)
        return self.rng.choice([w for w in pool if len(w) <= limit])

    def ask_time(self, prompt):
        """Answers a time prompt (already printed), now and then with a broken
        time first. Returns the time taken and how it is typed."""
        while self.rng.random() < 0.15:
            bad = self.rng.choice([b"830", b"8-30", b"x", b":30", b"8.30", b"99999999999:1"])
            self.answer(bad, TIME_HINT + prompt)
        if self.rng.random() < 0.1:
            h, m = self.rng.choice([(-2147483648, -2147483648), (2147483647, 2147483647), (-5, 70)])
        else:
            h, m = self.rng.randrange(24), self.rng.randrange(60)
        return (h, m), b"%d:%d" % (h, m)

    # ---- The menu choices -------------------------------------------------------

    def entry(self, choice, pools):
        desk = self.desk
        head = CLEAR + (b"please in pu student info:\n" if choice == 6 else b"")
        if desk.count == 30:
            self.answer(b"%d" % choice, CLEAR + b"The table is full: no more than 30 students can be entered\n"
                        + PAUSE + CLEAR + MENU, at_menu=True)
            return
        prompts = ENTRY.split(b"\n")[:4]
        self.answer(b"%d" % choice, head + prompts[0] + b"\n")
        words = []
        for k, (field, limit, pool) in enumerate([(NO, 19, pools[0]), (CLASS, 19, pools[1]),
                                                 (NAME, 27, pools[2])]):
            w = self.ask_word(prompts[k] + b"\n", limit, pool)
            words.append(w)
            self.answer(w, prompts[k + 1] + b"\n")
        (h, m), typed = self.ask_time(prompts[3] + b"\n")
        slot = desk.slots[desk.count]
        for (start, _), w in zip([NO, CLASS, NAME], words):
            slot[start:start + len(w) + 1] = w + b"\0"
        slot[68:76] = struct.pack("<ii", h, m)
        desk.count += 1
        if choice == 6:
            desk.append([slot])
        self.answer(typed, (b"\n" if choice == 6 else b"") + PAUSE + CLEAR + MENU, at_menu=True)

    def lookup(self, choice, pools):
        desk = self.desk
        prompt, field, label, each = {
            2: (b"please inpu No:", NO, b"Begin time is:", True),
            3: (b"please inpu Class:", CLASS, b"Begin time is", False),
            4: (b"please inpu Name:", NAME, b"Begin time is:", False),
        }[choice]
        self.answer(b"%d" % choice, CLEAR + prompt)
        desk.load_spare()
        key = self.ask_word(prompt, 99, pools[choice - 2])
        out = b""
        for rec in desk.slots[:desk.count + 1]:
            if text(rec, field) == key:
                h, m = ints(rec)[:2]
                out += (b"The NO IS:" + text(rec, NO) + b"\nThe CLASS IS:" + text(rec, CLASS)
                        + b"\nThe NAME IS:" + text(rec, NAME) + b"\n" + label + b"%d:%d\n" % (h, m))
            else:
                out += NOT_FOUND
            if each:
                out += PAUSE + CLEAR
        if not each:
            out += PAUSE + CLEAR
        self.answer(key, out + MENU, at_menu=True)

    def pay(self, pools):
        desk = self.desk
        prompt = b"please inpu NO:"
        self.answer(b"5", CLEAR + prompt)
        desk.load_spare()
        key = self.ask_word(prompt, 99, pools[0])
        typed, out = key, b""
        for rec in desk.slots[:desk.count + 1]:
            if text(rec, NO) != key:
                continue
            ask = b"Please input end time:"
            self.answer(typed, out + ask)
            (eh, em), typed = self.ask_time(ask)
            rec[76:84] = struct.pack("<ii", eh, em)
            bh, bm = ints(rec)[:2]
            out = (b"\n\nBegin time is:%d:%d\nYour NO IS:" % (bh, bm) + text(rec, NO)
                   + b"\nYour CLASS IS:" + text(rec, CLASS) + b"\nYour NAME IS:" + text(rec, NAME)
                   + b"\nThe money you should is:" + YUAN + amount((eh - bh) * 60 + (em - bm)) + b"\n")
        self.answer(typed, out + PAUSE + CLEAR + MENU, at_menu=True)

    def add_to_file(self):
        self.desk.append(self.desk.slots[:self.desk.count])
        self.answer(b"7", CLEAR + b"\n" + MENU, at_menu=True)

    def not_a_choice(self):
        self.answer(self.rng.choice([b"0", b"9", b"-1", b"x", b"99999999999", b"+"]), MENU, at_menu=True)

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
            answers = answers + [(b"8", BYE, True, self.desk.file)]
            cut = len(answers)
        else:
            cut = self.rng.randrange(len(answers) + 1)
        typed = b""
        for k, (word, *_) in enumerate(answers[:cut]):
            # Answers on one line as if typed ahead, but a refused one always ends its line.
            joined = k + 1 < cut and self.rng.random() < 0.4 and not _refused(answers[k][1])
            typed += word + (b" " if joined else b"\n")
        out = MENU + b"".join(output for _, output, *_ in answers[:cut])
        _, _, at_menu, data = answers[cut - 1] if cut else (None, None, True, self.data)
        return typed, out, b"" if at_menu else INPUT_ENDED, 0 if at_menu else 1, data


def _refused(output):
    return output.startswith(TIME_HINT) or output.startswith(b"Too long:") or output == MENU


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
                if r.data is not None and data is not None:
                    self.assertEqual((len(r.data) - len(data)) % 84, 0)


if __name__ == "__main__":
    unittest.main()
