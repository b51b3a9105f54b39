// What labdesk-records prints: the records as they stand, the stays they
// make, and the sums of those, each as an aligned table for people or as CSV
// for a spreadsheet. The records come one at a time, in file order, so that
// the listing keeps the same memory however long the files are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/streams.h"
#include "records/student.h"
#include "records_tool/account/account.h"
#include "records_tool/reading/days.h"
#include "records_tool/reading/texts.h"
#include "records_tool/rendering/formats.h"
#include "records_tool/rendering/layout.h"
#include "records_tool/rendering/tables.h"

namespace labdesk::records_tool {

class Listing {
 public:
  Listing(Output& out, Format format, Texts& texts, const Files& files);

  // Widens a table's columns to a record, before the header.
  void fit(std::size_t file, std::int64_t position, const student& s);
  void header();
  // (Inline: the CSV's rows are most of a long listing.)
  void row(std::size_t file, std::int64_t position, const student& s) {
    if (format_ != Format::table) return csv_row(file, position, s);
    table_row(file, position, s);
  }
  void footer(std::int64_t records);

 private:
  // A row's position, its digits kept from the row before: the next one
  // counts them up by one, as a file's rows come one after another.
  class Position {
   public:
    char* put(char* at, std::int64_t position);

   private:
    static constexpr std::size_t kRoom =
        24;  // the 19 digits of any position, and room to copy whole
    char digits_[kRoom] = {};
    std::size_t size_ = 0;
    std::int64_t value_ = 0;
  };

  void csv_row(std::size_t file, std::int64_t position, const student& s);
  void table_row(std::size_t file, std::int64_t position, const student& s);
  Output& out_;
  Format format_;
  Texts& texts_;
  const Files& files_;
  // A table names the file when there are several.
  bool with_file_;
  Table table_;
  CsvRows csv_;
  // The file of the last CSV row, and its room, day and file as the rows
  // begin with them, with the comma after.
  std::size_t from_file_ = SIZE_MAX;
  std::string from_;
  Position position_;
};

void print_stays(Output& out, Format format, Texts& texts, const std::vector<Stay>& stays,
                 const Files& files);

// The stays as CSV a file at a time: the head, then each file's rows, so
// that a run can print a file's stays as it reads it and let them go. The
// bytes are print_stays' of them all.
class StaysCsv {
 public:
  StaysCsv(Output& out, Format format, const Files& files);
  void head();
  // The rows of the stays of `files`' file number `file`, whose texts
  // `texts` decides as its file number `texts_file`; of the student number
  // `only` alone, when one is given.
  void put_file(Texts& texts, std::uint32_t texts_file, std::size_t file, std::span<const Stay> stays,
                const std::optional<std::string>& only = std::nullopt);

 private:
  Output& out_;
  const Files& files_;
  CsvRows csv_;
};

// One of the account's tables as a text table or CSV, each row in the order
// of its columns (a text table ends with its total when it shows one); false,
// and nothing printed, when a row has not a cell for each column.
bool print_table(Output& out, Format format, const SumTable& table);

// The sums of `scope` (or, in a table, of each in turn); the students of a
// sum are counted from each file's (the summary's of_files, and for the
// classes its students_per_class).
void print_summary(Output& out, Format format, SummaryScope scope, Texts& texts,
                   const Summary& summary, const Files& files);

// A room, a class or a student by day, week or month: a row for each and
// each period (the summary's, from each file's classes and students), scope
// first; a table ends with a totals row.
void print_summary_by(Output& out, Format format, SummaryScope scope, SummaryPeriod period,
                      Texts& texts, const Summary& summary, const Files& files);

}  // namespace labdesk::records_tool
