#include "records_tool/options.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "labdesk_version.h"
#include "records/charge.h"
#include "records/datafile.h"
#include "records_tool/account/account.h"
#include "records_tool/messages.h"
#include "records_tool/modes.h"
#include "records_tool/reading/texts.h"
#include "records_tool/rendering/workbook.h"

namespace labdesk::records_tool {

namespace {

// What an option does to the options; false when its value is not one it takes.
using Apply = bool (*)(Options&, std::string_view value);

struct Option {
  std::string_view name;        // "--stays"
  std::string_view short_name;  // "-h", or empty
  std::string_view values;      // "auto|gbk|utf-8|bytes" for an option that takes one
  bool value_optional;          // taken only after '=', as in --summary=day
  bool in_usage;                // shown in the usage line
  std::string_view help;        // its lines in --help
  Apply apply;
  // For one of the modes, of which one at most is given: how it reads,
  // needs and renders; no render for the others.
  ModeRow way = {};
  bool mode() const { return way.render != nullptr; }
};

// A value an option takes by name, and what it means.
template <typename Meaning>
struct Named {
  std::string_view name;
  Meaning meaning;
};

// Sets `to` to what `value` names in `names`; false when it names nothing.
template <typename Meaning, std::size_t N>
bool take_named(const Named<Meaning> (&names)[N], std::string_view value, Meaning& to) {
  // `to` is written only on a match, so a refused value leaves the option as it was.
  for (const Named<Meaning>& n : names) {
    if (value == n.name) {
      to = n.meaning;
      return true;
    }
  }
  return false;
}

bool take_encoding(Options& options, std::string_view value) {
  static constexpr Named<Encoding> kNames[] = {
      {"auto", Encoding::automatic}, {"gbk", Encoding::gbk},     {"gb2312", Encoding::gbk},
      {"cp936", Encoding::gbk},      {"gb18030", Encoding::gbk}, {"utf-8", Encoding::utf8},
      {"utf8", Encoding::utf8},      {"bytes", Encoding::bytes}};
  // Names of encodings are taken in any case, as other programs give them (UTF-8, GBK).
  std::string lower(value);
  for (char& c : lower) c = ascii_lower(c);
  return take_named(kNames, lower, options.encoding);
}

bool take_summary(Options& options, std::string_view value) {
  static constexpr Named<SummaryScope> kNames[] = {{"", SummaryScope::all},
                                                   {"total", SummaryScope::total},
                                                   {"day", SummaryScope::day},
                                                   {"week", SummaryScope::week},
                                                   {"month", SummaryScope::month},
                                                   {"room", SummaryScope::room},
                                                   {"class", SummaryScope::klass},
                                                   {"student", SummaryScope::student}};
  static constexpr Named<SummaryPeriod> kPeriods[] = {{"day", SummaryPeriod::day},
                                                      {"week", SummaryPeriod::week},
                                                      {"month", SummaryPeriod::month}};
  const std::size_t comma = value.find(',');
  options.summary_by = SummaryPeriod::none;
  if (comma != std::string_view::npos) {
    if (!take_named(kPeriods, value.substr(comma + 1), options.summary_by)) return false;
    value = value.substr(0, comma);
  }
  if (!take_named(kNames, value, options.summary)) return false;
  // Only a room, a class and a student are summed by periods.
  return options.summary_by == SummaryPeriod::none || options.summary == SummaryScope::room ||
         options.summary == SummaryScope::klass || options.summary == SummaryScope::student;
}

// --from and --to: an ISO date, 2025-03-10.
template <std::optional<Day> Options::*kEnd>
bool take_date(Options& options, std::string_view value) {
  options.*kEnd = date_of(value);
  return (options.*kEnd).has_value();
}

// --now=H:MM: a time of day, 0:00 to 23:59; none is the clock's.
bool take_now(Options& options, std::string_view value) {
  if (value.empty()) return true;
  const std::size_t colon = value.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 2 || value.size() != colon + 3) {
    return false;
  }
  std::int32_t hour = 0, minute = 0;
  for (char c : value.substr(0, colon)) {
    if (c < '0' || c > '9') return false;
    hour = hour * 10 + (c - '0');
  }
  for (char c : value.substr(colon + 1)) {
    if (c < '0' || c > '9') return false;
    minute = minute * 10 + (c - '0');
  }
  if (!is_on_the_clock(hour, minute)) return false;
  options.now_minute = static_cast<std::int32_t>(minute_of_day(hour, minute));
  return true;
}

// --jobs=N: from 1 to kMostJobs files read at a time.
bool take_jobs(Options& options, std::string_view value) {
  // Each file being read is open: at most twice as many as the jobs.
  constexpr unsigned kMostJobs = 256;
  unsigned jobs = 0;
  for (char c : value) {
    if (c < '0' || c > '9' || jobs > kMostJobs) return false;
    jobs = jobs * 10 + static_cast<unsigned>(c - '0');
  }
  if (jobs == 0 || jobs > kMostJobs) return false;
  options.jobs = jobs;
  return true;
}

// A mode that takes no value: its row says what it does.
bool take_mode(Options&, std::string_view) { return true; }

// Help and version are answered as soon as they are met: their apply is never run.
bool answered(Options&, std::string_view) { return true; }

}  // namespace

