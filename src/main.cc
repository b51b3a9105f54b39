// labdesk: the front desk of a students' computer room.

#include <string_view>

#include "console/console.h"
#include "desk/closing.h"
#include "desk/desk.h"
#include "desk/settings.h"
#include "labdesk_version.h"
#include "platform/files.h"
#include "platform/terminal.h"

namespace {

// Static, not on the stack: the console's buffers are the program's own data.
// At namespace scope it needs no guard, so the program asks nothing of the C++
// runtime library and does not load it.
labdesk::Console console;

constexpr std::string_view kUsage =
    "Usage: labdesk [--save-bills] [--resume] [--help|--version]\n"
    "       labdesk --close-day[=FOLDER]\n";
constexpr std::string_view kHelp =
    "The front desk of a students' computer room. With no arguments it shows\n"
    "its menu and takes the attendant's answers from standard input:\n"
    "\n"
    "  1 enter a student   2, 3, 4 look students up by number, class, name\n"
    "  5 bill a student at 0.1 per minute   6 enter a student and save the record\n"
    "  7 save every record entered in this run   8 close the system\n"
    "\n"
    "Records are appended to jifang.txt in the working directory, 84 bytes each.\n"
    "The status is 0 when the system is closed or the input ends at the menu,\n"
    "and 1 when the input ends inside an operation or a standard stream fails.\n"
    "\n"
    "  --save-bills  append each bill to jifang.txt before it is printed, so\n"
    "                that the file holds every bill even when choice 7 is not\n"
    "                chosen before closing; a room whose account must equal its\n"
    "                takings starts the desk this way\n"
    "  --resume      load the stays of jifang.txt with no saved bill into the\n"
    "                table before the menu, the latest first, as many as fit\n"
    "  --close-day[=FOLDER]  rename jifang.txt to YYYY-MM-DD.txt in FOLDER (the\n"
    "                working folder by default), the day of its last change,\n"
    "                while no desk saves to it, and end\n"
    "  --help        show this help\n"
    "  --version     show the version\n"
    "\n"
    "See " LABDESK_MANUAL_DESK " for more.\n";

void say(int fd, std::string_view text) {
  labdesk::platform::write_all(fd, text.data(), text.size());
}

// The attendant never passes arguments; these are for whoever installs the
// desk. Returns the exit status, or -1 to run the desk.
int answer_arguments(int argc, char** argv) {
  const std::string_view first = argv[1];
  constexpr std::string_view kCloseDay = "--close-day";
  if (argc == 2 && first == kCloseDay) return labdesk::close_the_day(nullptr);
  // (A comparison of equal lengths: starts_with may throw, and so would
  // bring in the C++ runtime library where it is not inlined.)
  if (argc == 2 && first.size() > kCloseDay.size() + 1 &&
      std::string_view(first.data(), kCloseDay.size()) == kCloseDay && first[kCloseDay.size()] == '=') {
    return labdesk::close_the_day(argv[1] + kCloseDay.size() + 1);
  }
  if (argc == 2 && first == "--help") {
    say(1, kUsage);
    say(1, kHelp);
    return 0;
  }
  if (argc == 2 && first == "--version") {
    say(1, "labdesk " LABDESK_VERSION "\n" LABDESK_NOTICE);
    return 0;
  }
  // Each of the two at most once, in either order.
  labdesk::Settings asked;
  bool known = argc <= 3;
  for (int k = 1; known && k < argc; ++k) {
    const std::string_view arg = argv[k];
    bool& option = arg == "--save-bills" ? asked.save_bills : asked.resume;
    known = (arg == "--save-bills" || arg == "--resume") && !option;
    option = true;
  }
  if (known) {
    labdesk::settings = asked;
    return -1;
  }
  say(2, "labdesk: takes no argument but --save-bills, --resume, --close-day, --help or --version\n");
  say(2, kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (int status = answer_arguments(argc, argv); status >= 0) return status;
  }
  labdesk::platform::end_interrupted_with_its_status();
  return labdesk::run_desk(console);
}
