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

// Where a file stands among the files of its day, in the order they were
// closed: 1 for a name whose date is its last part (2025-03-10.txt), N for
// the N-th close of the day (2025-03-10-N.txt), and after them every file
// whose name carries no date (the room's jifang.txt, written to still).
long close_rank(std::string_view path);

// "Mon 2025-03-10".
std::string day_text(const Day& day);

// "2025-03-10".
std::string date_text(const Day& day);

// "Mon".
std::string_view weekday_text(const Day& day);
// "Mon" for 0 to "Sun" for 6, as weekday_index counts.
std::string_view weekday_name(int index);

// A date as the command line gives it, "2025-03-10" and nothing else.
std::optional<Day> date_of(std::string_view text);

// Days since 1970-01-01, by the civil calendar, and back.
long day_number(const Day& day);
Day day_at(long number);

// 0 for Monday to 6 for Sunday.
int weekday_index(const Day& day);

// The ISO week of a day: weeks begin on a Monday, and week 1 of a year is
// the one that holds its first Thursday, so the last days of December may
// be in week 1 of the next year and the first days of January in week 52 or
// 53 of the one before.
struct Week {
  int year, week;
  auto operator<=>(const Week&) const = default;
};
Week iso_week(const Day& day);
// "2026-W53".
std::string week_text(const Week& week);
// "2026-12".
std::string month_text(const Day& day);

// The files of one run, in the order of their days.
struct Files {
  std::vector<std::string> names;        // as given
  std::vector<std::optional<Day>> days;  // where known
  std::vector<std::string> dates;        // each day as date_text(), or empty
  // What a table or the page names each by, as the rendering labels them
  // (labelled(), rendering/file_labels.h); empty until then.
  std::vector<std::string> labels;
  // Each name as it is shown: in messages, the check, CSV, the page and the
  // workbook (without_controls); `names` are for opening the files only.
  std::vector<std::string> shown;
  // Each file's room, when the run is of several rooms; empty otherwise.
  std::vector<std::string> rooms;
  std::size_t size() const { return names.size(); }
  bool of_rooms() const { return !rooms.empty(); }
};
// `names` with their days (and rooms, if any), as they are shown and dated.
Files files_of(std::vector<std::string> names, std::vector<std::optional<Day>> days,
               std::vector<std::string> rooms = {});

}  // namespace labdesk::records_tool
