/*
 * Sizes the first key from the buffered bytes alone and keeps no state, so a caller can append
 * input and ask again.
 */
#include "platform/key_bytes.h"

namespace labdesk::platform {

namespace {

bool is_trail_byte(unsigned char c, bool utf8) {
  return utf8 ? c >= 0x80 && c <= 0xBF : c >= 0x40 && c <= 0xFE && c != 0x7F;
}

}  // namespace

std::size_t character_length(unsigned char lead, bool utf8) {
  if (lead < 0x80) return 1;
  if (!utf8) return lead >= 0x81 && lead <= 0xFE ? 2 : 1;
  // C0, C1 and stray trail bytes start no valid character and fall through to 1.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

std::size_t key_length(const unsigned char* bytes, std::size_t n, bool utf8) {
  if (bytes[0] == 0x1b) {
    // A lone Esc also ends here; only the caller's timeout can settle it.
    if (n < 2) return kIncomplete;
    if (bytes[1] == 'O') return n < 3 ? kIncomplete : 3;
    if (bytes[1] != '[') return 2;
    for (std::size_t k = 2; k < n; ++k) {
      if (bytes[k] >= 0x40 && bytes[k] <= 0x7e) return k + 1;  // the final byte
    }
    return kIncomplete;
  }
  const std::size_t length = character_length(bytes[0], utf8);
  for (std::size_t k = 1; k < length; ++k) {
    if (k == n) return kIncomplete;
    // At least 1, so E4 41 in UTF-8 gives 1 and leaves 41 as the next key.
    if (!is_trail_byte(bytes[k], utf8)) return k;
  }
  return length;
}

}  // namespace labdesk::platform
