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
      in.drop_line();
      return 0;
    case Read::ended:
      break;
  }
  return std::nullopt;
}

void report_input_ended(Console& con) {
  static constexpr std::string_view kMessage =
      "labdesk: the input ended in the middle of an operation; it was dropped\n";
  platform::write_all(con.err_fd, kMessage.data(), kMessage.size());
}

}  // namespace

int run_menu(Console& con) {
  reset_table();
  for (;;) {
    print_menu(con.out);
    std::optional<std::int32_t> choice = read_choice(con.in);
    if (!choice) {
      con.out.flush();
      return 0;
    }
    if (*choice < 1 || *choice > kChoiceCount) continue;
    clearscreen(con);
    switch (kChoices[*choice - 1].run(con)) {
      case Flow::next:
        break;
      case Flow::quit:
        con.out.flush();
        return 0;
      case Flow::input_ended:
        con.out.flush();
        report_input_ended(con);
        return 1;
    }
  }
}

}  // namespace labdesk
