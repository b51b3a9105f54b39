// Tests of the word-at-a-time look at stored texts: plain_length against the
// byte-by-byte rule, and the first reading's inline take against its byte by
// byte one, with each kind of byte at each place of a word.

#include "records_tool/reading/plain_texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "records/student.h"
#include "records_tool/reading/data_file.h"

namespace labdesk::records_tool {
namespace {

// The rule, a byte at a time.
std::size_t plain_by_bytes(const unsigned char* field, std::size_t width, unsigned char bound) {
  for (std::size_t k = 0; k < width; ++k) {
    if (field[k] == 0) return k;
    if (field[k] < bound || field[k] >= 0x80) return kNotPlain;
  }
  return width;
}

// Bytes of each kind: the NUL, controls, blanks, CSV's specials, each
// bound and the byte below it, DEL, and bytes past ASCII (a GBK lead, a
// UTF-8 lead, C1).
const unsigned char kKinds[] = {0x00, 0x01, '\t', '\n', '\r', 0x1F, ' ',  '!',  '"',  '+',  ',',
                                '-',  '=',  '@',  'a',  0x7F, 0x80, 0x9B, 0xA1, 0xB0, 0xE4, 0xFF};

template <std::size_t Width, unsigned char Bound>
void check_every_place() {
  // The field, then what follows it in a record: a bound's neighbours and a
  // NUL, which must never be taken for the field's.
  constexpr std::size_t kRead = (Width + 7) / 8 * 8;
  for (unsigned char kind : kKinds) {
    for (std::size_t at = 0; at < Width; ++at) {
      for (std::size_t nul = 0; nul <= Width; ++nul) {  // nul == Width: none
        for (unsigned char after : {static_cast<unsigned char>(0), static_cast<unsigned char>(','),
                                    static_cast<unsigned char>(0xA1)}) {
          unsigned char field[kRead + 8];
          std::memset(field, 'a', sizeof field);
          std::memset(field + Width, after, sizeof field - Width);
          field[at] = kind;
          if (nul < Width) field[nul] = 0;
          char copied[kRead + 8];
          std::memset(copied, '#', sizeof copied);
          const std::size_t want = plain_by_bytes(field, Width, Bound);
          const std::size_t got = plain_length<Width, Bound>(field, copied);
          ASSERT_EQ(got, want) << "width " << Width << " bound " << int{Bound} << " byte "
                               << int{kind} << " at " << at << " NUL at " << nul << " then "
                               << int{after};
          const std::size_t uncopied = plain_length<Width, Bound>(field, nullptr);
          ASSERT_EQ(uncopied, want);
          if (got != kNotPlain) {
            ASSERT_EQ(std::memcmp(copied, field, got), 0) << "byte " << int{kind} << " at " << at;
          }
        }
      }
    }
  }
}

TEST(PlainLength, AgreesWithTheByteByByteRuleForEachByteAtEachPlace) {
  check_every_place<20, '!'>();
  check_every_place<28, '!'>();
  check_every_place<20, '-'>();
  check_every_place<28, '-'>();
  check_every_place<8, '-'>();
  check_every_place<3, '!'>();
}

// A record of three texts, each `fill` with `kind` at `at` and its NUL at `nul`.
std::vector<unsigned char> record_with(unsigned char kind, std::size_t field, std::size_t at,
                                       std::size_t nul) {
  student s{};
  std::memset(&s, 0, sizeof s);
  std::strcpy(s.no, "S0001");
  std::strcpy(s.klass, "C1");
  std::strcpy(s.name, "Ann");
  char* const text = reinterpret_cast<char*>(&s) + kTextFields[field].at;
  std::memset(text, 'b', kTextFields[field].width);
  text[at] = static_cast<char>(kind);
  if (nul < kTextFields[field].width) text[nul] = 0;
  s.begin_hour = 9;
  std::vector<unsigned char> bytes(kRecordSize);
  encode(s, bytes.data());
  return bytes;
}

TEST(FirstReading, TakesEachRecordInlineAsByteByByte) {
  for (unsigned char kind : kKinds) {
    for (std::size_t field = 0; field < 3; ++field) {
      const std::size_t width = kTextFields[field].width;
      for (std::size_t at = 0; at < width; ++at) {
        for (std::size_t nul : {std::size_t{0}, at, at + 1, width - 1, width}) {
          if (nul > width) continue;
          const std::vector<unsigned char> bytes = record_with(kind, field, at, nul);
          FirstReading inline_, by_bytes;
          std::string_view inline_texts[3], byte_texts[3];
          const bool a = inline_.take(bytes.data(), inline_texts);
          const bool b = by_bytes.take_slowly(bytes.data(), byte_texts);
          ASSERT_EQ(a, b) << "byte " << int{kind} << " in field " << field << " at " << at
                          << " NUL at " << nul;
          for (std::size_t k = 0; k < 3; ++k) {
            ASSERT_EQ(inline_texts[k].data(), byte_texts[k].data());
            ASSERT_EQ(inline_texts[k].size(), byte_texts[k].size()) << "field " << k;
          }
          ASSERT_EQ(inline_.records, by_bytes.records);
          ASSERT_EQ(inline_.first_foreign, by_bytes.first_foreign);
          ASSERT_EQ(inline_.any_not_ascii, by_bytes.any_not_ascii);
          ASSERT_EQ(inline_.gbk_texts, by_bytes.gbk_texts);
          ASSERT_EQ(inline_.utf8_texts, by_bytes.utf8_texts);
        }
      }
    }
  }
}

}  // namespace
}  // namespace labdesk::records_tool
