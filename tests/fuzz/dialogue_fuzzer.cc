// One whole desk session per input, run in process through the real menu loop.
//
// The first byte says what jifang.txt holds when the session starts: a value
// up to 84 seeds it with that many of the next bytes (84, one whole record, is
// 'T'); a greater value, such as 'n', leaves no file. The rest is what the
// attendant types.
// Each session runs in a private directory, so appends land there and nowhere
// else, and after each one the file must be as seeded, or hold only whole
// records: the seed's, then the appended ones.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "console/console.h"
#include "desk/desk.h"
#include "records/datafile.h"
#include "records/student.h"

namespace {

int discard_fd = -1;

std::int64_t data_file_length() {
  struct stat st;
  return stat(labdesk::kDataFile, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

void seed_data_file(const std::uint8_t* bytes, std::size_t size) {
  int fd = open(labdesk::kDataFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || write(fd, bytes, size) != static_cast<ssize_t>(size) || close(fd) != 0) {
    std::perror("labdesk fuzzer: seeding jifang.txt");
    std::abort();
  }
}

// The private directory lives while the process does; the caller's own working
// directory is left in place between sessions, so relative paths given to the
// fuzzer (corpus folders, artifacts) keep their meaning.
char private_dir[64];
int home_fd = -1;

void remove_private_dir() {
  if (fchdir(home_fd) != 0) return;
  char path[sizeof private_dir + sizeof labdesk::kDataFile + 1];
  std::snprintf(path, sizeof path, "%s/%s", private_dir, labdesk::kDataFile);
  unlink(path);
  rmdir(private_dir);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::snprintf(private_dir, sizeof private_dir, "%s/labdesk-fuzz-XXXXXX", base);
  discard_fd = open("/dev/null", O_WRONLY);
  home_fd = open(".", O_RDONLY | O_DIRECTORY);
  if (mkdtemp(private_dir) == nullptr || discard_fd < 0 || home_fd < 0) {
    std::perror("labdesk fuzzer: setting up a private directory");
    std::abort();
  }
  std::atexit(remove_private_dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (chdir(private_dir) != 0) std::abort();
  unlink(labdesk::kDataFile);
  std::size_t used = 0;
  std::int64_t seeded = 0;
  if (size > 0) {
    used = 1;
    if (data[0] <= labdesk::kRecordSize) {
      std::size_t n = std::min<std::size_t>(size - 1, data[0]);
      seed_data_file(data + 1, n);
      used += n;
      seeded = static_cast<std::int64_t>(n);
    }
  }
  std::string_view typed(reinterpret_cast<const char*>(data) + used, size - used);
  labdesk::Console console(typed, discard_fd, discard_fd);
  int status = labdesk::run_desk(console);
  if (status != 0 && status != 1) std::abort();

  // Untouched, or appended to: then a torn seed was cut back to its whole
  // records first, and only whole records follow them.
  const std::int64_t record = static_cast<std::int64_t>(labdesk::kRecordSize);
  std::int64_t length = data_file_length();
  if (length >= 0 && length != seeded &&
      (length < seeded - seeded % record || length % record != 0)) {
    std::fprintf(stderr, "labdesk fuzzer: jifang.txt holds %lld bytes after %lld seeded\n",
                 static_cast<long long>(length), static_cast<long long>(seeded));
    std::abort();
  }
  if (fchdir(home_fd) != 0) std::abort();
  return 0;
}
