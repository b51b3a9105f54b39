#include "desk/arguments.h"

#include <cstddef>

#include "console/console.h"
#include "console/exit_status.h"
#include "desk/closing.h"
#include "desk/settings.h"
#include "labdesk_version.h"
#include "platform/files.h"
#include "records/charge.h"
#include "records/datafile.h"
#include "records/decimal.h"

namespace labdesk {

namespace {

struct DeskOption {
  std::string_view name;  // "--resume"
  // What an answer takes after '=', as --close-day=FOLDER; such an answer has
  // a usage line of its own, and the others are alternatives on the first.
  std::string_view value;
  std::string_view help;  // its lines in --help
  // A setting: what it sets before the menu, with the other settings.
  bool Settings::*setting;
  // An answer: what it does, given alone, with its value (nullptr when none
  // is given); returns the exit status.
  int (*answer)(const char* value);
};

int print_help(const char*);
int print_version(const char*);

constexpr DeskOption kOptions[] = {
    {"--save-bills", "",
     "append each bill to jifang.txt before it is printed, so\n"
     "that the file holds every bill even when choice 7 is not\n"
     "chosen before closing; a room whose account must equal its\n"
     "takings starts the desk this way",
     &Settings::save_bills, nullptr},
    {"--resume", "",
     "load the stays of jifang.txt with no saved bill into the\n"
     "table before the menu, the latest first, as many as fit",
     &Settings::resume, nullptr},
    {"--close-day", "FOLDER",
     "rename jifang.txt to YYYY-MM-DD.txt in FOLDER (the\n"
     "working folder by default), the day of its last change,\n"
     "while no desk saves to it, and end",
     nullptr, close_the_day},
    {"--help", "", "show this help", nullptr, print_help},
    {"--version", "", "show the version", nullptr, print_version},
};

constexpr std::size_t kHelpIndent = 16;

// Text laid out in a room on the stack (the desk's own data never touches the
// heap), more than its longest text needs; what would pass it is left out.
class Text {
 public:
  Text& operator<<(std::string_view part) {
    for (char c : part) {
      if (size_ < sizeof room_) room_[size_++] = c;
    }
    return *this;
  }
  Text& spaces(std::size_t count) {
    while (count-- > 0) *this << " ";
    return *this;
  }
  std::string_view text() const { return {room_, size_}; }
  void write_to(int fd) const { platform::write_all(fd, room_, size_); }

 private:
  char room_[4096];
  std::size_t size_ = 0;
};

// "--close-day[=FOLDER]", as the usage and --help show an answer's value.
Text& operator<<(Text& text, const DeskOption& option) {
  text << option.name;
  if (!option.value.empty()) text << "[=" << option.value << "]";
  return text;
}

void put_usage(Text& text) {
  constexpr std::string_view kUsage = "Usage: ";
  text << kUsage << "labdesk";
  for (const DeskOption& option : kOptions) {
    if (option.setting != nullptr) text << " [" << option << "]";
  }
  std::string_view between = " [";
  for (const DeskOption& option : kOptions) {
    if (option.answer == nullptr || !option.value.empty()) continue;
    text << between << option;
    between = "|";
  }
  text << "]\n";
  for (const DeskOption& option : kOptions) {
    if (option.answer == nullptr || option.value.empty()) continue;
    text.spaces(kUsage.size()) << "labdesk " << option << "\n";
  }
}

// Each option's head, and its help lined up after it: on the head's line, two
// spaces after it at least.
void put_options(Text& text) {
  for (const DeskOption& option : kOptions) {
    const std::size_t start = text.text().size();
    text << "  " << option;
    const std::size_t head = text.text().size() - start;
    text.spaces(head + 2 < kHelpIndent ? kHelpIndent - head : 2);
    for (char c : option.help) {
      text << std::string_view(&c, 1);
      if (c == '\n') text.spaces(kHelpIndent);
    }
    text << "\n";
  }
}

void put_help(Text& text) {
  put_usage(text);
  text << "The front desk of a students' computer room. With no arguments it shows\n"
          "its menu and takes the attendant's answers from standard input:\n"
          "\n"
          "  1 enter a student   2, 3, 4 look students up by number, class, name\n"
          "  5 bill a student at "
       << kRateText
       << " per minute   6 enter a student and save the record\n"
          "  7 save every record entered in this run   8 close the system\n"
          "\n"
          "Records are appended to "
       << kDataFile << " in the working directory, " << Decimal(kRecordSize).text()
       << " bytes each.\n"
          "The status is 0 when the system is closed or the input ends at the menu,\n"
          "1 when the input ends inside an operation or a standard stream fails, and\n"
          "2 for an argument it does not take or a --close-day that moved nothing.\n"
          "\n";
  put_options(text);
  text << "\nSee " LABDESK_MANUAL_DESK " for more.\n";
}

int print_help(const char*) {
  Text help;
  put_help(help);
  help.write_to(1);
  return kStatusDone;
}

int print_version(const char*) {
  Text version;
  (version << "labdesk " LABDESK_VERSION "\n" LABDESK_NOTICE).write_to(1);
  return kStatusDone;
}

// The answer `arg` asks for, given alone, with its value in `value`; nullptr
// when it is none. A value, where one is taken, follows '=' and is not empty.
const DeskOption* answer_asked(std::string_view arg, const char*& value) {
  for (const DeskOption& option : kOptions) {
    if (option.answer == nullptr) continue;
    value = nullptr;
    if (arg == option.name) return &option;
    // (A comparison of equal lengths: starts_with may throw, and so would
    // bring in the C++ runtime library where it is not inlined.)
    const std::size_t size = option.name.size();
    if (!option.value.empty() && arg.size() > size + 1 &&
        std::string_view(arg.data(), size) == option.name && arg[size] == '=') {
      value = arg.data() + size + 1;
      return &option;
    }
  }
  return nullptr;
}

bool Settings::*setting_asked(std::string_view arg) {
  for (const DeskOption& option : kOptions) {
    if (option.setting != nullptr && arg == option.name) return option.setting;
  }
  return nullptr;
}

int usage_error() {
  Text names;
  std::size_t left = sizeof kOptions / sizeof kOptions[0];
  for (const DeskOption& option : kOptions) {
    names << option.name << (--left > 1 ? ", " : left == 1 ? " or " : "");
  }
  say_as_the_desk(2, {"takes no argument but ", names.text()});
  Text usage;
  put_usage(usage);
  usage.write_to(2);
  return kStatusNotDone;
}

}  // namespace

int answer_arguments(int argc, const char* const* argv) {
  const char* value = nullptr;
  if (argc == 2) {
    if (const DeskOption* answer = answer_asked(argv[1], value)) return answer->answer(value);
  }
  Settings asked;
  for (int k = 1; k < argc; ++k) {
    bool Settings::*setting = setting_asked(argv[k]);
    if (setting == nullptr || asked.*setting) return usage_error();
    asked.*setting = true;
  }
  settings = asked;
  return kRunTheDesk;
}

}  // namespace labdesk
