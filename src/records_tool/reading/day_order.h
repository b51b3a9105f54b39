// The files of a run put in the order of their days, and those a range of
// days leaves out: found here, said by the front end.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "records_tool/reading/days.h"

namespace labdesk::records_tool {

// A file the run reads: its name as given, its day where known, its room
// when the run is of several (else empty).
struct RunFile {
  std::string name;
  std::optional<Day> day;
  std::string room;
};

// Each file's day, from its path or else from when it was last written
// (none for standard input, or a file that cannot be asked).
std::optional<Day> day_of(const std::string& file);

// The days of the files --from and --to left out.
struct OutsideRange {
  std::size_t files = 0;
  Day first{}, last{};
  void add(const Day& day);
};

struct DayOrder {
  std::vector<RunFile> files;
  // Left out as their day is not known while a range asks for days (as named).
  std::vector<std::string> day_unknown;
  OutsideRange outside;  // left out by the range
};

// The files in the order of their days (those with none last), a day's
// room by room, each room's in the order they were closed, else as given;
// those outside the days from `from` to `to` (either open) are left out.
// A file that cannot be asked is kept, to be named with the reason it
// cannot be read. `files`' rooms are all empty, or each file's.
DayOrder order_by_day(std::vector<RunFile> files, std::optional<Day> from, std::optional<Day> to);

// The files as the renderings take them; labelled() (rendering/file_labels.h)
// gives them their labels.
Files files_of(std::vector<RunFile> files, bool of_rooms);

}  // namespace labdesk::records_tool
