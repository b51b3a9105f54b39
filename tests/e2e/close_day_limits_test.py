"""labdesk --close-day=FOLDER at the length of the name it makes: the day's
file's name, FOLDER's included, has room for 4095 bytes, as a path on Linux
does; a FOLDER one byte longer than fits is refused, and nothing moves."""

import os
import time
import unittest

from desk import ZOE, WINE, run, workdir

DAY = "2025-03-10.txt"


def make_folder_of_length(top, length):
    """Makes, in `top`, a FOLDER of `length` bytes (folders of at most 200
    bytes each, nested, since no one name may be longer than 255); returns it,
    and an open descriptor of it."""
    path = ""
    while len(path) < length:
        room = length - len(path) - (1 if path else 0)
        take = min(200, room)
        if room - take == 1:
            take -= 1  # else a slash would be left with nothing after it
        path += ("/" if path else "") + "d" * take
    fd = os.open(top, os.O_RDONLY | os.O_DIRECTORY)
    for part in path.split("/"):
        try:
            os.mkdir(part, dir_fd=fd)
        except FileExistsError:
            pass
        inner = os.open(part, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = inner
    return path, fd


@unittest.skipIf(WINE, "a Linux path's limit; Windows names its own")
class FolderAtTheLengthLimit(unittest.TestCase):
    def close(self, length, day_taken=False):
        """Closes a jifang.txt of ZOE last changed on 2025-03-10 into a new
        FOLDER of `length` bytes (holding that day's file already, when
        `day_taken`); returns the run, FOLDER and what FOLDER then holds."""
        d = workdir(self)
        folder, fd = make_folder_of_length(d, length)
        self.addCleanup(os.close, fd)
        if day_taken:
            os.close(os.open(DAY, os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd))
        changed = time.mktime((2025, 3, 10, 12, 0, 0, 0, 0, -1))

        def made(path):
            os.utime(path, (changed, changed))
        r = run(data=ZOE, cwd=d, args=("--close-day=" + folder,), prepare=made)
        held = {}
        for name in os.listdir(fd):
            with open(os.open(name, os.O_RDONLY, dir_fd=fd), "rb") as f:
                held[name] = f.read()
        return r, folder.encode(), held

    def test_the_longest_folder_that_fits_is_closed_into_and_one_byte_more_is_refused(self):
        too_long = b"File name too long"
        # (FOLDER's length, its day's file taken, the day's file made or None)
        for length, day_taken, made in [
                (4080, False, DAY),               # FOLDER/2025-03-10.txt: 4095 bytes
                (4081, False, None),
                (4078, True, "2025-03-10-2.txt"),  # the second name of the day fits too
                (4079, True, None),
                (4095, False, None)]:             # FOLDER fits, its slash does not
            with self.subTest(length=length, day_taken=day_taken):
                r, folder, held = self.close(length, day_taken)
                kept = {DAY: b""} if day_taken else {}
                if made:
                    self.assertEqual((r.status, r.err), (0, b""))
                    self.assertEqual(r.out, b"jifang.txt is now " + folder + b"/" + made.encode() + b"\n")
                    self.assertEqual((r.data, held), (None, dict(kept, **{made: ZOE})))
                else:
                    self.assertEqual((r.status, r.out), (2, b""))
                    self.assertEqual(r.err, b"labdesk: jifang.txt was not closed into " + folder + b": "
                                     + too_long + b"\n")
                    self.assertEqual((r.data, held), (ZOE, kept))


if __name__ == "__main__":
    unittest.main()
