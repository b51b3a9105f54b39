// Windows side of the terminal: the console API.

#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>

#include "platform/files.h"
#include "platform/terminal.h"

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

}  // namespace

// _isatty is no test: it is true for every character device, NUL included.
bool is_terminal(int fd) { return console_of(fd) != nullptr; }

bool terminal_uses_utf8() { return GetConsoleOutputCP() == CP_UTF8; }

bool console_shows_gbk(int fd) { return console_of(fd) != nullptr && GetConsoleOutputCP() == 936; }

bool console_wants_wide(int fd) { return console_of(fd) != nullptr && GetConsoleOutputCP() != 936; }

namespace {

// The UTF-8 character that `p` (of `left` bytes) begins: its length, with its
// code point in `point`; 0 when the bytes begin none (a GBK byte, an
// overlong form, a surrogate); -1 when the end cuts it off.
int utf8_character(const unsigned char* p, std::size_t left, char32_t& point) {
  const unsigned char lead = p[0];
  int length = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    point = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, point = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, point = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, point = lead & 0x07u, least = 0x10000;
  } else {
    return 0;
  }
  for (int k = 1; k < length; ++k) {
    if (static_cast<std::size_t>(k) >= left) return -1;
    if ((p[k] & 0xC0) != 0x80) return 0;
    point = point << 6 | (p[k] & 0x3Fu);
  }
  if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
  return length;
}

// Wide characters gathered for one WriteConsoleW.
class WideWriter {
 public:
  explicit WideWriter(HANDLE console) : console_(console) {}
  void add(char32_t point) {
    if (used_ + 2 > kRoom) flush();
    if (point >= 0x10000) {
      point -= 0x10000;
      wide_[used_++] = static_cast<wchar_t>(0xD800 + (point >> 10));
      wide_[used_++] = static_cast<wchar_t>(0xDC00 + (point & 0x3FF));
    } else {
      wide_[used_++] = static_cast<wchar_t>(point);
    }
  }
  // Bytes that are no UTF-8, as the console's code page reads them.
  void add_bytes(const char* bytes, DWORD size) {
    flush();
    DWORD written = 0;
    if (!WriteConsoleA(console_, bytes, size, &written, nullptr)) failed_ = true;
  }
  void flush() {
    DWORD written = 0;
    if (used_ > 0 && !WriteConsoleW(console_, wide_, used_, &written, nullptr)) failed_ = true;
    used_ = 0;
  }
  bool failed() const { return failed_; }

 private:
  static constexpr DWORD kRoom = 2048;
  HANDLE console_;
  wchar_t wide_[kRoom];
  DWORD used_ = 0;
  bool failed_ = false;
};

}  // namespace

std::size_t write_wide_to_console(int fd, const char* utf8, std::size_t size, int& error) {
  HANDLE console = console_of(fd);
  if (console == nullptr) {
    error = write_all(fd, utf8, size);
    return size;
  }
  WideWriter out(console);
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
  std::size_t at = 0;
  while (at < size) {
    char32_t point = 0;
    const int length = utf8_character(bytes + at, size - at, point);
    if (length < 0) break;  // the rest of it comes with the next call
    if (length > 0) {
      out.add(point);
      at += static_cast<std::size_t>(length);
      continue;
    }
    std::size_t end = at + 1;
    while (end < size && utf8_character(bytes + end, size - end, point) == 0) ++end;
    out.add_bytes(utf8 + at, static_cast<DWORD>(end - at));
    at = end;
  }
  out.flush();
  error = out.failed() ? EIO : 0;
  return at;
}

std::size_t write_bytes_to_terminal(int fd, const char* data, std::size_t size, int& error) {
  HANDLE console = console_of(fd);
  error = 0;
  if (console == nullptr) {
    error = write_all(fd, data, size);
    return size;
  }
  for (std::size_t at = 0; at < size;) {
    constexpr std::size_t kChunk = 16 * 1024;
    DWORD written = 0;
    const DWORD n = static_cast<DWORD>(size - at < kChunk ? size - at : kChunk);
    if (!WriteConsoleA(console, data + at, n, &written, nullptr) || written == 0) {
      error = EIO;
      break;
    }
    at += written;
  }
  return size;
}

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

bool begin_key_wait(int fd, TypedAhead& typed_ahead, int prompt_fd, std::string_view prompt) {
  (void)typed_ahead;  // typed-ahead input stays in the console's own buffer
  (void)prompt_fd;    // a console program is never stopped and continued
  (void)prompt;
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

namespace {

// Last in the chain: the pause's handler and the append's, put in later, run
// first (the one puts the console back, the other waits for the append).
BOOL WINAPI end_interrupted(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ExitProcess(STATUS_CONTROL_C_EXIT);
  return FALSE;
}

}  // namespace

void end_interrupted_with_its_status() { SetConsoleCtrlHandler(end_interrupted, TRUE); }

bool console_is_own() {
  if (console_of(0) == nullptr || console_of(1) == nullptr) return false;
  // The processes attached to the console: this one alone when the console
  // was made for it.
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

void end_key_wait() {
  restore_console();
  SetConsoleCtrlHandler(on_console_event, FALSE);
  console_to_restore.store(nullptr);
}

}  // namespace labdesk::platform
