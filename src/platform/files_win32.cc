// Windows side of the files: the C runtime's descriptors, LockFileEx for the
// lock, and the console control handler for holding Ctrl+C.
//
// Standard input and output stay in the C runtime's text mode, as for any
// console program: a line end goes out as CR LF, CR LF comes in as LF, and a
// Ctrl+Z read from standard input ends it. The data file is opened in binary
// mode, so its bytes are the same as on every other platform.

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "platform/files.h"
#include "platform/files_side.h"

namespace labdesk::platform {

namespace {

unsigned chunk(std::size_t size) { return size > INT_MAX ? INT_MAX : static_cast<unsigned>(size); }

}  // namespace

int read_some(int fd, void* data, std::size_t size, std::size_t& got) {
  got = 0;
  const int n = _read(fd, data, chunk(size));
  if (n < 0) return errno;
  got = static_cast<std::size_t>(n);
  return 0;
}

int write_all(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    int n = _write(fd, p, chunk(size));
    if (n < 0) return errno;
    if (n == 0) return EIO;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

void use_binary_output(int fd) { _setmode(fd, _O_BINARY); }

namespace {

// The errno code of a Windows error from opening or moving a file.
int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
      return EINVAL;
    default:
      return EIO;
  }
}

// Every desk opens the data file sharing deletion too, so that the day can be
// closed (MoveFileEx) while desks have it open: they go on with the handle,
// and find by the name that it is no longer jifang.txt. The C runtime's own
// _open shares reading and writing only. `crt_flags` are _open_osfhandle's.
int open_shared(const char* path, DWORD access, DWORD disposition, int crt_flags, int& fd) {
  HANDLE file = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return errno_of(GetLastError());
  fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), crt_flags);
  if (fd < 0) {
    CloseHandle(file);
    return EMFILE;
  }
  return 0;
}

constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;

}  // namespace

int open_for_update(const char* path, int& fd) {
  return open_shared(path, kReadWrite, OPEN_EXISTING, _O_BINARY, fd);
}

int open_for_reading(const char* path, int& fd) {
  return open_shared(path, GENERIC_READ, OPEN_EXISTING, _O_RDONLY | _O_BINARY, fd);
}

namespace side {

// Not opened for appending (FILE_APPEND_DATA, _O_APPEND): such writes seek to
// the end first, which is no single step; each append is positioned at the
// length measured under the lock instead. Read and write, so that a torn tail
// can be checked before it is cut off.
int open_existing_for_append(const char* path, int& fd) {
  int error = open_shared(path, kReadWrite, OPEN_EXISTING, _O_BINARY, fd);
  if (error == EACCES) error = open_shared(path, GENERIC_WRITE, OPEN_EXISTING, _O_BINARY, fd);
  return error;
}

int create_for_append(const char* path, int& fd) {
  return open_shared(path, kReadWrite, CREATE_NEW, _O_BINARY, fd);
}

}  // namespace side

namespace {

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

namespace {

int state_of(HANDLE file, FileState& state) {
  state = FileState{false, 0, 0, 0};
  if (GetFileType(file) != FILE_TYPE_DISK) return 0;  // a pipe or a device: no length to tell
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return EIO;
  state.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  state.regular = !state.folder;
  state.length =
      static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
  state.device = info.dwVolumeSerialNumber;
  state.index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  // 100-nanosecond steps since 1601, to seconds since 1970.
  const std::uint64_t written = (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                info.ftLastWriteTime.dwLowDateTime;
  state.modified = static_cast<std::int64_t>(written / 10000000u) - 11644473600;
  return 0;
}

}  // namespace

int file_state(int fd, FileState& state) {
  HANDLE file = handle_of(fd);
  if (file == INVALID_HANDLE_VALUE) return EBADF;
  return state_of(file, state);
}

namespace {

// Opened for no access at all, sharing everything: only to ask what it is.
int named_state(const char* path, DWORD flags, FileState& state) {
  HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A name listed with a character outside the code page comes as '?',
    // which no file's name holds.
    return error == ERROR_INVALID_NAME ? kNameNotOpenable : errno_of(error);
  }
  const int error = state_of(file, state);
  CloseHandle(file);
  return error;
}

}  // namespace

int path_state(const char* path, FileState& state) { return named_state(path, 0, state); }

int entry_state(const char* path, FileState& state) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_INVALID_NAME ? kNameNotOpenable : errno_of(error);
  }
  const int error = named_state(path, FILE_FLAG_OPEN_REPARSE_POINT, state);
  state.link = error == 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  return error;
}

