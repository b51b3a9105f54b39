// The two ways labdesk-records lists the stays: an aligned table for people,
// and CSV for a spreadsheet. Rows come one at a time, in file order.
#pragma once

#include <cstdint>

#include "console/streams.h"
#include "records/student.h"
#include "records_tool/gbk.h"

namespace labdesk::records_tool {

enum class Format { table, csv };

class Listing {
 public:
  // `gbk` converts the text fields to UTF-8, or is null to print them as stored.
  Listing(Output& out, Format format, GbkToUtf8* gbk) : out_(out), format_(format), gbk_(gbk) {}

  void header();
  void row(std::int64_t position, const student& s);
  void footer(std::int64_t records);

 private:
  Output& out_;
  Format format_;
  GbkToUtf8* gbk_;
};

}  // namespace labdesk::records_tool
