"""labdesk --resume beside a desk that is saving: it measures jifang.txt
under the desks' lock, as an append takes it, so it waits for an append in
progress and loads its record whole, and it loads nothing, saying why, when
the lock is kept past the desks' limit of ten seconds."""

import threading
import time
import unittest

from desk import BYE, MENU, ZOE, hold_desk_lock, record, run

# A stay of an earlier day, billed: nothing of it to resume.
BILLED = record(b"B7", b"EE2", b"Ann", (9, 5), (10, 0))


class ResumeBesideAnAppend(unittest.TestCase):
    def appending(self, seconds):
        """A `prepare` for run: jifang.txt holding BILLED and the first half
        of ZOE, its lock taken as an appending desk takes it; after `seconds`
        the rest of ZOE is written and the lock let go."""
        def prepare(path):
            with open(path, "wb") as f:
                f.write(BILLED + ZOE[:40])
            holder = open(path, "ab", buffering=0)
            hold_desk_lock(holder)

            def finish():
                holder.write(ZOE[40:])
                holder.close()
            timer = threading.Timer(seconds, finish)
            timer.start()
            self.addCleanup(holder.close)
            self.addCleanup(timer.join)
            self.addCleanup(timer.cancel)
        return prepare

    def test_it_waits_for_an_append_in_progress_and_loads_its_record(self):
        start = time.monotonic()
        r = run(b"8\n", args=("--resume",), prepare=self.appending(1.5))
        self.assertGreaterEqual(time.monotonic() - start, 1.4)
        self.assertEqual((r.status, r.out, r.data), (0, MENU + BYE, BILLED + ZOE))
        self.assertEqual(r.err, b"labdesk: stays with no saved bill in jifang.txt: 1 loaded, 0 did not fit in the table\n")

    def test_a_lock_kept_past_the_limit_loads_nothing_and_says_so(self):
        start = time.monotonic()
        r = run(b"8\n", args=("--resume",), prepare=self.appending(30))
        self.assertLess(time.monotonic() - start, 25)
        self.assertEqual((r.status, r.out, r.data), (0, MENU + BYE, BILLED + ZOE[:40]))
        self.assertEqual(r.err, b"labdesk: nothing was loaded from jifang.txt: another program kept it locked\n")


if __name__ == "__main__":
    unittest.main()
