// The three reads of what the attendant types, all from one shared Input:
// whatever a read does not use stays there for the next one, so answers can be
// typed ahead.
//
// White space is space, tab, line feed, carriage return, vertical tab and form
// feed; every other byte, GBK bytes included, is ordinary text.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "console/streams.h"

namespace labdesk {

enum class Read {
  ok,         // a value was read and stored
  refused,    // what was typed does not fit the read; nothing was stored
  holds_nul,  // a word holding a NUL byte, which no text can: nothing was stored
  ended,      // the input ended before an answer
};

// The widest text a read fills: a search key of at most 99 bytes and its NUL.
inline constexpr std::size_t kKeySize = 100;

// Skips white space, then takes an optional sign and decimal digits; the byte
// after them stays unread. Refused when no digit follows, or when the number
// does not fit in 32 bits.
Read readnumber(Input& in, std::int32_t& value);

// Skips white space, then takes every byte up to the next white space, which
// stays unread. Stores the bytes and a NUL at the start of `field` and leaves
// the field's other bytes as they were. Refused, with the field untouched,
// when the word does not fit beside its NUL or holds a NUL byte (it would end
// the text early, or leave it empty). `field` holds at most kKeySize.
Read readword(Input& in, std::span<char> field);

// An hour, a colon right after its digits, and a minute (white space after
// the colon is allowed): 8:30 and 8: 30 both give 8 and 30. Ranges are not
// checked. Both values are stored only when the whole time was read.
Read readtime(Input& in, std::int32_t& hour, std::int32_t& minute);

}  // namespace labdesk
