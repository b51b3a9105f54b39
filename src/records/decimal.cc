#include "records/decimal.h"

namespace labdesk {

Decimal::Decimal(std::int64_t value) {
  char* first = digits_ + sizeof digits_;
  // Work on the negative side so that the most negative value needs no special case.
  std::int64_t v = value < 0 ? value : -value;
  do {
    *--first = static_cast<char>('0' - v % 10);
    v /= 10;
  } while (v != 0);
  if (value < 0) *--first = '-';
  first_ = first;
}

}  // namespace labdesk
