#include "desk/billing.h"

#include "console/reads.h"
#include "console/screen.h"
#include "records/datafile.h"
#include "records/table.h"

namespace labdesk {

namespace {

constexpr std::string_view kPrompt = "please inpu NO:";

// The amount at 0.1 per minute is the minutes divided by ten; printed from the
// integer itself, it is exact to the last digit whatever the minutes.
void put_amount(Output& out, std::int64_t minutes) {
  if (minutes < 0) out.put('-');
  std::int64_t tenths = minutes < 0 ? -minutes : minutes;
  out.put_int(tenths / 10);
  out.put('.');
  out.put(static_cast<char>('0' + tenths % 10));
  out.put('0');
}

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
  out.put(con.currency_sign);
  put_amount(out, minutes_used(s));
  out.put('\n');
}

}  // namespace

std::int64_t minutes_used(const student& s) {
  return (std::int64_t{s.end_hour} - s.begin_hour) * 60 +
         (std::int64_t{s.end_minute} - s.begin_minute);
}

Flow money(Console& con) {
  con.out.put(kPrompt);
  loadspare();
  char key[kKeySize] = {};
  if (!answer_word(con, kPrompt, key)) return Flow::input_ended;
  for (int slot = 0; slot <= i; ++slot) {
    student& s = stu[slot];
    if (text(s.no) != text(key)) continue;
    if (!ask_time(con, "Please input end time:", s.end_hour, s.end_minute)) {
      return Flow::input_ended;
    }
    print_bill(con, s);
  }
  waitkey(con);
  clearscreen(con);
  return Flow::next;
}

}  // namespace labdesk