const ModeRow kListing = {Mode::list, Reads::listing, kStaysOnly, render_nothing};

namespace {

constexpr Option kOptions[] = {
    {"--stays", "", "", false, true,
     "one row per stay, with its copies and status (the rule: STAYS in\n"
     "labdesk-records(1))",
     take_mode,
     {Mode::stays, Reads::account, kStaysOnly, render_stays}},
    {"--summary", "", "total|day|week|month|room|class|student[,day|week|month]", true, true,
     "stays, billed, unbilled, minutes and money in all, per day\n"
     "(file), per class (the most money first, with its share) and\n"
     "per student, each a table; per week and month too past 31 days,\n"
     "and per room for several; SCOPE (total, day, week, month, room,\n"
     "class or student) gives that one alone, which CSV needs: a CSV\n"
     "holds one scope; SCOPE,PERIOD (room, class or student, by day,\n"
     "week or month) a row for each and each period, as\n"
     "--summary=room,week. Weeks are ISO weeks, Monday to Sunday",
     take_summary,
     {Mode::summary, Reads::account, kSums | kFileByFile, render_summary}},
    {"--report", "", "", false, true,
     "all of that as one HTML page, with charts, to save and open", take_mode,
     {Mode::report, Reads::account,
      kSums | kHours | kAttention | kStudents | kOfEachStay | kFirstStays | kFileByFile, render_report,
      false}},
    {"--xlsx", "", "FILE", false, true,
     "write the workbook FILE with the sheets Days, Stays, Classes,\n"
     "Students and Attention (Weeks, Months, Class weeks and Student\n"
     "weeks past 31 days, Rooms for several), each an Excel table with\n"
     "a totals row whose SUBTOTAL sums are the only formulas; texts as\n"
     "text cells, minutes and money as numbers; FILE may be a workbook\n"
     "already or new, never another kind of file",
     [](Options& o, std::string_view value) {
       if (value.empty()) return false;
       o.workbook = value;
       return true;
     },
     {Mode::workbook, Reads::account, kSums | kHours | kAttention | kOfEachStay | kStudentSums | kClassSums, render_workbook,
      false}},
    {"--check", "", "", false, true,
     "count the whole records, find a torn tail and odd times, and\n"
     "list what needs the owner's attention: odd and inherited ends,\n"
     "stays billed twice, likely one visit; the status is 0 for a\n"
     "whole file, 1 for a torn tail, 2 for an error",
     take_mode,
     {Mode::check, Reads::check, kAttention | kFileByFile, render_attention, false}},
    {"--now", "", "H:MM", true, true,
     "who is seated: the stays of the open day (jifang.txt; a FOLDER\n"
     "stands for its jifang.txt, each folder a room) with no saved\n"
     "bill, with the minutes and money so far at H:MM (the clock's\n"
     "time without it)",
     take_now,
     {Mode::now, Reads::account, kStaysOnly, render_now}},
    {"--watch", "", "", false, true,
     "with --now, on a terminal: the list full screen, drawn again as\n"
     "the files change and each minute; q or Ctrl-C leaves",
     [](Options& o, std::string_view) {
       o.watch = true;
       return true;
     }},
    {"--student", "", "NO", false, true,
     "only the stays of the student number NO, in every mode",
     [](Options& o, std::string_view value) {
       if (value.empty()) return false;
       o.student = std::string(value);
       return true;
     }},
    {"--csv", "", "", false, true,
     "CSV (RFC 4180, UTF-8) with a header row, for a spreadsheet; a\n"
     "text typed at the desk or a file name that begins with = + - @,\n"
     "a tab or a CR, which a spreadsheet would run as a formula, is\n"
     "written with a ' before it",
     [](Options& o, std::string_view) {
       // --csv-raw wins over --csv in either order: this leaves csv_raw alone, while --csv-raw
       // sets its format outright.
       if (o.format != Format::csv_raw) o.format = Format::csv;
       return true;
     }},
    {"--csv-raw", "", "", false, true, "CSV with every text as stored, formulas and all",
     [](Options& o, std::string_view) {
       o.format = Format::csv_raw;
       return true;
     }},
    {"--bom", "", "", false, true,
     "begin the CSV with a byte-order mark, for a spreadsheet that\n"
     "would otherwise take it for the local code page",
     [](Options& o, std::string_view) {
       o.bom = true;
       return true;
     }},
    {"--encoding", "", "auto|gbk|utf-8|bytes", false, true,
     "how the texts were typed: auto (the default) reads each text as\n"
     "GBK or UTF-8, whichever gives a name, not a jumble (a tie as most\n"
     "of its file's texts, counted as a guess); gbk (or gb2312, cp936,\n"
     "gb18030); utf-8; bytes (as stored)",
     take_encoding},
    {"--from-gbk", "", "", false, false, "the same as --encoding=gbk",
     [](Options& o, std::string_view) { return take_encoding(o, "gbk"); }},
    {"--force", "", "", false, true,
     "account for a file that holds records no desk could write too\n"
     "(a picture or an export named by mistake is refused otherwise)",
     [](Options& o, std::string_view) {
       o.force = true;
       return true;
     }},
    {"--from", "", "DATE", false, true,
     "only the days from DATE (2025-03-10) on; a file whose day is not\n"
     "known (standard input) is left out, and said so",
     take_date<&Options::from>},
    {"--to", "", "DATE", false, true, "only the days up to DATE, that day too",
     take_date<&Options::to>},
    {"--recursive", "", "", false, true,
     "read the folders in a folder named too (a FILE may be a folder:\n"
     "it stands for its days' files, YYYY-MM-DD.txt and jifang.txt)",
     [](Options& o, std::string_view) {
       o.recursive = true;
       return true;
     }},
    {"--room", "", "NAME", false, true,
     "the files and folders named after it are of the room NAME; with\n"
     "several folders named, each folder is a room by its name",
     [](Options& o, std::string_view value) {
       if (value.empty()) return false;
       o.room = value;
       return true;
     }},
    {"--jobs", "", "N", false, true,
     "read N files at a time (the default: one a core), each on a\n"
     "thread of its own; what is shown and said is the same whatever N",
     take_jobs},
    {"--help", "-h", "", false, false, "show this help", answered},
    {"--version", "", "", false, false, "show the version", answered},
};

// The column at which the help of each option begins, counted from 0.
constexpr std::size_t kHelpIndent = 15;

// How an option whose value is optional shows it: its placeholder, or, for
// one of several values (--summary), its scope.
std::string optional_value(const Option& option) {
  if (option.values.find('|') != std::string_view::npos) return "[=SCOPE]";
  return "[=" + std::string(option.values) + "]";
}

// The name must match in full, as no shortened forms are looked for. The result points into the
// table and so stays valid for the whole run.
const Option* find_option(std::string_view name) {
  for (const Option& option : kOptions) {
    if (name == option.name || (!option.short_name.empty() && name == option.short_name)) {
      return &option;
    }
  }
  return nullptr;
}

// What --now and --watch are not given with.
std::string now_problem(const Options& options) {
  if (options.watch && options.mode != Mode::now) return "--watch goes with --now";
  if (options.mode != Mode::now) return "";
  if (options.from || options.to) return "--now reads the open day: it takes no --from or --to";
  if (options.recursive) return "--now reads each folder's jifang.txt: it takes no --recursive";
  if (options.watch && options.format != Format::table) return "--watch shows a table: it takes no --csv";
  for (const std::string& file : options.files) {
    if (options.watch && file == "-") return "--watch reads from the terminal: it takes no - (standard input)";
  }
  return "";
}
// Whether --help, the usage and the list of modes name the option: --xlsx
// only where the workbook is built (given anyway, it says it is not).
bool offered(const Option& option) { return kWorkbooksBuilt || option.name != "--xlsx"; }

// `what` may quote the command line, so it passes through without_controls; `problem` is printed
// as it is and should hold the program's own words. The status is returned for the caller to hand
// on.
int usage_error(std::string_view problem, std::string_view what) {
  Complaint() << problem << without_controls(what) << "\n" << usage_text();
  return kTrouble;
}

}  // namespace

