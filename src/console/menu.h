// The desk's main menu loop: shows the menu, reads the attendant's choice and
// runs the operation behind it, until the system is closed or the input ends.
#pragma once

#include "console/console.h"

namespace labdesk {

// Runs one whole desk session on `con`, starting from an empty table, and
// returns the program's exit status: 0 when the attendant closes the system
// or the input ends at the menu; 1, with a line on standard error, when the
// input ends in the middle of an operation, or standard input could not be
// read, or standard output could not be written.
int run_menu(Console& con);

}  // namespace labdesk
