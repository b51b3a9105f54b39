// The records of one run: a fixed table in static storage and its count.
//
// Entered records fill slots 0 to i - 1 in the order of entry. The slot at
// index i, just past them, is the spare slot: lookups and billing load the
// data file's first record into it, and the next entry is made over whatever
// it holds. The table takes at most kMaxEntered records, and has one slot more,
// so the spare slot exists even when the table is full.
#pragma once

#include <cstdint>

#include "records/student.h"

namespace labdesk {

inline constexpr int kMaxEntered = 30;
inline constexpr int kSlots = kMaxEntered + 1;

// Both are defined, with the rest of a session's state, in session.cc.
extern student stu[kSlots];
// The number of records entered in this run. Its short name is the desk's own,
// and it lives in namespace labdesk: a local `int i` anywhere in that namespace
// shadows it, which -Wshadow turns into an error. Name loop counters otherwise.
extern std::int32_t i;

}  // namespace labdesk
