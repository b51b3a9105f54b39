/*
 * Works out what a run reads when no file is named, and words the line that says so. room_files
 * looks for the days folder first and jifang.txt second, and the other functions lean on that
 * order: of_closed_days looks at the first entry alone, and room_files_said takes jifang.txt for
 * today's file only when it comes last.
 */
#include "records_tool/reading/room_files.h"

#include <cerrno>

#include "platform/files.h"
#include "records/datafile.h"
#include "records/decimal.h"
#include "records_tool/reading/texts.h"

namespace labdesk::records_tool {

namespace {

// Whether anything at all stands at `path`: a jifang.txt that cannot be read
// is still the room's, to be named with its reason.
bool is_there(const char* path) {
  platform::FileState state;
  return platform::path_state(path, state) != ENOENT;
}

// A folder that is there but yields no file counts as no days, so the run falls back to
// jifang.txt.
bool holds_days(const char* folder) {
  platform::FileState state;
  if (platform::path_state(folder, state) != 0 || !state.folder) return false;
  return !files_named({{folder, ""}}, false).names.empty();
}

}  // namespace

std::vector<Named> room_files(const std::string& room) {
  std::vector<Named> named;
  if (holds_days(kDaysFolder)) named.push_back({kDaysFolder, room});
  // Without days jifang.txt goes in unasked; the next line takes it out again if nothing stands
  // there.
  if (named.empty() || is_there(kDataFile)) named.push_back({kDataFile, room});
  if (named.size() == 1 && !is_there(named[0].path.c_str())) named.clear();
  return named;
}

bool of_closed_days(const std::vector<Named>& named) {
  return !named.empty() && named[0].path == kDaysFolder;
}

std::string room_files_said(const std::vector<std::string>& names) {
  std::size_t days = names.size();
  const bool today = !names.empty() && names.back() == kDataFile;
  // Two days' files and jifang.txt make three names: days becomes 2, so names[days - 1] is the
  // last day and not today.
  if (today) --days;
  std::string said = "no file named: reading ";
  if (days > 1) {
    said += "the ";
    said += Decimal(static_cast<std::int64_t>(days)).text();
    said += " days' files ";
    said += without_controls(names.front());
    said += " to ";
  }
  if (days > 0) said += without_controls(names[days - 1]);
  if (today) said += std::string(days > 0 ? " and " : "") + kDataFile;
  return said;
}

std::string no_room_files_said() {
  char here[4096];
  std::string said = "no file named, and ";
  said += platform::current_folder(here, sizeof here) == 0 ? without_controls(here)
                                                           : std::string("the working folder");
  said += " holds neither ";
  said += kDataFile;
  said += " nor a day's file in ";
  said += kDaysFolder;
  said += " (the folder of labdesk --close-day=";
  said += kDaysFolder;
  said += ")";
  return said;
}

}  // namespace labdesk::records_tool