int read_at(int fd, std::int64_t offset, void* data, std::size_t size) {
  if (_lseeki64(fd, offset, SEEK_SET) < 0) return errno;
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const int n = _read(fd, p, chunk(size));
    if (n < 0) return errno;
    if (n == 0) return EIO;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

int local_date(std::int64_t seconds, Date& date) {
  // The C runtime's range (to 3000-12-31 23:59:59 UTC), which not every one
  // that stands in for it (Wine's) keeps itself.
  if (seconds < 0 || seconds > 32535215999) return EINVAL;
  const __time64_t when = seconds;
  struct tm local;
  if (_localtime64_s(&local, &when) != 0) return EINVAL;
  date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
  return 0;
}

int rewind_file(int fd) { return _lseeki64(fd, 0, SEEK_SET) < 0 ? errno : 0; }

int position_for_append(int fd, std::int64_t offset) {
  return _lseeki64(fd, offset, SEEK_SET) < 0 ? errno : 0;
}

namespace {

OVERLAPPED lock_byte() {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(kLockOffset);
  at.OffsetHigh = static_cast<DWORD>(kLockOffset >> 32);
  return at;
}

}  // namespace

namespace side {

int try_lock(int fd, LockKind kind, bool& taken) {
  DWORD flags = LOCKFILE_FAIL_IMMEDIATELY;
  if (kind == LockKind::exclusive) flags |= LOCKFILE_EXCLUSIVE_LOCK;
  OVERLAPPED at = lock_byte();
  taken = LockFileEx(handle_of(fd), flags, 0, 1, 0, &at) != 0;
  if (taken || GetLastError() == ERROR_LOCK_VIOLATION) return 0;
  return EIO;
}

void sleep_ms(int ms) { Sleep(static_cast<DWORD>(ms)); }

}  // namespace side

std::int64_t monotonic_ms() { return static_cast<std::int64_t>(GetTickCount64()); }

void unlock_file(int fd) {
  OVERLAPPED at = lock_byte();
  UnlockFileEx(handle_of(fd), 0, 1, 0, &at);
}

namespace {

// Held by the main thread while it writes the data file. Ctrl+C, Ctrl+Break
// and closing the console call their handler on a thread of its own; this one
// waits there until the write is done, then lets the default handling end the
// program.
SRWLOCK append_lock = SRWLOCK_INIT;
bool append_handler_installed = false;

BOOL WINAPI wait_for_append(DWORD) {
  AcquireSRWLockShared(&append_lock);
  ReleaseSRWLockShared(&append_lock);
  return FALSE;
}

}  // namespace

void hold_signals() {
  if (!append_handler_installed) {
    append_handler_installed = SetConsoleCtrlHandler(wait_for_append, TRUE) != 0;
  }
  AcquireSRWLockExclusive(&append_lock);
}

void release_signals() { ReleaseSRWLockExclusive(&append_lock); }

int truncate_file(int fd, std::int64_t length) { return _chsize_s(fd, length); }

// _commit asks Windows to write the file's buffers to the disk (FlushFileBuffers).
int sync_file(int fd) { return _commit(fd) == 0 ? 0 : errno; }

// NTFS keeps its folder entries in its journal, and flushing a folder's
// handle needs rights a desk does not have: nothing to do here.
int sync_folder(const char* path) {
  (void)path;
  return 0;
}

int close_file(int fd) { return _close(fd) == 0 ? 0 : errno; }

int is_link(const char* path, bool& link) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return errno_of(GetLastError());
  link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  return 0;
}

// Never MOVEFILE_COPY_ALLOWED, nor MOVEFILE_REPLACE_EXISTING; written through,
// so that the move is on the disk once this returns.
int rename_no_replace(const char* from, const char* to) {
  return MoveFileExA(from, to, MOVEFILE_WRITE_THROUGH) ? 0 : errno_of(GetLastError());
}

namespace {

// The path of `name` in the folder; false when it is too long.
bool in_folder(const OwnFolder& folder, const char* name, char (&path)[sizeof(OwnFolder::path) + MAX_PATH]) {
  const std::size_t length = std::strlen(folder.path), size = std::strlen(name);
  if (length + 1 + size >= sizeof path) return false;
  std::memcpy(path, folder.path, length);
  path[length] = '\\';
  std::memcpy(path + length + 1, name, size + 1);
  return true;
}

HANDLE folder_handle(const OwnFolder& folder) { return reinterpret_cast<HANDLE>(folder.handle); }

}  // namespace

// Held open without sharing deletion, so that no one renames or removes it
// while this run has it; a folder inherits who may write in it from where it
// is made, and only its owner may plant a link (a privilege of its own).
int make_own_folder(const char* path, OwnFolder& folder) {
  if (std::strlen(path) >= sizeof folder.path) return ENAMETOOLONG;
  if (!CreateDirectoryA(path, nullptr)) return errno_of(GetLastError());
  HANDLE held = CreateFileA(path, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                            nullptr);
  if (held == INVALID_HANDLE_VALUE) {
    const int error = errno_of(GetLastError());
    RemoveDirectoryA(path);
    return error;
  }
  folder.handle = reinterpret_cast<std::intptr_t>(held);
  std::strcpy(folder.path, path);
  return 0;
}

