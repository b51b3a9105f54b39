// Tests of labdesk-records: the listing and the summary: what goes through the CSV quoting, the
// summary tables.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "records_tool/helpers.h"
#include "records_tool/rendering/file_labels.h"
#include "records_tool/rendering/layout.h"
#include "records_tool/rendering/listing.h"
#include "records_tool/rendering/rows.h"

namespace labdesk::records_tool {
namespace {

// Checks the exact text that the listing and the summary print, as CSV and as aligned tables. The
// tests that print build a StayBook by hand, calling start_file with a file's index and then add
// for that file's records, so the index must match the file's place in the Files handed to the
// printer. The output is caught by printed and compared whole, so spacing, line ends and row order
// count as much as the figures. The average's rounding is checked apart, straight from Totals.
TEST(Csv, EveryFieldOfAStayGoesThroughTheQuoting) {
  GbkToUtf8 gbk;
  Texts texts(Encoding::bytes, gbk);
  StayBook book;
  book.start_file(0);
  // A comma, a double quote and a line break, one in each text field, since each of them forces
  // quoting. The times give 95 minutes (8:30 to 10:05), which the expected row charges at 9.50.
  book.add(record_of({"A,1", "C\"S", "Zoe\n", 8, 30, 10, 5}));
  book.start_file(1);
  // An end of 0:00 stands for no saved bill: the row leaves end, minutes, amount and ends empty
  // instead of printing zeros, and its status is unbilled.
  book.add(record_of({"B2", "EE2", "Bo", 9, 0, 0, 0}));
  const std::string csv = printed([&](Output& out) {
    print_stays(out, Format::csv, texts, book.stays(),
                labelled(files_of({"mon,1.txt", "2025-03-11 \"2\".txt"},
                                  {std::nullopt, Day{2025, 3, 11}})));
  });
  // Rows end in \r\n, but the line break inside the name stays a bare \n within its quotes. An
  // inner quote is doubled, in file names as in record fields, and a file with no day leaves the
  // first field empty.
  EXPECT_EQ(csv,
            "day,file,no,class,name,begin,end,minutes,amount,copies,status,ends\r\n"
            ",\"mon,1.txt\",\"A,1\",\"C\"\"S\",\"Zoe\n\",8:30,10:05,95,9.50,1,billed,10:05\r\n"
            "2025-03-11,\"2025-03-11 \"\"2\"\".txt\",B2,EE2,Bo,9:00,,,,1,unbilled,\r\n");
}

// With no billed stay the average is blank, not a division by zero. Halves round away from zero on
// both sides: 1/20 is 0.05 and shows 0.1, -1/4 is -0.25 and shows -0.3, while 1/21, just under
// 0.05, shows 0.0.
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
  // The name is six bytes of UTF-8 but two wide characters, filling four columns. The tables below
  // must pad by columns: padded by bytes, the figures after it would not line up with those of
  // Zoe's row.
  book.add(record_of({"B7", "EE2", "\xe5\xbc\xa0\xe4\xbc\x9f", 9, 5, 11, 40}));  // 155
  book.start_file(1);
  book.add(record_of({"A1", "CS1", "Zoe", 8, 0, 8, 5}));  // 5
  // One file with a day and one without: the table labels the first by its day and the second by
  // its path, while the CSV further down gives day and path in fields of their own.
  const Files files =
      labelled(files_of({"/home/owner/week/2025-03-10/jifang.txt", "tue/jifang.txt"},
                        {Day{2025, 3, 10}, std::nullopt}));
  const std::string table = printed([&](Output& out) {
    print_summary(out, Format::table, SummaryScope::all, texts, summarize(book.stays(), files.size(), nullptr, kClassOfEachStay | kStudentOfEachStay), files);
  });
  // The shares are of the 160 minutes' money: 15.50 of 16.00 is 96.875%, shown as 96.9%, and 0.50
  // is 3.125%, shown as 3.1%. Each table sets its own column widths, so the same figure may stand
  // at different places in two tables.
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
    // A blank line parts the tables, so the first one after the title ends this scope's table. The
    // last scope has none after it and runs to the end of the text. The + 1 keeps the newline of
    // the last row and drops the blank line itself.
    const std::size_t to = table.find("\n\n", from);
    const std::string alone = table.substr(from, to == std::string::npos ? std::string::npos : to + 1 - from);
    EXPECT_EQ(printed([&](Output& out) {
                print_summary(out, Format::table, scope, texts, summarize(book.stays(), files.size(), nullptr, kClassOfEachStay | kStudentOfEachStay), files);
              }),
              alone);
  }
  // One scope alone, as CSV takes it: the number and the name apart.
  EXPECT_EQ(printed([&](Output& out) {
              print_summary(out, Format::csv, SummaryScope::student, texts, summarize(book.stays(), files.size(), nullptr, kClassOfEachStay | kStudentOfEachStay), files);
            }),
            "no,name,stays,billed,unbilled,minutes,amount\r\n"
            "B7,\xe5\xbc\xa0\xe4\xbc\x9f,1,1,0,155,15.50\r\n"
            "A1,Zoe,1,1,0,5,0.50\r\n");
  // CSV keeps the whole path even where the day is known, and the undated file's row begins with
  // an empty day.
  EXPECT_EQ(printed([&](Output& out) {
              print_summary(out, Format::csv, SummaryScope::day, texts, summarize(book.stays(), files.size(), nullptr, kClassOfEachStay | kStudentOfEachStay), files);
            }),
            "day,file,stays,billed,unbilled,minutes,amount,students,average_minutes\r\n"
            "2025-03-10,/home/owner/week/2025-03-10/jifang.txt,1,1,0,155,15.50,1,155.0\r\n"
            ",tue/jifang.txt,1,1,0,5,0.50,1,5.0\r\n");
}

}  // namespace
}  // namespace labdesk::records_tool
