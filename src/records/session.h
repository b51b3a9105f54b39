// All that one desk session keeps from one operation to the next, defined in
// one place and reset by one call: the table and its count (table.h), and
// where this desk's last failed append left records it could not cut back
// (the data file code keeps it, and reads it at the next append).
#pragma once

#include <cstdint>

#include "records/table.h"

namespace labdesk {

// The end of a failed append that its cut-back could not remove. A torn piece
// shows itself to every desk by the file's length; whole records do not, so
// this desk keeps where they lie, and its next append removes them if the
// file still ends with them.
struct LeftBehind {
  bool any = false;
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  std::int64_t from = 0;  // the length the file had before the failed append
  std::int64_t to = 0;    // the length it was left with
};
extern LeftBehind left_behind;

// A fresh session, as at the start of a run: every slot zero-filled, the
// count at 0, and nothing left behind.
void reset_session();

}  // namespace labdesk
