// Keeping entered records in the data file, and telling the attendant how it
// went: an empty line when the records are saved, and before it a line naming
// the file and the system's reason when they are not.
#pragma once

#include "console/menu.h"

namespace labdesk {

// Appends slot `slot` to the data file (choice 6, right after the entry; a
// bill, with --save-bills).
void addrecord(Console& con, int slot);

// Menu choice 7: appends every record entered in this run, in slot order,
// each time it is chosen, and returns to the menu without a pause.
Flow addfile(Console& con);

}  // namespace labdesk
