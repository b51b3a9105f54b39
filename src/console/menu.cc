#include "console/menu.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/reads.h"
#include "console/screen.h"
#include "desk/billing.h"
#include "desk/entry.h"
#include "desk/lookups.h"
#include "desk/saving.h"
#include "platform/platform.h"
#include "records/table.h"

namespace labdesk {

namespace {

Flow close_system(Console& con) {
  con.out.put("You are going to exit the system\n");
  waitkey(con);
  clearscreen(con);
  return Flow::quit;
}

struct Choice {
  std::string_view menu_line;
  Flow (*run)(Console&);
};

// Choice n is kChoices[n - 1]; the menu is printed from the same table.
constexpr Choice kChoices[] = {
    {"|   1 Type stu info   |", insert},    {"|   2 serch by stu NO |", findNO},
    {"|   3 serch by CLASS  |", findCLASS}, {"|   4 serch by NAME   |", findNAME},
    {"|   5 Pay Money       |", money},     {"|   6 add student     |", addstu},
    {"|   7 add to file     |", addfile},   {"|   8 Close system    |", close_system},
};
constexpr std::int32_t kChoiceCount = static_cast<std::int32_t>(std::size(kChoices));

constexpr std::string_view kIndent = "\t\t\t";
constexpr std::string_view kBorder = "|*********************|";
constexpr std::string_view kTitle = "|        MENU         |";
constexpr std::string_view kQuestion = "\n\n\n\t\t\tPlease type what u want:\n\n\t\t\t";

// Lays out the menu: each box line indented and on a line of its own, then the
// question. With `to` null it only counts the bytes.
constexpr std::size_t lay_out_menu(char* to) {
  std::size_t size = 0;
  auto put = [&](std::string_view text) {
    for (char c : text) {
      if (to != nullptr) to[size] = c;
      ++size;
    }
  };
  auto line = [&](std::string_view text) {
    put(kIndent);
    put(text);
    put("\n");
  };
  line(kBorder);
  line(kTitle);
  for (const Choice& choice : kChoices) line(choice.menu_line);
  line(kBorder);
  put(kQuestion);
  return size;
}

// The whole menu as one text, laid out when the program is compiled: it is
// printed before every choice, so it costs one copy.
constexpr auto kMenu = [] {
  std::array<char, lay_out_menu(nullptr)> text{};
  lay_out_menu(text.data());
  return text;
}();

void print_menu(Output& out) { out.put(std::string_view(kMenu.data(), kMenu.size())); }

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

// One line on standard error, in one write.
void complain(Console& con, std::string_view what, std::string_view why) {
  char line[256];
  std::size_t size = 0;
  for (std::string_view part : {std::string_view("labdesk: "), what, why, std::string_view("\n")}) {
    for (char c : part) {
      if (size < sizeof line - 1) line[size++] = c;
    }
  }
  line[size - 1] = '\n';  // even when the line was cut short
  platform::write_all(con.err_fd, line, size);
}

// How the session ended, before any trouble with the streams is counted.
enum class Ending { closed, input_ended_at_menu, input_ended_in_operation };

Ending run_choices(Console& con) {
  for (;;) {
    print_menu(con.out);
    std::optional<std::int32_t> choice = read_choice(con.in);
    if (!choice) return Ending::input_ended_at_menu;
    if (*choice < 1 || *choice > kChoiceCount) continue;
    clearscreen(con);
    switch (kChoices[*choice - 1].run(con)) {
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

int run_menu(Console& con) {
  reset_table();
  const Ending ending = run_choices(con);
  con.out.flush();
  int status = 0;
  // Input that could not be read is not the attendant's end of input: it is
  // told, whether it came at the menu or inside an operation.
  if (con.in.error() != 0) {
    complain(con, "standard input: ", platform::error_text(con.in.error()));
    status = 1;
  } else if (ending == Ending::input_ended_in_operation) {
    complain(con, "the input ended in the middle of an operation; it was dropped", "");
    status = 1;
  }
  // The desk goes on when the screen cannot be written (records are still
  // appended), but the session did not go as it should have.
  if (con.out.error() != 0) {
    complain(con, "standard output: ", platform::error_text(con.out.error()));
    status = 1;
  }
  return status;
}

}  // namespace labdesk
