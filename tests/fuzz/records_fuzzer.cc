// labdesk-records over one data file per input, in every mode, run in process
// through the program's own entry point.
//
// The input is the file's bytes. It is written to a dated file, and its second
// half to an undated jifang.txt, in a private directory; then the program runs
// once for each set of options below, over those files, standard input among
// them. Beside them is a folder, room/, holding links that the input's first
// byte picks: to the dated file under another day's name, to the folder
// itself, to its parent, to itself, and to nothing; --recursive runs walk
// it. Each run must end with the status 0, 1 or 2, and none may change
// either file or leave anything behind but the workbook asked for (removed
// after each run). Sanitizer reports, crashes, leaks and hangs are libFuzzer's
// to catch.
//
// What the program prints goes to /dev/null while it runs, so that a long
// fuzzing run does not spend its time writing tables; sanitizer reports still
// reach the real standard error.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "records_tool/tool.h"

// Present in a sanitizer build only; the replay test may be built without one.
extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

namespace {

constexpr const char* kDated = "2025-03-10.txt";  // a day from its name
constexpr const char* kUndated = "jifang.txt";     // a day from its time, and the default file
constexpr const char* kWorkbook = "week.xlsx";
constexpr const char* kRoom = "room";

struct Link {
  const char* name;
  const char* to;
};
constexpr Link kLinks[] = {{"room/2025-03-11.txt", "../2025-03-10.txt"},
                           {"room/again", "."},
                           {"room/up", ".."},
                           {"room/loop", "loop"},
                           {"room/2025-03-12.txt", "gone.txt"}};

// Each run's arguments after the program's name; "-" is standard input, which
// holds the dated file's bytes.
const std::initializer_list<const char*> kRuns[] = {
    {kDated},
    {},
    {"--csv", kDated},
    {"--csv-raw", "--bom", "--force", kDated},
    {"--stays", kDated},
    {"--stays", "--csv", "--force", kDated},
    {"--summary", "--force", kDated},
    {"--summary=total", kDated},
    {"--summary=day", "--csv", "--force", kDated, kUndated},
    {"--summary=class", "--force", kDated},
    {"--summary=student", "--csv", "--force", kDated},
    {"--report", kDated},
    {"--report", "--force", kDated, "-"},
    {"--check", kDated},
    {"--check", "--force", kDated, kUndated},
    {"--encoding=gbk", "--force", kDated},
    {"--encoding=utf-8", "--stays", "--force", kDated},
    {"--encoding=bytes", "--summary=student", "--force", kDated},
    {"--from-gbk", "--csv", "--force", "-"},
    {"--force", kDated, kUndated, kDated},
    {"--stays", "--force", kUndated, kDated},
    {"--xlsx=week.xlsx", "--force", kDated, kUndated},
    {"--recursive", "--summary=day", "--csv", "--force", kRoom},
    {"--recursive", "--check", "--force", ".", kRoom},
    {"--recursive", "--xlsx=week.xlsx", "--force", kRoom, kUndated},
    {"--summary=room", "--force", kRoom, "."},
};

char private_dir[64];
int home_fd = -1;
int null_fd = -1;
int saved_fd[3] = {-1, -1, -1};

void fail(const char* what) {
  std::perror(what);
  std::abort();
}

void write_file(const char* name, const std::uint8_t* bytes, std::size_t size) {
  int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || (size > 0 && write(fd, bytes, size) != static_cast<ssize_t>(size)) ||
      close(fd) != 0) {
    fail("labdesk records fuzzer: writing a data file");
  }
}

bool holds(const char* name, const std::uint8_t* bytes, std::size_t size) {
  int fd = open(name, O_RDONLY);
  if (fd < 0) return false;
  std::string read(size + 1, '\0');
  ssize_t got = 0;
  std::size_t at = 0;
  while (at < read.size() && (got = ::read(fd, read.data() + at, read.size() - at)) > 0) {
    at += static_cast<std::size_t>(got);
  }
  close(fd);
  return at == size && (size == 0 || std::memcmp(read.data(), bytes, size) == 0);
}

