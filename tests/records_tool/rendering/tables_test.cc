// Tests of labdesk-records: the account's tables of typed cells, and the
// text table and CSV that print them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records_tool/helpers.h"
#include "records_tool/rendering/file_labels.h"
#include "records_tool/rendering/listing.h"
#include "records_tool/rendering/tables.h"

namespace labdesk::records_tool {
namespace {

// A cell of each kind, as the text table, CSV and the page write it.
TEST(Tables, EachKindOfCellIsWrittenEachPrintersWay) {
  GbkToUtf8 gbk;
  Texts texts(Encoding::utf8, gbk);
  static constexpr Column kWhen{"When", "when", Kind::time};
  const Column* const columns[] = {&column::stays,  &column::average, &column::amount, &column::share,
                                   &column::monday, &kWhen,           &column::name,   &column::week};
  Totals totals;
  totals.billed = 2;
  totals.minutes = 125;  // 62.5 minutes a billed stay
  Row row;
  RowMaker(row)
      .count(-7)
      .average(totals)
      .money(125)
      .share(1, 8)
      .date(Day{2026, 12, 28})
      .count(9)
      .typed(texts, "A\tB")
      .word("", Value::not_known);
  row.cells[5].whole = 5;  // 9:05
  struct Case {
    Writes where;
    std::vector<std::string> cells;
  };
  for (const Case& c : std::vector<Case>{
           {Writes::table, {"-7", "62.5", "12.50", "12.5%", "2026-12-28", "9:05", "A?B", "not known"}},
           {Writes::csv, {"-7", "62.5", "12.50", "12.5%", "2026-12-28", "9:05", "A\tB", ""}},
           {Writes::page, {"-7", "62.5", "\xC2\xA5" "12.50", "12.5%", "2026-12-28", "9:05", "A\tB", "not known"}},
       }) {
    std::vector<std::string> cells;
    for (std::size_t k = 0; k < std::size(columns); ++k) {
      char room[kWrittenRoom];
      cells.emplace_back(written(row, row.cells[k], *columns[k], c.where, room).text);
    }
    EXPECT_EQ(cells, c.cells) << static_cast<int>(c.where);
  }
  // An average of no billed stay is an empty cell.
  Row none;
  RowMaker(none).average(Totals{});
  char room[kWrittenRoom];
  EXPECT_EQ(written(none, none.cells[0], column::average, Writes::table, room).text, "");
}

// A file is named by its label in a table and on the page, by its name as
// given in CSV (guarded there as a text from outside); a mean of days is to
// one decimal, of money to the fen, rounded half up.
TEST(Tables, AFileAndAMeanOfDaysAreWrittenEachPrintersWay) {
  const Column* const columns[] = {&column::file, &column::stays, &column::amount,
                                   &column::minutes};
  Row row;
  RowMaker(row).file("Mon 11-02", "=days/mon.txt").mean(7, 2).mean(125, 3).mean(1, 3);
  struct Case {
    Writes where;
    std::vector<std::string> cells;
  };
  for (const Case& c : std::vector<Case>{
           {Writes::table, {"Mon 11-02", "3.5", "4.17", "0.3"}},
           {Writes::csv, {"=days/mon.txt", "3.5", "4.17", "0.3"}},
           {Writes::page, {"Mon 11-02", "3.5", "\xC2\xA5" "4.17", "0.3"}},
       }) {
    std::vector<std::string> cells;
    for (std::size_t k = 0; k < std::size(columns); ++k) {
      char room[kWrittenRoom];
      cells.emplace_back(written(row, row.cells[k], *columns[k], c.where, room).text);
    }
    EXPECT_EQ(cells, c.cells) << static_cast<int>(c.where);
  }
  EXPECT_EQ(row.cells[0].columns, 9u);  // a table pads by the label
  const std::vector<const Column*> csv(std::begin(columns), std::end(columns));
  for (const bool raw : {false, true}) {
    std::vector<char> line(csv_row_room(row, csv.size()));
    const char* end = put_csv_row(line.data(), row, csv, raw);
    EXPECT_EQ(std::string(static_cast<const char*>(line.data()), end),
              std::string(raw ? "" : "'") + "=days/mon.txt,3.5,4.17,0.3\r\n");
  }
}

// The written cells of `row` after its key, each as a table writes it; a
// cell of students in the room as "billed+came".
std::vector<std::string> hour_cells(const SumTable& table, const Row& row) {
  std::vector<std::string> cells;
  for (std::size_t k = 1; k < row.cells.size(); ++k) {
    char room[kWrittenRoom];
    const std::string_view shown =
        written(row, row.cells[k], *table.columns()[k], Writes::table, room).text;
    const bool mean = row.cells[k].form == Value::mean;
    cells.push_back(mean ? std::string(shown)
                         : std::string(shown) + '+' + std::to_string(row.cells[k].whole));
  }
  return cells;
}

// The busy hours: a column an hour from the first with anyone to the last;
// a row a file, or a weekday's average day over its dates (two rooms' files
// of one date are one day), and the average day beneath.
TEST(Tables, TheBusyHoursByDayAndByWeekday) {
  std::vector<Hours> hours(3);
  hours[0].billed[9] = 2;
  hours[0].unbilled[11] = 1;
  hours[1].billed[10] = 3;
  hours[2].billed[9] = 1;
  const Day monday{2026, 11, 2}, tuesday{2026, 11, 3};
  const Files files =
      labelled(files_of({"a/2026-11-02.txt", "b/2026-11-02.txt", "a/2026-11-03.txt"},
                        {monday, monday, tuesday}, {"a", "b", "a"}));
  const SumTable days = day_hours_table(files, hours);
  ASSERT_EQ(days.columns().size(), 4u);
  EXPECT_EQ(hour_of(*days.columns()[1]), 9);
  EXPECT_EQ(hour_of(*days.columns()[3]), 11);
  EXPECT_EQ(hour_of(column::file), -1);
  EXPECT_EQ(hour_cells(days, days.row(0)), (std::vector<std::string>{"2+0", "0+0", "0+1"}));
  EXPECT_EQ(hour_cells(days, days.average()), (std::vector<std::string>{"1.0", "1.0", "0.3"}));
  const SumTable weekdays = weekday_hours_table(files, hours);
  ASSERT_EQ(weekdays.size(), 2u);
  char room[kWrittenRoom];
  EXPECT_EQ(written(weekdays.row(0), weekdays.row(0).cells[0], column::weekday, Writes::table, room).text,
            "Mon");
  EXPECT_EQ(hour_cells(weekdays, weekdays.row(0)), (std::vector<std::string>{"2.0", "3.0", "1.0"}));
  EXPECT_EQ(hour_cells(weekdays, weekdays.average()), (std::vector<std::string>{"1.5", "1.5", "0.5"}));
  EXPECT_EQ(day_hours_table(files, std::vector<Hours>(3)).columns().size(), 1u);  // no hour at all
}

// A row short of a cell would put every later cell under another head: the
// printer stops there, and a text table prints nothing.
TEST(Tables, APrinterStopsAtARowShortOfACell) {
  static constexpr const Column* kColumns[] = {&column::week, &column::stays, &column::amount};
  const std::vector<std::string> weeks = {"2026-W45", "2026-W46"};
  SumTable table(kColumns, 2, [&](std::size_t k, RowMaker& row) {
    row.word(weeks[k]).count(3);
    if (k == 0) row.money(600);
  }, true);
  table.total_maker().word("Total").count(6).money(600);
  EXPECT_EQ(printed([&](Output& out) { EXPECT_FALSE(print_table(out, Format::csv, table)); }),
            "week,stays,amount\r\n2026-W45,3,60.00\r\n");
  EXPECT_EQ(printed([&](Output& out) { EXPECT_FALSE(print_table(out, Format::table, table)); }), "");
  SumTable whole(kColumns, 1, [&](std::size_t, RowMaker& row) { row.word(weeks[0]).count(3).money(600); },
                 true);
  whole.total_maker().word("Total").count(3).money(600);
  EXPECT_EQ(printed([&](Output& out) { EXPECT_TRUE(print_table(out, Format::table, whole)); }),
            "Week      Stays  Amount\n2026-W45      3   60.00\nTotal         3   60.00\n");
}

// Each class by week: its students each once a week, whatever else she did.
TEST(Tables, AClassByWeekCountsItsStudentsOnceAWeek) {
  GbkToUtf8 gbk;
  Texts texts(Encoding::utf8, gbk);
  StayBook book;
  const std::vector<std::vector<Typed>> days = {
      {{"A1", "CS1", "Zoe", 8, 0, 9, 0}, {"B2", "CS1", "Bo", 8, 0, 0, 0}},  // Monday of W45
      {{"A1", "CS1", "Zoe", 8, 0, 8, 30}},                                 // its Tuesday
      {{"A1", "CS1", "Zoe", 9, 0, 9, 30}, {"C3", "EE2", "Cy", 9, 0, 10, 0}}};  // W46
  for (std::size_t k = 0; k < days.size(); ++k) {
    book.start_file(static_cast<std::uint32_t>(k));
    for (const Typed& t : days[k]) book.add(record_of(t));
  }
  const Files files =
      labelled(files_of({"a", "b", "c"}, {Day{2026, 11, 2}, Day{2026, 11, 3}, Day{2026, 11, 9}}));
  const Account account = account_of(book, {}, 3, kSums | kOfEachStay | kClassSums, &texts);
  const SumTable table = scoped_table(SummaryScope::klass, SummaryPeriod::week, texts,
                                      account.summary, files);
  EXPECT_EQ(printed([&](Output& out) { print_table(out, Format::csv, table); }),
            "class,week,from,stays,billed,unbilled,minutes,amount,students,average_minutes\r\n"
            "CS1,2026-W45,2026-11-02,3,2,1,90,9.00,2,45.0\r\n"
            "CS1,2026-W46,2026-11-09,1,1,0,30,3.00,1,30.0\r\n"
            "EE2,2026-W46,2026-11-09,1,1,0,60,6.00,1,60.0\r\n");
  // Its total: the three students of the run, each once.
  char room[kWrittenRoom];
  EXPECT_EQ(written(table.total(), table.total().cells[8], column::students, Writes::table, room).text,
            "3");
}

}  // namespace
}  // namespace labdesk::records_tool
