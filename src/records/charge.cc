#include "records/charge.h"

#include "records/decimal.h"

namespace labdesk {


Oddities oddities_of(std::int32_t begin_hour, std::int32_t begin_minute, std::int32_t end_hour,
                     std::int32_t end_minute) {
  const bool billed = is_billed(end_hour, end_minute);
  auto bad_hour = [](std::int32_t h) { return h < 0 || h > 23; };
  auto bad_minute = [](std::int32_t m) { return m < 0 || m > 59; };
  Oddities odd;
  odd.hour = bad_hour(begin_hour) || (billed && bad_hour(end_hour));
  odd.minute = bad_minute(begin_minute) || (billed && bad_minute(end_minute));
  odd.ends_before_begin =
      billed && minutes_between(begin_hour, begin_minute, end_hour, end_minute) < 0;
  return odd;
}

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

}  // namespace labdesk
