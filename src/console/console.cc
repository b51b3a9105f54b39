/*
 * Finds out once, at construction, what kind of device each descriptor is, and from that picks the
 * yuan sign's bytes and whether output goes through the terminal writer. Ordinary text collects in
 * `out`, while messages for standard error and the wide yuan sign bypass it, so `out` is flushed
 * before either reaches a terminal; otherwise the screen would show them out of order.
 */
#include "console/console.h"

#include "platform/files.h"
#include "platform/terminal.h"

namespace labdesk {

namespace {

constexpr std::string_view kYuanGbk = "\xA3\xA4";
constexpr std::string_view kYuanUtf8 = "\xEF\xBF\xA5";  // U+FFE5

// Output sent to a file gets the GBK bytes even when the input terminal is UTF-8, so
// `terminal_is_utf8` alone cannot decide.
std::string_view currency_for(bool output_is_terminal, bool terminal_is_utf8, bool wide) {
  return (output_is_terminal && terminal_is_utf8) || wide ? kYuanUtf8 : kYuanGbk;
}

void write_line_after(int fd, std::string_view head,
                      std::initializer_list<std::string_view> parts) {
  char line[4096 + 256];
  std::size_t size = 0;
  auto add = [&](std::string_view part) {
    for (char c : part) {
      if (size < sizeof line - 1) line[size++] = c;  // cut short, still a line
    }
  };
  add(head);
  for (std::string_view part : parts) add(part);
  // `add` stops at 4351 of the 4352 bytes, so the line feed has a place even after a cut.
  line[size++] = '\n';
  platform::write_all(fd, line, size);
}

}  // namespace

// Members are initialised in the order the header declares them, and later ones read earlier ones:
// with `currency_sign` declared before `output_is_wide`, the sign would be chosen from an unset
// value.
Console::Console(int in_fd, int out_fd, int err)
    : out(out_fd),
      in(in_fd, out),
      err_fd(err),
      input_is_terminal(platform::is_terminal(in_fd)),
      output_is_terminal(platform::is_terminal(out_fd)),
      // The locale is looked at only when there is a terminal to ask about.
      terminal_is_utf8((input_is_terminal || output_is_terminal) && platform::terminal_uses_utf8()),
      output_is_wide(output_is_terminal && platform::console_wants_wide(out_fd)),
      currency_sign(currency_for(output_is_terminal, terminal_is_utf8, output_is_wide)) {
  write_through_the_terminal();
}

Console::Console(std::string_view script, int out_fd, int err)
    : out(out_fd),
      in(script),
      err_fd(err),
      input_is_terminal(false),
      output_is_terminal(platform::is_terminal(out_fd)),
      terminal_is_utf8(output_is_terminal && platform::terminal_uses_utf8()),
      output_is_wide(output_is_terminal && platform::console_wants_wide(out_fd)),
      currency_sign(currency_for(output_is_terminal, terminal_is_utf8, output_is_wide)) {
  write_through_the_terminal();
}

void Console::write_through_the_terminal() {
  if (output_is_terminal) out.recode_with(platform::write_bytes_to_terminal);
}

void Console::put_currency_sign() {
  if (!output_is_wide) {
    out.put(currency_sign);
    return;
  }
  // In its place among the bytes: what came before it goes out first.
  out.flush();
  int error = 0;
  platform::write_wide_to_console(out.fd(), currency_sign.data(), currency_sign.size(), error);
}

void Console::end_line_on_terminal() {
  if (!output_is_terminal) return;
  if (!out.at_line_start()) out.put('\n');
  // Needed at a line start too, since finished lines may still be waiting in the buffer.
  out.flush();
}

void Console::tell(std::initializer_list<std::string_view> parts) {
  end_line_on_terminal();
  say_as_the_desk(err_fd, parts);
}

void write_line(int fd, std::initializer_list<std::string_view> parts) {
  write_line_after(fd, "", parts);
}

void say_as_the_desk(int fd, std::initializer_list<std::string_view> parts) {
  write_line_after(fd, "labdesk: ", parts);
}

}  // namespace labdesk
