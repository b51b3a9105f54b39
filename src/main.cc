// labdesk: the front desk of a students' computer room.

#include "console/console.h"
#include "console/menu.h"

int main() {
  // Static, not on the stack: the console's buffers are the program's own data.
  static labdesk::Console console;
  return labdesk::run_menu(console);
}
