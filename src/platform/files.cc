// The file logic both sides of the seam share.

#include "platform/files.h"

#include <cerrno>

#include "platform/files_side.h"

namespace labdesk::platform {

int lock_file(int fd, LockKind kind, int timeout_ms, LockWaitNotice* notice) {
  const std::int64_t start = monotonic_ms();
  int pause_ms = 1;
  for (;;) {
    bool taken = false;
    if (int error = side::try_lock(fd, kind, taken); error != 0) return error;
    if (taken) return 0;
    const std::int64_t waited = monotonic_ms() - start;
    if (waited >= timeout_ms) return kLockTimedOut;
    if (notice != nullptr && !notice->said && waited >= notice->after_ms) {
      notice->said = true;  // once
      notice->say(notice->context);
    }
    // Polled, not waited for with a blocking call, so that the wait has an end.
    side::sleep_ms(pause_ms);
    if (pause_ms < 50) pause_ms *= 2;
  }
}

void pause_ms(int ms) { side::sleep_ms(ms); }

int open_for_append(const char* path, int& fd, bool& created) {
  // Without creating first, to know whether this open is the one that makes
  // the file: its folder then needs syncing too. When the name is there but
  // no file opens by it, again and again, it is a link to nothing: a share
  // not mounted, a target renamed. Only a few tries, then, not a loop.
  created = false;
  int error = ENOENT;
  for (int tries = 0; tries < 3; ++tries) {
    error = side::open_existing_for_append(path, fd);
    if (error != ENOENT) return error;
    error = side::create_for_append(path, fd);
    if (error != EEXIST) {
      created = error == 0;
      return error;
    }
    // Another desk made it in between, or the name is a dangling link.
  }
  return ENOENT;
}

}  // namespace labdesk::platform
