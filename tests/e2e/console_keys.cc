// A helper for the Windows console test, built with mingw-w64 and run under
// Wine: starts the command line it is given on this console and watches the
// working directory for files that ask it to act, each removed once done:
//   shift    puts a lone Shift key press and release into the console's input
//   release  puts the release of a key ('A') that was never pressed
//   cursor   writes where the console's cursor stands to cursor.txt ("x y")
//   mode     writes the console input's mode, as GetConsoleMode gives it, to mode.txt
// Ends with the program's exit status.

#include <windows.h>

#include <cstdio>

namespace {

INPUT_RECORD key_event(WORD key, bool down, DWORD state) {
  INPUT_RECORD event{};
  event.EventType = KEY_EVENT;
  KEY_EVENT_RECORD& k = event.Event.KeyEvent;
  k.bKeyDown = down;
  k.wRepeatCount = 1;
  k.wVirtualKeyCode = key;
  k.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyA(key, 0));
  k.dwControlKeyState = state;
  if (key == 'A') k.uChar.AsciiChar = 'a';
  return event;
}

// Writes `text` to `file`, which appears under its name only once whole.
void answer(const char* file, const char* text) {
  if (std::FILE* f = std::fopen("answer.tmp", "w")) {
    std::fputs(text, f);
    std::fclose(f);
    MoveFileExA("answer.tmp", file, MOVEFILE_REPLACE_EXISTING);
  }
}

bool asked(const char* file) {
  if (GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES) return false;
  DeleteFileA(file);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, argv[1], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return 3;
  }
  HANDLE input =
      CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE output =
      CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  while (WaitForSingleObject(process.hProcess, 50) != WAIT_OBJECT_0) {
    DWORD written = 0;
    if (GetFileAttributesA("shift") != INVALID_FILE_ATTRIBUTES) {
      INPUT_RECORD events[2] = {key_event(VK_SHIFT, true, SHIFT_PRESSED),
                                key_event(VK_SHIFT, false, 0)};
      WriteConsoleInputA(input, events, 2, &written);
      asked("shift");
    }
    if (GetFileAttributesA("release") != INVALID_FILE_ATTRIBUTES) {
      INPUT_RECORD event = key_event('A', false, 0);
      WriteConsoleInputA(input, &event, 1, &written);
      asked("release");
    }
    if (GetFileAttributesA("cursor") != INVALID_FILE_ATTRIBUTES) {
      CONSOLE_SCREEN_BUFFER_INFO info{};
      GetConsoleScreenBufferInfo(output, &info);
      char text[32];
      std::snprintf(text, sizeof text, "%d %d\n", info.dwCursorPosition.X, info.dwCursorPosition.Y);
      answer("cursor.txt", text);
      asked("cursor");
    }
    if (GetFileAttributesA("mode") != INVALID_FILE_ATTRIBUTES) {
      DWORD mode = 0;
      char text[32] = "none\n";
      if (GetConsoleMode(input, &mode)) std::snprintf(text, sizeof text, "%lu\n", mode);
      answer("mode.txt", text);
      asked("mode");
    }
  }
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
