/*
 * Holds the table and its count, and zeroes both together.
 */
#include "records/table.h"

#include <cstring>

namespace labdesk {

student stu[kSlots];
std::int32_t i = 0;

void reset_table() {
  std::memset(stu, 0, sizeof stu);
  i = 0;
}

}  // namespace labdesk
