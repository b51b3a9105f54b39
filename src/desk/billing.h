// Billing a student who leaves, at 0.1 per minute.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/console.h"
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

// Menu choice 5: for every slot with the typed number, asks for the end time,
// keeps it in the record and prints the bill. Nothing is removed or marked.
Flow money(Console& con);

}  // namespace labdesk
