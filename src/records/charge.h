// What a stay costs: 0.1 per minute, worked out from the record's begin and
// end times and printed exactly, with no floating point anywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "records/student.h"

namespace labdesk {

// Minutes from the begin time to the end time, as typed and without wrapping
// past midnight; 64-bit, so that no pair of typed times overflows.
std::int64_t minutes_used(const student& s);

// What `minutes` cost at 0.1 per minute, exact to the last digit and with two
// decimals: "15.50", "-0.10", "0.00".
class Amount {
 public:
  explicit Amount(std::int64_t minutes);
  std::string_view text() const { return {text_, size_}; }

 private:
  char text_[24];  // sign, up to 19 digits, point, two decimals
  std::size_t size_ = 0;
};

}  // namespace labdesk
