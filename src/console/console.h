// The console one desk session talks through: the input it reads, the output
// it prints, and what kind of device each one is.
#pragma once

#include <initializer_list>
#include <string_view>

#include "console/streams.h"

namespace labdesk {

// Writes `parts` and a line feed to `fd` as one line, in one write, so that the
// lines of several desks never mix; a line too long for its room (a path as
// long as any system takes, and the words around it) is cut short, still a line.
void write_line(int fd, std::initializer_list<std::string_view> parts);
// The same with "labdesk: " first: what the desk says of itself on standard error.
void say_as_the_desk(int fd, std::initializer_list<std::string_view> parts);

class Console {
 public:
  // Standard input, output and error unless other descriptors are given.
  explicit Console(int in_fd = 0, int out_fd = 1, int err_fd = 2);
  // A whole session given in advance; output goes to `out_fd`.
  Console(std::string_view script, int out_fd, int err_fd);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Writes `parts` as one line on standard error, as say_as_the_desk does.
  // On a terminal the line begins on a fresh line: what the screen
  // shows is flushed first, and ended when the cursor stands after a prompt.
  void tell(std::initializer_list<std::string_view> parts);
  // On a terminal, ends the line the cursor stands in, if it is not at the
  // start of one, so that whatever comes next (a shell's prompt) begins on
  // a line of its own.
  void end_line_on_terminal();

  Output out;  // declared before `in`, which flushes it
  Input in;
  const int err_fd;
  const bool input_is_terminal;
  const bool output_is_terminal;
  // Whether the terminal, where there is one, takes and shows UTF-8 (else GBK).
  const bool terminal_is_utf8;
  // Whether standard output is a console that shows what is not ASCII only
  // when it is written wide (a Windows console whose code page is not 936).
  const bool output_is_wide;
  // The full-width yuan sign: GBK's two bytes, or UTF-8 when standard output
  // is a UTF-8 terminal or a console that takes it wide.
  const std::string_view currency_sign;

  // Prints the yuan sign, the desk's one text that is not ASCII: on a console
  // that wants it wide, written so (U+FFE5) after what comes before it, so
  // that it reads as the sign whatever the console's code page; elsewhere as
  // the bytes of currency_sign, with what the attendant typed, as ever.
  void put_currency_sign();

 private:
  // On a terminal, the bytes go to it as they are, for it to show in its own
  // encoding (on Windows, the console's code page, as a console shows GBK).
  void write_through_the_terminal();
};

}  // namespace labdesk
