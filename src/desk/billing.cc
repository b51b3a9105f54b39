#include "desk/billing.h"

#include "console/reads.h"
#include "console/screen.h"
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
  out.put(con.currency_sign);
  out.put(Amount(minutes_used(s)).text());
  out.put('\n');
}

}  // namespace

// The amount is the minutes divided by ten; printed from the integer itself,
// it is exact whatever the minutes.
Amount::Amount(std::int64_t minutes) {
  // The magnitude as unsigned, so that even the most negative minutes negate.
  std::uint64_t tenths =
      minutes < 0 ? 0 - static_cast<std::uint64_t>(minutes) : static_cast<std::uint64_t>(minutes);
  if (minutes < 0) text_[size_++] = '-';
  const Decimal whole(static_cast<std::int64_t>(tenths / 10));
  for (char c : whole.text()) text_[size_++] = c;
  text_[size_++] = '.';
  text_[size_++] = static_cast<char>('0' + tenths % 10);
  text_[size_++] = '0';
}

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
