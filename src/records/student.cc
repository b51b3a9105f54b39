/*
 * Turns a record into its stored bytes and back, and judges whether stored bytes could come from a
 * desk. encode and decode copy the text fields at full width, so the bytes after a NUL survive a
 * round trip, and neither checks what it copies. The two judging functions look at the text fields
 * alone.
 */
#include "records/student.h"

#include <cstring>

namespace labdesk {

namespace {

void put_le32(unsigned char* at, std::int32_t value) {
  // Unsigned, so that shifting a negative value is plain bit work: 258 is stored as 2, 1, 0, 0,
  // and -1 as four bytes of 255.
  auto u = static_cast<std::uint32_t>(value);
  for (int k = 0; k < 4; ++k) at[k] = static_cast<unsigned char>(u >> (8 * k));
}

std::int32_t get_le32(const unsigned char* at) {
  std::uint32_t u = 0;
  // Widened before the shift: a byte of 128 or more moved up by 24 would not fit a signed int.
  for (int k = 0; k < 4; ++k) u |= std::uint32_t{at[k]} << (8 * k);
  return static_cast<std::int32_t>(u);
}

// A word of a field of `width` bytes at `at`, as the desk stores one.
bool holds_a_word(const unsigned char* at, std::size_t width) {
  std::size_t length = 0;
  for (; length < width && at[length] != 0; ++length) {
    if (is_word_space(at[length])) return false;
  }
  return length > 0 && length < width;
}

// Of a field of `width` bytes at `at`, the first `present` (fewer than
// `width`): the start of a word as the desk stores one.
bool begins_a_word(const unsigned char* at, std::size_t present) {
  std::size_t length = 0;
  for (; length < present && at[length] != 0; ++length) {
    if (is_word_space(at[length])) return false;
  }
  return length > 0;
}

}  // namespace

bool could_be_written_by_a_desk(const unsigned char* stored) {
  for (const auto& [start, width] : kTextFields) {
    if (!holds_a_word(stored + start, width)) return false;
  }
  return true;
}

bool could_begin_a_desks_record(const unsigned char* stored, std::size_t size) {
  for (const auto& [start, width] : kTextFields) {
    // Fields the bytes do not reach cannot fail. With 30 bytes, no is whole and needs its NUL,
    // klass has 10 bytes and may lack one, and name is not looked at; with 0 bytes the answer is
    // true.
    if (size <= start) break;
    const bool reached = size - start >= width;
    if (reached ? !holds_a_word(stored + start, width)
                : !begins_a_word(stored + start, size - start)) {
      return false;
    }
  }
  return true;
}

void encode(const student& s, unsigned char bytes[kRecordSize]) {
  std::memcpy(bytes + stored_at::no, s.no, sizeof s.no);
  std::memcpy(bytes + stored_at::klass, s.klass, sizeof s.klass);
  std::memcpy(bytes + stored_at::name, s.name, sizeof s.name);
  put_le32(bytes + stored_at::begin_hour, s.begin_hour);
  put_le32(bytes + stored_at::begin_minute, s.begin_minute);
  put_le32(bytes + stored_at::end_hour, s.end_hour);
  put_le32(bytes + stored_at::end_minute, s.end_minute);
}

student decode(const unsigned char bytes[kRecordSize]) {
  student s;
  std::memcpy(s.no, bytes + stored_at::no, sizeof s.no);
  std::memcpy(s.klass, bytes + stored_at::klass, sizeof s.klass);
  std::memcpy(s.name, bytes + stored_at::name, sizeof s.name);
  s.begin_hour = get_le32(bytes + stored_at::begin_hour);
  s.begin_minute = get_le32(bytes + stored_at::begin_minute);
  s.end_hour = get_le32(bytes + stored_at::end_hour);
  s.end_minute = get_le32(bytes + stored_at::end_minute);
  return s;
}

}  // namespace labdesk
