#include "console/menu.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/exit_status.h"
#include "console/reads.h"
#include "console/screen.h"
#include "platform/files.h"

namespace labdesk {

namespace {

constexpr std::string_view kIndent = "\t\t\t";
constexpr std::string_view kBorder = "|*********************|";
constexpr std::string_view kTitle = "|        MENU         |";
constexpr std::string_view kQuestion = "\n\n\n\t\t\tPlease type what u want:\n\n\t\t\t";

// The whole menu as one text, laid out once a session from its choices: it is
// printed before every choice, so it costs one copy. Room for a dozen lines of
// sixty bytes; a line past the room is left out rather than overrun it.
class MenuText {
 public:
  explicit MenuText(std::span<const Choice> choices) {
    line(kBorder);
    line(kTitle);
    for (const Choice& choice : choices) line(choice.menu_line);
    line(kBorder);
    put(kQuestion);
  }
  std::string_view text() const { return {text_, size_}; }

 private:
  void put(std::string_view part) {
    if (part.size() > sizeof text_ - size_) return;
    for (char c : part) text_[size_++] = c;
  }
  void line(std::string_view box_line) {
    put(kIndent);
    put(box_line);
    put("\n");
  }

  char text_[12 * 64 + kQuestion.size()];
  std::size_t size_ = 0;
};

// The attendant's choice, or nothing when the input ended. An answer that is
// no number counts as 0, which shows the menu again.
std::optional<std::int32_t> read_choice(Input& in) {
  std::int32_t choice = 0;
  switch (readnumber(in, choice)) {
    case Read::ok:
      return choice;
    case Read::refused:
    case Read::holds_nul:
      in.drop_line();
      return 0;
    case Read::ended:
      break;
  }
  return std::nullopt;
}

// How the session ended, before any trouble with the streams is counted.
enum class Ending { closed, input_ended_at_menu, input_ended_in_operation };

Ending run_choices(Console& con, std::span<const Choice> choices) {
  const MenuText menu(choices);
  const auto count = static_cast<std::int64_t>(choices.size());
  for (;;) {
    con.out.put(menu.text());
    std::optional<std::int32_t> choice = read_choice(con.in);
    if (!choice) return Ending::input_ended_at_menu;
    if (*choice < 1 || *choice > count) continue;
    clearscreen(con);
    switch (choices[static_cast<std::size_t>(*choice - 1)].run(con)) {
      case Flow::next:
        break;
      case Flow::quit:
        return Ending::closed;
      case Flow::input_ended:
        return Ending::input_ended_in_operation;
    }
  }
}

}  // namespace

int run_menu(Console& con, std::span<const Choice> choices) {
  const Ending ending = run_choices(con, choices);
  con.end_line_on_terminal();
  con.out.flush();
  int status = kStatusDone;
  // Input that could not be read is not the attendant's end of input: it is
  // told, whether it came at the menu or inside an operation.
  if (con.in.error() != 0) {
    con.tell({"standard input: ", platform::error_text(con.in.error())});
    status = kStatusSessionFailed;
  } else if (ending == Ending::input_ended_in_operation) {
    con.tell({"the input ended in the middle of an operation; it was dropped"});
    status = kStatusSessionFailed;
  }
  // The desk goes on when the screen cannot be written (records are still
  // appended), but the session did not go as it should have.
  if (con.out.error() != 0) {
    con.tell({"standard output: ", platform::error_text(con.out.error())});
    status = kStatusSessionFailed;
  }
  return status;
}

}  // namespace labdesk
