// A helper for the Windows console tests, built with mingw-w64 and run under
// Wine: sets this console's code page to CODE_PAGE (as chcp does), waits for
// a file "go" in the working directory (so that the test can lay out the
// program's files first), starts the command line it is given on this
// console, and then, each time a file "screen" appears (removed once done),
// writes what the console holds to screen.txt: every line of its buffer down
// to the cursor's, read back with ReadConsoleOutputCharacterW, in UTF-8,
// without the spaces that end it; and once the program has ended, to end.txt.
// Ends with the program's exit status.
//
//   console_screen.exe CODE_PAGE COMMAND_LINE

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool asked(const char* file) { return GetFileAttributesA(file) != INVALID_FILE_ATTRIBUTES; }

// The console's lines down to the cursor's, as UTF-8.
std::string screen(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(output, &info)) return "no screen buffer\n";
  std::wstring lines;
  std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
  for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
    DWORD read = 0;
    ReadConsoleOutputCharacterW(output, row.data(), static_cast<DWORD>(row.size()), COORD{0, y},
                                &read);
    std::wstring line = row.substr(0, read);
    line.erase(line.find_last_not_of(L' ') + 1);
    (lines += line) += L'\n';
  }
  const int size = WideCharToMultiByte(CP_UTF8, 0, lines.data(), static_cast<int>(lines.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, lines.data(), static_cast<int>(lines.size()), text.data(), size,
                      nullptr, nullptr);
  return text;
}

// Writes `text` to `file`, which appears under its name only once whole.
void answer(const char* file, const std::string& text) {
  if (std::FILE* f = std::fopen("answer.tmp", "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    MoveFileExA("answer.tmp", file, MOVEFILE_REPLACE_EXISTING);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const UINT code_page = static_cast<UINT>(std::strtoul(argv[1], nullptr, 10));
  if (!SetConsoleOutputCP(code_page) || !SetConsoleCP(code_page)) return 4;
  while (!asked("go")) Sleep(20);
  DeleteFileA("go");
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, argv[2], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return 3;
  }
  HANDLE output =
      CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  for (;;) {
    const bool ended = WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0;
    if (asked("screen")) {
      answer("screen.txt", screen(output));
      DeleteFileA("screen");  // once the answer is there
    }
    if (ended) break;
  }
  answer("end.txt", screen(output));
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
