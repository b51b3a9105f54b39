// POSIX side of the live view: termios and the alternate screen, put back
// by the signal handlers as the pause's are (terminal_posix.cc); inotify and
// poll for the wait.
//
// Escape sequences sent to the terminal, and why:
//   ESC [ ? 1049 h / l   into the alternate screen and back, so that the
//                        shell's screen is there again afterwards
//   ESC [ ? 25 l / h     hide the cursor and show it again

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/signals_posix.h"
#include "platform/watch.h"

namespace labdesk::platform {

namespace {

constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l";
constexpr char kLeave[] = "\x1b[?25h\x1b[?1049l";

int screen_in = -1, screen_out = -1;
termios saved_termios, keys_termios;
volatile sig_atomic_t screen_taken = 0;
volatile sig_atomic_t redraw_asked = 0;

// What the handlers may call: tcsetattr and write are async-signal-safe.
void give_back() {
  ::tcsetattr(screen_in, TCSANOW, &saved_termios);
  const ssize_t written = ::write(screen_out, kLeave, sizeof kLeave - 1);
  (void)written;  // nothing to be done about a terminal that takes nothing
}

void take() {
  ::tcsetattr(screen_in, TCSANOW, &keys_termios);
  const ssize_t written = ::write(screen_out, kEnter, sizeof kEnter - 1);
  (void)written;
}

void on_ending(int sig);
void on_stop(int sig);
void on_resize(int) { redraw_asked = 1; }

// As the pause's, and a change of the window's size asks for the screen anew.
constinit CaughtSignals screen_signals{
    terminal_signals(on_ending, on_stop, std::array{SignalAction{SIGWINCH, on_resize}})};

void on_ending(int sig) {
  if (screen_taken) give_back();
  screen_taken = 0;
  screen_signals.uninstall();
  ::raise(sig);  // delivered with the previous action once this handler returns
}

// Ctrl-Z: the shell gets its terminal back while the program is stopped; when
// it is continued, the screen is taken again and drawn anew.
void on_stop(int sig) {
  const int saved_errno = errno;
  if (screen_taken) give_back();
  stop_until_continued(sig, on_stop);
  if (screen_taken) take();
  redraw_asked = 1;
  errno = saved_errno;
}

// The watch: one inotify descriptor, a watch for each folder, and the names
// that count in each.
int notify_fd = -1;
struct Watch {
  int descriptor;
  std::string name;
};
std::vector<Watch> watches;

// Whether the events waiting name a watched file; reads them all.
bool drain_events() {
  alignas(inotify_event) char buffer[16 * 1024];
  bool any = false;
  for (;;) {
    const ssize_t got = ::read(notify_fd, buffer, sizeof buffer);
    if (got <= 0) return any;
    for (ssize_t at = 0; at < got;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof event;
      // A folder moved or removed counts too: what it held is gone.
      if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_Q_OVERFLOW)) any = true;
      for (const Watch& watch : watches) {
        if (watch.descriptor == event.wd && event.len > 0 && watch.name == name) any = true;
      }
      at += static_cast<ssize_t>(sizeof event + event.len);
    }
  }
}

}  // namespace

bool begin_full_screen(int in, int out) {
  termios raw;
  if (::isatty(out) != 1 || ::tcgetattr(in, &raw) != 0) return false;
  screen_in = in;
  screen_out = out;
  saved_termios = raw;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  keys_termios = raw;
  screen_signals.install();
  screen_taken = 1;
  take();
  return true;
}

void end_full_screen() {
  if (screen_taken) give_back();
  screen_taken = 0;
  screen_signals.uninstall();
}

void screen_size(int fd, int& rows, int& columns) {
  winsize size{};
  rows = columns = 0;
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  }
}

int begin_watch(const WatchedFile* files, std::size_t count) {
  notify_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (notify_fd < 0) return errno;
  constexpr std::uint32_t kEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE |
                                    IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF |
                                    IN_MOVE_SELF;
  int error = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const int descriptor = ::inotify_add_watch(notify_fd, files[k].folder, kEvents);
    if (descriptor < 0) {
      error = errno;
      continue;
    }
    watches.push_back({descriptor, files[k].name});
  }
  if (watches.empty() && count > 0) {
    end_watch();
    return error;
  }
  return 0;
}

void end_watch() {
  if (notify_fd >= 0) ::close(notify_fd);
  notify_fd = -1;
  watches.clear();
}

Wake wait_for_change(int in, int timeout_ms, char& key) {
  pollfd fds[2] = {{in, POLLIN, 0}, {notify_fd, POLLIN, 0}};
  const std::int64_t until = timeout_ms < 0 ? -1 : monotonic_ms() + timeout_ms;
  for (;;) {
    if (redraw_asked) {
      redraw_asked = 0;
      return Wake::redraw;
    }
    int wait = -1;
    if (until >= 0) {
      const std::int64_t left = until - monotonic_ms();
      if (left <= 0) return Wake::timeout;
      wait = static_cast<int>(left);
    }
    const int ready = ::poll(fds, notify_fd >= 0 ? 2 : 1, wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Wake::ended;
    }
    if (ready == 0) return Wake::timeout;
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      std::size_t got = 0;
      if (read_some(in, &key, 1, got) != 0 || got == 0) return Wake::ended;
      return Wake::key;
    }
    if (fds[1].revents & POLLIN) {
      if (drain_events()) return Wake::changed;
    }
  }
}

}  // namespace labdesk::platform
