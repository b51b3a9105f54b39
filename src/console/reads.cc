/*
 * Parses answers a byte at a time, peeking before it advances, so the byte that ends an answer
 * stays in the input for the next read. The caller's variables are written only on `Read::ok`; a
 * refusal may come with part of the line already taken, and dropping the rest is left to the
 * caller.
 */
#include "console/reads.h"

#include <cstring>

#include "records/student.h"

namespace labdesk {

namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

void skip_space(Input& in) {
  while (is_word_space(in.peek())) in.advance();
}

// A sign and digits at the current byte, without skipping anything first.
Read read_integer(Input& in, std::int32_t& value) {
  int c = in.peek();
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    in.advance();
    c = in.peek();
  }
  if (c == Input::kEnd) return Read::ended;
  if (!is_digit(c)) return Read::refused;
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;  // magnitude of INT32_MIN
  std::int64_t magnitude = 0;
  bool too_large = false;
  for (; is_digit(c); c = in.peek()) {
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > kLimit) {
      too_large = true;
      magnitude = kLimit;  // keeps taking the digits without overflowing
    }
    in.advance();
  }
  std::int64_t v = negative ? -magnitude : magnitude;
  // 2147483648 does not exceed `kLimit` and is caught only here, while -2147483648 fits.
  if (too_large || v > INT32_MAX) return Read::refused;
  value = static_cast<std::int32_t>(v);
  return Read::ok;
}

}  // namespace

Read readnumber(Input& in, std::int32_t& value) {
  skip_space(in);
  return read_integer(in, value);
}

Read readword(Input& in, std::span<char> field) {
  skip_space(in);
  if (in.peek() == Input::kEnd) return Read::ended;
  char word[kKeySize];
  // `field` must have 1 to `kKeySize` bytes: an empty one would wrap this limit round, and a
  // larger one would let the loop write past `word`.
  const std::size_t limit = field.size() - 1;  // room for the NUL
  std::size_t length = 0;
  bool nul = false;
  for (int c = in.peek(); c != Input::kEnd && !is_word_space(c); c = in.peek()) {
    if (length < limit) word[length] = static_cast<char>(c);
    nul = nul || c == '\0';
    // Counts on past the limit without storing, so an overlong word is taken whole before it is
    // refused.
    ++length;
    in.advance();
  }
  if (nul) return Read::holds_nul;
  if (length > limit) return Read::refused;
  std::memcpy(field.data(), word, length);
  field[length] = '\0';
  return Read::ok;
}

Read readtime(Input& in, std::int32_t& hour, std::int32_t& minute) {
  std::int32_t h = 0;
  std::int32_t m = 0;
  if (Read r = readnumber(in, h); r != Read::ok) return r;
  int c = in.peek();
  if (c == Input::kEnd) return Read::ended;
  if (c != ':') return Read::refused;
  in.advance();
  // Skips space again, so "8: 30" gives 8 and 30, whereas "8 :30" is refused at the colon test.
  if (Read r = readnumber(in, m); r != Read::ok) return r;
  hour = h;
  minute = m;
  return Read::ok;
}

}  // namespace labdesk
