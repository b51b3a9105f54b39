// The POSIX signals that end the program, listed once for both sides of the
// seam that must care: the pause, which puts the terminal back before one
// takes effect, and the append, which holds them until its records are on
// the disk.
#pragma once

#include <signal.h>

namespace labdesk::platform {

inline constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

}  // namespace labdesk::platform