int remove_from_own_folder(const OwnFolder& folder, const char* name) {
  char path[sizeof(OwnFolder::path) + MAX_PATH];
  if (!in_folder(folder, name, path)) return ENAMETOOLONG;
  return DeleteFileA(path) ? 0 : errno_of(GetLastError());
}

void remove_own_folder(OwnFolder& folder) {
  if (folder.handle == -1) return;
  CloseHandle(folder_handle(folder));
  folder.handle = -1;
  RemoveDirectoryA(folder.path);
}

int enter_own_folder(const OwnFolder& folder, WorkingFolder& back) {
  const DWORD length = GetCurrentDirectoryA(sizeof back.path, back.path);
  if (length == 0 || length >= sizeof back.path) return ERANGE;
  if (!SetCurrentDirectoryA(folder.path)) return errno_of(GetLastError());
  back.handle = 0;
  return 0;
}

int leave_own_folder(WorkingFolder& back) {
  if (back.handle == -1) return 0;
  back.handle = -1;
  return SetCurrentDirectoryA(back.path) ? 0 : errno_of(GetLastError());
}

int place_from_own_folder(const OwnFolder& folder, const char* name, const char* to) {
  char path[sizeof(OwnFolder::path) + MAX_PATH];
  return in_folder(folder, name, path) ? rename_no_replace(path, to) : ENAMETOOLONG;
}

// MoveFileEx swaps nothing: the caller moves aside instead.
int exchange_with_own_folder(const OwnFolder&, const char*, const char*) { return kNotSupported; }

int take_into_own_folder(const OwnFolder& folder, const char* from, const char* name) {
  char path[sizeof(OwnFolder::path) + MAX_PATH];
  return in_folder(folder, name, path) ? rename_no_replace(from, path) : ENAMETOOLONG;
}

int own_folder_entry_state(const OwnFolder& folder, const char* name, FileState& state) {
  char path[sizeof(OwnFolder::path) + MAX_PATH];
  return in_folder(folder, name, path) ? entry_state(path, state) : ENAMETOOLONG;
}

int open_in_own_folder(const OwnFolder& folder, const char* name, int& fd) {
  char path[sizeof(OwnFolder::path) + MAX_PATH];
  if (!in_folder(folder, name, path)) return ENAMETOOLONG;
  bool link = false;
  if (int error = is_link(path, link); error != 0) return error;
  return link ? ELOOP : open_for_reading(path, fd);
}

unsigned long process_id() { return GetCurrentProcessId(); }

}  // namespace labdesk::platform

// RtlGenRandom, as advapi32.dll exports it.
extern "C" BOOLEAN WINAPI SystemFunction036(PVOID buffer, ULONG length);

namespace labdesk::platform {

void random_key(std::uint64_t (&key)[2]) {
  if (SystemFunction036(key, sizeof key)) return;
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  key[0] = static_cast<std::uint64_t>(now.QuadPart) ^ (std::uint64_t{process_id()} << 40);
  key[1] = reinterpret_cast<std::uintptr_t>(&now) ^ reinterpret_cast<std::uintptr_t>(&random_key);
}

bool may_write_folder(const char* path) { return _access(path, 2) == 0; }

bool flock_held_alone(int fd) {
  (void)fd;
  return false;
}

int mute_standard_error() {
  std::fflush(stderr);
  const int saved = _dup(2);
  if (saved < 0) return -1;
  const int nowhere = _open("NUL", _O_WRONLY);
  if (nowhere < 0 || _dup2(nowhere, 2) != 0) {
    if (nowhere >= 0) _close(nowhere);
    _close(saved);
    return -1;
  }
  _close(nowhere);
  return saved;
}

void unmute_standard_error(int saved) {
  if (saved < 0) return;
  std::fflush(stderr);
  _dup2(saved, 2);
  _close(saved);
}

int list_folder(const char* path, void (*each)(void* context, const char* name), void* context) {
  char pattern[MAX_PATH + 2];
  std::size_t length = std::strlen(path);
  if (length + 2 >= sizeof pattern) return ENAMETOOLONG;
  std::memcpy(pattern, path, length);
  if (length > 0 && path[length - 1] != '\\' && path[length - 1] != '/') pattern[length++] = '\\';
  pattern[length++] = '*';
  pattern[length] = '\0';
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return 0;  // an empty folder of a drive's root
    return error == ERROR_PATH_NOT_FOUND ? ENOENT : error == ERROR_DIRECTORY ? ENOTDIR : EIO;
  }
  do {
    const char* name = found.cFileName;
    if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) each(context, name);
  } while (FindNextFileA(search, &found));
  const DWORD error = GetLastError();
  FindClose(search);
  return error == ERROR_NO_MORE_FILES ? 0 : EIO;
}

int current_folder(char* path, std::size_t size) {
  const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(size), path);
  return length == 0 || length >= size ? ERANGE : 0;
}

char path_separator() { return '\\'; }

}  // namespace labdesk::platform
