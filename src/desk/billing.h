// Billing a student who leaves, at 0.1 per minute.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "records/student.h"

namespace labdesk {

// Minutes from the begin time to the end time, as typed and without wrapping
// past midnight; 64-bit, so that no pair of typed times overflows.
std::int64_t minutes_used(const student& s);

// Menu choice 5: for every slot with the typed number, asks for the end time,
// keeps it in the record and prints the bill. Nothing is removed or marked.
Flow money(Console& con);

}  // namespace labdesk
