#include "records_tool/account/periods.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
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

namespace {

// Counts the students of each sum, each once, from `sum_of_file` (each
// file's sum). The sums of days, weeks and months take files that come
// one after another, as do their stays, so that a student is counted again
// only after another sum; a room's do not, and are marked student by student.
void count_students(std::vector<PeriodSum>& sums, const std::vector<std::size_t>& sum_of_file,
                    const StudentsOfFiles& of, bool one_after_another) {
  const std::size_t words = (sums.size() + 63) / 64;
  std::vector<std::uint64_t> seen(one_after_another ? of.students : of.students * words);
  for (std::size_t k = 0; k < of.files.size() && k < sum_of_file.size(); ++k) {
    const std::size_t at = sum_of_file[k];
    for (const std::uint32_t student : of.files[k].students) {
      if (one_after_another) {
        if (seen[student] == at + 1) continue;
        seen[student] = at + 1;
      } else {
        std::uint64_t& word = seen[student * words + at / 64];
        const std::uint64_t bit = std::uint64_t{1} << (at % 64);
        if ((word & bit) != 0) continue;
        word |= bit;
      }
      ++sums[at].students;
    }
  }
}

}  // namespace

std::vector<std::int64_t> students_per_file(const StudentsOfFiles& of, std::size_t files) {
  std::vector<std::int64_t> counts(files, 0);
  for (std::size_t k = 0; k < files && k < of.files.size(); ++k) {
    counts[k] = static_cast<std::int64_t>(of.files[k].students.size());
  }
  return counts;
}

std::vector<PeriodSum> sums_by(Period period, const std::vector<Totals>& per_file,
                               const Files& files, const StudentsOfFiles* of) {
  std::vector<PeriodSum> sums;
  std::map<std::string, std::size_t> index;
  // Each sum's last day counted: the files are in the order of their days
  // (and so are a room's), so a day counted again would be that one.
  std::vector<std::optional<Day>> last_day;
  std::optional<std::size_t> unknown;
  std::vector<std::size_t> sum_of_file;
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
        sums.push_back({key, first, 0, 0, 0, {}});
        last_day.emplace_back();
      }
      at = found->second;
    }
    add(sums[at].totals, per_file[k]);
    ++sums[at].files;
    sum_of_file.push_back(at);
    if (day && last_day[at] != day) {
      ++sums[at].days;
      last_day[at] = day;
    }
  }
  if (of != nullptr) count_students(sums, sum_of_file, *of, period != Period::room);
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

