/*
 * Finds dates in paths and command-line text, and does the calendar arithmetic behind weekdays,
 * ISO weeks and the order of a day's files. Path searches go through date_at, which tests one
 * position at a time, while date_of accepts a whole text only. Weekdays and weeks are worked out
 * on a count of days, which day_number and day_at convert to and from dates. The functions share
 * no state; files_of gathers the results into lists that run parallel to the names.
 */
#include "records_tool/reading/days.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "records/day_range.h"
#include "records_tool/reading/texts.h"

namespace labdesk::records_tool {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The rank of a name without a date. The digit loop in close_rank stays below it, so such a file
// sorts after every numbered close.
constexpr long kLastClose = 1L << 30;

// The digits must have been checked already, and be few enough for an int; the callers here pass
// four at most.
int number(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

bool is_date(const Day& d) { return is_day_of_day_files(d.year, d.month, d.day); }

// The date that `path` holds at `at`, in one of the three forms, standing
// apart from other digits.
std::optional<Day> date_at(std::string_view path, std::size_t at) {
  auto digits = [&](std::size_t from, std::size_t count) {
    if (from + count > path.size()) return false;
    for (std::size_t k = from; k < from + count; ++k) {
      if (!is_digit(path[k])) return false;
    }
    return true;
  };
  // A date may not begin or end inside a longer run of digits: 120250310 holds none, neither from
  // its first digit nor from its second.
  if (at > 0 && is_digit(path[at - 1])) return std::nullopt;
  std::size_t end = 0;
  Day day{};
  // The length is checked before the separators are read, and both must be the same character, so
  // 2025-03_10 is no date.
  if (digits(at, 4) && at + 10 <= path.size() && (path[at + 4] == '-' || path[at + 4] == '_') &&
      path[at + 7] == path[at + 4] && digits(at + 5, 2) && digits(at + 8, 2)) {
    day = {number(path.substr(at, 4)), number(path.substr(at + 5, 2)),
           number(path.substr(at + 8, 2))};
    end = at + 10;
  } else if (digits(at, 8)) {
    day = {number(path.substr(at, 4)), number(path.substr(at + 4, 2)),
           number(path.substr(at + 6, 2))};
    end = at + 8;
  } else {
    return std::nullopt;
  }
  if (end < path.size() && is_digit(path[end])) return std::nullopt;
  if (!is_date(day)) return std::nullopt;
  return day;
}

}  // namespace

std::optional<Day> day_in_path(std::string_view path) {
  std::optional<Day> found;
  for (std::size_t at = 0; at < path.size(); ++at) {
    if (auto day = date_at(path, at)) found = day;  // the last one: the file's own, not a folder's
  }
  return found;
}

long close_rank(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::size_t after = std::string_view::npos;
  for (std::size_t at = 0; at < name.size(); ++at) {
    // The fifth character tells the forms apart: a digit means 20250310, eight long, and a
    // separator means 2025-03-10, ten long. The last date in the name wins, as in day_in_path.
    if (date_at(name, at)) after = at + (is_digit(name[at + 4]) ? 8 : 10);
  }
  if (after == std::string_view::npos) return kLastClose;
  // "-N" right after the date, then the extension or nothing.
  if (after + 1 >= name.size() || name[after] != '-' || !is_digit(name[after + 1])) return 1;
  std::size_t end = after + 1;
  long close = 0;
  // Stopping at kLastClose / 10 keeps the result under kLastClose, at most 1073741819, which fits
  // a 32-bit long. A longer number leaves a digit at end, and the next check then ranks the file
  // 1.
  while (end < name.size() && is_digit(name[end]) && close < kLastClose / 10) {
    close = close * 10 + (name[end++] - '0');
  }
  // The number must run up to a dot or the end of the name: 2025-03-10-2.txt ranks 2, but
  // 2025-03-10-2b.txt ranks 1.
  if (end < name.size() && name[end] != '.') return 1;
  return close < 1 ? 1 : close;
}

std::string date_text(const Day& day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
  return text;
}

// Counts years from March, so that a leap day falls at the end of its year, in eras of 400 years
// or 146097 days. For 1970-01-01, y is 1969, era 4, year_of_era 369 and day_of_year 306; that
// makes 584388 + 135080 - 719468 = 0.
long day_number(const Day& day) {
  const int y = day.year - (day.month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int year_of_era = y - era * 400;
  const int day_of_year = (153 * (day.month + (day.month > 2 ? -3 : 9)) + 2) / 5 + day.day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097L + day_of_era - 719468L;
}

// Undoes day_number step by step. For 0, the shifted number 719468 gives era 4, day_of_era 135080,
// year_of_era 369 and day_of_year 306; shifted_month 10 is January, which adds 1 to the year:
// 1970-01-01.
Day day_at(long number) {
  number += 719468;
  const long era = (number >= 0 ? number : number - 146096) / 146097;
  const long day_of_era = number - era * 146097;
  const long year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const long shifted_month = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  const int month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  const int year = static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

// The remainder is negative for days before 1970, so 7 is added before the last one is taken: day
// -1 gives (-1 + 7 + 3) % 7 = 2, a Wednesday.
int weekday_index(const Day& day) {
  // 1970-01-01 was a Thursday.
  return static_cast<int>(((day_number(day) % 7) + 7 + 3) % 7);
}

// The index is not checked and must be 0 to 6. The view is of a string literal, so it stays valid.
std::string_view weekday_name(int index) {
  constexpr const char* kWeekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  return kWeekdays[index];
}

std::string_view weekday_text(const Day& day) { return weekday_name(weekday_index(day)); }

std::optional<Day> date_of(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (std::size_t k : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!is_digit(text[k])) return std::nullopt;
  }
  const Day day{number(text.substr(0, 4)), number(text.substr(5, 2)), number(text.substr(8, 2))};
  if (!is_date(day)) return std::nullopt;
  return day;
}

Week iso_week(const Day& day) {
  // The week's Thursday decides its year; its week is counted from the
  // first Thursday of that year.
  const long thursday = day_number(day) - weekday_index(day) + 3;
  const int year = day_at(thursday).year;
  const long first_day = day_number(Day{year, 1, 1});
  // For Friday 2027-01-01 the Thursday is 2026-12-31, 364 days after 2026-01-01, and 364 / 7 + 1
  // gives 2026-W53.
  return {year, static_cast<int>((thursday - first_day) / 7 + 1)};
}

std::string week_text(const Week& week) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-W%02d", week.year, week.week);
  return text;
}

std::string month_text(const Day& day) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d", day.year, day.month);
  return text;
}

std::string day_text(const Day& day) {
  return std::string(weekday_text(day)) + " " + date_text(day);
}

// `days` must have an entry for each name, as it is read by the same index. A file without a day
// gets an empty date, which keeps the lists in step.
Files files_of(std::vector<std::string> names, std::vector<std::optional<Day>> days,
               std::vector<std::string> rooms) {
  Files files{std::move(names), std::move(days), {}, {}, {}, std::move(rooms)};
  for (std::size_t k = 0; k < files.size(); ++k) {
    files.shown.push_back(without_controls(files.names[k]));
    const std::optional<Day>& day = files.days[k];
    files.dates.push_back(day ? date_text(*day) : std::string());
  }
  return files;
}

}  // namespace labdesk::records_tool
