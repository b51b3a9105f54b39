// Reading the files of a run one by one: opening each (a named file, which
// must be a plain file, or standard input), the same file named twice and a
// copy of another, the first reading that finds whether a desk could have
// written it and how its texts are typed, and its records streamed into a
// sink. What is found wrong is returned, never said: the front end says it,
// in the files' order, however many files are read at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/datafile.h"
#include "records/record_stream.h"
#include "records/student.h"
#include "records_tool/reading/data_file.h"
#include "records_tool/reading/days.h"
#include "records_tool/reading/problems.h"

namespace labdesk::records_tool {

// A file of the run, open to be read.
struct OpenFile {
  std::size_t number = 0;  // among the run's files
  int fd = 0;
  bool from_stdin = false;
  FileIdentity identity;  // of a named file, taken when it was opened
};

// What one reading of a file for the account found.
struct AccountReading {
  FirstReading first;
  // What leaves it out or ends it: unreadable, not_a_data_file or torn, if any.
  std::optional<FileProblem> problem;
  // With note_foreign (--check): each record no desk could write, from 1.
  std::vector<std::int64_t> foreign;
  bool left_out() const { return problem && problem->left_out(); }
};

class FileReader {
 public:
  // `copies`: whether a file whose bytes begin another's is left out (the
  // account's modes; the listing lists each file as it is); `force`: whether
  // a file that holds records no desk could write is read too.
  FileReader(const Files& files, bool copies, bool force);

  // Opens file `k`; returns an errno code, or 0. Standard input is open
  // already. Each file is open on its own: any thread may call it, and
  // close it once read, before same_or_copy() is asked.
  int open(std::size_t k, OpenFile& file) const;
  void close(const OpenFile& file) const;
  // In the files' order, once each file is open: what leaves it out as
  // another's (the same file named before, or a copy of one), if anything.
  // The listing asks only for the first.
  std::optional<FileProblem> same_or_copy(const OpenFile& file);
  // Whether file `k` is a copy of another, and so need not be read.
  bool is_copy(std::size_t k) const { return k < copy_of_.size() && copy_of_[k].has_value(); }

  // The account's one reading: `start(records)` with how many records the
  // file's length holds (0: not known), then every record into
  // `sink(record, texts)` (its number, class and name), up to one no desk
  // could write, unless forced. Any thread may read a file of its own.
  template <typename Start, typename Sink>
  AccountReading read_once(const OpenFile& file, bool note_foreign, Start&& start, Sink&& sink) const;

  // The listing's two readings of an open file: the first, which decides
  // whether it is listed (`listed(first)`, false if it is refused); then,
  // when it is, each record as `row(position, record)`. A named file is
  // read through the stream's block up to the length it had when measured,
  // and put back at its start; standard input, which can be read only once,
  // is held (or taken from what read_ahead() held). Returns what ended it.
  template <typename Listed, typename Row>
  std::optional<FileProblem> read_twice(const OpenFile& file, Listed listed, Row row);
  // The same, ahead of the listing, to size its table: a file that cannot
  // be opened is passed over, to be said when it is listed; standard input
  // is held for the listing.
  template <typename Listed, typename Row>
  void read_ahead(std::size_t k, Listed listed, Row row);

  // Whether the first reading leaves a file out as no desk's.
  bool refused(const FirstReading& reading) const { return reading.foreign() && !force_; }
  static FileProblem refusal(std::size_t k, const FirstReading& reading);
  static FileProblem torn(std::size_t k, const RecordStream& records);

 private:
  // The first reading; an errno code, or 0.
  int read_first(const OpenFile& file, FileBytes& held, std::int64_t& length, FirstReading& reading);
  template <typename Row>
  std::optional<FileProblem> read_again(const OpenFile& file, const FileBytes& held,
                                        std::int64_t length, Row row);

  const Files& files_;
  bool force_;
  std::vector<std::optional<std::size_t>> copy_of_;  // of each file, the file it is a copy of
  FilesSeen seen_;
  FileBytes stdin_bytes_;  // read ahead to size the listing's table
  bool stdin_kept_ = false;
};

template <typename Start, typename Sink>
AccountReading FileReader::read_once(const OpenFile& file, bool note_foreign, Start&& start,
                                     Sink&& sink) const {
  AccountReading found;
  std::int64_t length = RecordStream::kNoLimit;
  if (!file.from_stdin) {
    if (int error = measure_for_reading(file.fd, length); error != 0) {
      found.problem = FileProblem{FileProblem::unreadable, file.number, error};
      return found;
    }
  }
  start(length > 0 ? length / static_cast<std::int64_t>(kRecordSize) : 0);
  RecordStream records(file.fd, length);
  FirstReading& reading = found.first;
  student s;
  RecordStream::Next next;
  while ((next = records.next(s)) == RecordStream::Next::record) {
    std::string_view texts[3];
    const bool desks = reading.take(records.stored(), texts);
    if (refused(reading)) break;  // the rest of a file that is refused tells nothing
    sink(s, texts);
    if (note_foreign && !desks) found.foreign.push_back(reading.records);
  }
  if (next == RecordStream::Next::torn) reading.take_torn(records.torn_piece(), records.torn_size());
  if (next == RecordStream::Next::failed) {
    found.problem = FileProblem{FileProblem::unreadable, file.number, records.error()};
  } else if (refused(reading)) {
    found.problem = refusal(file.number, reading);
  } else if (next == RecordStream::Next::torn) {
    found.problem = torn(file.number, records);
  }
  return found;
}

template <typename Row>
std::optional<FileProblem> FileReader::read_again(const OpenFile& file, const FileBytes& held,
                                                  std::int64_t length, Row row) {
  auto rows = [&](RecordStream& records) -> std::optional<FileProblem> {
    student s;
    std::int64_t position = 0;
    RecordStream::Next next;
    while ((next = records.next(s)) == RecordStream::Next::record) row(++position, s);
    if (next == RecordStream::Next::failed) {
      return FileProblem{FileProblem::unreadable, file.number, records.error()};
    }
    if (next == RecordStream::Next::torn) return torn(file.number, records);
    return std::nullopt;
  };
  if (file.from_stdin) {
    RecordStream records(held.view());
    return rows(records);
  }
  RecordStream records(file.fd, length);
  return rows(records);
}

template <typename Listed, typename Row>
std::optional<FileProblem> FileReader::read_twice(const OpenFile& file, Listed listed, Row row) {
  FileBytes held;
  std::int64_t length = -1;
  FirstReading reading;
  if (int error = read_first(file, held, length, reading); error != 0) {
    return FileProblem{FileProblem::unreadable, file.number, error};
  }
  if (!listed(reading)) return refusal(file.number, reading);
  return read_again(file, held, length, row);
}

template <typename Listed, typename Row>
void FileReader::read_ahead(std::size_t k, Listed listed, Row row) {
  OpenFile file{k, 0, files_.names[k] == "-", {}};
  if (file.from_stdin ? stdin_kept_ : open(k, file) != 0) return;
  FileBytes held;
  std::int64_t length = -1;
  FirstReading reading;
  const int error = read_first(file, held, length, reading);
  if (error == 0 && !refused(reading)) {
    listed(reading);
    read_again(file, held, length, row);
  }
  if (!file.from_stdin) {
    close(file);
  } else if (error == 0) {
    // Standard input can be read only once: what was read is kept for the listing.
    stdin_bytes_ = std::move(held);
    stdin_kept_ = true;
  }
}

}  // namespace labdesk::records_tool
