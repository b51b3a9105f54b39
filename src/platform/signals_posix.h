// The POSIX signals that end the program, listed once for the sides of the
// seam that must care: the pause and the watch's full screen, which put the
// terminal back before one takes effect, and the append, which holds them
// until its records are on the disk. With them, what the pause and the watch
// share of holding the terminal: their handlers, put in place and taken away
// together, and the step that lets Ctrl-Z stop the program from its handler.
#pragma once

#include <signal.h>

#include <array>
#include <cstddef>
#include <iterator>

namespace labdesk::platform {

inline constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

struct SignalAction {
  int number;
  void (*handler)(int);
};

// What a program holding the terminal catches: each signal that ends it, with
// `on_ending`, Ctrl-Z (SIGTSTP), with `on_stop`, and then `more`.
template <std::size_t kMore = 0>
constexpr auto terminal_signals(void (*on_ending)(int), void (*on_stop)(int),
                                std::array<SignalAction, kMore> more = {}) {
  std::array<SignalAction, std::size(kTerminatingSignals) + 1 + kMore> table{};
  std::size_t k = 0;
  for (int sig : kTerminatingSignals) table[k++] = {sig, on_ending};
  table[k++] = {SIGTSTP, on_stop};
  for (const SignalAction& action : more) table[k++] = action;
  return table;
}

// A set of handlers put in place together and taken away together, each
// taking back what its signal did before. Static, made at compile time
// (constinit), so that a handler may take them away.
template <std::size_t N>
class CaughtSignals {
 public:
  constexpr explicit CaughtSignals(std::array<SignalAction, N> actions) : actions_(actions) {}

  // Puts each handler in place, but for a signal that is ignored: an ignored
  // signal stays ignored.
  void install() {
    for (std::size_t k = 0; k < N; ++k) {
      struct sigaction current;
      ::sigaction(actions_[k].number, nullptr, &current);
      if (current.sa_handler == SIG_IGN) continue;  // an ignored signal stays ignored
      struct sigaction ours {};
      ours.sa_handler = actions_[k].handler;
      sigemptyset(&ours.sa_mask);
      installed_[k] = ::sigaction(actions_[k].number, &ours, &previous_[k]) == 0;
    }
  }

  // Puts back what each signal did before; async-signal-safe (sigaction is).
  void uninstall() {
    for (std::size_t k = 0; k < N; ++k) {
      if (installed_[k]) ::sigaction(actions_[k].number, &previous_[k], nullptr);
      installed_[k] = false;
    }
  }

 private:
  std::array<SignalAction, N> actions_;
  struct sigaction previous_[N] = {};
  bool installed_[N] = {};
};

inline void set_signal_action(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ::sigaction(sig, &action, nullptr);
}

// From the handler of a stop signal (Ctrl-Z), `sig`: stops the program as the
// signal would have, here and now, and once it is continued puts `handler`
// back for the next one. Async-signal-safe.
inline void stop_until_continued(int sig, void (*handler)(int)) {
  set_signal_action(sig, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, sig);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(sig);  // stops here until SIGCONT
  set_signal_action(sig, handler);
}

}  // namespace labdesk::platform
