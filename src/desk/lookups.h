// Looking students up by number, class or name. Every slot from the first
// entered record to the spare slot prints either the record or a line saying
// it is not the one.
#pragma once

#include "console/menu.h"

namespace labdesk {

// Menu choice 2; pauses after every slot, one screen a slot.
Flow findNO(Console& con);
// Menu choice 3; pauses once, after the last slot.
Flow findCLASS(Console& con);
// Menu choice 4; pauses once, after the last slot.
Flow findNAME(Console& con);

}  // namespace labdesk
