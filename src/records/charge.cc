#include "records/charge.h"

#include "records/decimal.h"

namespace labdesk {

std::int64_t minutes_between(std::int32_t begin_hour, std::int32_t begin_minute,
                             std::int32_t end_hour, std::int32_t end_minute) {
  return minute_of_day(end_hour, end_minute) - minute_of_day(begin_hour, begin_minute);
}

Oddities oddities_of(std::int32_t begin_hour, std::int32_t begin_minute, std::int32_t end_hour,
                     std::int32_t end_minute) {
  const bool billed = is_billed(end_hour, end_minute);
  Oddities odd;
  odd.hour = !is_clock_hour(begin_hour) || (billed && !is_clock_hour(end_hour));
  odd.minute = !is_clock_minute(begin_minute) || (billed && !is_clock_minute(end_minute));
  odd.ends_before_begin =
      billed && minutes_between(begin_hour, begin_minute, end_hour, end_minute) < 0;
  return odd;
}

// The yuan and the hundredths, printed from the integer itself: exact
// whatever the minutes.
Amount::Amount(std::int64_t minutes) {
  // The magnitude as unsigned, so that even the most negative minutes negate.
  const std::uint64_t magnitude =
      minutes < 0 ? 0 - static_cast<std::uint64_t>(minutes) : static_cast<std::uint64_t>(minutes);
  constexpr std::uint64_t kPerYuan = kMinutesPerYuan;
  const std::uint64_t hundredths = magnitude % kPerYuan * (100 / kPerYuan);
  if (minutes < 0) text_[size_++] = '-';
  const Decimal whole(static_cast<std::int64_t>(magnitude / kPerYuan));
  for (char c : whole.text()) text_[size_++] = c;
  text_[size_++] = '.';
  text_[size_++] = static_cast<char>('0' + hundredths / 10);
  text_[size_++] = static_cast<char>('0' + hundredths % 10);
}

}  // namespace labdesk
