// The account's sums as tables: in all, per date, week, month, room, class
// and student, and a room, class or student by period, each built once as
// rows of typed cells under its columns (layout.h), with its totals row.
// The text table, CSV, the page and the workbook print these tables as they
// are: they neither sum, decode, group, pick periods nor name the columns.
// A column is added to a table here, once, and every printer shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records_tool/account/account.h"
#include "records_tool/account/hours.h"
#include "records_tool/account/periods.h"
#include "records_tool/reading/days.h"
#include "records_tool/reading/texts.h"
#include "records_tool/rendering/formats.h"
#include "records_tool/rendering/layout.h"

namespace labdesk::records_tool {

// One cell, what it holds as its column's kind says: a count, tenths (an
// average), a sum's minutes (money), a share's part of `whole`, a time of
// day (`number` hours, `whole` minutes), a date (its day number) or a text,
// kept in its row's texts as it reads, controls and all. A printer writes
// it its own way. A cell may be of a kind of its own (`form`): a file, or a
// mean of a count or of money over a number of days.
struct Value {
  std::int64_t number = 0, whole = 0;
  // A text kept where it was found (a stay's stored texts, the account's
  // names), as long as the table is; else among its row's texts, at `at`.
  const char* kept = nullptr;
  std::uint32_t at = 0, size = 0;
  // Its copy with each control a '?', if any; or a file's label.
  std::uint32_t masked_at = 0, masked_size = 0;
  std::uint32_t columns = 0;  // what that copy (or the text) takes on a terminal
  bool empty = true;
  bool masked = false;
  // What a table and the page say of an empty key; CSV and the workbook
  // leave it empty.
  enum Unknown : std::uint8_t { unsaid, not_known, none } unknown = unsaid;
  // As its column's kind says; a file, its text the name as given (which CSV
  // and the workbook write) and its label among the row's texts (which a
  // table and the page name it by); or `number` over `whole` days: to one
  // decimal, or in a money column the money of `number` minutes, to the fen.
  enum Form : std::uint8_t { of_column, file, mean } form = of_column;
};

// One row: its cells, a column each, and the texts they hold.
struct Row {
  std::vector<Value> cells;
  std::string texts;
  // Whether its texts typed at the desk are measured for a terminal (their
  // columns) and masked (their controls as '?'), which CSV and the page need not.
  bool measured = true;
  std::string_view text(const Value& value) const {
    return {value.kept != nullptr ? value.kept : texts.data() + value.at, value.size};
  }
  // The text as a table and the workbook show it: controls as '?'.
  std::string_view masked(const Value& value) const {
    return value.masked ? std::string_view(texts.data() + value.masked_at, value.masked_size)
                        : text(value);
  }
  // A file's label.
  std::string_view label(const Value& value) const {
    return {texts.data() + value.masked_at, value.masked_size};
  }
};

// The cells of a row, made in the order of its table's columns.
class RowMaker {
 public:
  explicit RowMaker(Row& row) : row_(row) {}
  RowMaker& count(std::int64_t value);
  RowMaker& money(std::int64_t minutes) { return count(minutes); }
  RowMaker& share(std::int64_t part, std::int64_t whole);
  RowMaker& average(const Totals& totals);  // empty with no billed stay
  RowMaker& date(const std::optional<Day>& day, Value::Unknown unknown = Value::unsaid);
  RowMaker& totals(const Totals& totals);   // the cells of kTotalsColumns
  RowMaker& time(std::int32_t hour, std::int32_t minute);
  // `sum` over `days`, as Value::mean.
  RowMaker& mean(std::int64_t sum, std::int64_t days);
  // The students in the room in an hour from billed stays, and apart (its
  // cell's `whole`) those of stays with no saved bill that came then.
  RowMaker& in_room(std::int64_t billed, std::int64_t came_unbilled);
  // A file: its label and its name as given (kept as long as the table).
  RowMaker& file(std::string_view label, std::string_view name);
  // A text typed at the desk, read as `texts` read its file's texts.
  RowMaker& typed(Texts& texts, std::string_view stored);
  // A text of this tool or a name of its files' (ASCII or UTF-8), kept as
  // long as the table.
  RowMaker& word(std::string_view text, Value::Unknown unknown = Value::unsaid);
  // A text made for this row, copied into it.
  RowMaker& copy(std::string_view text);
  RowMaker& empty() {
    row_.cells.emplace_back();
    return *this;
  }

 private:
  Value& text_cell(std::string_view text, std::size_t columns, bool kept);
  // A cell of two figures: `number` and `whole`.
  Value& figures(std::int64_t number, std::int64_t whole);
  Row& row_;
};

// A table: its columns, its rows, made one at a time as a printer asks for
// them (so that a table of many students takes the memory of one row), the
// row of what they add up to (its first cell the word Total), and whether the
// text table and the page show that row (a table of periods, or a scope by
// periods; CSV never does, the workbook always). A table reads the account it
// was made of while it is printed.
class SumTable {
 public:
  using Make = std::function<void(std::size_t k, RowMaker& row)>;
  SumTable(Columns columns, std::size_t rows, Make make, bool total_shown = false,
           std::size_t dated_by_file = 0)
      : columns_(columns.begin(), columns.end()),
        rows_(rows),
        make_(std::move(make)),
        total_shown_(total_shown),
        dated_by_file_(dated_by_file) {}

