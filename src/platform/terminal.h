// The terminal (or Windows console) at the platform seam: whether a stream is
// one, what it shows, clearing it, and waiting for one key.
#pragma once

#include <cstddef>
#include <string_view>

namespace labdesk::platform {

bool is_terminal(int fd);

// Whether the terminal's character set is UTF-8 (judged from the locale's
// character type category only).
bool terminal_uses_utf8();

// Whether `fd` is a console that shows GBK (a Windows console on code page
// 936); a terminal elsewhere is taken to show UTF-8.
bool console_shows_gbk(int fd);

// Whether `fd` is a console that shows text that is not ASCII right only when
// it is written as wide characters: a Windows console whose output code page
// is not 936 (437 or 850 on a Windows set to a European language, or 65001).
// Never elsewhere: a terminal takes its bytes.
bool console_wants_wide(int fd);

// Writes the UTF-8 text `utf8` to the console `fd` through its wide output
// (WriteConsoleW), so that it shows whatever the console's code page; a byte
// that begins no UTF-8 character is written as it is, for the console to show
// in its code page. Returns the length of the longest head it could write
// whole: a character cut off by the end waits for the next call. `error` gets
// the errno code of a write that failed. (An Output::Recoder; where there is
// no such console, the bytes as they are.)
std::size_t write_wide_to_console(int fd, const char* utf8, std::size_t size, int& error);

// Writes `size` bytes to the terminal `fd` as they are, for it to show in its
// own encoding: on Windows, straight to the console, which reads them in its
// code page (the C runtime's text mode may read them in its locale's first);
// elsewhere, as write_all does. Returns `size`; `error` gets the errno code of
// a write that failed. (An Output::Recoder.)
std::size_t write_bytes_to_terminal(int fd, const char* data, std::size_t size, int& error);

// Blanks the terminal on `fd` with the cursor at its top left.
void clear_terminal(int fd);

// Room in the program's input buffer for what the attendant typed before a pause.
struct TypedAhead {
  char* data;
  std::size_t room;
  std::size_t used;
};

// Waiting for one key press on the terminal `fd`, in three steps:
// begin_key_wait switches the terminal to single keys without echo and moves
// whatever was typed but not yet read into `typed_ahead`, so that none of it is
// taken as the key (returns false when `fd` is no terminal), and keeps
// `prompt` to write to `prompt_fd` again (unless it is -1) should Ctrl-Z stop
// the desk and fg continue it, as the shell has had the screen meanwhile
// (`prompt` must outlive the pause); await_key blocks
// for one fresh key and swallows all of its bytes, a character of the
// terminal's encoding (`utf8`, or GBK) whole; end_key_wait puts the terminal
// back as it was. The terminal is also put back when SIGINT, SIGTERM, SIGHUP
// or SIGQUIT ends the program in between, and while Ctrl-Z has it stopped.
bool begin_key_wait(int fd, TypedAhead& typed_ahead, int prompt_fd, std::string_view prompt);
void await_key(int fd, TypedAhead& typed_ahead, bool utf8);
void end_key_wait();

// Makes Ctrl+C (and Ctrl+Break) end the program with the status that says it
// was interrupted: on Windows STATUS_CONTROL_C_EXIT, which a console program
// gets there by default but not under every console host; elsewhere the
// signal's own status already says so, and nothing changes.
void end_interrupted_with_its_status();

// Whether the program's standard input and output are a console that it has
// to itself, which closes with it: on Windows a console program started from
// Explorer (a double click, a shortcut) is given one, where one started from a
// Command Prompt shares the prompt's. Never elsewhere, where a terminal window
// outlives what runs in it.
bool console_is_own();

}  // namespace labdesk::platform
