// Tests of the listing's CSV rows, which copy a plain text a word at a time
// and count the positions up: each text against RFC 4180 and the formula
// guard written out by hand, with each kind of byte at each place of each
// field, and the positions across their carries and gaps.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "records_tool/helpers.h"
#include "records_tool/rendering/file_labels.h"
#include "records_tool/rendering/listing.h"

namespace labdesk::records_tool {
namespace {

// A text as CSV has it, byte by byte: a ' before a formula's first byte
// when guarded, in quotes (each doubled) with a comma, a quote or a line end.
std::string csv_of(std::string_view text, bool guarded) {
  std::string field;
  if (guarded && !text.empty() &&
      std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos) {
    field += '\'';
  }
  field += text;
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return field;
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string text_of(const char* field, std::size_t width) {
  return std::string(field, strnlen(field, width));
}

const unsigned char kKinds[] = {0x01, '\t', '\n', '\r', ' ',  '"',  '\'', '+',  ',',  '-',
                                '.',  '=',  '@',  'z',  0x7F, 0x80, 0x9B, 0xA1, 0xE4, 0xFF};

TEST(ListingCsv, EachTextIsQuotedAndGuardedWhateverByteStandsWhere) {
  GbkToUtf8 gbk;
  const Files files = labelled(files_of({"a.txt"}, {std::nullopt}));
  for (const bool raw : {false, true}) {
    std::vector<student> rows;
    std::string want = "day,file,position,no,class,name,begin,end,minutes,amount\r\n";
    for (unsigned char kind : kKinds) {
      for (std::size_t field = 0; field < 3; ++field) {
        const std::size_t width = kTextFields[field].width;
        for (std::size_t at = 0; at < width; ++at) {
          for (std::size_t nul : {at + 1, width - 1, width}) {
            if (nul < at + 1 || nul > width) continue;
            student s = record_of({"S0001", "C1", "Ann", 9, 5, 10, 7});
            // Bytes after each NUL as a desk leaves them: never shown.
            std::memset(s.no + 6, ',', sizeof s.no - 6);
            char* const text = reinterpret_cast<char*>(&s) + kTextFields[field].at;
            std::memset(text, 'b', width);
            text[at] = static_cast<char>(kind);
            if (nul < width) text[nul] = 0;
            rows.push_back(s);
            want += ",a.txt," + std::to_string(rows.size()) + "," +
                    csv_of(text_of(s.no, 20), !raw) + "," + csv_of(text_of(s.klass, 20), !raw) +
                    "," + csv_of(text_of(s.name, 28), !raw) + ",9:05,10:07,62,6.20\r\n";
          }
        }
      }
    }
    Texts texts(Encoding::bytes, gbk);
    const std::string csv = printed([&](Output& out) {
      Listing listing(out, raw ? Format::csv_raw : Format::csv, texts, files);
      listing.header();
      for (std::size_t k = 0; k < rows.size(); ++k)
        listing.row(0, static_cast<std::int64_t>(k + 1), rows[k]);
    });
    ASSERT_EQ(csv, want) << (raw ? "raw" : "guarded");
  }
}

TEST(ListingCsv, PositionsCountUpAcrossTheirCarriesAndAfterGaps) {
  GbkToUtf8 gbk;
  Texts texts(Encoding::automatic, gbk);
  const Files files = labelled(files_of({"a.txt", "b.txt"}, {std::nullopt, std::nullopt}));
  const student s = record_of({"S1", "C1", "Bo", 8, 0, 0, 0});
  struct Row {
    std::size_t file;
    std::int64_t position;
  };
  std::vector<Row> rows;
  for (std::int64_t p = 1; p <= 1100; ++p) rows.push_back({0, p});
  for (std::int64_t p :
       {std::int64_t{1099999}, std::int64_t{1100000}, std::int64_t{1100001}, std::int64_t{7},
        std::int64_t{8}, std::int64_t{9999999999}, std::int64_t{10000000000}})
    rows.push_back({0, p});
  for (std::int64_t p : {std::int64_t{10000000001}, std::int64_t{1}, std::int64_t{2}})
    rows.push_back({1, p});  // the next file counts anew
  std::string want = "day,file,position,no,class,name,begin,end,minutes,amount\r\n";
  for (const Row& row : rows) {
    want += std::string(",") + (row.file == 0 ? "a.txt," : "b.txt,") +
            std::to_string(row.position) + ",S1,C1,Bo,8:00,,,\r\n";
  }
  const std::string csv = printed([&](Output& out) {
    Listing listing(out, Format::csv, texts, files);
    listing.header();
    for (const Row& row : rows) listing.row(row.file, row.position, s);
  });
  EXPECT_EQ(csv, want);
}

}  // namespace
}  // namespace labdesk::records_tool
