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

// Under the lock, with the signals held: cut off what should not be there,
// write, sync, and on failure cut back to where this append began.
AppendResult append_locked(int fd, const platform::FileState& state, const unsigned char* bytes,
                           std::size_t size) {
  AppendResult result;
  const std::int64_t start = sound_length(state);
  if (start != state.length) {
    if (int error = platform::truncate_file(fd, start); error != 0) return {error};
    result.repaired = state.length - start;
  }
  left_behind.any = false;
  result.error = platform::write_all(fd, bytes, size);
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

}  // namespace

AppendResult append_records(const student* first, int count,
                            const platform::LockWaitNotice* waiting) {
  unsigned char bytes[kSlots * kRecordSize];
  if (count > kSlots) count = kSlots;  // as the header says: no more than the table holds
  for (int k = 0; k < count; ++k) encode(first[k], bytes + k * kRecordSize);
  const std::size_t size = static_cast<std::size_t>(count) * kRecordSize;

  bool created = false;
  int fd = -1;
  if (int error = platform::open_for_append(kDataFile, fd, created); error != 0) return {error};
  AppendResult result;
  platform::FileState state;
  if (int error = platform::file_state(fd, state); error != 0) {
    result.error = error;
  } else if (!state.regular) {
    result.error = platform::kNotARegularFile;
  } else if (int locked =
                 platform::lock_file(fd, platform::LockKind::exclusive, kLockWaitMs, waiting);
             locked != 0) {
    result.error = locked;
  } else {
    // Measured again, now under the lock: another desk may have appended while
    // this one waited, and only this length is this desk's to cut back to.
    if (int measured = platform::file_state(fd, state); measured != 0) {
      result.error = measured;
    } else {
      platform::hold_signals();
      result = append_locked(fd, state, bytes, size);
      platform::release_signals();
    }
    platform::unlock_file(fd);
  }
  // A new file survives a power cut only once its name is on the disk too.
  // The records are in the file by now, so a failure here (or of the close
  // below) does not make them unsaved: that would only have them stored twice.
  if (created && result.saved()) platform::sync_folder(".");
  platform::close_file(fd);
  return result;
}

}  // namespace labdesk
