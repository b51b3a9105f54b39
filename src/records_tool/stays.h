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
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "records/charge.h"
#include "records/student.h"
#include "records_tool/hash_index.h"
#include "records_tool/keyed_hash.h"

namespace labdesk::records_tool {

enum class Status { billed, unbilled, rebilled };
std::string_view status_name(Status status);

struct Stay {
  student first;                              // the first copy: the texts and the begin time
  std::int32_t end_hour = 0, end_minute = 0;  // of the last billed copy
  std::uint32_t file = 0;                     // which of the files given
  Status status = Status::unbilled;
  std::int64_t copies = 0;

  std::string_view no() const { return text(first.no); }
  std::string_view klass() const { return text(first.klass); }
  std::string_view name() const { return text(first.name); }
  std::int32_t begin_hour() const { return first.begin_hour; }
  std::int32_t begin_minute() const { return first.begin_minute; }
  bool billed() const { return status != Status::unbilled; }
  std::int64_t minutes() const;
  Oddities oddities() const;
};

// The stays of several files, in the order of their first copies. Memory
// grows with the stays, not with their copies: a copy only finds its stay.
class StayBook {
 public:
  // The records from here on come from file number `file`.
  void start_file(std::uint32_t file);
  void add(const student& record);
  const std::vector<Stay>& stays() const { return stays_; }

 private:
  std::vector<Stay> stays_;
  // The current file's stays, by a hash of number, class, name and begin time.
  HashIndex index_;
  KeyedHash hash_;
  std::uint32_t file_ = 0;
};

// What a set of stays adds up to.
struct Totals {
  std::int64_t stays = 0, billed = 0, unbilled = 0, minutes = 0;
  void add(const Stay& stay);
};

// What a summary line sums: every stay, one file's, one class's or one
// student's (number and name together).
enum class Scope { total, file, klass, student };
std::string_view scope_name(Scope scope);

// One line of the summary: its scope, what it is about, and its totals. A
// file is named as given; a class or a student is as stored (the student's
// number, then the name), to be decoded before it is shown.
struct SummaryLine {
  Scope scope;
  std::string_view name;
  std::string_view student_name;  // after the number, for a student
  bool stored;
  Totals totals;
};

// Gives each summary line to `emit` in turn: the whole, each file in the order
// given, then the classes and the students in the order they first appear.
void summarize(const std::vector<Stay>& stays, const std::vector<std::string>& files,
               const std::function<void(const SummaryLine&)>& emit);

}  // namespace labdesk::records_tool
