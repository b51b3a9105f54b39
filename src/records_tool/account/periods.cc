#include "records_tool/account/periods.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>

namespace labdesk::records_tool {

namespace {

void add(Totals& to, const Totals& more) {
  to.stays += more.stays;
  to.billed += more.billed;
  to.unbilled += more.unbilled;
  to.minutes += more.minutes;
  to.odd += more.odd;
}

}  // namespace

std::vector<PeriodSum> sums_by(Period period, const std::vector<Totals>& per_file,
                               const Files& files) {
  std::vector<PeriodSum> sums;
  std::map<std::string, std::size_t> index;
  // Each sum's last day counted: the files are in the order of their days
  // (and so are a room's), so a day counted again would be that one.
  std::vector<std::optional<Day>> last_day;
  std::optional<std::size_t> unknown;
  for (std::size_t k = 0; k < files.size() && k < per_file.size(); ++k) {
    const std::optional<Day>& day = files.days[k];
    std::string key;
    std::optional<Day> first;
    if (period == Period::room) {
      if (files.of_rooms()) key = files.rooms[k];
    } else if (day) {
      if (period == Period::week) {
        key = week_text(iso_week(*day));
        first = day_at(day_number(*day) - weekday_index(*day));
      } else {
        key = month_text(*day);
        first = Day{day->year, day->month, 1};
      }
    }
    std::size_t at;
    if (key.empty()) {
      if (!unknown) {
        unknown = sums.size();
        sums.push_back({});
        last_day.emplace_back();
      }
      at = *unknown;
    } else {
      auto [found, added] = index.try_emplace(key, sums.size());
      if (added) {
        sums.push_back({key, first, 0, 0, {}});
        last_day.emplace_back();
      }
      at = found->second;
    }
    add(sums[at].totals, per_file[k]);
    ++sums[at].files;
    if (day && last_day[at] != day) {
      ++sums[at].days;
      last_day[at] = day;
    }
  }
  // Those of no known day or room last, the rest in order: files come in the
  // order of their days, but not of their rooms.
  std::stable_sort(sums.begin(), sums.end(), [&](const PeriodSum& a, const PeriodSum& b) {
    if (a.key.empty() || b.key.empty()) return !a.key.empty() && b.key.empty();
    return period == Period::room && a.key < b.key;
  });
  return sums;
}

long days_spanned(const Files& files) {
  std::optional<Day> first, last;
  for (const std::optional<Day>& day : files.days) {
    if (!day) continue;
    if (!first || *day < *first) first = day;
    if (!last || *day > *last) last = day;
  }
  return first ? day_number(*last) - day_number(*first) + 1 : 0;
}

}  // namespace labdesk::records_tool
