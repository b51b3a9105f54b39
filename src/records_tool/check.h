// --check: counts a file's whole records, warns of odd times and of records
// no desk could write, and names a torn tail, as one line each on standard
// output.
#pragma once

#include <string_view>

#include "console/streams.h"
#include "records/record_stream.h"

namespace labdesk::records_tool {

// Checks the records of `file` as `records` reads them; returns the file's
// exit status (kWhole, kTorn, or kTrouble when it could not be read, which
// is told on standard error).
int check_file(Output& out, std::string_view file, RecordStream& records);

}  // namespace labdesk::records_tool
