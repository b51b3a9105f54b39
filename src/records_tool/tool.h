// labdesk-records: the owner's account of what the desks left in their data
// files. Lists every record, the stays they make, their sums or a report
// page, or checks that a file holds only whole records. It only ever reads
// the files.
#pragma once

namespace labdesk::records_tool {

// The whole program, from its arguments to its exit status.
int run(int argc, const char* const* argv);

}  // namespace labdesk::records_tool
