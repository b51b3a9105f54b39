// The one place where the desk meets the operating system: the terminal (or
// Windows console) and the data file. Everything above this header is the same
// on every platform; each platform has one source that implements it.
//
// Errors come back as errno-style codes (0 is success) so that callers can name
// the system's reason with error_text().
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace labdesk::platform {

// ---- Plain reading and writing on a file descriptor ------------------------

// Reads at most `size` bytes; returns the count, 0 at end of input, -1 on error.
// Retries when a signal interrupts the read.
long read_some(int fd, void* data, std::size_t size);

// Writes all `size` bytes, however many calls it takes; returns 0 or an errno code.
int write_all(int fd, const void* data, std::size_t size);

// Makes `fd` pass bytes as they are: no CR put before each LF, as the Windows
// C runtime's text mode does (and nothing at all elsewhere).
void use_binary_output(int fd);

// ---- The terminal ----------------------------------------------------------

bool is_terminal(int fd);

// Whether the terminal's character set is UTF-8 (judged from the locale's
// character type category only).
bool terminal_uses_utf8();

// Whether `fd` is a console that shows GBK (a Windows console on code page
// 936); a terminal elsewhere is taken to show UTF-8.
bool console_shows_gbk(int fd);

// Blanks the terminal on `fd` with the cursor at its top left.
void clear_terminal(int fd);

// Room in the program's input buffer for what the attendant typed before a pause.
struct TypedAhead {
  char* data;
  std::size_t room;
  std::size_t used;
};

// Waiting for one key press on the terminal `fd`, in three steps:
// begin_key_wait switches the terminal to single keys without echo and moves
// whatever was typed but not yet read into `typed_ahead`, so that none of it is
// taken as the key (returns false when `fd` is no terminal); await_key blocks
// for one fresh key and swallows all of its bytes, a character of the
// terminal's encoding (`utf8`, or GBK) whole; end_key_wait puts the terminal
// back as it was. The terminal is also put back when SIGINT, SIGTERM, SIGHUP
// or SIGQUIT ends the program in between, and while Ctrl-Z has it stopped.
bool begin_key_wait(int fd, TypedAhead& typed_ahead);
void await_key(int fd, TypedAhead& typed_ahead, bool utf8);
void end_key_wait();

// ---- Files -------------------------------------------------------------------

// Codes of the platform's own beside errno's, for what no errno code names;
// error_text() words them too.
inline constexpr int kNotARegularFile = -2;  // a FIFO, device or socket stands there
inline constexpr int kLockTimedOut = -3;     // another program held the lock all the wait

// Opens an existing file for reading and writing (C's "rb+"); -1 if it does not
// exist or may not be written. The desk opens the data file this way even to
// read it, so that a file it may not write is skipped. Never blocks: a FIFO or
// device opens at once, for file_state() to turn it away.
int open_for_update(const char* path);

// Opens an existing file for reading only (C's "rb"); -1 on failure.
int open_for_reading(const char* path);

// Opens a file for appending (C's "ab"), creating it; `created` says whether
// this call made it. -1 on failure; never blocks, and a FIFO that nobody reads
// or a socket fails with kNotARegularFile.
int open_for_append(const char* path, bool& created);

// What an open file is: one call, so that the lookups pay one call for it.
struct FileState {
  bool regular;  // a plain file, not a FIFO, device, socket or folder
  std::int64_t length;
  std::uint64_t device;  // device and index together tell one file from another
  std::uint64_t index;
};
// Returns 0 or an errno code.
int file_state(int fd, FileState& state);

// Advisory locks on a whole file, between the programs that take them: the
// desks append under an exclusive one, labdesk-records measures the file under
// a shared one. Waits at most `timeout_ms`; returns 0, kLockTimedOut or an
// errno code. Closing the file releases the lock.
enum class LockKind { shared, exclusive };
int lock_file(int fd, LockKind kind, int timeout_ms);
void unlock_file(int fd);

// From hold_signals() to release_signals(), the signals that end the program
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT; on Windows, Ctrl+C and closing the
// console) wait, and take effect at the release: what is written in between
// is never cut short by them. SIGXFSZ is ignored meanwhile, so a file-size
// limit fails the write (EFBIG) instead of ending the program.
void hold_signals();
void release_signals();

// Cuts the file back to `length` bytes; returns 0 or an errno code.
int truncate_file(int fd, std::int64_t length);

// Forces what was written onto the disk; returns 0 or an errno code.
int sync_file(int fd);

// Forces the folder's entries onto the disk, so that a file just created in
// it is still there after a power cut. Returns 0 or an errno code.
int sync_folder(const char* path);

// Returns 0 or an errno code.
int close_file(int fd);

// The errno code of the last failed call on this thread.
int last_error();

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

}  // namespace labdesk::platform
