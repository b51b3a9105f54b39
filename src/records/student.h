// One student's stay at the desk, and the 84 bytes in which the data file
// stores it, with no gaps between fields:
//
//   bytes  field          type
//   0-19   no             text, 20 bytes: the student number as typed
//   20-39  klass          text, 20 bytes: the class as typed
//   40-67  name           text, 28 bytes: the name as typed
//   68-71  begin_hour     signed 32-bit, little-endian
//   72-75  begin_minute   signed 32-bit, little-endian
//   76-79  end_hour       signed 32-bit, little-endian; set by billing
//   80-83  end_minute     signed 32-bit, little-endian; set by billing
//
// In memory the fields sit at the same offsets, but the integers are in the
// machine's own byte order: encode and decode turn one form into the other,
// so the stored bytes are the same on every machine.
//
// A text field ends at its first NUL, or at its width when a stored record has
// none. The bytes after the NUL mean nothing to matching or printing but are
// part of the record: they are kept, and written back, as they stand.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace labdesk {

struct student {
  char no[20];
  char klass[20];
  char name[28];
  std::int32_t begin_hour;
  std::int32_t begin_minute;
  std::int32_t end_hour;
  std::int32_t end_minute;
};

inline constexpr std::size_t kRecordSize = 84;

// Where each field starts in the stored record; encode and decode use these.
namespace stored_at {
inline constexpr std::size_t no = 0;
inline constexpr std::size_t klass = 20;
inline constexpr std::size_t name = 40;
inline constexpr std::size_t begin_hour = 68;
inline constexpr std::size_t begin_minute = 72;
inline constexpr std::size_t end_hour = 76;
inline constexpr std::size_t end_minute = 80;
}  // namespace stored_at

// The stored offsets are also the in-memory ones, so the two forms line up
// field for field and the record has no padding.
static_assert(sizeof(student) == kRecordSize);
static_assert(offsetof(student, no) == stored_at::no);
static_assert(offsetof(student, klass) == stored_at::klass);
static_assert(offsetof(student, name) == stored_at::name);
static_assert(offsetof(student, begin_hour) == stored_at::begin_hour);
static_assert(offsetof(student, begin_minute) == stored_at::begin_minute);
static_assert(offsetof(student, end_hour) == stored_at::end_hour);
static_assert(offsetof(student, end_minute) == stored_at::end_minute);
static_assert(stored_at::end_minute + sizeof(std::int32_t) == kRecordSize);

// The three text fields, as stored: where each begins and how wide it is.
struct TextField {
  std::size_t at;
  std::size_t width;
};
inline constexpr TextField kTextFields[] = {{stored_at::no, sizeof(student::no)},
                                            {stored_at::klass, sizeof(student::klass)},
                                            {stored_at::name, sizeof(student::name)}};

// Whether `c` (a byte, or an end of input below 0) is white space: space,
// tab, LF, VT, FF or CR. It ends a word as the desk reads one, so a stored
// word never holds it.
inline constexpr bool is_word_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The record's bytes as stored, integers little-endian whatever the machine.
void encode(const student& s, unsigned char bytes[kRecordSize]);
student decode(const unsigned char bytes[kRecordSize]);

// A text field's text: up to its NUL, never beyond its width.
// No call: the texts are short, and a call to memchr costs more than
// looking at their few bytes (lookups and bills take several per slot).
// Eight bytes at a time, then byte by byte: a listing looks for the end of
// three texts a record.
template <std::size_t N>
std::string_view text(const char (&field)[N]) {
  std::size_t length = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    for (; length + 8 <= N; length += 8) {
      std::uint64_t chunk;
      std::memcpy(&chunk, field + length, 8);
      // The lowest bit set marks the first NUL.
      const std::uint64_t nul = (chunk - kOnes) & ~chunk & kHighs;
      if (nul != 0) return {field, length + static_cast<std::size_t>(std::countr_zero(nul)) / 8};
    }
  }
  while (length < N && field[length] != '\0') ++length;
  return {field, length};
}

// Whether the kRecordSize bytes at `stored` are a record a desk could have
// written: each text field holds a word as the desk reads one (a byte at
// least, and no white space or NUL), ended by a NUL within its width; what
// follows the NUL may be anything, as a record entered over a loaded one
// keeps those bytes. Every 32-bit hour and minute is one a typed answer can
// give (25:99 and -1:30 among them), so the times never tell. The desk's
// repair, labdesk-records and its --check all judge a file by this.
bool could_be_written_by_a_desk(const unsigned char* stored);

// Whether the `size` bytes at `stored` (fewer than kRecordSize: the torn end
// of a file) could be the start of such a record, as an append cut short
// leaves: each text field they reach holds, as far as they reach, the start
// of a word, ended by a NUL if the field is whole.
bool could_begin_a_desks_record(const unsigned char* stored, std::size_t size);

}  // namespace labdesk
