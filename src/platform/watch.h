// A live view at the platform seam: the terminal taken for a full screen of
// its own and given back as it was, and a wait that blocks until a watched
// file changes, a key comes, or a time passes, using no CPU meanwhile.
#pragma once

#include <cstddef>

namespace labdesk::platform {

// Takes the terminal (`in` and `out` must both be one) for a full screen:
// keys one at a time without echo, the cursor hidden, and on a POSIX
// terminal the alternate screen, so that what was there before comes back.
// end_full_screen() gives it back as it was; so do SIGINT (Ctrl-C), SIGTERM,
// SIGHUP and SIGQUIT, which then end the program as they would have, and
// Ctrl-Z while the program is stopped (Windows: Ctrl+C and closing the
// console). Returns false when either is no terminal, having changed nothing.
bool begin_full_screen(int in, int out);
void end_full_screen();

// The terminal's rows and columns, or 0 for what is not known.
void screen_size(int fd, int& rows, int& columns);

// A file to watch: its folder and its name in it, which may not be there yet
// or may be renamed away (as labdesk --close-day does) and made again.
struct WatchedFile {
  const char* folder;
  const char* name;
};

// Begins watching `count` files (their folders: inotify on Linux, change
// notifications on Windows, or else a look at them once a second). Returns
// 0, or an error code when no folder could be watched.
int begin_watch(const WatchedFile* files, std::size_t count);
void end_watch();

enum class Wake {
  changed,  // a watched file was written, made, renamed or removed
  key,      // a key was pressed: `key` holds its first byte
  timeout,  // `timeout_ms` passed
  redraw,   // the screen must be drawn again: continued after Ctrl-Z, or resized
  ended,    // the input ended, or could not be read
};
// Blocks until one of those happens; `timeout_ms` < 0 waits without end.
Wake wait_for_change(int in, int timeout_ms, char& key);

}  // namespace labdesk::platform
