// labdesk: the front desk of a students' computer room.

#include "console/console.h"
#include "console/menu.h"

namespace {

// Static, not on the stack: the console's buffers are the program's own data.
// At namespace scope it needs no guard, so the program asks nothing of the C++
// runtime library and does not load it.
labdesk::Console console;

}  // namespace

int main() { return labdesk::run_menu(console); }