std::string usage_text() {
  constexpr std::string_view kStart = "Usage: labdesk-records ";
  std::vector<std::string> modes;  // "[--stays", "|--summary[=SCOPE]", ... "|--now[=H:MM]]"
  std::string words;  // each option's piece, in the table's order
  for (const Option& option : kOptions) {
    if (!option.in_usage || !offered(option)) continue;
    if (option.mode()) {
      std::string mode(modes.empty() ? "[" : "|");
      mode += option.name;
      if (option.value_optional) {
        mode += optional_value(option);
      } else if (!option.values.empty()) {
        (mode += '=') += option.values;
      }
      modes.push_back(mode);
      continue;
    }
    words += std::string(" [") += option.name;
    if (!option.values.empty()) (words += '=') += option.values;
    words += ']';
  }
  modes.back() += ']';
  // Broken before the piece that would pass 80 columns, the rest lined up.
  std::string text(kStart);
  std::size_t column = text.size();
  auto add = [&](std::string_view piece) {
    if (column + piece.size() > 80) {
      text += '\n';
      text.append(kStart.size() - 1, ' ');
      column = kStart.size() - 1;
    }
    text += piece;
    column += piece.size();
  };
  for (const std::string& mode : modes) add(mode);
  for (std::size_t at = 0; at < words.size();) {
    std::size_t next = words.find(" [", at + 1);
    if (next == std::string::npos) next = words.size();
    add(std::string_view(words).substr(at, next - at));
    at = next;
  }
  add(" [FILE|FOLDER|-]...");
  return text + '\n';
}

