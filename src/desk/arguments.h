// What the desk is started with. The attendant never passes arguments; these
// are for whoever installs the desk. One table of the options makes the usage
// line, --help and what each argument is taken for.
#pragma once

namespace labdesk {

// What answer_arguments returns when the desk is to run its menu.
inline constexpr int kRunTheDesk = -1;

// Takes the arguments: an answer (--help, --version, --close-day), given
// alone, is answered and its exit status returned; the settings (--save-bills,
// --resume, each at most once, in either order) are set in `settings` and
// kRunTheDesk returned. Anything else is said on standard error with the
// usage, and kStatusNotDone returned.
int answer_arguments(int argc, const char* const* argv);

}  // namespace labdesk
