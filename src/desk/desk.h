// The desk: its eight menu choices over a fresh session.
#pragma once

#include "console/console.h"

namespace labdesk {

// Runs one whole desk session on `con`, starting from an empty table, and
// returns the program's exit status (as run_menu in console/menu.h says).
int run_desk(Console& con);

}  // namespace labdesk
