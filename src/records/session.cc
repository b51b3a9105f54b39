/*
 * Holds one session's table, count and left-behind range, and resets them together.
 */
#include "records/session.h"

#include <cstring>

namespace labdesk {

student stu[kSlots];
std::int32_t i = 0;
LeftBehind left_behind;

void reset_session() {
  std::memset(stu, 0, sizeof stu);
  i = 0;
  left_behind = LeftBehind{};
}

}  // namespace labdesk
