// From records to stays. The desk appends a record before its bill (choice 6)
// and appends every entered record each time choice 7 is chosen, so one stay
// stands in the file several times. Within one file, records whose number,
// class and name (each up to its first NUL) and begin time are equal are
// copies of one stay. Its end is that of the last copy, in file order, whose
// end is not 0:00; a stay with no such copy is unbilled. A stay whose billed
// copies show more than one end was billed again: it is re-billed, at its
// last end. Stays never merge across files, since records carry no date: one
// student arriving at the same time on two days of one file counts once, so
// a file should hold one day.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/student.h"

namespace labdesk::records_tool {

// What a record's times say that no clock would: an hour outside 0 to 23, a
// minute outside 0 to 59, an end before the begin.
struct Oddities {
  bool hour = false;
  bool minute = false;
  bool ends_before_begin = false;
  bool any() const { return hour || minute || ends_before_begin; }
  // "hour, minute, end before begin", as many as there are.
  std::string text() const;
};

// An end of 0:00 is the one a record is appended with before its bill.
bool is_billed(std::int32_t end_hour, std::int32_t end_minute);

Oddities oddities_of(std::int32_t begin_hour, std::int32_t begin_minute, std::int32_t end_hour,
                     std::int32_t end_minute);

enum class Status { billed, unbilled, rebilled };
std::string_view status_name(Status status);

struct Stay {
  std::size_t file;             // which of the files given
  std::string no, klass, name;  // as stored, each up to its NUL
  std::int32_t begin_hour, begin_minute;
  std::int32_t end_hour = 0, end_minute = 0;  // of the last billed copy
  std::int64_t copies = 0;
  Status status = Status::unbilled;

  bool billed() const { return status != Status::unbilled; }
  std::int64_t minutes() const;
  Oddities oddities() const;
};

// The stays of several files, in the order of their first copies.
class StayBook {
 public:
  // The records from here on come from file number `file`.
  void start_file(std::size_t file);
  void add(const student& record);
  const std::vector<Stay>& stays() const { return stays_; }

 private:
  std::vector<Stay> stays_;
  // The current file's stays by number, class, name and begin time.
  std::unordered_map<std::string, std::size_t> index_;
  std::string key_;
  std::size_t file_ = 0;
};

// What a set of stays adds up to.
struct Totals {
  std::int64_t stays = 0, billed = 0, unbilled = 0, minutes = 0;
  void add(const Stay& stay);
};

// One line of the summary: the scope ("total", "file", "class", "student"),
// what it is about (a file's name; a class or a student as stored), and its
// totals. The whole, each file in the order given, then the classes and the
// students in the order of the bytes of their names.
struct SummaryLine {
  std::string_view scope;
  std::string name;
  bool name_is_stored;  // a class or student, to be decoded before it is shown
  Totals totals;
};
std::vector<SummaryLine> summarize(const std::vector<Stay>& stays,
                                   const std::vector<std::string>& files);

// A student in the summary: number and name as stored, with a space between.
std::string student_of(const Stay& stay);

}  // namespace labdesk::records_tool
