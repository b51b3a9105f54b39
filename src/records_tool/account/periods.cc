#include "records_tool/account/periods.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

namespace labdesk::records_tool {

namespace {

void add(Totals& to, const Totals& more) {
  to.stays += more.stays;
  to.billed += more.billed;
  to.unbilled += more.unbilled;
  to.minutes += more.minutes;
  to.odd += more.odd;
}

// The key of `day`'s period and the first day of it.
std::pair<std::string, std::optional<Day>> period_of(Period period, const Day& day) {
  switch (period) {
    case Period::day:
      return {date_text(day), day};
    case Period::week:
      return {week_text(iso_week(day)), day_at(day_number(day) - weekday_index(day))};
    case Period::month:
    case Period::room:
      break;
  }
  return {month_text(day), Day{day.year, day.month, 1}};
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
      std::tie(key, first) = period_of(period, *day);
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

RoomPlaces room_places(const Files& files) {
  RoomPlaces places;
  places.names = files.rooms;
  std::sort(places.names.begin(), places.names.end());
  places.names.erase(std::unique(places.names.begin(), places.names.end()), places.names.end());
  for (const std::string& room : files.rooms) {
    places.of_file.push_back(static_cast<std::uint32_t>(
        std::lower_bound(places.names.begin(), places.names.end(), room) - places.names.begin()));
  }
  return places;
}

std::vector<ScopedSum> sums_by_scope(Period period, const std::vector<Stay>& stays,
                                     const std::vector<std::uint32_t>& scope_of,
                                     const Files& files) {
  // Each file's period once, then the stays by scope and period: a period
  // is known by its first day's number, those of no known day after all.
  constexpr long kNotKnown = LONG_MAX;
  std::vector<long> period_of_file(files.size(), kNotKnown);
  std::map<long, std::pair<std::string, std::optional<Day>>> periods;
  for (std::size_t k = 0; k < files.size(); ++k) {
    if (!files.days[k]) continue;
    auto read = period_of(period, *files.days[k]);
    period_of_file[k] = day_number(*read.second);
    periods.try_emplace(period_of_file[k], std::move(read));
  }
  std::map<std::pair<std::uint32_t, long>, Totals> sums;
  for (std::size_t k = 0; k < stays.size() && k < scope_of.size(); ++k) {
    sums[{scope_of[k], period_of_file[stays[k].file]}].add(stays[k]);
  }
  std::vector<ScopedSum> rows;
  rows.reserve(sums.size());
  for (const auto& [at, totals] : sums) {
    ScopedSum row{at.first, {}, std::nullopt, totals};
    if (at.second != kNotKnown) std::tie(row.key, row.first) = periods[at.second];
    rows.push_back(std::move(row));
  }
  return rows;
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
