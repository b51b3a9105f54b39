// Stored texts looked at eight bytes at a time. Nearly every text a desk
// stores is a few ASCII letters and digits ended by a NUL: such a text is
// found, and copied, a word at a time, and any other left to the byte by
// byte rules that see it whole (words, encodings, CSV quoting).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace labdesk::records_tool {

// What plain_length() says of a text that is not plain.
inline constexpr std::size_t kNotPlain = SIZE_MAX;

// The length of the stored text of `Width` bytes at `field`, up to its NUL
// or its width, when every byte before that is ASCII from `Bound` up (so
// none is a NUL, a control, a blank or past ASCII, nor, with a higher
// bound, punctuation below it); else kNotPlain. The bytes are read in words
// of eight, up to the first multiple of eight at or past `Width`, which
// must be readable (a record's last field ends 16 bytes before the
// record); with `copy_to`, each word read is copied there too, so that as
// many bytes must be free there.
template <std::size_t Width, unsigned char Bound>
[[gnu::always_inline]] inline std::size_t plain_length(const unsigned char* field, char* copy_to) {
  static_assert(Bound > 0 && Bound < 0x80);
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    for (std::size_t at = 0; at < Width; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, field + at, 8);
      if (copy_to != nullptr) std::memcpy(copy_to + at, &word, 8);
      // The bytes below the bound (their subtraction borrows, and a byte
      // that borrows stops the borrow going further) and those past ASCII:
      // the lowest bit set marks the first of them exactly.
      const std::uint64_t others = (((word - kOnes * Bound) & ~word) | word) & kHighs;
      if (others == 0) continue;
      const std::size_t first = at + static_cast<std::size_t>(std::countr_zero(others)) / 8;
      if (first >= Width) return Width;  // none within the field: it has no NUL
      return field[first] == 0 ? first : kNotPlain;
    }
    return Width;
  } else {
    for (std::size_t at = 0; at < Width; ++at) {
      if (field[at] == 0) return at;
      if (field[at] < Bound || field[at] >= 0x80) return kNotPlain;
      if (copy_to != nullptr) copy_to[at] = static_cast<char>(field[at]);
    }
    return Width;
  }
}

}  // namespace labdesk::records_tool
