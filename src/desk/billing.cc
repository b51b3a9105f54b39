#include "desk/billing.h"

#include "console/dialogue.h"
#include "console/reads.h"
#include "console/screen.h"
#include "desk/asking.h"
#include "desk/saving.h"
#include "desk/settings.h"
#include "records/charge.h"
#include "records/datafile.h"
#include "records/table.h"

namespace labdesk {

namespace {

constexpr std::string_view kPrompt = "please inpu NO:";

void print_bill(Console& con, const student& s) {
  Output& out = con.out;
  out.put("\n\nBegin time is:");
  out.put_int(s.begin_hour);
  out.put(':');
  out.put_int(s.begin_minute);
  out.put("\nYour NO IS:");
  out.put(text(s.no));
  out.put("\nYour CLASS IS:");
  out.put(text(s.klass));
  out.put("\nYour NAME IS:");
  out.put(text(s.name));
  out.put("\nThe money you should is:");
  con.put_currency_sign();
  out.put(Amount(minutes_used(s)).text());
  out.put('\n');
}

}  // namespace

Flow money(Console& con) {
  char key[kKeySize] = {};
  if (!ask_key_loading_spare(con, kPrompt, key)) return Flow::input_ended;
  for (int slot = 0; slot <= i; ++slot) {
    student& s = stu[slot];
    if (text(s.no) != text(key)) continue;
    if (!ask_time(con, "Please input end time:", s.end_hour, s.end_minute)) {
      return Flow::input_ended;
    }
    if (!settings.save_bills) {
      print_bill(con, s);
      continue;
    }
    // The record with its new end, the spare slot's too, as choice 7 would
    // write it, told as choice 6 tells its append. Saved before any of the
    // bill is printed: a desk that waits for the lock, and says so on a
    // terminal, may be closed or killed before the append is done, and a
    // bill on the screen must then be one in the file.
    const AppendResult saved = append_slot(con, slot);
    print_bill(con, s);
    report_append(con, saved);
  }
  waitkey(con);
  clearscreen(con);
  return Flow::next;
}

}  // namespace labdesk
