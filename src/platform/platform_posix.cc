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
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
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

void use_binary_output(int fd) { (void)fd; }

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

bool console_shows_gbk(int fd) {
  (void)fd;
  return false;
}

void clear_terminal(int fd) {
  static constexpr char kClear[] = "\x1b[H\x1b[2J\x1b[3J";
  write_all(fd, kClear, sizeof kClear - 1);
}

namespace {

// The terminal as it was before the pause, and as the pause sets it; the
// signal handlers read these.
int saved_fd = -1;
termios saved_termios;
termios single_keys_termios;
volatile sig_atomic_t terminal_changed = 0;

void restore_terminal() {
  if (terminal_changed) {
    ::tcsetattr(saved_fd, TCSANOW, &saved_termios);
    terminal_changed = 0;
  }
}

void on_terminating_signal(int sig);
void on_stop_signal(int sig);

// The signals that end the program during a pause put the terminal back
// first; Ctrl-Z puts it back while the desk is stopped.
struct PauseSignal {
  int number;
  void (*handler)(int);
};
constexpr PauseSignal kPauseSignals[] = {
    {SIGINT, on_terminating_signal}, {SIGTERM, on_terminating_signal},
    {SIGHUP, on_terminating_signal}, {SIGQUIT, on_terminating_signal},
    {SIGTSTP, on_stop_signal},
};
struct sigaction previous_actions[std::size(kPauseSignals)];
bool handler_installed[std::size(kPauseSignals)];

void uninstall_handlers() {
  for (std::size_t k = 0; k < std::size(kPauseSignals); ++k) {
    if (handler_installed[k]) ::sigaction(kPauseSignals[k].number, &previous_actions[k], nullptr);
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

void set_action(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ::sigaction(sig, &action, nullptr);
}

// Ctrl-Z: the shell gets its terminal back as it was, the desk stops; when it
// is continued, the pause goes on in single keys. (Continued in the
// background, the tcsetattr stops it again until it is in the foreground.)
void on_stop_signal(int sig) {
  const int saved_errno = errno;
  // Outside a pause (between its end and the handlers' removal) there is
  // nothing to put back, either way.
  if (terminal_changed) ::tcsetattr(saved_fd, TCSANOW, &saved_termios);
  set_action(sig, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, sig);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(sig);  // stops here until SIGCONT
  set_action(sig, on_stop_signal);
  if (terminal_changed) ::tcsetattr(saved_fd, TCSANOW, &single_keys_termios);
  errno = saved_errno;
}

void install_handlers() {
  for (std::size_t k = 0; k < std::size(kPauseSignals); ++k) {
    struct sigaction current;
    ::sigaction(kPauseSignals[k].number, nullptr, &current);
    if (current.sa_handler == SIG_IGN) continue;  // an ignored signal stays ignored
    struct sigaction ours {};
    ours.sa_handler = kPauseSignals[k].handler;
    sigemptyset(&ours.sa_mask);
    handler_installed[k] = ::sigaction(kPauseSignals[k].number, &ours, &previous_actions[k]) == 0;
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

// How many bytes the character that starts with `lead` takes: in UTF-8 two to
// four by the lead byte; in GBK two after a lead byte 0x81 to 0xFE.
std::size_t character_length(unsigned char lead, bool utf8) {
  if (lead < 0x80) return 1;
  if (!utf8) return lead >= 0x81 && lead <= 0xFE ? 2 : 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

bool is_trail_byte(unsigned char c, bool utf8) {
  return utf8 ? c >= 0x80 && c <= 0xBF : c >= 0x40 && c <= 0xFE && c != 0x7F;
}

// The length of the key that starts `bytes`, or kIncomplete when it has not
// fully arrived. A key is one byte, an escape sequence (ESC [ ... final,
// ESC O x, ESC x) or one character of the terminal's encoding. A byte that
// cannot go on the character ends it there.
std::size_t key_length(const unsigned char* bytes, std::size_t n, bool utf8) {
  if (bytes[0] == 0x1b) {
    if (n < 2) return kIncomplete;
    if (bytes[1] == 'O') return n < 3 ? kIncomplete : 3;
    if (bytes[1] != '[') return 2;
    for (std::size_t k = 2; k < n; ++k) {
      if (bytes[k] >= 0x40 && bytes[k] <= 0x7e) return k + 1;  // the final byte
    }
    return kIncomplete;
  }
  const std::size_t length = character_length(bytes[0], utf8);
  for (std::size_t k = 1; k < length; ++k) {
    if (k == n) return kIncomplete;
    if (!is_trail_byte(bytes[k], utf8)) return k;
  }
  return length;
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
  single_keys_termios = raw;
  // TCSANOW, not TCSAFLUSH: what was typed ahead must survive the switch.
  if (::tcsetattr(fd, TCSANOW, &raw) != 0) {
    uninstall_handlers();
    return false;
  }
  terminal_changed = 1;
  drain_terminal(fd, typed_ahead);
  return true;
}

void await_key(int fd, TypedAhead& typed_ahead, bool utf8) {
  unsigned char key[64];
  long n = read_some(fd, key, sizeof key);
  if (n <= 0) return;
  std::size_t got = static_cast<std::size_t>(n);
  std::size_t len = key_length(key, got, utf8);
  // The rest of an escape sequence or a character follows within moments; a
  // lone Esc does not.
  while (len == kIncomplete && got < sizeof key && input_waiting(fd, 50)) {
    n = read_some(fd, key + got, sizeof key - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
    len = key_length(key, got, utf8);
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

namespace {

int open_retrying(const char* path, int flags, mode_t mode = 0) {
  for (;;) {
    int fd = ::open(path, flags | O_CLOEXEC | O_NOCTTY, mode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

}  // namespace

// O_NONBLOCK changes nothing for a plain file; it keeps a FIFO from blocking
// the open and the read that follows it.
int open_for_update(const char* path) { return open_retrying(path, O_RDWR | O_NONBLOCK); }

int open_for_reading(const char* path) { return open_retrying(path, O_RDONLY); }

int open_for_append(const char* path, bool& created) {
  // Without O_CREAT first, to know whether this open is the one that makes the
  // file: its folder then needs syncing too.
  constexpr int kFlags = O_WRONLY | O_APPEND | O_NONBLOCK;
  for (;;) {
    created = false;
    int fd = open_retrying(path, kFlags);
    if (fd < 0 && errno == ENOENT) {
      fd = open_retrying(path, kFlags | O_CREAT | O_EXCL, 0666);
      if (fd < 0 && errno == EEXIST) continue;  // another desk made it in between
      created = fd >= 0;
    }
    // What a non-blocking open for writing says of a FIFO without a reader,
    // and of a socket.
    if (fd < 0 && errno == ENXIO) errno = kNotARegularFile;
    return fd;
  }
}

int file_state(int fd, FileState& state) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return errno;
  state.regular = S_ISREG(st.st_mode);
  state.length = static_cast<std::int64_t>(st.st_size);
  state.device = static_cast<std::uint64_t>(st.st_dev);
  state.index = static_cast<std::uint64_t>(st.st_ino);
  return 0;
}

int lock_file(int fd, LockKind kind, int timeout_ms) {
  const int operation = (kind == LockKind::exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  timespec start;
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  long pause_us = 1000;
  for (;;) {
    if (::flock(fd, operation) == 0) return 0;
    if (errno != EWOULDBLOCK && errno != EINTR) return errno;
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    long waited_ms = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (waited_ms >= timeout_ms) return kLockTimedOut;
    // Polled, not waited for with a blocking flock, so that the wait has an end.
    timespec pause{0, pause_us * 1000};
    ::nanosleep(&pause, nullptr);
    if (pause_us < 50000) pause_us *= 2;
  }
}

void unlock_file(int fd) { ::flock(fd, LOCK_UN); }

namespace {

constexpr int kHeldSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
sigset_t mask_before_hold;
struct sigaction file_size_action_before_hold;

}  // namespace

void hold_signals() {
  sigset_t held;
  sigemptyset(&held);
  for (int sig : kHeldSignals) sigaddset(&held, sig);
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
  int fd = open_retrying(path, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return errno;
  int error = sync_file(fd);
  ::close(fd);
  return error;
}

int close_file(int fd) { return ::close(fd) == 0 ? 0 : errno; }

int last_error() { return errno; }

}  // namespace labdesk::platform
