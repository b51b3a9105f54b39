"""The Windows build under Wine against the Linux build: for the same
sessions, the same data file bytes, and the same transcript once CR LF is
read as LF. wine_suite.py runs this with both programs named."""

import os
import random
import unittest

from desk import WINE, record, run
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


if __name__ == "__main__":
    unittest.main()
