// Tests of labdesk-records: a CSV text written in place (put_csv_text), which
// copies and looks at a text a word at a time, against what RFC 4180 and the
// formula guard make of it byte by byte: every length a word-wise copy treats
// apart, each kind of byte at each place.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "records_tool/rendering/layout.h"

namespace labdesk::records_tool {
namespace {

// What a field must come out as, one byte at a time.
std::string expected(std::string_view field, bool guarded) {
  bool quoted = false;
  for (char c : field) quoted |= c == ',' || c == '"' || c == '\r' || c == '\n';
  const bool apostrophe =
      guarded && !field.empty() && std::string_view("=+-@\t\r").find(field[0]) != std::string_view::npos;
  std::string written = quoted ? "\"" : "";
  if (apostrophe) written += '\'';
  for (char c : field) {
    if (c == '"') written += '"';
    written += c;
  }
  if (quoted) written += '"';
  return written;
}

// `field` written from a block of exactly its size (so that AddressSanitizer
// sees a read past it) into a room of the size promised, the rest of which
// must be left as it was.
std::string written(std::string_view field, bool guarded) {
  const std::unique_ptr<char[]> from(new char[field.size() + 1]);
  std::memcpy(from.get(), field.data(), field.size());
  const std::size_t room = 2 * field.size() + 3;
  const std::unique_ptr<char[]> into(new char[room + 16]);
  std::memset(into.get(), '#', room + 16);
  const char* end = put_csv_text(into.get(), std::string_view(from.get(), field.size()), guarded);
  const auto size = static_cast<std::size_t>(end - into.get());
  for (std::size_t k = size; k < room + 16; ++k) {
    if (into[k] != '#') ADD_FAILURE() << "a byte written past the field, at " << k;
  }
  return std::string(into.get(), size);
}

TEST(CsvText, EachByteAtEachPlaceOfEachLength) {
  // The bytes that quote, those just beside them or below ',' that do not
  // (the first test of a word lets them through), formula starts, and bytes
  // of GBK and UTF-8 texts.
  const char kinds[] = {',', '"', '\r', '\n', '+', '-', ' ', '!', '#', '\0', '\t', '=', '@', '\'',
                        '0', 'z', '\x7f', '\x80', '\xe5', '\xff'};
  for (std::size_t size = 0; size <= 40; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      for (char kind : kinds) {
        std::string field(size, 'x');
        field[at] = kind;
        for (bool guarded : {false, true}) {
          SCOPED_TRACE(testing::Message() << "size " << size << " at " << at << " byte "
                                          << static_cast<int>(kind) << " guarded " << guarded);
          ASSERT_EQ(written(field, guarded), expected(field, guarded));
        }
      }
    }
    EXPECT_EQ(written(std::string(size, 'x'), true), std::string(size, 'x'));
  }
}

TEST(CsvText, TextsOfManyQuotesAndNone) {
  const std::string cases[] = {"", "\"", "\"\"", ",,,,,,,,,", "a,b", "=SUM(A1)", "-2", "Name42", "S000042",
                               "C02", std::string(28, '"'), "\xe5\x90\x8d\xe5\xad\x97", "x y,z\r\n\"q\""};
  for (const std::string& field : cases) {
    for (bool guarded : {false, true}) {
      SCOPED_TRACE(field);
      EXPECT_EQ(written(field, guarded), expected(field, guarded));
    }
  }
}

}  // namespace
}  // namespace labdesk::records_tool
