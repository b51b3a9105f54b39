#include "console/dialogue.h"

#include "console/reads.h"

namespace labdesk {

namespace {

// Reads with `read` until it gives a value (true) or the input ends (false).
// Each refusal drops the rest of its line, says why (`explain` for an answer
// that does not fit the read), and shows `prompt` again.
template <typename ReadOnce, typename Explain>
bool answer(Console& con, std::string_view prompt, ReadOnce read, Explain explain) {
  for (;;) {
    switch (read()) {
      case Read::ok:
        return true;
      case Read::ended:
        return false;
      case Read::refused:
        con.in.drop_line();
        explain();
        con.out.put(prompt);
        break;
      case Read::holds_nul:
        con.in.drop_line();
        con.out.put("Refused: the answer holds a NUL byte\n");
        con.out.put(prompt);
        break;
    }
  }
}

}  // namespace

bool answer_word(Console& con, std::string_view prompt, std::span<char> field) {
  return answer(
      con, prompt, [&] { return readword(con.in, field); },
      [&] {
        con.out.put("Too long: type at most ");
        con.out.put_int(static_cast<std::int64_t>(field.size() - 1));
        con.out.put(" bytes\n");
      });
}

bool ask_word(Console& con, std::string_view prompt, std::span<char> field) {
  con.out.put(prompt);
  return answer_word(con, prompt, field);
}

bool ask_time(Console& con, std::string_view prompt, std::int32_t& hour, std::int32_t& minute) {
  con.out.put(prompt);
  return answer(
      con, prompt, [&] { return readtime(con.in, hour, minute); },
      [&] { con.out.put("Type the time as hour:minute, for example 8:30\n"); });
}

}  // namespace labdesk
