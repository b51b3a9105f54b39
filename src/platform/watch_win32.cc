// Windows side of the live view: the console's mode and cursor, put back by
// a control handler as the pause's are (terminal_win32.cc); change
// notifications on the folders and the console's input handle for the wait,
// or, where a folder gives no notification, a look at its files once a
// second.

#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/terminal.h"
#include "platform/watch.h"

namespace labdesk::platform {

namespace {

HANDLE handle_of(int fd) {
  intptr_t os = _get_osfhandle(fd);
  return os == -1 ? nullptr : reinterpret_cast<HANDLE>(os);
}

HANDLE screen_input = nullptr, screen_output = nullptr;
DWORD saved_mode = 0;
CONSOLE_CURSOR_INFO saved_cursor{};
std::atomic<bool> screen_taken{false};

void give_back() {
  SetConsoleMode(screen_input, saved_mode);
  SetConsoleCursorInfo(screen_output, &saved_cursor);
}

// Ctrl+C, Ctrl+Break or closing the window: the console is put back, then
// the default handling ends the program.
BOOL WINAPI on_console_event(DWORD) {
  if (screen_taken.exchange(false)) give_back();
  return FALSE;
}

// The files watched, each with what was seen of it last, for the look.
struct Watch {
  std::string path;
  bool there;
  FileState state;
};
std::vector<Watch> watched;
std::vector<HANDLE> notifications;
bool looking = false;  // some folder gives no notification: look once a second

void look_at(Watch& watch, bool& changed) {
  FileState state{};
  const bool there = path_state(watch.path.c_str(), state) == 0;
  if (there != watch.there || state.length != watch.state.length ||
      state.modified != watch.state.modified || state.index != watch.state.index) {
    changed = true;
  }
  watch.there = there;
  watch.state = state;
}

bool any_changed() {
  bool changed = false;
  for (Watch& watch : watched) look_at(watch, changed);
  return changed;
}

}  // namespace

bool begin_full_screen(int in, int out) {
  HANDLE input = handle_of(in), output = handle_of(out);
  DWORD output_mode;
  if (input == nullptr || output == nullptr || !GetConsoleMode(input, &saved_mode) ||
      !GetConsoleMode(output, &output_mode) || !GetConsoleCursorInfo(output, &saved_cursor)) {
    return false;
  }
  screen_input = input;
  screen_output = output;
  // The handler goes in before anything changes, so that no moment passes
  // with the console changed and nothing there to put it back.
  SetConsoleCtrlHandler(on_console_event, TRUE);
  screen_taken = true;
  SetConsoleMode(input, saved_mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
  CONSOLE_CURSOR_INFO hidden = saved_cursor;
  hidden.bVisible = FALSE;
  SetConsoleCursorInfo(output, &hidden);
  return true;
}

void end_full_screen() {
  if (screen_taken.exchange(false)) give_back();
  SetConsoleCtrlHandler(on_console_event, FALSE);
}

void screen_size(int fd, int& rows, int& columns) {
  rows = columns = 0;
  CONSOLE_SCREEN_BUFFER_INFO info;
  HANDLE output = handle_of(fd);
  if (output == nullptr || !GetConsoleScreenBufferInfo(output, &info)) return;
  rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  columns = info.srWindow.Right - info.srWindow.Left + 1;
}

int begin_watch(const WatchedFile* files, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) {
    std::string path = files[k].folder;
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '\\';
    watched.push_back({path + files[k].name, false, {}});
    HANDLE notification = FindFirstChangeNotificationA(
        files[k].folder, FALSE,
        FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
    if (notification == INVALID_HANDLE_VALUE) {
      looking = true;
    } else {
      notifications.push_back(notification);
    }
  }
  any_changed();  // what each is now, to be compared with
  return 0;
}

void end_watch() {
  for (HANDLE notification : notifications) FindCloseChangeNotification(notification);
  notifications.clear();
  watched.clear();
  looking = false;
}

Wake wait_for_change(int in, int timeout_ms, char& key) {
  HANDLE input = handle_of(in);
  const std::int64_t until = timeout_ms < 0 ? -1 : monotonic_ms() + timeout_ms;
  std::vector<HANDLE> handles(notifications);
  handles.push_back(input);
  for (;;) {
    DWORD wait = INFINITE;
    if (until >= 0) {
      const std::int64_t left = until - monotonic_ms();
      if (left <= 0) return Wake::timeout;
      wait = static_cast<DWORD>(left);
    }
    if (looking && wait > 1000) wait = 1000;
    const DWORD ready =
        WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, wait);
    if (ready == WAIT_TIMEOUT) {
      if (looking && any_changed()) return Wake::changed;
      continue;
    }
    if (ready < WAIT_OBJECT_0 || ready >= WAIT_OBJECT_0 + handles.size()) return Wake::ended;
    const DWORD which = ready - WAIT_OBJECT_0;
    if (which + 1 == handles.size()) {
      INPUT_RECORD event;
      DWORD got = 0;
      if (!ReadConsoleInputA(input, &event, 1, &got) || got == 0) return Wake::ended;
      if (event.EventType == WINDOW_BUFFER_SIZE_EVENT) return Wake::redraw;
      if (event.EventType != KEY_EVENT || !event.Event.KeyEvent.bKeyDown) continue;
      key = event.Event.KeyEvent.uChar.AsciiChar;
      if (key == 0) continue;  // a modifier or another key with no character
      return Wake::key;
    }
    FindNextChangeNotification(handles[which]);
    // A notification is of the folder: only a watched file's change counts.
    if (any_changed()) return Wake::changed;
  }
}

}  // namespace labdesk::platform
