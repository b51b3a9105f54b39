// Windows side of the terminal: the console API.

#include <io.h>
#include <windows.h>

#include <atomic>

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
