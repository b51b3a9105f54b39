// --check: what needs the owner's attention, in the attention list's words,
// then one line of what was checked. A record is named by its number and
// offset only where the owner needs them: one no desk could write (read
// with --force), said as it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/streams.h"
#include "records/student.h"

namespace labdesk::records_tool {

// Record number `number` (from 1) of `file`, which no desk could write.
void warn_of_foreign_record(Output& out, std::string_view file, std::int64_t number);

// The closing line: "2 files: 14 records, 5 stays, 2 unbilled; 3 lines
// above need attention".
struct Checked {
  std::size_t files;
  std::int64_t records, stays, unbilled;
  std::size_t lines;
};
void check_end(Output& out, const Checked& checked);

}  // namespace labdesk::records_tool
