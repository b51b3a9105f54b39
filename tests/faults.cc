/*
 * Stands between the code under test and the system's write and fsync: the setters arm state
 * shared by the whole process, and the two wrappers consult it on each call.
 */
#include "faults.h"

#include <sys/types.h>

#include <cerrno>

extern "C" {
ssize_t __real_write(int fd, const void* data, std::size_t size);
int __real_fsync(int fd);
ssize_t __wrap_write(int fd, const void* data, std::size_t size);
int __wrap_fsync(int fd);
}

namespace labdesk::faults {

namespace {

bool disk_fills = false;
std::size_t room_left = 0;
int write_error = 0;
int sync_error = 0;

}  // namespace

void fill_disk_after(std::size_t bytes, int error) {
  disk_fills = true;
  room_left = bytes;
  write_error = error;
}

void fail_next_sync(int error) { sync_error = error; }

void clear() {
  disk_fills = false;
  sync_error = 0;
}

}  // namespace labdesk::faults

using namespace labdesk::faults;

ssize_t __wrap_write(int fd, const void* data, std::size_t size) {
  if (!disk_fills || fd <= 2) return __real_write(fd, data, size);
  if (room_left == 0) {
    errno = write_error;
    return -1;
  }
  // With 100 bytes left, a 252-byte write returns 100 and the next one fails. What the system took
  // is deducted, not what was asked for.
  ssize_t n = __real_write(fd, data, size < room_left ? size : room_left);
  if (n > 0) room_left -= static_cast<std::size_t>(n);
  return n;
}

int __wrap_fsync(int fd) {
  if (sync_error == 0) return __real_fsync(fd);
  errno = sync_error;
  sync_error = 0;
  return -1;
}
