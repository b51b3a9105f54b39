// Windows side of the platform seam: the console API for the console, the C
// runtime's descriptors for everything else.
//
// Standard input and output stay in the C runtime's text mode, as for any
// console program: a line end goes out as CR LF, CR LF comes in as LF, and a
// Ctrl+Z read from standard input ends it. The data file is opened in binary
// mode, so its bytes are the same as on every other platform.

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <climits>

#include "platform/platform.h"

namespace labdesk::platform {

namespace {

// The console behind a C runtime descriptor, or null when it is something else
// (a file, a pipe, the NUL device).
HANDLE console_of(int fd) {
  intptr_t os = _get_osfhandle(fd);
  if (os == -1) return nullptr;
  HANDLE handle = reinterpret_cast<HANDLE>(os);
  DWORD mode;
  return GetConsoleMode(handle, &mode) ? handle : nullptr;
}

unsigned chunk(std::size_t size) { return size > INT_MAX ? INT_MAX : static_cast<unsigned>(size); }

}  // namespace

long read_some(int fd, void* data, std::size_t size) { return _read(fd, data, chunk(size)); }

int write_all(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    int n = _write(fd, p, chunk(size));
    if (n < 0) return errno;
    if (n == 0) return EIO;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

void use_binary_output(int fd) { _setmode(fd, _O_BINARY); }

// ---- Console ---------------------------------------------------------------

// _isatty is no test: it is true for every character device, NUL included.
bool is_terminal(int fd) { return console_of(fd) != nullptr; }

bool terminal_uses_utf8() { return GetConsoleOutputCP() == CP_UTF8; }

bool console_shows_gbk(int fd) { return console_of(fd) != nullptr && GetConsoleOutputCP() == 936; }

// Blanks the whole screen buffer, scroll-back included, and puts the cursor
// at the top left, which also scrolls the window back to it.
void clear_terminal(int fd) {
  HANDLE console = console_of(fd);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (console == nullptr || !GetConsoleScreenBufferInfo(console, &info)) return;
  const COORD origin{0, 0};
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD written;
  FillConsoleOutputCharacterA(console, ' ', cells, origin, &written);
  FillConsoleOutputAttribute(console, info.wAttributes, cells, origin, &written);
  SetConsoleCursorPosition(console, origin);
}

namespace {

// The console as it was before the pause, and what had been typed ahead: the
// input events are taken out of the console's buffer while the program waits
// for a fresh key, then put back in their order, so the line the attendant was
// typing is still there, unread, to be edited and entered. Only the main
// thread touches these.
constexpr DWORD kTypedAheadRoom = 1024;
HANDLE waiting_console = nullptr;
DWORD saved_mode = 0;
INPUT_RECORD typed_ahead_events[kTypedAheadRoom];
DWORD typed_ahead_count = 0;

// What the control handler needs, which runs on a thread of its own while the
// main thread may sit in ReadConsoleInputA: only the console and the mode to
// put back, set before the handler goes in.
std::atomic<HANDLE> console_to_restore{nullptr};
std::atomic<DWORD> mode_to_restore{0};

void take_pending_events(HANDLE console) {
  DWORD pending = 0;
  while (typed_ahead_count < kTypedAheadRoom && GetNumberOfConsoleInputEvents(console, &pending) &&
         pending > 0) {
    DWORD got = 0;
    if (!ReadConsoleInputA(console, typed_ahead_events + typed_ahead_count,
                           kTypedAheadRoom - typed_ahead_count, &got) ||
        got == 0) {
      break;
    }
    typed_ahead_count += got;
  }
}

void restore_console() {
  if (waiting_console == nullptr) return;
  // Whatever arrived after the key goes back behind what came before it.
  take_pending_events(waiting_console);
  DWORD written;
  if (typed_ahead_count > 0) {
    WriteConsoleInputA(waiting_console, typed_ahead_events, typed_ahead_count, &written);
  }
  typed_ahead_count = 0;
  SetConsoleMode(waiting_console, saved_mode);
  waiting_console = nullptr;
}

// Ctrl+C, Ctrl+Break or closing the window during a pause, all alike: the
// console's mode is put back, then the default handling ends the program.
BOOL WINAPI on_console_event(DWORD) {
  HANDLE console = console_to_restore.load();
  if (console != nullptr) SetConsoleMode(console, mode_to_restore.load());
  return FALSE;
}

bool is_fresh_key(const INPUT_RECORD& event) {
  if (event.EventType != KEY_EVENT || !event.Event.KeyEvent.bKeyDown) return false;
  switch (event.Event.KeyEvent.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return false;  // a modifier alone is no key press
    default:
      return true;
  }
}

}  // namespace

bool begin_key_wait(int fd, TypedAhead& typed_ahead) {
  (void)typed_ahead;  // typed-ahead input stays in the console's own buffer
  HANDLE console = console_of(fd);
  if (console == nullptr || !GetConsoleMode(console, &saved_mode)) return false;
  // The handler goes in before the mode changes, so that no moment passes with
  // the console switched and nothing there to put it back.
  mode_to_restore.store(saved_mode);
  console_to_restore.store(console);
  SetConsoleCtrlHandler(on_console_event, TRUE);
  waiting_console = console;
  typed_ahead_count = 0;
  take_pending_events(console);
  const DWORD single_keys = saved_mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
  if (!SetConsoleMode(console, single_keys)) {
    end_key_wait();
    return false;
  }
  return true;
}

// The console hands over a whole character as one key event, whatever its
// encoding.
void await_key(int fd, TypedAhead& typed_ahead, bool utf8) {
  (void)fd;
  (void)typed_ahead;
  (void)utf8;
  if (waiting_console == nullptr) return;
  for (;;) {
    INPUT_RECORD event;
    DWORD got = 0;
    if (!ReadConsoleInputA(waiting_console, &event, 1, &got) || got == 0) return;
    if (is_fresh_key(event)) return;
  }
}

void end_key_wait() {
  restore_console();
  SetConsoleCtrlHandler(on_console_event, FALSE);
  console_to_restore.store(nullptr);
}

// ---- Files -------------------------------------------------------------------

int open_for_update(const char* path) { return _open(path, _O_RDWR | _O_BINARY | _O_NOINHERIT); }

int open_for_reading(const char* path) { return _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT); }

int open_for_append(const char* path, bool& created) {
  // Without _O_CREAT first, to know whether this open is the one that makes
  // the file.
  constexpr int kFlags = _O_WRONLY | _O_APPEND | _O_BINARY | _O_NOINHERIT;
  for (;;) {
    created = false;
    int fd = _open(path, kFlags);
    if (fd < 0 && errno == ENOENT) {
      fd = _open(path, kFlags | _O_CREAT | _O_EXCL, _S_IREAD | _S_IWRITE);
      if (fd < 0 && errno == EEXIST) continue;  // another desk made it in between
      created = fd >= 0;
    }
    return fd;
  }
}

namespace {

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

int file_state(int fd, FileState& state) {
  HANDLE file = handle_of(fd);
  if (file == INVALID_HANDLE_VALUE) return EBADF;
  state = FileState{false, 0, 0, 0};
  if (GetFileType(file) != FILE_TYPE_DISK) return 0;  // a pipe or a device: no length to tell
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return EIO;
  state.regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  state.length =
      static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
  state.device = info.dwVolumeSerialNumber;
  state.index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  return 0;
}

namespace {

// Windows locks are mandatory: a lock on the records themselves would make
// another desk's read of the first record fail. So the desks lock one byte
// far past any data the file can hold, which nobody reads or writes.
constexpr DWORD kLockByteHigh = 0x7FFFFFFF;

OVERLAPPED lock_byte() {
  OVERLAPPED at{};
  at.OffsetHigh = kLockByteHigh;
  return at;
}

}  // namespace

int lock_file(int fd, LockKind kind, int timeout_ms) {
  HANDLE file = handle_of(fd);
  DWORD flags = LOCKFILE_FAIL_IMMEDIATELY;
  if (kind == LockKind::exclusive) flags |= LOCKFILE_EXCLUSIVE_LOCK;
  const ULONGLONG start = GetTickCount64();
  DWORD pause_ms = 1;
  for (;;) {
    OVERLAPPED at = lock_byte();
    if (LockFileEx(file, flags, 0, 1, 0, &at)) return 0;
    if (GetLastError() != ERROR_LOCK_VIOLATION) return EIO;
    if (GetTickCount64() - start >= static_cast<ULONGLONG>(timeout_ms)) return kLockTimedOut;
    Sleep(pause_ms);
    if (pause_ms < 50) pause_ms *= 2;
  }
}

void unlock_file(int fd) {
  OVERLAPPED at = lock_byte();
  UnlockFileEx(handle_of(fd), 0, 1, 0, &at);
}

namespace {

// Held by the main thread while it writes the data file. Ctrl+C, Ctrl+Break
// and closing the console call their handler on a thread of its own; this one
// waits there until the write is done, then lets the default handling end the
// program.
SRWLOCK append_lock = SRWLOCK_INIT;
bool append_handler_installed = false;

BOOL WINAPI wait_for_append(DWORD) {
  AcquireSRWLockShared(&append_lock);
  ReleaseSRWLockShared(&append_lock);
  return FALSE;
}

}  // namespace

void hold_signals() {
  if (!append_handler_installed) {
    append_handler_installed = SetConsoleCtrlHandler(wait_for_append, TRUE) != 0;
  }
  AcquireSRWLockExclusive(&append_lock);
}

void release_signals() { ReleaseSRWLockExclusive(&append_lock); }

int truncate_file(int fd, std::int64_t length) { return _chsize_s(fd, length); }

// _commit asks Windows to write the file's buffers to the disk (FlushFileBuffers).
int sync_file(int fd) { return _commit(fd) == 0 ? 0 : errno; }

// NTFS keeps its folder entries in its journal, and flushing a folder's
// handle needs rights a desk does not have: nothing to do here.
int sync_folder(const char* path) {
  (void)path;
  return 0;
}

int close_file(int fd) { return _close(fd) == 0 ? 0 : errno; }

int last_error() { return errno; }

}  // namespace labdesk::platform
