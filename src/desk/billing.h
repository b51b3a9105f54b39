// Billing a student who leaves, at 0.1 per minute.
#pragma once

#include "console/menu.h"

namespace labdesk {

// Menu choice 5: for every slot with the typed number, asks for the end time,
// keeps it in the record and prints the bill. Nothing is removed or marked.
Flow money(Console& con);

}  // namespace labdesk
