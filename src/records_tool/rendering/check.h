// --check: counts a file's whole records, warns of odd times and of records
// no desk could write, and names a torn tail, as one line each on standard
// output.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/streams.h"
#include "records/charge.h"
#include "records/student.h"

namespace labdesk::records_tool {

// The warnings of a record that has some (check_record tells which).
void warn_of_record(Output& out, std::string_view file, std::int64_t number, bool desks,
                    const student& s);

// The warnings of record number `number` (from 1) of `file`, as it is read;
// `desks` is whether a desk could have written it. Nearly every record has
// none: a desk's, with times a clock shows and its end, if billed, not
// before its begin, told apart here without a call.
inline void check_record(Output& out, std::string_view file, std::int64_t number, bool desks,
                         const student& s) {
  auto on_clock = [](std::int32_t hour, std::int32_t minute) {
    return static_cast<std::uint32_t>(hour) <= 23 && static_cast<std::uint32_t>(minute) <= 59;
  };
  if (desks && on_clock(s.begin_hour, s.begin_minute) && on_clock(s.end_hour, s.end_minute) &&
      (!is_billed(s.end_hour, s.end_minute) ||
       s.end_hour * 60 + s.end_minute >= s.begin_hour * 60 + s.begin_minute)) {
    return;
  }
  warn_of_record(out, file, number, desks, s);
}

// The file's last line: its whole records, then the torn piece of
// `torn_size` bytes at `torn_offset` that ends it, if any.
void check_end(Output& out, std::string_view file, std::int64_t records, std::int64_t torn_size,
               std::int64_t torn_offset);

}  // namespace labdesk::records_tool
