// The main menu loop: shows the menu, reads the attendant's choice and runs
// the operation behind it, until the system is closed or the input ends. The
// operations are the caller's: the loop is handed them as a table.
#pragma once

#include <span>
#include <string_view>

#include "console/console.h"

namespace labdesk {

// What an operation tells the menu loop when it returns.
enum class Flow {
  next,         // show the menu again
  quit,         // the attendant closed the system
  input_ended,  // the input ended in the middle of the operation
};

// One entry of the menu: its line in the box, and the operation it runs.
struct Choice {
  std::string_view menu_line;
  Flow (*run)(Console&);
};

// Runs the menu over `choices`, choice n being choices[n - 1], and returns the
// program's exit status (exit_status.h): kStatusDone when an operation closes
// the system or the input ends at the menu; kStatusSessionFailed, with a line
// on standard error, when the input ends in the middle of an operation, or
// standard input could not be read, or standard output could not be written.
// An answer outside 1 to the number of choices shows the menu again.
int run_menu(Console& con, std::span<const Choice> choices);

}  // namespace labdesk
