#include "records/datafile.h"

#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "records/day_range.h"
#include "records/decimal.h"
#include "records/session.h"
#include "records/stay_rule.h"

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

// Whether the piece after the whole records of a file `length` bytes long
// could be the start of a record a desk writes (each text field it reaches a
// word, ended by its NUL): only then is it a torn append to cut, and not the
// end of a file of something else (a text file's "hello\n").
int check_piece(int fd, std::int64_t length) {
  const auto size = static_cast<std::size_t>(length % static_cast<std::int64_t>(kRecordSize));
  if (size == 0) return 0;
  unsigned char piece[kRecordSize];
  if (int error = platform::read_at(fd, length - static_cast<std::int64_t>(size), piece, size);
      error != 0) {
    return error;
  }
  return could_begin_a_desks_record(piece, size) ? 0 : kNotADataFile;
}

// The whole records of the file and the piece after them, as above.
int check_torn_file(int fd, std::int64_t length) {
  if (int error = check_records(fd, length - length % static_cast<std::int64_t>(kRecordSize));
      error != 0) {
    return error;
  }
  return check_piece(fd, length);
}

// Under the lock, with the signals held: cut off what should not be there,
// write, sync, and on failure cut back to where this append began.
AppendResult append_locked(int fd, const platform::FileState& state, const unsigned char* bytes,
                           std::size_t size) {
  AppendResult result;
  const std::int64_t start = sound_length(state);
  if (start != state.length) {
    const bool torn = state.length % static_cast<std::int64_t>(kRecordSize) != 0;
    // (What this desk's own failed append left is its own to cut.)
    const bool own = start != state.length - state.length % static_cast<std::int64_t>(kRecordSize);
    if (torn) {
      if (int error = own ? check_records(fd, start) : check_torn_file(fd, state.length);
          error != 0) {
        return {error};
      }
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
// `create`: whether a missing file is made (an append), or is an error (a
// close of the day).
int open_locked(int& fd, bool& created, platform::FileState& state,
                platform::LockWaitNotice* waiting, bool create = true) {
  const std::int64_t start = platform::monotonic_ms();
  for (;;) {
    created = false;
    const int opened = create ? platform::open_for_append(kDataFile, fd, created)
                              : platform::open_for_update(kDataFile, fd);
    if (opened != 0) return opened;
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

// YYYY-MM-DD, the year as long as it is (a clock may say 10000 or -1).
void put_date(const platform::Date& date, char (&text)[24]) {
  std::size_t at = 0;
  const Decimal year(date.year);
  for (std::size_t k = year.text().size(); date.year >= 0 && k < 4; ++k) text[at++] = '0';
  for (char c : year.text()) text[at++] = c;
  for (int part : {date.month, date.day}) {
    text[at++] = '-';
    text[at++] = static_cast<char>('0' + part / 10 % 10);
    text[at++] = static_cast<char>('0' + part % 10);
  }
  text[at] = '\0';
}

// The day's file name in `folder` (none: the working folder), "-N" after the
// date from the second on. False when it does not fit.
bool day_file_name(const char* folder, const char* day, int n, char (&name)[kDayFileNameSize]) {
  std::size_t at = 0;
  auto put = [&](const char* text, std::size_t size) {
    for (std::size_t k = 0; k < size; ++k) {
      if (at + 1 >= sizeof name) return false;
      name[at++] = text[k];
    }
    return true;
  };
  if (folder != nullptr) {
    const std::size_t size = std::strlen(folder);
    if (!put(folder, size)) return false;
    const char separator = platform::path_separator();
    if (size > 0 && folder[size - 1] != '/' && folder[size - 1] != '\\' && !put(&separator, 1)) {
      return false;
    }
  }
  if (!put(day, std::strlen(day))) return false;
  if (n > 1) {
    const Decimal count(n);
    if (!put("-", 1) || !put(count.text().data(), count.text().size())) return false;
  }
  if (!put(".txt", 4)) return false;
  name[at] = '\0';
  return true;
}

// Renames jifang.txt to the first free name of the day in `folder`.
void rename_to_day(const char* folder, CloseResult& result) {
  for (int n = 1;; ++n) {
    if (n > kMaxDayFiles) {
      result.error = kAllDayNamesTaken;
      result.folder = true;
      return;
    }
    if (!day_file_name(folder, result.day, n, result.name)) {
      result.error = ENAMETOOLONG;
      result.folder = true;
      return;
    }
    result.error = platform::rename_no_replace(kDataFile, result.name);
    if (result.error != EEXIST) break;
  }
  if (result.error == EACCES || result.error == EPERM || result.error == EROFS) {
    // A rename changes both folders: say which one refused, as far as the
    // system tells ahead.
    const char* where = folder == nullptr ? "." : folder;
    result.working_folder = !platform::may_write_folder(".");
    result.folder = !result.working_folder && !platform::may_write_folder(where);
  } else if (result.error == EXDEV || result.error == ENOSPC) {
    result.folder = true;
  }
}

// Whether a Linux desk older than 0.3.0 is saving to jifang.txt: its
// flock stands alone, and still does a moment later (a desk of today holds
// it alone only between two calls).
bool older_desk_saving() {
  int fd = -1;
  if (platform::open_for_update(kDataFile, fd) != 0) return false;
  bool seen = platform::flock_held_alone(fd);
  if (seen) {
    platform::pause_ms(20);
    seen = platform::flock_held_alone(fd);
  }
  platform::close_file(fd);
  return seen;
}

// What was appended to the closed day's file `fd`, once `length` long, by
// desks that opened it before the close: watched while any desk holds a
// lock on it, and until none has for kClosedDayWatchMs (a desk of today
// that waited takes the lock too, finds the name gone and lets it go).
std::int64_t appended_after_close(int fd, std::int64_t length) {
  const std::int64_t start = platform::monotonic_ms();
  std::int64_t quiet_since = start;
  for (std::int64_t now = start; now - quiet_since < kClosedDayWatchMs &&
                                 now - start < kLockWaitMs + kClosedDayWatchMs;
       now = platform::monotonic_ms()) {
    if (platform::lock_file(fd, platform::LockKind::shared, 0) == 0) {
      platform::unlock_file(fd);
    } else {
      quiet_since = now;
    }
    platform::pause_ms(5);
  }
  platform::FileState state;
  if (platform::file_state(fd, state) != 0 || state.length <= length) return 0;
  return state.length - length;
}

// Under the lock, once the file is known to be a desk's and to stay where
// it is: its day, a repair, the rename.
void close_locked(int fd, const platform::FileState& state, std::int64_t whole, const char* folder,
                  CloseResult& result) {
  // Its date is the day of its last record, taken before a repair touches it.
  platform::Date date{};
  if (platform::local_date(state.modified, date) == 0) put_date(date, result.day);
  if (result.day[0] == '\0' || !is_day_of_day_files(date.year, date.month, date.day)) {
    result.error = kNotADayOfDayFiles;  // nothing is cut or moved
    return;
  }
  if (whole != state.length) {
    // A piece of an append that was cut short and never reported saved,
    // which no desk's append would remove from the day's file any more.
    platform::hold_signals();
    result.error = platform::truncate_file(fd, whole);
    if (result.error == 0) result.error = platform::sync_file(fd);
    platform::release_signals();
    if (result.error != 0) return;
    result.repaired = state.length - whole;
  }
  rename_to_day(folder, result);
  if (result.error == 0) {
    // The new name and the old one's going, both on the disk.
    platform::sync_folder(folder == nullptr ? "." : folder);
    platform::sync_folder(".");
  }
}

}  // namespace

CloseResult close_day(const char* folder, platform::LockWaitNotice* waiting) {
  CloseResult result;
  platform::FileState place;
  const char* where = folder == nullptr ? "." : folder;
  if (int error = platform::path_state(where, place); error != 0 || !place.folder) {
    result.error = error != 0 ? error : ENOTDIR;
    result.folder = true;
    return result;
  }
  if (older_desk_saving()) {
    result.error = kOlderDeskSaving;
    return result;
  }
  bool created = false;
  int fd = -1;
  platform::FileState state;
  if (int error = open_locked(fd, created, state, waiting, false); error != 0) {
    result.error = error;
    return result;
  }
  const std::int64_t whole = state.length - state.length % static_cast<std::int64_t>(kRecordSize);
  // Told before anything is changed: the day's file only ever moves.
  bool link = false;
  const int looked = platform::is_link(kDataFile, link);
  if (looked != 0 || link) {
    result.error = looked != 0 ? looked : kALink;
  } else if (place.device != state.device) {
    result.error = EXDEV;
    result.folder = true;
  } else if (int error = check_torn_file(fd, state.length); error != 0) {
    result.error = error;
  } else {
    close_locked(fd, state, whole, folder, result);
  }
  platform::unlock_file(fd);
  if (result.error == 0) result.appended_after = appended_after_close(fd, whole);
  platform::close_file(fd);
  return result;
}

const char* append_error_text(int code) {
  if (code == kTooLongToResume) return "it holds more records than a desk resumes from";
  if (code == kALink) return "it is a link, and a rename would move the link, not the file it names";
  if (code == kNotADayOfDayFiles) return "its last change is on no day a day's file is named for";
  if (code == kAllDayNamesTaken) return "the day's names are all taken";
  if (code == kOlderDeskSaving) {
    return "a desk older than 0.3.0 is saving to it, and such a desk that waits for the lock"
           " saves into the closed day's file: close the day once every desk sharing the file"
           " is 0.3.0 or later";
  }
  return code == kNotADataFile ? "it is not a data file of the desk" : platform::error_text(code);
}

namespace {

// Static, as the table is: it is weighed in the desk's own fixed memory.
UnbilledStays unbilled;

// Calls `each(at, record)` for records [from, count) of `fd`, a block at a
// time; stops at the first record no desk could write.
template <typename Each>
int read_records(int fd, std::int64_t from, std::int64_t count, Each each) {
  constexpr std::int64_t kBlock = 64;
  unsigned char block[kBlock * kRecordSize];
  for (std::int64_t at = from; at < count;) {
    const std::int64_t n = count - at < kBlock ? count - at : kBlock;
    if (int error = platform::read_at(fd, at * static_cast<std::int64_t>(kRecordSize), block,
                                      static_cast<std::size_t>(n) * kRecordSize);
        error != 0) {
      return error;
    }
    for (std::int64_t k = 0; k < n; ++k) {
      const unsigned char* stored = block + k * static_cast<std::int64_t>(kRecordSize);
      if (!could_be_written_by_a_desk(stored)) return kNotADataFile;
      each(at + k, decode(stored));
    }
    at += n;
  }
  return 0;
}

// Every window of the file, the latest first, into `found` (at most `room`).
int weigh_windows(int fd, std::int64_t count, student* found, int room, ResumeResult& result) {
  student first{};
  if (count > 0) {
    if (int error = read_records(fd, 0, 1, [&](std::int64_t, const student& s) { first = s; });
        error != 0) {
      return error;
    }
  }
  for (std::int64_t to = count; to > 0;) {
    const std::int64_t from = to > UnbilledStays::kWindow ? to - UnbilledStays::kWindow : 0;
    unbilled.start(from, to, first);
    int error = read_records(fd, from, count, [](std::int64_t at, const student& s) {
      unbilled.first_reading(at, s);
    });
    if (error == 0) {
      error = read_records(fd, 0, count, [](std::int64_t at, const student& s) {
        unbilled.second_reading(at, s);
      });
    }
    if (error != 0) return error;
    unbilled.finish();
    for (int k = 0; k < unbilled.found(); ++k) {
      if (result.loaded < room) {
        found[result.loaded++] = unbilled.stay(k);
      } else {
        ++result.left_out;
      }
    }
    to = from;
  }
  return 0;
}

}  // namespace

ResumeResult load_unbilled_stays(int room) {
  ResumeResult result;
  if (room < 0) room = 0;
  if (room > kMaxEntered - i) room = kMaxEntered - i;
  int fd = -1;
  if (int error = platform::open_for_update(kDataFile, fd); error != 0) {
    if (error != ENOENT) result.error = error;  // no file: nothing to resume
    return result;
  }
  platform::FileState state;
  std::int64_t length = 0;
  result.error = platform::file_state(fd, state);
  if (result.error == 0 && !state.regular) result.error = platform::kNotARegularFile;
  if (result.error == 0) result.error = measure_for_reading(fd, length);
  result.records = length / static_cast<std::int64_t>(kRecordSize);
  if (result.error == 0 && result.records > kMaxResumeRecords) result.error = kTooLongToResume;
  // A piece after the whole records that no desk began: no desk's file.
  if (result.error == 0) result.error = check_piece(fd, length);
  // Into the table only once all of the file is weighed.
  student found[kMaxEntered];
  if (result.error == 0) result.error = weigh_windows(fd, result.records, found, room, result);
  platform::close_file(fd);
  if (result.error != 0) return {result.error, 0, 0, result.records};
  for (int k = 0; k < result.loaded; ++k) stu[i++] = found[k];
  return result;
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
