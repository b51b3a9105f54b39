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
#include "records_tool/stays.h"
#include "records_tool/texts.h"

namespace labdesk::records_tool {

// A table for people, or CSV for a spreadsheet: with the texts typed at the
// desk and the file names guarded against being run as formulas, or raw.
enum class Format { table, csv, csv_raw };

class Listing {
 public:
  // `with_file`: a first column naming the file, when there are several.
  Listing(Output& out, Format format, Texts& texts, bool with_file)
      : out_(out), format_(format), texts_(texts), with_file_(with_file) {}

  void header();
  void row(std::string_view file, std::int64_t position, const student& s);
  void footer(std::int64_t records);

 private:
  Output& out_;
  Format format_;
  Texts& texts_;
  bool with_file_;
};

void print_stays(Output& out, Format format, Texts& texts, const std::vector<Stay>& stays,
                 const std::vector<std::string>& files);

// `days`: each file's day as shown ("Mon 2025-03-10", or empty), after its
// name in a table.
void print_summary(Output& out, Format format, Texts& texts, const std::vector<Stay>& stays,
                   const std::vector<std::string>& files, const std::vector<std::string>& days);

}  // namespace labdesk::records_tool
