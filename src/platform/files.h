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

// The system's wording of an errno code, or of one of the codes above.
inline const char* error_text(int code) {
  switch (code) {
    case kNotARegularFile:
      return "not a regular file";
    case kLockTimedOut:
      return "another program kept it locked";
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

// Opens an existing file for reading only (C's "rb").
int open_for_reading(const char* path, int& fd);

// Opens a file for appending (C's "ab"), creating it; `created` says whether
// this call made it. Never blocks, and a FIFO that nobody reads or a socket
// fails with kNotARegularFile.
int open_for_append(const char* path, int& fd, bool& created);

// ---- What an open file is --------------------------------------------------------

// One call, so that the lookups pay one call for it.
struct FileState {
  bool regular;  // a plain file, not a FIFO, device, socket or folder
  std::int64_t length;
  std::uint64_t device;  // device and index together tell one file from another
  std::uint64_t index;
};
int file_state(int fd, FileState& state);

// ---- The lock ------------------------------------------------------------------

// Advisory locks on a whole file, between the programs that take them: the
// desks append under an exclusive one, labdesk-records measures the file under
// a shared one. Waits at most `timeout_ms` (else kLockTimedOut). Closing the
// file releases the lock.
enum class LockKind { shared, exclusive };
// Said once when the lock has not come within `after_ms`, for a program
// that would tell its user why nothing happens.
struct LockWaitNotice {
  int after_ms;
  void (*say)(void* context);
  void* context;
};
int lock_file(int fd, LockKind kind, int timeout_ms, const LockWaitNotice* notice = nullptr);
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

int close_file(int fd);

}  // namespace labdesk::platform
