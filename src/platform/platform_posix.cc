// POSIX side of the platform seam: termios for the terminal, plain file
// descriptors for the data file.
//
// Escape sequences sent to the terminal, and why:
//   ESC [ H    cursor to the top left
//   ESC [ 2 J  erase the visible screen
//   ESC [ 3 J  erase the scroll-back too, so nothing of an earlier screen can be
//              scrolled back to
// Nothing else is sent: fewer sequences, more terminals behave.

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/platform.h"

namespace labdesk::platform {

long read_some(int fd, void* data, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(fd, data, size);
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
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

// ---- Terminal --------------------------------------------------------------

bool is_terminal(int fd) { return ::isatty(fd) == 1; }

namespace {

bool names_utf8(std::string_view s) {
  // "UTF-8", "utf8", "en_US.UTF-8", "C.utf8" ...
  for (std::size_t k = 0; k + 4 <= s.size(); ++k) {
    auto lower = [&](std::size_t at) { return static_cast<char>(s[at] | 0x20); };
    if (lower(k) != 'u' || lower(k + 1) != 't' || lower(k + 2) != 'f') continue;
    std::size_t d = k + 3;
    if (s[d] == '-' && d + 1 < s.size()) ++d;
    if (s[d] == '8') return true;
  }
  return false;
}

}  // namespace

bool terminal_uses_utf8() {
  // Only the character type category is consulted; it is set back to "C" at
  // once, so nothing else in the program ever sees a locale.
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    bool utf8 = names_utf8(nl_langinfo(CODESET));
    std::setlocale(LC_CTYPE, "C");
    return utf8;
  }
  // The locale named in the environment is not installed here; its name
  // still tells what the terminal expects.
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(var);
    if (value != nullptr && *value != '\0') return names_utf8(value);
  }
  return false;
}

void clear_terminal(int fd) {
  static constexpr char kClear[] = "\x1b[H\x1b[2J\x1b[3J";
  write_all(fd, kClear, sizeof kClear - 1);
}

namespace {

constexpr int kRestoringSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The terminal as it was before the pause; the signal handler reads these.
int saved_fd = -1;
termios saved_termios;
volatile sig_atomic_t terminal_changed = 0;
struct sigaction previous_actions[std::size(kRestoringSignals)];
bool handler_installed[std::size(kRestoringSignals)];

void restore_terminal() {
  if (terminal_changed) {
    ::tcsetattr(saved_fd, TCSANOW, &saved_termios);
    terminal_changed = 0;
  }
}

void uninstall_handlers() {
  for (std::size_t k = 0; k < std::size(kRestoringSignals); ++k) {
    if (handler_installed[k]) ::sigaction(kRestoringSignals[k], &previous_actions[k], nullptr);
    handler_installed[k] = false;
  }
}

// Puts the terminal back, then lets the signal do what it would have done.
// tcsetattr and sigaction are async-signal-safe.
void on_terminating_signal(int sig) {
  restore_terminal();
  uninstall_handlers();
  ::raise(sig);  // delivered with the previous action once this handler returns
}

void install_handlers() {
  for (std::size_t k = 0; k < std::size(kRestoringSignals); ++k) {
    struct sigaction current;
    ::sigaction(kRestoringSignals[k], nullptr, &current);
    if (current.sa_handler == SIG_IGN) continue;  // an ignored signal stays ignored
    struct sigaction ours {};
    ours.sa_handler = on_terminating_signal;
    sigemptyset(&ours.sa_mask);
    handler_installed[k] = ::sigaction(kRestoringSignals[k], &ours, &previous_actions[k]) == 0;
  }
}

bool input_waiting(int fd, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    int r = ::poll(&p, 1, timeout_ms);
    if (r >= 0) return r > 0 && (p.revents & POLLIN);
    if (errno != EINTR) return false;
  }
}

// Moves what the terminal holds into `to`, up to its room.
void drain_terminal(int fd, TypedAhead& to) {
  while (to.used < to.room && input_waiting(fd, 0)) {
    long n = read_some(fd, to.data + to.used, to.room - to.used);
    if (n <= 0) break;
    to.used += static_cast<std::size_t>(n);
  }
}

constexpr std::size_t kIncomplete = 0;

// The length of the key that starts `bytes`, or kIncomplete when an escape
// sequence has not fully arrived. A key is one byte, an escape sequence
// (ESC [ ... final, ESC O x, ESC x) or one multi-byte character.
std::size_t key_length(const unsigned char* bytes, std::size_t n) {
  if (bytes[0] == 0x1b) {
    if (n < 2) return kIncomplete;
    if (bytes[1] == 'O') return n < 3 ? kIncomplete : 3;
    if (bytes[1] != '[') return 2;
    for (std::size_t k = 2; k < n; ++k) {
      if (bytes[k] >= 0x40 && bytes[k] <= 0x7e) return k + 1;  // the final byte
    }
    return kIncomplete;
  }
  std::size_t len = 1;
  if (bytes[0] >= 0x80) {
    while (len < n && bytes[len] >= 0x80) ++len;
  }
  return len;
}

}  // namespace

bool begin_key_wait(int fd, TypedAhead& typed_ahead) {
  termios raw;
  if (::tcgetattr(fd, &raw) != 0) return false;
  saved_fd = fd;
  saved_termios = raw;
  install_handlers();
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // TCSANOW, not TCSAFLUSH: what was typed ahead must survive the switch.
  if (::tcsetattr(fd, TCSANOW, &raw) != 0) {
    uninstall_handlers();
    return false;
  }
  terminal_changed = 1;
  drain_terminal(fd, typed_ahead);
  return true;
}

void await_key(int fd, TypedAhead& typed_ahead) {
  unsigned char key[64];
  long n = read_some(fd, key, sizeof key);
  if (n <= 0) return;
  std::size_t got = static_cast<std::size_t>(n);
  std::size_t len = key_length(key, got);
  // The rest of an escape sequence follows within moments; a lone Esc does not.
  while (len == kIncomplete && got < sizeof key && input_waiting(fd, 50)) {
    n = read_some(fd, key + got, sizeof key - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
    len = key_length(key, got);
  }
  if (len == kIncomplete) len = got;
  // Whatever came after the key in the same read is ordinary input.
  std::size_t rest = got - len;
  if (rest > typed_ahead.room - typed_ahead.used) rest = typed_ahead.room - typed_ahead.used;
  std::memcpy(typed_ahead.data + typed_ahead.used, key + len, rest);
  typed_ahead.used += rest;
}

void end_key_wait() {
  restore_terminal();
  uninstall_handlers();
}

// ---- Data file -------------------------------------------------------------

int open_for_update(const char* path) {
  for (;;) {
    int fd = ::open(path, O_RDWR | O_CLOEXEC);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

int open_for_reading(const char* path) {
  for (;;) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

int open_for_append(const char* path) {
  for (;;) {
    int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

std::int64_t file_length(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

int truncate_file(int fd, std::int64_t length) {
  return ::ftruncate(fd, static_cast<off_t>(length)) == 0 ? 0 : errno;
}

int sync_file(int fd) { return ::fsync(fd) == 0 ? 0 : errno; }

int close_file(int fd) { return ::close(fd) == 0 ? 0 : errno; }

int last_error() { return errno; }

const char* error_text(int code) { return std::strerror(code); }

}  // namespace labdesk::platform
