// --check: counts a file's whole records, warns of odd times and of records
// no desk could write, and names a torn tail, as one line each on standard
// output.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/streams.h"
#include "records/student.h"

namespace labdesk::records_tool {

// The warnings of record number `number` (from 1) of `file`, as it is read;
// `desks` is whether a desk could have written it.
void check_record(Output& out, std::string_view file, std::int64_t number, bool desks,
                  const student& s);

// The file's last line: its whole records, then the torn piece of
// `torn_size` bytes at `torn_offset` that ends it, if any.
void check_end(Output& out, std::string_view file, std::int64_t records, std::int64_t torn_size,
               std::int64_t torn_offset);

}  // namespace labdesk::records_tool
