// How many bytes one key press takes on a terminal that sends bytes: one
// byte, an escape sequence, or one whole character of the terminal's
// encoding. The same on every platform, so that a table of cases can pin it.
#pragma once

#include <cstddef>

namespace labdesk::platform {

// key_length's answer when the key has not fully arrived.
inline constexpr std::size_t kIncomplete = 0;

// How many bytes the character that starts with `lead` takes: in UTF-8 two to
// four by the lead byte; in GBK two after a lead byte 0x81 to 0xFE; else one.
std::size_t character_length(unsigned char lead, bool utf8);

// The length of the key that starts the `n` bytes at `bytes` (n > 0), or
// kIncomplete when it has not fully arrived. A key is one byte, an escape
// sequence (ESC [ ... final, ESC O x, ESC x) or one character of the
// terminal's encoding. A byte that cannot go on the character ends it there.
std::size_t key_length(const unsigned char* bytes, std::size_t n, bool utf8);

}  // namespace labdesk::platform
