/*
 * Puts a run's files in the order of their days and sets aside those that a range of days
 * excludes. order_by_day finds each file's day, checks it against the range, sorts what is left
 * and returns the kept files together with what was left out. files_of then splits such entries
 * into parallel lists, keeping the order it is given.
 */
#include "records_tool/reading/day_order.h"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/files.h"

namespace labdesk::records_tool {

std::optional<Day> day_of(const std::string& file) {
  if (file == "-") return std::nullopt;
  if (auto day = day_in_path(file)) return day;
  platform::FileState state;
  platform::Date date;
  if (platform::path_state(file.c_str(), state) != 0 ||
      platform::local_date(state.modified, date) != 0) {
    return std::nullopt;
  }
  return Day{date.year, date.month, date.day};
}

void OutsideRange::add(const Day& day) {
  // While files is 0, first and last are zeroed days, so the first day added must replace both;
  // otherwise first would stay at year 0.
  first = files == 0 || day < first ? day : first;
  last = files == 0 || last < day ? day : last;
  ++files;
}

namespace {

// A file as it is sorted.
struct Sorted {
  RunFile file;
  std::ptrdiff_t room_order = 0;  // of the rooms, in the order first named
  long close = 0;                 // close_rank()
};

// A day's files room by room, each room's in the order they were closed
// (2025-03-10.txt, then 2025-03-10-2.txt), its jifang.txt after them.
void sort_by_day(std::vector<Sorted>& files) {
  std::vector<std::string_view> rooms_seen;
  for (Sorted& sorted : files) {
    auto seen = std::find(rooms_seen.begin(), rooms_seen.end(), sorted.file.room);
    // For a new room this is the next free number, taken before push_back can invalidate the
    // iterator. The sort compares these numbers, as the views point into strings that it moves.
    sorted.room_order = seen - rooms_seen.begin();
    if (seen == rooms_seen.end()) rooms_seen.push_back(sorted.file.room);
    sorted.close = close_rank(sorted.file.name);
  }
  std::stable_sort(files.begin(), files.end(), [](const Sorted& a, const Sorted& b) {
    const std::optional<Day>&x = a.file.day, &y = b.file.day;
    // Two files without a day compare as equal, so the stable sort leaves them as given.
    if (!x.has_value() || !y.has_value()) return x.has_value() && !y.has_value();
    return std::tie(*x, a.room_order, a.close) < std::tie(*y, b.room_order, b.close);
  });
}

}  // namespace

DayOrder order_by_day(std::vector<RunFile> files, std::optional<Day> from, std::optional<Day> to) {
  DayOrder order;
  const bool ranged = from || to;
  std::vector<Sorted> kept;
  for (RunFile& file : files) {
    file.day = day_of(file.name);
    if (ranged && !file.day) {
      platform::FileState state;
      if (file.name == "-" || platform::path_state(file.name.c_str(), state) == 0) {
        order.day_unknown.push_back(std::move(file.name));
        continue;
      }
    }
    // Both ends belong to the range: with from and to both 2025-03-10, files of that day stay.
    if (file.day && ((from && *file.day < *from) || (to && *file.day > *to))) {
      order.outside.add(*file.day);
      continue;
    }
    kept.push_back({std::move(file)});
  }
  sort_by_day(kept);
  for (Sorted& sorted : kept) order.files.push_back(std::move(sorted.file));
  return order;
}

Files files_of(std::vector<RunFile> files, bool of_rooms) {
  std::vector<std::string> names, rooms;
  std::vector<std::optional<Day>> days;
  for (RunFile& file : files) {
    names.push_back(std::move(file.name));
    days.push_back(file.day);
    // Left empty for a run of one room, since Files::of_rooms() goes by whether this list is
    // empty.
    if (of_rooms) rooms.push_back(std::move(file.room));
  }
  return files_of(std::move(names), std::move(days), std::move(rooms));
}

}  // namespace labdesk::records_tool
