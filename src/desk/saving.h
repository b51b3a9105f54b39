// Keeping entered records in the data file, and telling the attendant how it
// went: an empty line when the records are saved, and before it a line naming
// the file and the system's reason when they are not.
#pragma once

#include "console/menu.h"
#include "records/datafile.h"

namespace labdesk {

// Appends slot `slot` to the data file (choice 6, right after the entry).
void addrecord(Console& con, int slot);

// The two halves of addrecord, for a bill with --save-bills, which is
// appended before any of it is printed and told after it: what reached the
// screen is then in the file. Only a wait for another desk is said at once.
AppendResult append_slot(Console& con, int slot);
void report_append(Console& con, const AppendResult& result);

// Menu choice 7: appends every record entered in this run, in slot order,
// each time it is chosen, and returns to the menu without a pause.
Flow addfile(Console& con);

}  // namespace labdesk
