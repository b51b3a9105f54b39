// Noting a student who sits down: number, class, name and begin time go into
// the next free slot of the table.
#pragma once

#include "console/menu.h"

namespace labdesk {

// Menu choice 1: enters a student into the table only.
Flow insert(Console& con);

// Menu choice 6: enters a student and appends the record to the data file.
Flow addstu(Console& con);

}  // namespace labdesk
