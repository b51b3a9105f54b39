#include "desk/desk.h"

#include "console/menu.h"
#include "console/screen.h"
#include "desk/billing.h"
#include "desk/entry.h"
#include "desk/lookups.h"
#include "desk/saving.h"
#include "desk/settings.h"
#include "records/datafile.h"
#include "records/decimal.h"
#include "records/session.h"

namespace labdesk {

Settings settings;

namespace {

// Menu choice 8.
Flow close_system(Console& con) {
  con.out.put("You are going to exit the system\n");
  waitkey(con);
  clearscreen(con);
  return Flow::quit;
}

// Choice n is kChoices[n - 1]; the menu is printed from the same table.
constexpr Choice kChoices[] = {
    {"|   1 Type stu info   |", insert},    {"|   2 serch by stu NO |", findNO},
    {"|   3 serch by CLASS  |", findCLASS}, {"|   4 serch by NAME   |", findNAME},
    {"|   5 Pay Money       |", money},     {"|   6 add student     |", addstu},
    {"|   7 add to file     |", addfile},   {"|   8 Close system    |", close_system},
};

// --resume: the stays with no saved bill, loaded as if entered in this run
// before the menu first shows, and said on standard error.
void resume(Console& con) {
  const ResumeResult resumed = load_unbilled_stays(kMaxEntered - i);
  if (resumed.error != 0) {
    con.tell({"nothing was loaded from ", kDataFile, ": ", append_error_text(resumed.error)});
    return;
  }
  con.tell({"stays with no saved bill in ", kDataFile, ": ", Decimal(resumed.loaded).text(),
            " loaded, ", Decimal(resumed.left_out).text(), " did not fit in the table"});
}

}  // namespace

int run_desk(Console& con) {
  reset_session();
  if (settings.resume) resume(con);
  return run_menu(con, kChoices);
}

}  // namespace labdesk
