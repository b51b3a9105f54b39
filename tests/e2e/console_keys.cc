// A helper for the Windows console test, built with mingw-w64 and run under
// Wine: starts the command line it is given on this console and, each time a
// file named "shift" appears in the working directory, puts a lone Shift key
// press and release into the console's input, then removes the file. Ends
// with the program's exit status.

#include <windows.h>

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
  while (WaitForSingleObject(process.hProcess, 50) != WAIT_OBJECT_0) {
    if (GetFileAttributesA("shift") == INVALID_FILE_ATTRIBUTES) continue;
    INPUT_RECORD events[2] = {};
    for (int k = 0; k < 2; ++k) {
      events[k].EventType = KEY_EVENT;
      KEY_EVENT_RECORD& key = events[k].Event.KeyEvent;
      key.bKeyDown = k == 0;
      key.wRepeatCount = 1;
      key.wVirtualKeyCode = VK_SHIFT;
      key.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyA(VK_SHIFT, 0));
      key.dwControlKeyState = k == 0 ? SHIFT_PRESSED : 0;
    }
    DWORD written = 0;
    WriteConsoleInputA(input, events, 2, &written);
    DeleteFileA("shift");
  }
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
