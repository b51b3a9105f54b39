// Tests of labdesk-records: The text table: padding by what a terminal shows, widths from the rows.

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
  static constexpr Column kNarrow{"N", "n", Kind::text};
  static constexpr Column kCount{"C", "c", Kind::count};
  static constexpr const Column* kColumns[] = {&kNarrow, &kCount};
  // Columns sized to values of 6 and 4.
  Table table(kColumns);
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
  const Cell empty[2];
  EXPECT_EQ(printed([&](Output& out) { table.put_row(out, empty, "odd: hour"); }),
            std::string(6 + 2 + 4 + 2, ' ') + "odd: hour\n");
}

TEST(Table, AColumnIsAsWideAsItsHeadAndItsWidestValue) {
  static constexpr Column kName{"Name", "name", Kind::text};
  static constexpr Column kCount{"Count", "count", Kind::count};
  static constexpr const Column* kColumns[] = {&kName, &kCount};
  Table table(kColumns);
  const Cell wide[] = {Cell("\xe5\xbc\xa0\xe4\xbc\x9f\xe4\xbc\x9f", 6), Cell("7")};
  const Cell narrow[] = {Cell("Al"), Cell("1234567")};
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

TEST(Summary, AnAverageStayIsOfTheBilledStaysToOneDecimalHalfUp) {
  struct Case {
    std::int64_t billed, minutes;
    std::string_view shown;
  } const cases[] = {{0, 0, ""},     {1, 125, "125.0"}, {2, 125, "62.5"}, {3, 100, "33.3"},
                     {3, 200, "66.7"}, {8, 1, "0.1"},     {20, 1, "0.1"},  {21, 1, "0.0"},
                     {2, -3, "-1.5"}, {4, -1, "-0.3"}};
  for (const Case& c : cases) {
    Totals totals;
    totals.billed = c.billed;
    totals.stays = c.billed + 2;  // unbilled stays have no minutes, and count for nothing
    totals.unbilled = 2;
    totals.minutes = c.minutes;
    EXPECT_EQ(AverageStay(totals).cell().text, c.shown) << c.billed << " " << c.minutes;
  }
}

TEST(Summary, EachScopeIsATableOfItsOwnAsWideAsItsValues) {
  GbkToUtf8 gbk;
  Texts texts(Encoding::automatic, gbk);
  StayBook book;
  book.start_file(0);
  book.add(record_of({"B7", "EE2", "\xe5\xbc\xa0\xe4\xbc\x9f", 9, 5, 11, 40}));  // 155
  book.start_file(1);
  book.add(record_of({"A1", "CS1", "Zoe", 8, 0, 8, 5}));  // 5
  const Files files = files_of({"/home/owner/week/2025-03-10/jifang.txt", "tue/jifang.txt"},
                               {Day{2025, 3, 10}, std::nullopt});
  const std::string table = printed([&](Output& out) {
    print_summary(out, Format::table, SummaryScope::all, texts, book.stays(), summarize(book.stays(), files.size(), nullptr, kClassOfEachStay | kStudentOfEachStay), files);
  });
  EXPECT_EQ(table,
            "In all\n"
            "Stays  Billed  Unbilled  Minutes  Amount  Average minutes\n"
            "    2       2         0      160   16.00             80.0\n"
            "\n"
            "Per day\n"
            "File            Stays  Billed  Unbilled  Minutes  Amount  Students  Average minutes\n"
            "2025-03-10          1       1         0      155   15.50         1            155.0\n"
            "tue/jifang.txt      1       1         0        5    0.50         1              5.0\n"
            "\n"
            "Per class, the most money first\n"
            "Class  Stays  Billed  Unbilled  Minutes  Amount  Share  Students  Average minutes\n"
            "EE2        1       1         0      155   15.50  96.9%         1            155.0\n"
            "CS1        1       1         0        5    0.50   3.1%         1              5.0\n"
            "\n"
            "Per student\n"
            "No  Name  Stays  Billed  Unbilled  Minutes  Amount\n"
            "B7  \xe5\xbc\xa0\xe4\xbc\x9f      1       1         0      155   15.50\n"
            "A1  Zoe       1       1         0        5    0.50\n");
  // One scope alone is its table only: none of the other scopes, and not
  // the title that tells it apart among them.
  const std::pair<SummaryScope, std::string> scopes[] = {{SummaryScope::total, "In all\n"},
                                                        {SummaryScope::day, "Per day\n"},
                                                        {SummaryScope::klass, "Per class, the most money first\n"},
                                                        {SummaryScope::student, "Per student\n"}};
  for (const auto& [one, title] : scopes) {
    const SummaryScope scope = one;  // (clang 14 takes no binding into a lambda)
    SCOPED_TRACE(title);
    const std::size_t from = table.find(title) + title.size();
    const std::size_t to = table.find("\n\n", from);
    const std::string alone = table.substr(from, to == std::string::npos ? std::string::npos : to + 1 - from);
    EXPECT_EQ(printed([&](Output& out) {
                print_summary(out, Format::table, scope, texts, book.stays(), summarize(book.stays(), files.size(), nullptr, kClassOfEachStay | kStudentOfEachStay), files);
              }),
              alone);
  }
  // One scope alone, as CSV takes it: the number and the name apart.
  EXPECT_EQ(printed([&](Output& out) {
              print_summary(out, Format::csv, SummaryScope::student, texts, book.stays(), summarize(book.stays(), files.size(), nullptr, kClassOfEachStay | kStudentOfEachStay), files);
            }),
            "no,name,stays,billed,unbilled,minutes,amount\r\n"
            "B7,\xe5\xbc\xa0\xe4\xbc\x9f,1,1,0,155,15.50\r\n"
            "A1,Zoe,1,1,0,5,0.50\r\n");
  EXPECT_EQ(printed([&](Output& out) {
              print_summary(out, Format::csv, SummaryScope::day, texts, book.stays(), summarize(book.stays(), files.size(), nullptr, kClassOfEachStay | kStudentOfEachStay), files);
            }),
            "day,file,stays,billed,unbilled,minutes,amount,students,average_minutes\r\n"
            "2025-03-10,/home/owner/week/2025-03-10/jifang.txt,1,1,0,155,15.50,1,155.0\r\n"
            ",tue/jifang.txt,1,1,0,5,0.50,1,5.0\r\n");
}

}  // namespace
}  // namespace labdesk::records_tool
