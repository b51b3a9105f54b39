// What labdesk-records prints: the records as they stand, the stays they
// make, and the sums of those, each as an aligned table for people or as CSV
// for a spreadsheet. The records come one at a time, in file order, so that
// the listing keeps the same memory however long the files are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/streams.h"
#include "records/student.h"
#include "records_tool/days.h"
#include "records_tool/layout.h"
#include "records_tool/stays.h"
#include "records_tool/texts.h"

namespace labdesk::records_tool {

// A table for people, or CSV for a spreadsheet: with the texts typed at the
// desk and the file names guarded against being run as formulas, or raw.
enum class Format { table, csv, csv_raw };

// What --summary shows: one scope, or, in a table, each in turn.
enum class SummaryScope { all, total, day, klass, student };

class Listing {
 public:
  Listing(Output& out, Format format, Texts& texts, const Files& files);

  // Widens a table's columns to a record, before the header.
  void fit(std::size_t file, std::int64_t position, const student& s);
  void header();
  void row(std::size_t file, std::int64_t position, const student& s);
  void footer(std::int64_t records);

 private:
  Output& out_;
  Format format_;
  Texts& texts_;
  const Files& files_;
  // A table names the file when there are several.
  bool with_file_;
  Table table_;
};

void print_stays(Output& out, Format format, Texts& texts, const std::vector<Stay>& stays,
                 const Files& files);

void print_summary(Output& out, Format format, SummaryScope scope, Texts& texts,
                   const std::vector<Stay>& stays, const Files& files);

}  // namespace labdesk::records_tool
