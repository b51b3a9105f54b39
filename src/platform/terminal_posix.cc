// POSIX side of the terminal: termios, and signal handlers that put the
// terminal back before a signal takes the program away.
//
// Escape sequences sent to the terminal, and why:
//   ESC [ H    cursor to the top left
//   ESC [ 2 J  erase the visible screen
//   ESC [ 3 J  erase the scroll-back too, so nothing of an earlier screen can be
//              scrolled back to
// Nothing else is sent: fewer sequences, more terminals behave.

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/files.h"
#include "platform/key_bytes.h"
#include "platform/signals_posix.h"
#include "platform/terminal.h"

namespace labdesk::platform {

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

bool console_wants_wide(int) { return false; }

std::size_t write_wide_to_console(int fd, const char* utf8, std::size_t size, int& error) {
  error = write_all(fd, utf8, size);
  return size;
}

std::size_t write_bytes_to_terminal(int fd, const char* data, std::size_t size, int& error) {
  error = write_all(fd, data, size);
  return size;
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
// Where the pause's prompt goes, printed again when the desk is continued.
int prompt_fd = -1;
std::string_view prompt_text;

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
constinit CaughtSignals pause_signals{terminal_signals(on_terminating_signal, on_stop_signal)};

// Puts the terminal back, then lets the signal do what it would have done.
// tcsetattr and sigaction are async-signal-safe.
void on_terminating_signal(int sig) {
  restore_terminal();
  pause_signals.uninstall();
  ::raise(sig);  // delivered with the previous action once this handler returns
}

// Ctrl-Z: the shell gets its terminal back as it was, the desk stops; when it
// is continued, the pause goes on in single keys. (Continued in the
// background, the tcsetattr stops it again until it is in the foreground.)
void on_stop_signal(int sig) {
  const int saved_errno = errno;
  // Outside a pause (between its end and the handlers' removal) there is
  // nothing to put back, either way.
  if (terminal_changed) ::tcsetattr(saved_fd, TCSANOW, &saved_termios);
  stop_until_continued(sig, on_stop_signal);
  if (terminal_changed) {
    ::tcsetattr(saved_fd, TCSANOW, &single_keys_termios);
    // The shell has had the screen meanwhile: say again that a key is awaited.
    if (prompt_fd >= 0) {
      const ssize_t written = ::write(prompt_fd, prompt_text.data(), prompt_text.size());
      (void)written;  // nothing to be done about a terminal that takes no prompt
    }
  }
  errno = saved_errno;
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
    std::size_t got = 0;
    if (read_some(fd, to.data + to.used, to.room - to.used, got) != 0 || got == 0) break;
    to.used += got;
  }
}

}  // namespace

bool begin_key_wait(int fd, TypedAhead& typed_ahead, int prompt_on, std::string_view prompt) {
  termios raw;
  if (::tcgetattr(fd, &raw) != 0) return false;
  prompt_fd = prompt_on;
  prompt_text = prompt;
  saved_fd = fd;
  saved_termios = raw;
  pause_signals.install();
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  single_keys_termios = raw;
  // TCSANOW, not TCSAFLUSH: what was typed ahead must survive the switch.
  if (::tcsetattr(fd, TCSANOW, &raw) != 0) {
    pause_signals.uninstall();
    return false;
  }
  terminal_changed = 1;
  drain_terminal(fd, typed_ahead);
  return true;
}

void await_key(int fd, TypedAhead& typed_ahead, bool utf8) {
  unsigned char key[64];
  std::size_t got = 0;
  if (read_some(fd, key, sizeof key, got) != 0 || got == 0) return;
  std::size_t len = key_length(key, got, utf8);
  // The rest of an escape sequence or a character follows within moments; a
  // lone Esc does not.
  while (len == kIncomplete && got < sizeof key && input_waiting(fd, 50)) {
    std::size_t more = 0;
    if (read_some(fd, key + got, sizeof key - got, more) != 0 || more == 0) break;
    got += more;
    len = key_length(key, got, utf8);
  }
  if (len == kIncomplete) len = got;
  // Whatever came after the key in the same read is ordinary input.
  std::size_t rest = got - len;
  if (rest > typed_ahead.room - typed_ahead.used) rest = typed_ahead.room - typed_ahead.used;
  std::memcpy(typed_ahead.data + typed_ahead.used, key + len, rest);
  typed_ahead.used += rest;
}

void end_interrupted_with_its_status() {}

bool console_is_own() { return false; }

void end_key_wait() {
  restore_terminal();
  pause_signals.uninstall();
}

}  // namespace labdesk::platform