  const std::vector<const Column*>& columns() const { return columns_; }
  std::size_t size() const { return rows_; }
  // Row `k`, made anew: it holds until the next row is asked for.
  const Row& row(std::size_t k) const;
  // Whether the rows' texts are to be measured and masked (Row::measured):
  // what the text table and the workbook show of a text.
  void measure(bool measured) const { row_.measured = measured; }
  const Row& total() const { return total_; }
  RowMaker total_maker() { return RowMaker(total_); }
  bool total_shown() const { return total_shown_; }
  // A table of days' files may end with their average day, beneath its
  // total, which the page shows; without, its cells are none.
  const Row& average() const { return average_; }
  RowMaker average_maker() { return RowMaker(average_); }
  // How many columns at its start a text table leaves out: the day, where
  // the file's cell names it by its label.
  std::size_t dated_by_file() const { return dated_by_file_; }
  // Whether a row has a cell for each column: what a printer checks of each
  // before it prints it, and stops at one that has not.
  bool fits(const Row& row) const { return row.cells.size() == columns_.size(); }

 private:
  std::vector<const Column*> columns_;
  std::size_t rows_;
  Make make_;
  bool total_shown_;
  std::size_t dated_by_file_;
  Row total_, average_;
  mutable Row row_;
};

// The tables, as --summary (its scope), the page and the workbook show them;
// a class's and a student's texts are read by `texts`, each group's first
// stay's file's way. `of` counts the students of a sum (without, none are).
SumTable in_all_table(const Summary& summary);
SumTable dates_table(const Summary& summary, const Files& files, const StudentsOfFiles& of);
SumTable periods_table(Period period, const Summary& summary, const Files& files,
                       const StudentsOfFiles* of);
SumTable classes_table(Texts& texts, const Summary& summary);
SumTable students_table(Texts& texts, const Summary& summary);
SumTable scoped_table(SummaryScope scope, SummaryPeriod period, Texts& texts,
                      const Summary& summary, const Files& files);

// Each file's sums, as the workbook's Days sheet has them: its room (of a
// run of several), its day and weekday, its name, its sums, its busiest
// hour, its students and its average stay.
SumTable files_table(const Account& account, const Files& files, const StudentsOfFiles& of);

// Each file's sums, as --summary=day has them of a run of one room: its day
// and file (a text table names it by its label), its sums, its students and
// its average stay.
SumTable file_sums_table(const Summary& summary, const Files& files, const StudentsOfFiles& of);

// The page's days: each file by its label, its weekday, its sums with its
// last whole save beside the unbilled, and its busiest hour; the total, and
// the average day.
SumTable page_days_table(const Account& account, const Files& files);

// The page's students: the kTopStudents with the most minutes, and
// everyone with an unbilled stay, with what those would come to at least
// and the days (the files' labels) they are of.
SumTable top_students_table(Texts& texts, const Account& account);
SumTable unbilled_students_table(Texts& texts, const Account& account, const Files& files);

// The busy hours of `files` (a run's, or one room's of several), from the
// first hour with anyone to the last (a column each, none when no stay shows
// its hours): a row a file, named by its label, each hour's students
// (RowMaker::in_room); its average day beneath, each hour's students over
// the days (means).
SumTable day_hours_table(const Files& files, const std::vector<Hours>& hours);
// The same of a run too long for a row a day: a row a weekday with a file,
// each hour's students on that weekday's average day (the means over its
// dates, one date's rooms' files together); beneath, the average day of all.
SumTable weekday_hours_table(const Files& files, const std::vector<Hours>& hours);
// The hour a column of those tables is of, or -1.
int hour_of(const Column& column);

Period period_of(SummaryPeriod period);

// Where a cell is written: a text table shows a text's controls as '?' and
// says what an empty key is; the page says so too, and keeps the controls
// (it escapes them) and writes money with its unit ("¥12.50"); CSV neither.
enum class Writes { table, csv, page };

// A cell of `row` as written there: its text, or a figure's, made in
// `room` (kWrittenRoom bytes).
inline constexpr std::size_t kWrittenRoom = 48;
Cell written(const Row& row, const Value& value, const Column& column, Writes where, char* room);

// A CSV line of `row` written whole at `at`, its texts from outside guarded
// unless `raw` (as CsvRows writes them); returns where it ends. `at` has
// csv_row_room(row, columns) bytes.
char* put_csv_row(char* at, const Row& row, const std::vector<const Column*>& columns, bool raw);
std::size_t csv_row_room(const Row& row, std::size_t columns);

}  // namespace labdesk::records_tool
