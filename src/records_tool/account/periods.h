// The sums of a run's days taken together: per ISO week, per month, per room.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records_tool/account/stays.h"
#include "records_tool/reading/days.h"

namespace labdesk::records_tool {

enum class Period { week, month, room };

// The files of one week, month or room, and what their stays add up to.
struct PeriodSum {
  // "2026-W53", "2026-12" or the room's name; empty for the files whose day
  // (or room) is not known, which come last.
  std::string key;
  std::optional<Day> first;  // the week's Monday, the month's first day
  std::int64_t days = 0;     // the days with a file, each once
  std::int64_t files = 0;    // the files read
  Totals totals;
};

// `per_file`'s sums taken together by `period`: the weeks and months in
// the order of their days, the rooms in the order of their names.
std::vector<PeriodSum> sums_by(Period period, const std::vector<Totals>& per_file,
                               const Files& files);

// The days from the first file's to the last's, both in; 0 when no day is known.
long days_spanned(const Files& files);

// How many days a page takes day by day; a longer run is shown by weeks,
// and past about a year by months.
inline constexpr long kDaysShownOneByOne = 31;
inline constexpr long kWeeksShownOneByOne = 53 * 7;

}  // namespace labdesk::records_tool
