#include "console/screen.h"

#include "platform/terminal.h"

namespace labdesk {

namespace {
constexpr std::string_view kPausePrompt = "Press any key to continue . . .";
}

void clearscreen(Console& con) {
  if (!con.output_is_terminal) {
    con.out.put('\f');
    return;
  }
  con.out.flush();
  platform::clear_terminal(con.out.fd());
  con.out.note_line_start();
}

void waitkey(Console& con) {
  if (!con.input_is_terminal) {
    con.out.put(kPausePrompt);
    con.out.put('\n');
    return;
  }
  con.out.flush();
  platform::TypedAhead typed_ahead = con.in.room();
  // The terminal is switched before the prompt shows, so any key pressed
  // once the prompt can be seen is the fresh key.
  bool single_keys =
      platform::begin_key_wait(con.in.fd(), typed_ahead,
                               con.output_is_terminal ? con.out.fd() : -1, kPausePrompt);
  con.out.put(kPausePrompt);
  con.out.flush();
  if (single_keys) {
    platform::await_key(con.in.fd(), typed_ahead, con.terminal_is_utf8);
    platform::end_key_wait();
    con.in.commit(typed_ahead);
  }
  con.out.put('\n');
}

}  // namespace labdesk
