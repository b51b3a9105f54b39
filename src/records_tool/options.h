// labdesk-records' command line: one table of its options drives both the
// parsing and the usage and help texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records_tool/exit_status.h"
#include "records_tool/reading/days.h"
#include "records_tool/reading/texts.h"
#include "records_tool/rendering/formats.h"

namespace labdesk::records_tool {

enum class Mode { list, stays, summary, report, check, workbook, now };

// How a mode reads each file: into the listing, record by record (each file
// read twice through one block, as it cannot be shown before it is known to
// be a data file and how its texts are typed; standard input held whole);
// or into the stays, once, as it is read; the check also names each record
// no desk could write.
enum class Reads { listing, account, check };

struct Finish;  // modes.h

// A mode: how it reads each file, what of the account it needs (Needs), and
// what it renders after the last file (the run's status). Each is a row of
// the options' table, beside its option; the listing, which no option
// names, is kListing.
struct ModeRow {
  Mode mode;
  Reads reads;
  unsigned needs;
  int (*render)(const Finish&);
  bool makes_csv = true;  // takes --csv and --csv-raw
};
extern const ModeRow kListing;

struct Options {
  Mode mode = Mode::list;
  const ModeRow* way = &kListing;  // of `mode`
  SummaryScope summary = SummaryScope::all;
  SummaryPeriod summary_by = SummaryPeriod::none;  // --summary=SCOPE,PERIOD
  std::string workbook;  // the file --xlsx writes
  Format format = Format::table;
  Encoding encoding = Encoding::automatic;
  bool bom = false;
  bool force = false;  // account for files that are no desk's data files too
  bool recursive = false;  // a folder's folders are read too
  std::optional<Day> from, to;  // the days kept, both ends in
  std::vector<std::string> files;  // files and folders
  std::vector<std::string> rooms;  // of each of `files`, the --room before it, or empty
  std::string room;                // the --room given last
  // --now: the minute of the day the seated are counted at, or the clock's
  // (kClockMinute); --watch: shown live on the terminal.
  static constexpr std::int32_t kClockMinute = -1;
  std::int32_t now_minute = kClockMinute;
  bool watch = false;
  std::optional<std::string> student;  // --student: only the stays of this number
  unsigned jobs = 0;  // files read at a time; 0: one a core
  bool none_named = false;         // no FILE given: `files` is jifang.txt, or the room's (room_files.h)
};

// What the arguments ask for: options to run with, or an exit status when
// they were answered already (help, version) or are wrong, which is said on
// standard error with the usage.
struct Parsed {
  Options options;
  std::optional<int> status;
};
Parsed parse_arguments(int argc, const char* const* argv);

// The usage lines and the whole help, as --help prints them.
std::string usage_text();
std::string help_text();

}  // namespace labdesk::records_tool
