#include "console/menu.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/reads.h"
#include "console/screen.h"
#include "desk/billing.h"
#include "desk/entry.h"
#include "desk/lookups.h"
#include "platform/platform.h"
#include "records/datafile.h"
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

void print_menu(Output& out) {
  auto line = [&](std::string_view text) {
    out.put(kIndent);
    out.put(text);
    out.put('\n');
  };
  line(kBorder);
  line("|        MENU         |");
  for (const Choice& choice : kChoices) line(choice.menu_line);
  line(kBorder);
  out.put("\n\n\n\t\t\tPlease type what u want:\n\n\t\t\t");
}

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
