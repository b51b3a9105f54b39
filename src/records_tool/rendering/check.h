// --check: counts a file's whole records, warns of odd times and of records
// no desk could write, and names a torn tail, as one line each on standard
// output.
#pragma once

#include <string_view>

#include "console/streams.h"
#include "records/record_stream.h"
#include "records_tool/account/stays.h"

namespace labdesk::records_tool {

// Checks the records of `file` as `records` reads them; returns the file's
// exit status (kWhole, kTorn, or kTrouble when it could not be read, which
// is told on standard error).
// Its records go into `book` too, for what needs the owner's attention.
int check_file(Output& out, std::string_view file, RecordStream& records, StayBook& book);

}  // namespace labdesk::records_tool
