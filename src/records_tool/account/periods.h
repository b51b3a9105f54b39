// The sums of a run's days taken together: per ISO week, per month, per room.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records_tool/account/stays.h"
#include "records_tool/reading/days.h"

namespace labdesk::records_tool {

enum class Period { day, week, month, room };

// The files of one week, month or room, and what their stays add up to.
struct PeriodSum {
  // "2026-W53", "2026-12" or the room's name; empty for the files whose day
  // (or room) is not known, which come last.
  std::string key;
  std::optional<Day> first;  // the week's Monday, the month's first day
  std::int64_t days = 0;     // the days with a file, each once
  std::int64_t files = 0;    // the files read
  std::int64_t students = 0;  // the students, each once (when counted)
  Totals totals;
};

// Each file's students, by their places among the students (Summary::of_files),
// to count the students of a sum, each once.
struct StudentsOfFiles {
  const std::vector<FileParts>& files;
  std::size_t students;
};

// How many students each of `files` files has.
std::vector<std::int64_t> students_per_file(const StudentsOfFiles& of, std::size_t files);

// `per_file`'s sums taken together by `period` (and, with `of`, their
// students counted): the days (the rooms' files
// of one date together), weeks and months in the order of their days, the
// rooms in the order of their names.
std::vector<PeriodSum> sums_by(Period period, const std::vector<Totals>& per_file,
                               const Files& files, const StudentsOfFiles* of = nullptr);

// The sums of a room, a class or a student in one period.
struct ScopedSum {
  std::uint32_t scope;       // its place among the rooms, classes or students
  std::string key;           // the period's, as in PeriodSum; empty when not known
  std::optional<Day> first;  // the day, the week's Monday, the month's first day
  Totals totals;
  std::int64_t students = 0;  // the students, each once (when counted)
};

// The room names of a run of several rooms, in order, each once, and each
// file's place among them.
struct RoomPlaces {
  std::vector<std::string> names;
  std::vector<std::uint32_t> of_file;
};
RoomPlaces room_places(const Files& files);

// The classes' sums (or, not `classes`, the students') of each file by
// `period` (day, week or month, from each file's day). The rows go scope by
// scope in the order of their places, each scope's periods in the order of
// their days, those of no known day last.
std::vector<ScopedSum> sums_by_scope(Period period, const std::vector<FileParts>& parts,
                                     bool classes, const Files& files);

// The same for the rooms of a run of several, from each file's sums (a
// file is of one room and one day).
std::vector<ScopedSum> room_sums_by(Period period, const std::vector<Totals>& per_file,
                                    const Files& files);

// Counts the students of each of `rows` (sums_by_scope's of the classes
// by `period`), each once.
void count_class_students(std::vector<ScopedSum>& rows, Period period,
                          const std::vector<FileParts>& parts, const Files& files);
// The same for room_sums_by's rows: each file's room (none: one room) and period.
void count_room_students(std::vector<ScopedSum>& rows, Period period,
                         const std::vector<FileParts>& parts, const std::vector<std::uint32_t>* room_of_file,
                         const Files& files);

// The days from the first file's to the last's, both in; 0 when no day is known.
long days_spanned(const Files& files);

}  // namespace labdesk::records_tool
