// labdesk-records: the owner's account of what the desks left in their data
// files. Lists every record, the stays they make, their sums, a report page
// or a workbook, or checks that a file holds only whole records. It only ever
// reads the files.
#pragma once

namespace labdesk::records_tool {

// The whole program, from its arguments to its exit status.
int run(int argc, const char* const* argv);

// When the program has a console window of its own (started from Explorer),
// waits for a key before the window closes with it, so that what was shown
// can be read. Does nothing otherwise.
void hold_own_window();

}  // namespace labdesk::records_tool
