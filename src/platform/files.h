// Files at the platform seam: plain reading and writing on a descriptor, and
// what the data file needs (opening it, what it is, the lock several desks
// share, holding signals while it is written, cutting back and syncing).
// Everything above the seam is the same on every platform.
//
// Every call that can fail returns 0 or an error code: errno's, or one of the
// platform's own below; error_text() words either. What a call gives back
// besides comes through its out-parameters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace labdesk::platform {

// Codes of the platform's own beside errno's, for what no errno code names.
inline constexpr int kNotARegularFile = -2;  // a FIFO, device or socket stands there
inline constexpr int kLockTimedOut = -3;     // another program held the lock all the wait
inline constexpr int kNameNotOpenable = -4;  // a name listed that no call can open by
inline constexpr int kNotSupported = -5;     // the file system cannot do it

// The system's wording of an errno code, or of one of the codes above.
inline const char* error_text(int code) {
  switch (code) {
    case kNotARegularFile:
      return "not a regular file";
    case kLockTimedOut:
      return "another program kept it locked";
    case kNameNotOpenable:
      return "a name this system cannot open (a character outside its code page)";
    case kNotSupported:
      return "not supported by its file system";
    default:
      return std::strerror(code);
  }
}

// ---- Plain reading and writing on a file descriptor ------------------------

// Reads at most `size` bytes; `got` is the count, 0 at end of input. Retries
// when a signal interrupts the read.
int read_some(int fd, void* data, std::size_t size, std::size_t& got);

// Writes all `size` bytes, however many calls it takes.
int write_all(int fd, const void* data, std::size_t size);

// Makes `fd` pass bytes as they are: no CR put before each LF, as the Windows
// C runtime's text mode does (and nothing at all elsewhere).
void use_binary_output(int fd);

// ---- Opening -------------------------------------------------------------------

// Opens an existing file for reading and writing (C's "rb+"). The desk opens
// the data file this way even to read it, so that a file it may not write is
// skipped. Never blocks: a FIFO or device opens at once, for file_state() to
// turn it away.
int open_for_update(const char* path, int& fd);

// Opens an existing file for reading only (C's "rb"). Never blocks: a FIFO
// opens at once, for file_state() to turn it away.
int open_for_reading(const char* path, int& fd);

// Opens a file for appending (C's "ab", and for reading too where it may
// be read), creating it; `created` says whether this call made it. Never
// blocks, and a FIFO that nobody reads or a socket fails with
// kNotARegularFile. Links are followed, as a share is reached through one;
// a link to nothing, or a loop of links, fails at once.
int open_for_append(const char* path, int& fd, bool& created);

// ---- What an open file is --------------------------------------------------------

// One call, so that the lookups pay one call for it.
struct FileState {
  bool regular;  // a plain file, not a FIFO, device, socket or folder
  std::int64_t length;
  std::uint64_t device;  // device and index together tell one file from another
  std::uint64_t index;
  bool folder = false;
  std::int64_t modified = 0;  // when last written, in seconds since 1970 (UTC)
  bool link = false;          // a symbolic link (or reparse point) itself: entry_state() alone
};
int file_state(int fd, FileState& state);
// The same of the file that `path` names now (links followed).
int path_state(const char* path, FileState& state);
// The same of the name `path` itself: a link is the link, not what it names.
int entry_state(const char* path, FileState& state);

// Reads `size` bytes at `offset` of a file open for reading, wherever its
// position stands; a file that ends first is EIO.
int read_at(int fd, std::int64_t offset, void* data, std::size_t size);

// Puts the file's position back at its start, for a second reading.
int rewind_file(int fd);

// Makes the next write on `fd`, opened by open_for_append, land at `offset`,
// the file's length as measured under the lock.
int position_for_append(int fd, std::int64_t offset);

// ---- The lock ------------------------------------------------------------------

// Locks between the programs that take them: the desks append under an
// exclusive one, labdesk-records measures the file under a shared one. Every
// desk, on Linux or Windows, locks the one byte at kLockOffset, far past any
// data, so that each honours the others' lock wherever they meet (a local
// disk, NFS, or SMB with POSIX locking): Windows locks are mandatory and a
// lock on the data would bar the lookups' reads. Waits at most `timeout_ms`
// (else kLockTimedOut). Closing the file releases the lock.
inline constexpr std::int64_t kLockOffset = std::int64_t{0x7FFFFFFF} << 32;
enum class LockKind { shared, exclusive };
// Said once, however many locks are waited for with it, when one has not
// come within `after_ms`: for a program that would tell its user why
// nothing happens.
struct LockWaitNotice {
  int after_ms;
  void (*say)(void* context);
  void* context;
  bool said = false;
};
int lock_file(int fd, LockKind kind, int timeout_ms, LockWaitNotice* notice = nullptr);

// A clock that only goes forward, in milliseconds.
std::int64_t monotonic_ms();
// A nap on it.
void pause_ms(int ms);

