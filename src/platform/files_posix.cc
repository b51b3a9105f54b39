// POSIX side of the files: plain descriptors, the whole-file flock and an
// open file description's byte-range lock (F_OFD_SETLK) for the lock, and the
// signal mask for holding signals.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>

#include "platform/files.h"
#include "platform/files_side.h"
#include "platform/signals_posix.h"

namespace labdesk::platform {

int read_some(int fd, void* data, std::size_t size, std::size_t& got) {
  got = 0;
  for (;;) {
    ssize_t n = ::read(fd, data, size);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int write_all(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

void use_binary_output(int fd) { (void)fd; }

namespace {

int open_retrying(const char* path, int flags, int& fd, mode_t mode = 0) {
  for (;;) {
    fd = ::open(path, flags | O_CLOEXEC | O_NOCTTY, mode);
    if (fd >= 0) return 0;
    if (errno != EINTR) return errno;
  }
}

// What a non-blocking open for appending says of a FIFO without a reader,
// and of a socket.
int named_for_append(int error) { return error == ENXIO ? kNotARegularFile : error; }

// Read and write, so that a torn tail can be checked before it is cut off;
// a file that may be written but not read is still appended to.
constexpr int kAppendFlags = O_RDWR | O_APPEND | O_NONBLOCK;
constexpr int kWriteOnlyAppendFlags = O_WRONLY | O_APPEND | O_NONBLOCK;

}  // namespace

// O_NONBLOCK changes nothing for a plain file; it keeps a FIFO from blocking
// the open and the read that follows it.
int open_for_update(const char* path, int& fd) {
  return open_retrying(path, O_RDWR | O_NONBLOCK, fd);
}

int open_for_reading(const char* path, int& fd) {
  return open_retrying(path, O_RDONLY | O_NONBLOCK, fd);
}

namespace side {

int open_existing_for_append(const char* path, int& fd) {
  int error = open_retrying(path, kAppendFlags, fd);
  if (error == EACCES) error = open_retrying(path, kWriteOnlyAppendFlags, fd);
  return named_for_append(error);
}

int create_for_append(const char* path, int& fd) {
  return named_for_append(open_retrying(path, kAppendFlags | O_CREAT | O_EXCL, fd, 0666));
}

namespace {

int set_byte_lock(int fd, short type) {
  struct flock byte {};
  byte.l_type = type;
  byte.l_whence = SEEK_SET;
  byte.l_start = static_cast<off_t>(kLockOffset);
  byte.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &byte) == 0 ? 0 : errno;
}

bool refused(int error) { return error == EAGAIN || error == EACCES || error == EINTR; }

bool flock_unsupported(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

// Whether some byte-range lock bars an exclusive one on the file's first
// byte, which no desk locks: only a flock that the system keeps as a lock on
// the whole file (NFS, SMB) can stand there.
bool first_byte_locked(int fd) {
  struct flock first {};
  first.l_type = F_WRLCK;
  first.l_whence = SEEK_SET;
  first.l_start = 0;
  first.l_len = 1;
  return ::fcntl(fd, F_OFD_GETLK, &first) == 0 && first.l_type != F_UNLCK;
}

}  // namespace

// Both locks, the flock first: desks built before the byte-range lock take
// only the flock, and desks on Windows (and Linux desks built since) only the
// byte. A desk holds the flock only while it tries for the byte, so it never
// waits for one lock while holding the other.
//
// Where the system keeps a flock as a byte-range lock over the whole file,
// that lock alone bars every other desk's flock and byte there. On NFS it
// has this description's owner and never bars its byte; on SMB it does bar
// it, and would bar other desks' reads and writes too (SMB locks are
// mandatory). So when the byte is refused with only this desk's own flock
// on the first byte, the flock is let go and the byte taken alone, which
// still meets an older desk's flock there.
int try_lock(int fd, LockKind kind, bool& taken) {
  taken = false;
  const short type = kind == LockKind::exclusive ? F_WRLCK : F_RDLCK;
  if (::flock(fd, (kind == LockKind::exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK || errno == EINTR) return 0;
    // A file system that keeps no flock holds none of an older desk's
    // either, so the byte alone meets every desk that can lock there.
    if (!flock_unsupported(errno)) return errno;
    const int error = set_byte_lock(fd, type);
    taken = error == 0;
    return taken || refused(error) ? 0 : error;
  }
  int error = set_byte_lock(fd, type);
  if (error == 0) {
    taken = true;
    return 0;
  }
  const bool own_flock_in_the_way = refused(error) && first_byte_locked(fd);
  ::flock(fd, LOCK_UN);
  if (!refused(error)) return error;
  // Let go, the first byte is free only if the lock on it was this flock.
  if (!own_flock_in_the_way || first_byte_locked(fd)) return 0;
  error = set_byte_lock(fd, type);
  taken = error == 0;
  return taken || refused(error) ? 0 : error;
}

void sleep_ms(int ms) {
  timespec pause{ms / 1000, (ms % 1000) * 1000000L};
  ::nanosleep(&pause, nullptr);
}

}  // namespace side

namespace {

FileState state_of(const struct stat& st) {
  return {S_ISREG(st.st_mode),
          static_cast<std::int64_t>(st.st_size),
          static_cast<std::uint64_t>(st.st_dev),
          static_cast<std::uint64_t>(st.st_ino),
          S_ISDIR(st.st_mode),
          static_cast<std::int64_t>(st.st_mtime),
          S_ISLNK(st.st_mode)};
}

}  // namespace

int file_state(int fd, FileState& state) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return errno;
  state = state_of(st);
  return 0;
}

int path_state(const char* path, FileState& state) {
  struct stat st;
  if (::stat(path, &st) != 0) return errno;
  state = state_of(st);
  return 0;
}

int entry_state(const char* path, FileState& state) {
  struct stat st;
  if (::lstat(path, &st) != 0) return errno;
  state = state_of(st);
  return 0;
}

// The reverse of the taking.
void unlock_file(int fd) {
  side::set_byte_lock(fd, F_UNLCK);
  ::flock(fd, LOCK_UN);
}

std::int64_t monotonic_ms() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

int read_at(int fd, std::int64_t offset, void* data, std::size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    p += n;
    offset += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

int local_date(std::int64_t seconds, Date& date) {
  const time_t when = static_cast<time_t>(seconds);
  struct tm local;
  if (::localtime_r(&when, &local) == nullptr) return EINVAL;
  date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
  return 0;
}

int rewind_file(int fd) { return ::lseek(fd, 0, SEEK_SET) < 0 ? errno : 0; }

// O_APPEND puts every write at the end, which under the lock is the length
// measured there.
int position_for_append(int fd, std::int64_t offset) {
  (void)fd;
  (void)offset;
  return 0;
}

namespace {

sigset_t mask_before_hold;
struct sigaction file_size_action_before_hold;

}  // namespace

void hold_signals() {
  sigset_t held;
  sigemptyset(&held);
  for (int sig : kTerminatingSignals) sigaddset(&held, sig);
  ::sigprocmask(SIG_BLOCK, &held, &mask_before_hold);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, &file_size_action_before_hold);
}

void release_signals() {
  ::sigaction(SIGXFSZ, &file_size_action_before_hold, nullptr);
  // A signal that came meanwhile is delivered here, with its usual effect.
  ::sigprocmask(SIG_SETMASK, &mask_before_hold, nullptr);
}

int truncate_file(int fd, std::int64_t length) {
  for (;;) {
    if (::ftruncate(fd, static_cast<off_t>(length)) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

int sync_file(int fd) { return ::fsync(fd) == 0 ? 0 : errno; }

int sync_folder(const char* path) {
  int fd = -1;
  if (int error = open_retrying(path, O_RDONLY | O_DIRECTORY, fd); error != 0) return error;
  int error = sync_file(fd);
  ::close(fd);
  return error;
}

int close_file(int fd) { return ::close(fd) == 0 ? 0 : errno; }

int is_link(const char* path, bool& link) {
  struct stat st;
  if (::lstat(path, &st) != 0) return errno;
  link = S_ISLNK(st.st_mode);
  return 0;
}

namespace {

// renameat2's answer where the system (ENOSYS) or the file system (EINVAL)
// knows no such rename.
bool rename_unsupported(int error) { return error == EINVAL || error == ENOSYS; }

int rename_no_replace_at(int from_folder, const char* from, int to_folder, const char* to) {
  if (::renameat2(from_folder, from, to_folder, to, RENAME_NOREPLACE) == 0) return 0;
  if (!rename_unsupported(errno)) return errno;
  // A file system that cannot rename without replacing: a hard link refuses
  // a taken name too, and only then does the old name go.
  if (::linkat(from_folder, from, to_folder, to, 0) != 0) return errno;
  if (::unlinkat(from_folder, from, 0) != 0) {
    const int error = errno;
    ::unlinkat(to_folder, to, 0);
    return error;
  }
  return 0;
}

int folder_fd(const OwnFolder& folder) { return static_cast<int>(folder.handle); }

}  // namespace

int rename_no_replace(const char* from, const char* to) {
  return rename_no_replace_at(AT_FDCWD, from, AT_FDCWD, to);
}

int make_own_folder(const char* path, OwnFolder& folder) {
  if (std::strlen(path) >= sizeof folder.path) return ENAMETOOLONG;
  if (::mkdir(path, 0700) != 0) return errno;
  int fd = -1;
  if (int error = open_retrying(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, fd); error != 0) {
    // Renamed away at once, and the name taken by another: not to be removed.
    if (error == ELOOP || error == ENOTDIR || error == ENOENT) return EEXIST;
    ::rmdir(path);
    return error;
  }
  // Another user who swapped a folder of theirs in before it was opened is
  // its owner, or could write in it: only one that no one else can write in
  // is taken.
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    ::close(fd);
    return EEXIST;
  }
  folder.handle = fd;
  std::strcpy(folder.path, path);
  return 0;
}

int remove_from_own_folder(const OwnFolder& folder, const char* name) {
  return ::unlinkat(folder_fd(folder), name, 0) == 0 ? 0 : errno;
}

void remove_own_folder(OwnFolder& folder) {
  if (folder.handle < 0) return;
  // By its name, only while that still names the folder made.
  struct stat held, named;
  if (::fstat(folder_fd(folder), &held) == 0 && ::lstat(folder.path, &named) == 0 &&
      held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
    ::rmdir(folder.path);
  }
  ::close(folder_fd(folder));
  folder.handle = -1;
}

int enter_own_folder(const OwnFolder& folder, WorkingFolder& back) {
  int fd = -1;
  if (int error = open_retrying(".", O_PATH | O_DIRECTORY, fd); error != 0) return error;
  if (::fchdir(folder_fd(folder)) != 0) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  back.handle = fd;
  return 0;
}

int leave_own_folder(WorkingFolder& back) {
  if (back.handle < 0) return 0;
  const int error = ::fchdir(static_cast<int>(back.handle)) == 0 ? 0 : errno;
  ::close(static_cast<int>(back.handle));
  back.handle = -1;
  return error;
}

int place_from_own_folder(const OwnFolder& folder, const char* name, const char* to) {
  return rename_no_replace_at(folder_fd(folder), name, AT_FDCWD, to);
}

int exchange_with_own_folder(const OwnFolder& folder, const char* name, const char* to) {
  if (::renameat2(folder_fd(folder), name, AT_FDCWD, to, RENAME_EXCHANGE) == 0) return 0;
  return rename_unsupported(errno) ? kNotSupported : errno;
}

int take_into_own_folder(const OwnFolder& folder, const char* from, const char* name) {
  return rename_no_replace_at(AT_FDCWD, from, folder_fd(folder), name);
}

int own_folder_entry_state(const OwnFolder& folder, const char* name, FileState& state) {
  struct stat st;
  if (::fstatat(folder_fd(folder), name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  state = state_of(st);
  return 0;
}

int open_in_own_folder(const OwnFolder& folder, const char* name, int& fd) {
  for (;;) {
    fd = ::openat(folder_fd(folder), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) return 0;
    if (errno != EINTR) return errno;
  }
}

unsigned long process_id() { return static_cast<unsigned long>(::getpid()); }

void random_key(std::uint64_t (&key)[2]) {
  if (::getrandom(key, sizeof key, 0) == static_cast<ssize_t>(sizeof key)) return;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  key[0] = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
           (std::uint64_t{process_id()} << 40);
  key[1] = reinterpret_cast<std::uintptr_t>(&now) ^ reinterpret_cast<std::uintptr_t>(&random_key);
}

bool may_write_folder(const char* path) { return ::access(path, W_OK | X_OK) == 0; }

bool flock_held_alone(int fd) {
  // Only an exclusive flock bars a shared one; the byte is asked, not taken.
  if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
    ::flock(fd, LOCK_UN);
    return false;
  }
  if (errno != EWOULDBLOCK) return false;
  struct flock byte {};
  byte.l_type = F_WRLCK;
  byte.l_whence = SEEK_SET;
  byte.l_start = static_cast<off_t>(kLockOffset);
  byte.l_len = 1;
  return ::fcntl(fd, F_OFD_GETLK, &byte) == 0 && byte.l_type == F_UNLCK;
}

int mute_standard_error() {
  std::fflush(stderr);
  const int saved = ::dup(2);
  if (saved < 0) return -1;
  const int nowhere = ::open("/dev/null", O_WRONLY);
  if (nowhere < 0 || ::dup2(nowhere, 2) < 0) {
    if (nowhere >= 0) ::close(nowhere);
    ::close(saved);
    return -1;
  }
  ::close(nowhere);
  return saved;
}

void unmute_standard_error(int saved) {
  if (saved < 0) return;
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
}

int list_folder(const char* path, void (*each)(void* context, const char* name), void* context) {
  DIR* folder = ::opendir(path);
  if (folder == nullptr) return errno;
  errno = 0;
  while (const dirent* entry = ::readdir(folder)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) each(context, name);
    errno = 0;
  }
  const int error = errno;
  ::closedir(folder);
  return error;
}

int current_folder(char* path, std::size_t size) {
  return ::getcwd(path, size) == nullptr ? errno : 0;
}

char path_separator() { return '/'; }

}  // namespace labdesk::platform