std::string help_text() {
  std::string text = usage_text();
  text +=
      "Reads the desk's data files, and never writes them: the FILEs given (- is\n"
      "standard input), or else the days closed into the folder days, when there\n"
      "are any, and jifang.txt, in the working directory. Without a mode it lists\n"
      "every record in file order: number, class, name, begin and end time,\n"
      "minutes and amount at ";
  text += kRateText;
  text +=
      " per minute.\n"
      "\n";
  for (const Option& option : kOptions) {
    if (!offered(option)) continue;
    std::string head = "  ";
    head += option.name;
    if (option.value_optional) {
      head += optional_value(option);
    } else if (!option.values.empty()) {
      head += '=';
      // A placeholder is shown; a list of values is in the usage and the help.
      if (option.values.find('|') == std::string_view::npos) head += option.values;
    }
    if (!option.short_name.empty()) (head += ", ") += option.short_name;
    // A head too long for its column has its help begin on the next line.
    if (head.size() >= kHelpIndent - 1) (head += '\n').append(kHelpIndent, ' ');
    head.append(head.size() < kHelpIndent ? kHelpIndent - head.size() : 0, ' ');
    text += head;
    for (std::size_t at = 0; at <= option.help.size();) {
      std::size_t end = option.help.find('\n', at);
      if (end == std::string_view::npos) end = option.help.size();
      if (at > 0) text.append(kHelpIndent, ' ');
      (text += option.help.substr(at, end - at)) += '\n';
      at = end + 1;
    }
  }
  text += "\nSee " LABDESK_MANUAL_RECORDS " for more.\n";
  return text;
}

