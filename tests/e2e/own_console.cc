// A helper for the Windows console test, built with mingw-w64 and run under
// Wine with an X display: starts the command line it is given the way
// Explorer starts a console program on a double click, in a console of its
// own (CREATE_NEW_CONSOLE), which Wine shows as a window. This helper never
// attaches to that console, so the program is the only process on it.
//   prints "window" once the console's window is there;
//   then, for each line read from standard input, prints "key" and presses
//   a key ('x') in that window, as a user would (in that order, so that
//   "key" comes before whatever the key makes the program do: its end);
// and once the program has ended, prints "ended STATUS" and ends with its
// status. Ends with 3 if the program cannot be started, 4 if it ended
// before its window showed.

#include <windows.h>

#include <cstdio>

namespace {

void say(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

void press_key(HWND window) {
  const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA('X', 0)) << 16;
  PostMessageA(window, WM_KEYDOWN, 'X', 1 | scan);
  PostMessageA(window, WM_CHAR, 'x', 1 | scan);
  PostMessageA(window, WM_KEYUP, 'X', 1 | scan | (LPARAM{3} << 30));
}

// Reads lines from standard input, pressing a key for each, until it ends.
struct Presser {
  HWND window;
};

DWORD WINAPI press_keys(void* argument) {
  const HWND window = static_cast<Presser*>(argument)->window;
  char line[64];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    say("key");
    press_key(window);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, argv[1], nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
                      nullptr, &startup, &process)) {
    return 3;
  }
  // Wine's console window; the test's prefix shows no other.
  HWND window = nullptr;
  while ((window = FindWindowA("WineConsoleClass", nullptr)) == nullptr) {
    if (WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0) return 4;
  }
  say("window");
  Presser presser{window};
  CreateThread(nullptr, 0, press_keys, &presser, 0, nullptr);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  std::printf("ended %lu\n", status);
  std::fflush(stdout);
  return static_cast<int>(status);
}