// Whether another program holds the whole-file flock of the open file `fd`
// for writing while the byte at kLockOffset is free: a Linux desk built
// before the byte lock, appending (a desk of today holds the flock alone
// only between taking it and its byte). Never so on Windows, where no desk
// takes a flock.
bool flock_held_alone(int fd);

// The local calendar date and time of day of `seconds` since 1970 (UTC), in
// the system's time zone; returns 0, or an error code.
struct Date {
  int year, month, day, hour, minute;
};
int local_date(std::int64_t seconds, Date& date);
void unlock_file(int fd);

// From hold_signals() to release_signals(), the signals that end the program
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT; on Windows, Ctrl+C and closing the
// console) wait, and take effect at the release: what is written in between
// is never cut short by them. SIGXFSZ is ignored meanwhile, so a file-size
// limit fails the write (EFBIG) instead of ending the program.
void hold_signals();
void release_signals();

// ---- Writing it through -----------------------------------------------------------

// Cuts the file back to `length` bytes.
int truncate_file(int fd, std::int64_t length);

// Forces what was written onto the disk.
int sync_file(int fd);

// Forces the folder's entries onto the disk, so that a file just created in
// it is still there after a power cut.
int sync_folder(const char* path);

// ---- Moving it -----------------------------------------------------------------

// Gives the file `from` the name `to`, in one step and never by copying: a
// `to` on another file system is EXDEV, and a `to` that is taken is EEXIST
// and left as it is. Desks that have `from` open go on with it, and find by
// its name that it is no longer theirs.
int rename_no_replace(const char* from, const char* to);

// Whether `path` is itself a symbolic link (or, on Windows, another reparse
// point): a rename would move the link, not the file it names.
int is_link(const char* path, bool& link);

// ---- A folder of the run's own ------------------------------------------------

// A new folder beside a file that is to be replaced whole, where the new file
// is written and moved from: made with room for its owner alone (0700), and
// held open, so that what is written in it and moved out of it is reached
// through the folder made, whatever another user renames or plants beside it.
struct OwnFolder {
  std::intptr_t handle = -1;
  char path[4096] = {};
};

// Makes the folder `path` (EEXIST when the name is taken, by anything) and
// holds it; refuses one that another could put a name in.
int make_own_folder(const char* path, OwnFolder& folder);

// Removes the file `name` in it.
int remove_from_own_folder(const OwnFolder& folder, const char* name);
// Removes the folder, if empty by now, and lets it go; one that still holds
// something is left, with what it holds.
void remove_own_folder(OwnFolder& folder);

// The working folder put in it, for a library that writes by name alone,
// and back: enter returns what leave takes.
struct WorkingFolder {
  std::intptr_t handle = -1;
  char path[4096] = {};
};
int enter_own_folder(const OwnFolder& folder, WorkingFolder& back);
int leave_own_folder(WorkingFolder& back);

// Gives the file `name` in the folder the name `to`, in one step, never
// replacing: a taken `to` is EEXIST and left as it is (as rename_no_replace).
int place_from_own_folder(const OwnFolder& folder, const char* name, const char* to);

// Swaps the file `name` in the folder and what `to` names, in one step, so
// that what stood at `to` can be judged before it is let go, and swapped
// back; kNotSupported where the system or its file system cannot.
int exchange_with_own_folder(const OwnFolder& folder, const char* name, const char* to);

// Moves what `from` names (a link as itself) into the folder as `name`.
int take_into_own_folder(const OwnFolder& folder, const char* from, const char* name);

// What the name `name` in the folder is, links not followed; and it opened
// for reading, a link refused.
int own_folder_entry_state(const OwnFolder& folder, const char* name, FileState& state);
int open_in_own_folder(const OwnFolder& folder, const char* name, int& fd);

// This process's id, for names of its own.
unsigned long process_id();

// 128 bits from the system's random source, for the keys of indexes that
// what a file holds must not be able to flood. Should the source give none,
// the clock, the process and where it was loaded stand in: not secret, but
// nothing a file's writer can know ahead.
void random_key(std::uint64_t (&key)[2]);

// Whether this process may make and remove names in the folder `path`, as
// far as the system says ahead (on Windows, only a read-only folder is
// refused): to tell which folder a failed rename was refused by.
bool may_write_folder(const char* path);

// Standard error sent to nowhere, for a library that would print there, and
// back again: mute returns what unmute takes (-1 when it could not mute).
int mute_standard_error();
void unmute_standard_error(int saved);

int close_file(int fd);

// ---- Folders -----------------------------------------------------------------

// Calls `each` with every name in the folder `path` (never "." or ".."), in
// no particular order; the error that stopped it, or 0.
int list_folder(const char* path, void (*each)(void* context, const char* name), void* context);

// The working folder's path, in `path` of `size` bytes; an error, or 0.
int current_folder(char* path, std::size_t size);

// What the system writes between a folder and a name in a path: '/', or '\\'
// on Windows. The paths the programs make are joined with it, so that their
// messages name a file as the system's own tools do (days\2027-01-04.txt).
char path_separator();

}  // namespace labdesk::platform
