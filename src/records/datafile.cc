#include "records/datafile.h"

#include "platform/files.h"
#include "records/session.h"

namespace labdesk {

void loadspare() {
  // Opened for update although it is only read: a data file this desk may not
  // write is one it must not load either. The one call beyond open, read and
  // close turns away a FIFO or device, whose read could block for ever.
  int fd = -1;
  if (platform::open_for_update(kDataFile, fd) != 0) return;
  platform::FileState state;
  if (platform::file_state(fd, state) == 0 && state.regular) {
    unsigned char bytes[kRecordSize];
    std::size_t got = 0;
    while (got < kRecordSize) {
      std::size_t n = 0;
      if (platform::read_some(fd, bytes + got, kRecordSize - got, n) != 0 || n == 0) break;
      got += n;
    }
    if (got == kRecordSize) stu[i] = decode(bytes);
  }
  platform::close_file(fd);
}

int measure_for_reading(int fd, std::int64_t& length) {
  platform::FileState state;
  if (platform::file_state(fd, state) != 0 || !state.regular) return 0;
  if (int error = platform::lock_file(fd, platform::LockKind::shared, kLockWaitMs); error != 0) {
    return error;
  }
  int error = platform::file_state(fd, state);
  platform::unlock_file(fd);
  if (error == 0) length = state.length;
  return error;
}

namespace {

bool is_same_file(const platform::FileState& state, const LeftBehind& left) {
  return left.any && state.device == left.device && state.index == left.index;
}

// The length the file should have before an append: it ends after its last
// whole record, and without what this desk's last failed append left.
std::int64_t sound_length(const platform::FileState& state) {
  if (is_same_file(state, left_behind) && state.length == left_behind.to) return left_behind.from;
  return state.length - state.length % static_cast<std::int64_t>(kRecordSize);
}

// Whether the first `length` bytes of the file are whole records a desk
// could write: only then is an odd length a torn append, and not a file of
// something else that must keep every byte. Read a block at a time, as a
// repair is rare and the file may be long.
int check_records(int fd, std::int64_t length) {
  constexpr std::size_t kBlock = 64 * kRecordSize;
  unsigned char block[kBlock];
  for (std::int64_t at = 0; at < length;) {
    const auto size = static_cast<std::size_t>(
        length - at < static_cast<std::int64_t>(kBlock) ? length - at : kBlock);
    if (int error = platform::read_at(fd, at, block, size); error != 0) return error;
    for (std::size_t k = 0; k < size; k += kRecordSize) {
      if (!could_be_written_by_a_desk(block + k)) return kNotADataFile;
    }
    at += static_cast<std::int64_t>(size);
  }
  return 0;
}

// Under the lock, with the signals held: cut off what should not be there,
// write, sync, and on failure cut back to where this append began.
AppendResult append_locked(int fd, const platform::FileState& state, const unsigned char* bytes,
                           std::size_t size) {
  AppendResult result;
  const std::int64_t start = sound_length(state);
  if (start != state.length) {
    const bool torn = state.length % static_cast<std::int64_t>(kRecordSize) != 0;
    if (torn) {
      if (int error = check_records(fd, start); error != 0) return {error};
    }
    if (int error = platform::truncate_file(fd, start); error != 0) return {error};
    result.repaired = state.length - start;
  }
  left_behind.any = false;
  result.error = platform::position_for_append(fd, start);
  if (result.error == 0) result.error = platform::write_all(fd, bytes, size);
  if (result.error == 0) result.error = platform::sync_file(fd);
  if (result.error != 0) {
    if (platform::truncate_file(fd, start) == 0) {
      platform::sync_file(fd);
    } else {
      platform::FileState now;
      if (platform::file_state(fd, now) == 0 && now.length > start) {
        result.left_behind = now.length - start;
        left_behind = {true, now.device, now.index, start, now.length};
      }
    }
  }
  return result;
}

// Opens the data file by its name and takes its lock, within kLockWaitMs in
// all; `state` is the file as measured under the lock. The lock must be on
// the file that the name means once it is had: one renamed at closing (mv
// jifang.txt mon.txt) or copied and removed while this desk waited is no
// longer jifang.txt, and is let go for the file the name means now.
int open_locked(int& fd, bool& created, platform::FileState& state,
                platform::LockWaitNotice* waiting) {
  const std::int64_t start = platform::monotonic_ms();
  for (;;) {
    if (int error = platform::open_for_append(kDataFile, fd, created); error != 0) return error;
    int error = platform::file_state(fd, state);
    if (error == 0 && !state.regular) error = platform::kNotARegularFile;
    if (error == 0) {
      const std::int64_t waited = platform::monotonic_ms() - start;
      const int left = waited >= kLockWaitMs ? 0 : static_cast<int>(kLockWaitMs - waited);
      error = platform::lock_file(fd, platform::LockKind::exclusive, left, waiting);
    }
    if (error != 0) {
      platform::close_file(fd);
      return error;
    }
    // Measured again, now under the lock: another desk may have appended while
    // this one waited, and only this length is this desk's to cut back to.
    platform::FileState named;
    error = platform::file_state(fd, state);
    if (error == 0 && platform::path_state(kDataFile, named) == 0 && named.device == state.device &&
        named.index == state.index) {
      return 0;
    }
    platform::unlock_file(fd);
    platform::close_file(fd);
    if (error != 0) return error;
    if (platform::monotonic_ms() - start >= kLockWaitMs) return platform::kLockTimedOut;
  }
}

}  // namespace

const char* append_error_text(int code) {
  return code == kNotADataFile ? "it is not a data file of the desk" : platform::error_text(code);
}

AppendResult append_records(const student* first, int count, platform::LockWaitNotice* waiting) {
  unsigned char bytes[kSlots * kRecordSize];
  if (count > kSlots) count = kSlots;  // as the header says: no more than the table holds
  for (int k = 0; k < count; ++k) encode(first[k], bytes + k * kRecordSize);
  const std::size_t size = static_cast<std::size_t>(count) * kRecordSize;

  bool created = false;
  int fd = -1;
  platform::FileState state;
  if (int error = open_locked(fd, created, state, waiting); error != 0) return {error};
  platform::hold_signals();
  AppendResult result = append_locked(fd, state, bytes, size);
  platform::release_signals();
  platform::unlock_file(fd);
  // A new file survives a power cut only once its name is on the disk too.
  // The records are in the file by now, so a failure here (or of the close
  // below) does not make them unsaved: that would only have them stored twice.
  if (created && result.saved()) platform::sync_folder(".");
  platform::close_file(fd);
  return result;
}

}  // namespace labdesk