// Puts in room/ the links that the bits of `pick` choose.
void make_links(std::uint8_t pick) {
  for (std::size_t k = 0; k < sizeof kLinks / sizeof kLinks[0]; ++k) {
    unlink(kLinks[k].name);
    if ((pick >> k & 1) != 0 && symlink(kLinks[k].to, kLinks[k].name) != 0) {
      fail("labdesk records fuzzer: making a link");
    }
  }
}

// Whether the private directory holds the two data files and room/, and nothing else.
bool only_data_files() {
  DIR* dir = opendir(".");
  if (dir == nullptr) return false;
  int others = 0;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != ".." && name != kDated && name != kUndated && name != kRoom) ++others;
  }
  closedir(dir);
  return others == 0;
}

// Standard input from the dated file, standard output and error to /dev/null.
void redirect() {
  int input = open(kDated, O_RDONLY);
  if (input < 0 || dup2(input, 0) < 0 || dup2(null_fd, 1) < 0 || dup2(null_fd, 2) < 0) {
    fail("labdesk records fuzzer: redirecting");
  }
  close(input);
}

void restore() {
  for (int fd = 0; fd < 3; ++fd) {
    if (dup2(saved_fd[fd], fd) < 0) std::abort();
  }
}

void remove_private_dir() {
  if (fchdir(home_fd) != 0) return;
  for (const char* name : {kDated, kUndated, kWorkbook}) {
    std::string path = std::string(private_dir) + "/" + name;
    unlink(path.c_str());
  }
  for (const Link& link : kLinks) unlink((std::string(private_dir) + "/" + link.name).c_str());
  rmdir((std::string(private_dir) + "/" + kRoom).c_str());
  rmdir(private_dir);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::snprintf(private_dir, sizeof private_dir, "%s/labdesk-records-fuzz-XXXXXX", base);
  null_fd = open("/dev/null", O_RDWR);
  home_fd = open(".", O_RDONLY | O_DIRECTORY);
  for (int fd = 0; fd < 3; ++fd) saved_fd[fd] = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  if (mkdtemp(private_dir) == nullptr || mkdir((std::string(private_dir) + "/" + kRoom).c_str(), 0755) != 0 ||
      null_fd < 0 || home_fd < 0 || saved_fd[0] < 0 ||
      saved_fd[1] < 0 || saved_fd[2] < 0) {
    fail("labdesk records fuzzer: setting up a private directory");
  }
  if (__sanitizer_set_report_fd != nullptr) {
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(saved_fd[2])));
  }
  std::atexit(remove_private_dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (chdir(private_dir) != 0) std::abort();
  const std::uint8_t* half = data + size / 2;
  const std::size_t half_size = size - size / 2;
  write_file(kDated, data, size);
  write_file(kUndated, half, half_size);
  make_links(size > 0 ? data[0] : 0);
  for (const auto& run : kRuns) {
    const char* argv[8] = {"labdesk-records"};
    int argc = 1;
    for (const char* arg : run) argv[argc++] = arg;
    argv[argc] = nullptr;
    redirect();
    const int status = labdesk::records_tool::run(argc, argv);
    restore();
    unlink(kWorkbook);
    if (status < 0 || status > 2) {
      std::fprintf(stderr, "labdesk records fuzzer: status %d from run %d\n", status,
                   static_cast<int>(&run - kRuns));
      std::abort();
    }
  }
  if (!holds(kDated, data, size) || !holds(kUndated, half, half_size) || !only_data_files()) {
    std::fprintf(stderr, "labdesk records fuzzer: a data file was changed, or something left\n");
    std::abort();
  }
  if (fchdir(home_fd) != 0) std::abort();
  return 0;
}
