// Which day a data file holds. Records carry no date, so a file's day is
// the one its path names (2025-03-10, 2025_03_10 or 20250310), or else the
// day it was last written, in the local time zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace labdesk::records_tool {

struct Day {
  int year, month, day;
  auto operator<=>(const Day&) const = default;
};

// The last date in `path`, if it names one.
std::optional<Day> day_in_path(std::string_view path);

// "Mon 2025-03-10".
std::string day_text(const Day& day);

// "2025-03-10".
std::string date_text(const Day& day);

// "Mon".
std::string_view weekday_text(const Day& day);

// The files of one run, in the order of their days.
struct Files {
  std::vector<std::string> names;        // as given
  std::vector<std::optional<Day>> days;  // where known
  std::vector<std::string> dates;        // each day as date_text(), or empty
  // What a table or the page names each by: its date, or, when its day is not
  // known or is another file's too, the shortest tail of its path that no
  // other file's path ends in.
  std::vector<std::string> labels;
  // Each name as it is shown: in messages, the check, CSV, the page and the
  // workbook (without_controls); `names` are for opening the files only.
  std::vector<std::string> shown;
  std::size_t size() const { return names.size(); }
};
// `names` with their days, and the labels worked out from both.
Files files_of(std::vector<std::string> names, std::vector<std::optional<Day>> days);

}  // namespace labdesk::records_tool
