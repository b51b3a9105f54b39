// Which day a data file holds. Records carry no date, so a file's day is
// the one its path names (2025-03-10, 2025_03_10 or 20250310), or else the
// day it was last written, in the local time zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace labdesk::records_tool
