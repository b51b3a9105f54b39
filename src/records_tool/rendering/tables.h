// The account's sums as tables: in all, per date, week, month, room, class
// and student, and a room, class or student by period, each built once as
// rows of typed cells under its columns (layout.h), with its totals row.
// The text table, CSV, the page and the workbook print these tables as they
// are: they neither sum, decode, group, pick periods nor name the columns.
// A column is added to a table here, once, and every printer shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records_tool/account/account.h"
#include "records_tool/account/periods.h"
#include "records_tool/reading/days.h"
#include "records_tool/reading/texts.h"
#include "records_tool/rendering/formats.h"
#include "records_tool/rendering/layout.h"

namespace labdesk::records_tool {

// One cell, what it holds as its column's kind says: a count, tenths (an
// average), a sum's minutes (money), a share's part of `whole`, a time of
// day (`number` hours, `whole` minutes), a date (its day number) or a text,
// kept in its table's texts as it reads, controls and all. A printer writes
// it its own way.
struct Value {
  std::int64_t number = 0, whole = 0;
  std::uint32_t at = 0, size = 0;  // a text's bytes among the table's texts
  std::uint32_t masked_size = 0;   // its copy with each control a '?', right after it, if any
  std::uint32_t columns = 0;       // what that copy (or the text) takes on a terminal
  bool empty = true;
  bool masked = false;
  // What a table and the page say of an empty key ("not known"); CSV and
  // the workbook leave it empty.
  std::string_view unknown;
};

// A table: its columns, its rows (each a cell a column), the row of what they
// add up to (its first cell the word Total), and whether the text table and
// the page show that row (a table of periods, or a scope by periods; CSV
// never does, the workbook always).
struct SumTable {
  std::vector<const Column*> columns;
  std::vector<std::vector<Value>> rows;
  std::vector<Value> total;
  bool total_shown = false;
  std::string texts;

  std::string_view text(const Value& value) const { return {texts.data() + value.at, value.size}; }
  // The text as a table and the workbook show it: controls as '?'.
  std::string_view masked(const Value& value) const {
    return value.masked ? std::string_view(texts.data() + value.at + value.size, value.masked_size)
                        : text(value);
  }
  // Whether every row, and the total, has a cell for each column: what a
  // printer checks before it prints.
  bool whole() const;
};

// The cells of a row, made in the order of its table's columns.
class RowMaker {
 public:
  explicit RowMaker(SumTable& table) : table_(table) {}
  RowMaker& count(std::int64_t value);
  RowMaker& money(std::int64_t minutes);
  RowMaker& share(std::int64_t part, std::int64_t whole);
  RowMaker& average(const Totals& totals);  // empty with no billed stay
  RowMaker& date(const std::optional<Day>& day, std::string_view unknown = {});
  RowMaker& totals(const Totals& totals);   // the cells of kTotalsColumns
  // A text typed at the desk, read as `texts` read its file's texts.
  RowMaker& typed(Texts& texts, std::string_view stored);
  // A text of this tool or a name of its files' (ASCII or UTF-8).
  RowMaker& word(std::string_view text, std::string_view unknown = {});
  RowMaker& empty() {
    row_.emplace_back();
    return *this;
  }
  void add() { table_.rows.push_back(std::move(row_)); }
  void add_total() { table_.total = std::move(row_); }

 private:
  Value& text_cell(std::string_view text, std::size_t columns);
  SumTable& table_;
  std::vector<Value> row_;
};

// The tables, as --summary (its scope), the page and the workbook show them;
// a class's and a student's texts are read by `texts`, each group's first
// stay's file's way. `of` counts the students of a sum (without, none are).
SumTable in_all_table(const Summary& summary);
SumTable dates_table(const Summary& summary, const Files& files, const StudentsOfStays& of);
SumTable periods_table(Period period, const Summary& summary, const Files& files,
                       const StudentsOfStays* of);
SumTable classes_table(Texts& texts, const Summary& summary);
SumTable students_table(Texts& texts, const Summary& summary);
SumTable scoped_table(SummaryScope scope, SummaryPeriod period, Texts& texts,
                      const std::vector<Stay>& stays, const Summary& summary, const Files& files);

Period period_of(SummaryPeriod period);

// Where a cell is written: a text table shows a text's controls as '?' and
// says what an empty key is; the page says so too, and keeps the controls
// (it escapes them) and writes money with its unit ("¥12.50"); CSV neither.
enum class Writes { table, csv, page };

// A cell as written there: its text, or a figure's, made in `room` (48
// bytes).
Cell written(const SumTable& table, const Value& value, const Column& column, Writes where,
             char* room);

}  // namespace labdesk::records_tool
