// labdesk: the front desk of a students' computer room.

#include "console/console.h"
#include "desk/arguments.h"
#include "desk/desk.h"
#include "platform/terminal.h"

namespace {

// Static, not on the stack: the console's buffers are the program's own data.
// At namespace scope it needs no guard, so the program asks nothing of the C++
// runtime library and does not load it.
labdesk::Console console;

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const int status = labdesk::answer_arguments(argc, argv);
    if (status != labdesk::kRunTheDesk) return status;
  }
  labdesk::platform::end_interrupted_with_its_status();
  return labdesk::run_desk(console);
}