namespace {

// Each file's period, known by its first day's number (kNotKnown for a file
// of no known day), and each period's key and first day.
constexpr long kNotKnown = LONG_MAX;
struct FilePeriods {
  std::vector<long> of_file;
  std::map<long, std::pair<std::string, std::optional<Day>>> periods;
  FilePeriods(Period period, const Files& files) : of_file(files.size(), kNotKnown) {
    for (std::size_t k = 0; k < files.size(); ++k) {
      if (!files.days[k]) continue;
      auto read = period_of(period, *files.days[k]);
      of_file[k] = day_number(*read.second);
      periods.try_emplace(of_file[k], std::move(read));
    }
  }
};

// The sums by scope and period as rows, scope by scope, each one's periods
// in order, those of no known day last.
std::vector<ScopedSum> rows_of(const std::map<std::pair<std::uint32_t, long>, Totals>& sums,
                               const FilePeriods& periods) {
  std::vector<ScopedSum> rows;
  rows.reserve(sums.size());
  for (const auto& [at, totals] : sums) {
    ScopedSum row{at.first, {}, std::nullopt, totals};
    if (at.second != kNotKnown) std::tie(row.key, row.first) = periods.periods.at(at.second);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

std::vector<ScopedSum> sums_by_scope(Period period, const std::vector<FileParts>& parts,
                                     bool classes, const Files& files) {
  const FilePeriods periods(period, files);
  std::map<std::pair<std::uint32_t, long>, Totals> sums;
  for (std::size_t k = 0; k < parts.size() && k < files.size(); ++k) {
    auto add_each = [&](const auto& of_file) {
      for (const auto& part : of_file) add(sums[{part.scope, periods.of_file[k]}], part.totals);
    };
    if (classes) {
      add_each(parts[k].classes);
    } else {
      add_each(parts[k].student_sums);
    }
  }
  return rows_of(sums, periods);
}

std::vector<ScopedSum> room_sums_by(Period period, const std::vector<Totals>& per_file,
                                    const Files& files) {
  const FilePeriods periods(period, files);
  const RoomPlaces rooms = room_places(files);
  std::map<std::pair<std::uint32_t, long>, Totals> sums;
  for (std::size_t k = 0; k < files.size() && k < per_file.size(); ++k) {
    const std::uint32_t room = files.of_rooms() ? rooms.of_file[k] : 0;
    add(sums[{room, periods.of_file[k]}], per_file[k]);
  }
  return rows_of(sums, periods);
}

namespace {

// Finds a stay's row among rows sorted by scope and period; a file's stays
// lie together, so most often the last row again.
class RowFinder {
 public:
  explicit RowFinder(const std::vector<ScopedSum>& rows) {
    keys_.reserve(rows.size());
    for (const ScopedSum& sum : rows) {
      keys_.emplace_back(sum.scope, sum.first ? day_number(*sum.first) : kNotKnown);
    }
  }
  static constexpr std::uint32_t kNone = UINT32_MAX;
  std::uint32_t row_of(std::uint32_t scope, long period) {
    const std::pair<std::uint32_t, long> at{scope, period};
    if (at == last_ && last_row_ != kNone) return last_row_;
    last_ = at;
    const auto row = std::lower_bound(keys_.begin(), keys_.end(), at);
    last_row_ = row != keys_.end() && *row == at ? static_cast<std::uint32_t>(row - keys_.begin()) : kNone;
    return last_row_;
  }

 private:
  std::vector<std::pair<std::uint32_t, long>> keys_;
  std::pair<std::uint32_t, long> last_{kNone, 0};
  std::uint32_t last_row_ = kNone;
};


// Counts the students of each row, each once: `each(k, in)` calls `in(scope,
// students)` with each file k's scopes and their students.
template <typename Each>
void count_in_rows(std::vector<ScopedSum>& rows, Period period, const std::vector<FileParts>& parts,
                   const Files& files, Each each) {
  const FilePeriods periods(period, files);
  RowFinder finder(rows);
  // Each row's lists of students, which are few: a file's.
  std::vector<std::vector<const std::vector<std::uint32_t>*>> of_row(rows.size());
  std::uint32_t students = 0;
  for (std::size_t k = 0; k < parts.size() && k < files.size(); ++k) {
    each(k, [&](std::uint32_t scope, const std::vector<std::uint32_t>& in) {
      const std::uint32_t row = finder.row_of(scope, periods.of_file[k]);
      if (row == RowFinder::kNone || in.empty()) return;
      of_row[row].push_back(&in);
      students = std::max(students, in.back() + 1);
    });
  }
  std::vector<std::uint32_t> counted_in(students, UINT32_MAX);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (const std::vector<std::uint32_t>* in : of_row[r]) {
      for (const std::uint32_t student : *in) {
        if (counted_in[student] == r) continue;
        counted_in[student] = static_cast<std::uint32_t>(r);
        ++rows[r].students;
      }
    }
  }
}

}  // namespace

void count_class_students(std::vector<ScopedSum>& rows, Period period,
                          const std::vector<FileParts>& parts, const Files& files) {
  count_in_rows(rows, period, parts, files, [&](std::size_t k, auto in) {
    for (const ScopePart& part : parts[k].classes) in(part.scope, part.students);
  });
}

void count_room_students(std::vector<ScopedSum>& rows, Period period,
                         const std::vector<FileParts>& parts, const std::vector<std::uint32_t>* room_of_file,
                         const Files& files) {
  count_in_rows(rows, period, parts, files, [&](std::size_t k, auto in) {
    in(room_of_file != nullptr && k < room_of_file->size() ? (*room_of_file)[k] : 0, parts[k].students);
  });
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
