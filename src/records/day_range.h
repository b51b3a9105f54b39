// The days a day's file is named for: labdesk --close-day names a file only
// for one of them, and labdesk-records reads a folder's files only by the
// names of them, so that every file a close makes is read. One place for
// both, as the two once disagreed (a close named 1969-12-31.txt, which an
// account left out).
#pragma once

namespace labdesk {

inline constexpr int kFirstDayYear = 1970;
inline constexpr int kLastDayYear = 2999;

// Whether year, month and day are a date of the calendar within those years.
constexpr bool is_day_of_day_files(int year, int month, int day) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < kFirstDayYear || year > kLastDayYear || month < 1 || month > 12 || day < 1) {
    return false;
  }
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

}  // namespace labdesk
