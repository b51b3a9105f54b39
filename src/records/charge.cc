#include "records/charge.h"

#include "records/decimal.h"

namespace labdesk {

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