namespace {

// Takes `option`'s value out of `arg` (after its '='), or out of the next
// argument for one that needs a value; the usage status when it has none
// or has one it takes none.
std::optional<int> take_value(const Option& option, std::string_view arg, int argc,
                              const char* const* argv, int& k, std::string_view& value) {
  const std::size_t equals = arg.find('=');
  if (option.value_optional) {
    if (equals != std::string_view::npos) value = arg.substr(equals + 1);
  } else if (!option.values.empty()) {
    if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else if (k + 1 < argc) {
      value = argv[++k];
    } else {
      return usage_error(option.name, " takes a value: " + std::string(option.values));
    }
  } else if (equals != std::string_view::npos) {
    return usage_error(option.name, " takes no value");
  }
  return std::nullopt;
}

// Help and version, answered as soon as they are met: their status.
std::optional<int> answer(const Option& option) {
  if (option.name == "--help") {
    Messages(1) << help_text();
    return kWhole;
  }
  if (option.name == "--version") {
    Messages(1) << "labdesk-records " LABDESK_VERSION "\n" LABDESK_NOTICE;
    return kWhole;
  }
  return std::nullopt;
}

// One option met on the command line, at argv[k]: applied (a mode counted
// in `modes`), or the status the run ends with.
std::optional<int> take_option(Options& options, int& modes, int argc, const char* const* argv,
                               int& k) {
  const std::string_view arg = argv[k];
  const Option* option = find_option(arg.substr(0, arg.find('=')));
  if (option == nullptr) return usage_error("unknown option ", arg);
  std::string_view value;
  if (auto status = take_value(*option, arg, argc, argv, k, value)) return status;
  if (auto status = answer(*option)) return status;
  if (!option->apply(options, value)) {
    return usage_error(std::string(option->name) + " takes " + std::string(option->values) + ", not ",
                       value);
  }
  if (option->mode()) {
    ++modes;
    options.mode = option->way.mode;
    options.way = &option->way;
  }
  return std::nullopt;
}

// "--check, --report and --xlsx": the modes that make no CSV, by name.
std::string no_csv_modes() {
  std::vector<std::string_view> names;
  for (const Option& option : kOptions) {
    if (option.mode() && !option.way.makes_csv && offered(option)) names.push_back(option.name);
  }
  std::sort(names.begin(), names.end());
  std::string said;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k > 0) said += k + 1 == names.size() ? " and " : ", ";
    said += names[k];
  }
  return said;
}

// What the options given together cannot do, said with the usage: the
// status, or none.
std::optional<int> combination_problem(const Options& options, int modes) {
  if (modes > 1) {
    std::string names;  // "--stays, --summary, --report and --check"
    std::string_view last;
    for (const Option& option : kOptions) {
      if (!option.mode() || !offered(option)) continue;
      if (!last.empty()) (names += names.empty() ? "" : ", ") += last;
      last = option.name;
    }
    return usage_error("one of " + names + " and " + std::string(last), " at most");
  }
  if (options.format != Format::table && !options.way->makes_csv) {
    return usage_error(no_csv_modes() + " make no CSV, so they take no --csv", "");
  }
  if (options.format != Format::table && options.mode == Mode::summary &&
      options.summary == SummaryScope::all) {
    return usage_error(
        "a CSV holds one scope: --summary=total, --summary=day, --summary=week, "
        "--summary=month, --summary=room, --summary=class or --summary=student",
        "");
  }
  if (options.from && options.to && *options.from > *options.to) {
    return usage_error("--from is after --to: no day is between them", "");
  }
  if (options.mode == Mode::workbook && options.encoding == Encoding::bytes) {
    return usage_error("a workbook holds UTF-8: --xlsx takes no --encoding=bytes", "");
  }
  if (options.bom && options.format == Format::table) return usage_error("--bom goes with --csv", "");
  if (std::string problem = now_problem(options); !problem.empty()) return usage_error(problem, "");
  return std::nullopt;
}

}  // namespace

Parsed parse_arguments(int argc, const char* const* argv) {
  Parsed parsed;
  Options& options = parsed.options;
  bool options_ended = false;
  int modes = 0;
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      options.files.emplace_back(arg);
      options.rooms.push_back(options.room);
    } else if (arg == "--") {
      options_ended = true;
    } else {
      if ((parsed.status = take_option(options, modes, argc, argv, k))) return parsed;
    }
  }
  if (options.files.empty()) {
    options.none_named = true;
    options.files.emplace_back(kDataFile);
    options.rooms.push_back(options.room);
  }
  parsed.status = combination_problem(options, modes);
  return parsed;
}

}  // namespace labdesk::records_tool
