#include "records/charge.h"

#include "records/decimal.h"

namespace labdesk {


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
