// The data file, jifang.txt in the working directory: records back to back,
// 84 bytes each as laid out in student.h, with no header and no separators.
// The desk only appends to it and only ever reads back its first record.
// Nothing holds it open between operations, and nothing here prints: callers
// tell the attendant what happened. (Menu choice 7, which appends every
// entered record, is the desk's: addfile in desk/saving.h.)
#pragma once

#include "platform/files.h"
#include "records/student.h"

namespace labdesk {

inline constexpr char kDataFile[] = "jifang.txt";

// Loads the file's first record into the spare slot (stu[i]). A file that is
// missing, may not be written, is no regular file or is shorter than one
// record loads nothing, and the spare slot keeps what it held.
void loadspare();

// How long an append waits for another desk's append to finish, and after
// how long of it the waiting desk says so.
inline constexpr int kLockWaitMs = 10000;
inline constexpr int kLockNoticeMs = 1000;

// An append's own code beside the platform's: the file's length says an
// append was cut short, but what it holds is no desk's records, so it is
// left as it is (platform/files.h has the others).
inline constexpr int kNotADataFile = -100;

// The wording of an append's error code.
const char* append_error_text(int code);

// What an append did. Either every record is on the disk (error 0), or none
// of them counts as saved and `error` holds the errno code, kNotADataFile,
// or one of the platform's own (platform/files.h).
struct AppendResult {
  int error = 0;
  // Bytes of an earlier append, cut short and never reported saved, that were
  // cut off the end of the file before this one.
  std::int64_t repaired = 0;
  // When the append failed and cutting the file back failed too: bytes of it
  // still at the end of the file, which this desk's next append removes if
  // no other desk's comes first.
  std::int64_t left_behind = 0;
  bool saved() const { return error == 0; }
};

// The reader's half of the lock the appends take: the length of the open
// data file `fd`, measured under a shared lock, so that no desk is in the
// middle of an append; the file is then read up to that length only.
// Anything but a regular file (a pipe, standard input) leaves `length` as it
// was, to be read to its end. Returns 0 or an error code.
int measure_for_reading(int fd, std::int64_t& length);

// Appends `count` records in order (at most kSlots, a whole table: any more
// are not written), all or nothing, under an exclusive lock on the file that
// several desks may share: on any failure the file is cut back to the length
// it had. The lock is on the file that jifang.txt names once it is had: a
// file renamed or removed while this desk waited is let go, and the name
// opened again, all within kLockWaitMs. A torn tail is cut off only when the
// whole records before it are ones a desk could write, and it could be the
// start of one. A successful append is on the disk, and so is the file's
// name in its folder, before this returns. `waiting`, when given, is said
// once if another desk's append keeps this one waiting for kLockNoticeMs.
AppendResult append_records(const student* first, int count,
                            platform::LockWaitNotice* waiting = nullptr);

// --resume: loads the data file's stays with no saved bill (records/stay_rule.h)
// into the table's slots from stu[i] on, at most `room` of them, the latest
// first, each as its first copy with no end, and counts them in i. Only a
// data file is read, up to its last whole record, as measured under the
// readers' lock; a file longer than kMaxResumeRecords is not weighed (its
// stays would take too long to, in fixed memory). Nothing is loaded unless
// the whole file was read.
inline constexpr std::int64_t kMaxResumeRecords = 64 * 1024;
inline constexpr int kTooLongToResume = -101;  // an error code beside kNotADataFile
inline constexpr int kALink = -102;            // jifang.txt is a link, which a close would move
struct ResumeResult {
  int error = 0;               // errno, a platform code, kNotADataFile or kTooLongToResume
  int loaded = 0;              // stays now in the table
  std::int64_t left_out = 0;   // more stays with no saved bill, for which there was no room
  std::int64_t records = 0;    // whole records in the file
};
ResumeResult load_unbilled_stays(int room);

// Closing the day: jifang.txt, under the same exclusive lock as an append,
// is renamed YYYY-MM-DD.txt in `folder` (nullptr: the working folder), the
// date being that of its last change in local time, so that a close after
// midnight still names the day it holds; "-2", "-3" and so on when the name
// is taken. It is moved, never copied, so no desk's append falls between
// the two files: one waiting for the lock finds that the name is no longer
// its file's, and makes a new jifang.txt. A torn tail is cut off first, as an
// append would; a file that is not a desk's is left as it is, and so is a
// jifang.txt that is a link to the day's file (kALink), or one last changed
// on a day that no day's file is named for (kNotADayOfDayFiles,
// records/day_range.h), before anything is cut. Both folders are synced.
//
// Desks older than 0.3.0 never look at the name again once they have the
// lock, so one that waits during the close appends to the closed day's file.
// What can be seen of them is: a Linux one holding its lock (the whole-file
// flock alone) when the close begins, which refuses the close
// (kOlderDeskSaving); and, for kClosedDayWatchMs after the close and as
// long as some desk holds a lock on the closed file, what is appended to
// it (CloseResult::appended_after).
inline constexpr int kDayFileNameSize = 4096;
inline constexpr int kMaxDayFiles = 999;
inline constexpr int kNotADayOfDayFiles = -103;  // the last change's day (CloseResult::day)
inline constexpr int kAllDayNamesTaken = -104;   // the day's kMaxDayFiles names are all taken
inline constexpr int kOlderDeskSaving = -105;    // a desk older than 0.3.0 holds the lock
inline constexpr int kClosedDayWatchMs = 200;
struct CloseResult {
  int error = 0;  // as an append's (append_error_text words it), or one of the two above
  bool folder = false;  // the error is the folder's: missing, no folder, not writable, elsewhere
  bool working_folder = false;  // the error is the working folder's: it may not be written
  std::int64_t repaired = 0;    // bytes of a torn append cut off first
  char name[kDayFileNameSize] = {};  // the day's file, when closed
  char day[24] = {};  // YYYY-MM-DD of the last change, once known (empty: the system gave none)
  std::int64_t appended_after = 0;  // bytes appended to the closed day's file after its close
};
CloseResult close_day(const char* folder, platform::LockWaitNotice* waiting = nullptr);

}  // namespace labdesk
