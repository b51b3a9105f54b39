// Tests of labdesk-records: The text table (padding by what a terminal shows, widths from the
// rows), the clock, and what a CSV field quotes.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records_tool/helpers.h"
#include "records_tool/rendering/layout.h"
#include "records_tool/rendering/listing.h"
#include "records_tool/rendering/rows.h"

namespace labdesk::records_tool {
namespace {

// The hour is never padded and the minute is filled with a zero to two places, where a minus sign
// takes one of them (-5 stays "-5"). Values out of range are shown as stored, not wrapped or
// refused: 7:60 does not become 8:00.
TEST(Clock, ATimeAsHMm) {
  const struct {
    std::int32_t hour, minute;
    const char* shown;
  } cases[] = {{8, 9, "8:09"},    {0, 0, "0:00"},     {23, 59, "23:59"}, {99, 5, "99:05"},
               {100, 9, "100:09"}, {7, 60, "7:60"},    {-1, 5, "-1:05"},  {-3, -5, "-3:-5"},
               {2147483647, 10, "2147483647:10"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(Clock(c.hour, c.minute).text(), c.shown);
  }
}

TEST(Table, ColumnsPadByWhatATerminalShows) {
  // Static, because the constexpr array below holds the addresses of these columns.
  static constexpr Column kNarrow{"N", "n", Kind::text};
  static constexpr Column kCount{"C", "c", Kind::count};
  static constexpr const Column* kColumns[] = {&kNarrow, &kCount};
  // Columns sized to values of 6 and 4.
  Table table(kColumns);
  // The heads are one letter each, so these values alone set the widths. Text stands left and a
  // count right, with two blanks between: "ab" and "7" are parted by 4 + 2 + 3 = 9 blanks.
  const Cell widest[] = {Cell("abcdef"), Cell("1234")};
  table.fit(widest);
  struct Case {
    Cell left, right;
    std::string line;
  };
  const Case cases[] = {
      {Cell("ab"), Cell("7"), "ab         7\n"},
      // Two Chinese characters take four of the six columns.
      {Cell("\xe5\xbc\xa0\xe4\xbc\x9f", 4), Cell("12"),
       "\xe5\xbc\xa0\xe4\xbc\x9f"
       "      12\n"},
      // Too long for its column: nothing is cut, and the next column still
      // stands two blanks off.
      {Cell("abcdefgh"), Cell("12345"), "abcdefgh  12345\n"},
      {Cell(""), Cell(""), "\n"},  // no trailing blanks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Cell cells[] = {c.left, c.right};
    EXPECT_EQ(printed([&](Output& out) { table.put_row(out, cells); }), c.line);
  }
  // With a note after them, empty cells keep their full width, so that notes line up from row to
  // row; without one the blanks are dropped, as in the last case above.
  const Cell empty[2];
  EXPECT_EQ(printed([&](Output& out) { table.put_row(out, empty, "odd: hour"); }),
            std::string(6 + 2 + 4 + 2, ' ') + "odd: hour\n");
}

TEST(Table, AColumnIsAsWideAsItsHeadAndItsWidestValue) {
  static constexpr Column kName{"Name", "name", Kind::text};
  static constexpr Column kCount{"Count", "count", Kind::count};
  static constexpr const Column* kColumns[] = {&kName, &kCount};
  Table table(kColumns);
  // The second argument is the width on a terminal: these three characters are 9 bytes but take 6
  // columns.
  const Cell wide[] = {Cell("\xe5\xbc\xa0\xe4\xbc\x9f\xe4\xbc\x9f", 6), Cell("7")};
  const Cell narrow[] = {Cell("Al"), Cell("1234567")};
  // Both rows are fitted before a line is put, since each holds the widest value of one column: 6
  // for the name, 7 for the count.
  table.fit(wide);
  table.fit(narrow);
  EXPECT_EQ(printed([&](Output& out) {
              table.put_head(out);
              table.put_row(out, wide);
              table.put_row(out, narrow);
            }),
            "Name      Count\n"
            "\xe5\xbc\xa0\xe4\xbc\x9f\xe4\xbc\x9f        7\n"
            "Al      1234567\n");
}

// A comma, a quote or either line end byte puts the field in quotes; a blank or an apostrophe does
// not. Quotes inside are doubled, so a lone one is written as four.
TEST(Csv, FieldsAreQuotedOnlyWhenTheyMustBe) {
  struct Case {
    std::string field, written;
  };
  const Case cases[] = {
      {"", ""},
      {"Zoe", "Zoe"},
      {"a b", "a b"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"a\nb", "\"a\nb\""},
      {"a\rb", "\"a\rb\""},
      {"'=1+1'", "'=1+1'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(printed([&](Output& out) { put_csv_field(out, c.field); }), c.written);
  }
}

}  // namespace
}  // namespace labdesk::records_tool
