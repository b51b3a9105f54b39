// A signed decimal integer's text, without leading zeros or spaces, in a
// buffer of its own: what every number the desk and labdesk-records print is
// made of. It stands on nothing but the language, so any layer can use it.
#pragma once

#include <cstdint>
#include <string_view>

namespace labdesk {

class Decimal {
 public:
  explicit Decimal(std::int64_t value);
  std::string_view text() const {
    return {first_, static_cast<std::size_t>(digits_ + sizeof digits_ - first_)};
  }

 private:
  char digits_[20];  // a sign and the 19 digits of the widest 64-bit value
  const char* first_;
};

}  // namespace labdesk
