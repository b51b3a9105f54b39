// The pieces every table, CSV and page of labdesk-records is made of: the
// columns, each described once, and a row of cells rendered as a padded
// table line or a CSV row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/streams.h"
#include "records/charge.h"
#include "records/student.h"

namespace labdesk::records_tool {

// A time as H:MM ("9:05", "23:59"); minutes outside 0-9 are printed as they are.
class Clock {
 public:
  Clock(std::int32_t hour, std::int32_t minute);
  std::string_view text() const { return {text_, size_}; }

 private:
  void append(std::string_view part);
  char text_[24];
  std::size_t size_ = 0;
};

// "hour, minute, end before begin", as many as there are.
std::string odd_text(const Oddities& odd);

enum class Align { left, right };

// One column: its head in a table and on the page, its name in a CSV header,
// how a table aligns it, and how many terminal columns a table gives it.
struct Column {
  std::string_view head;
  std::string_view csv;
  Align align;
  std::size_t width;
  // Outside input: typed at the desk, or a file's name. A spreadsheet runs a
  // cell that begins with = + - @, a tab or a CR as a formula (=HYPERLINK,
  // =WEBSERVICE), so CSV guards such a text.
  bool outside = false;
};

namespace column {
inline constexpr Column file{"File", "file", Align::left, 12, true};
inline constexpr Column position{"#", "position", Align::right, 5};
inline constexpr Column no{"No", "no", Align::left, sizeof(student::no), true};
inline constexpr Column klass{"Class", "class", Align::left, sizeof(student::klass), true};
inline constexpr Column name{"Name", "name", Align::left, sizeof(student::name), true};
inline constexpr Column begin{"Begin", "begin", Align::right, 6};
inline constexpr Column end{"End", "end", Align::right, 6};
inline constexpr Column minutes{"Minutes", "minutes", Align::right, 8};
inline constexpr Column amount{"Amount", "amount", Align::right, 9};
inline constexpr Column copies{"Copies", "copies", Align::right, 6};
inline constexpr Column status{"Status", "status", Align::left, 9};
// Every end the stay's copies carry, in file order.
inline constexpr Column ends{"Ends", "ends", Align::left, 0};
inline constexpr Column scope{"Scope", "scope", Align::left, 7};
// A summary line's subject: a file, a class, or a student's number and name.
inline constexpr Column subject{"Name", "name", Align::left,
                                sizeof(student::no) + 1 + sizeof(student::name), true};
inline constexpr Column stays{"Stays", "stays", Align::right, 8};
inline constexpr Column billed{"Billed", "billed", Align::right, 8};
inline constexpr Column unbilled{"Unbilled", "unbilled", Align::right, 8};
}  // namespace column

// The columns of each output, in order. The file comes first where there is
// one; a table of one file leaves it out.
using Columns = std::span<const Column* const>;
inline constexpr const Column* kRecordColumns[] = {
    &column::file,  &column::position, &column::no,      &column::klass, &column::name,
    &column::begin, &column::end,      &column::minutes, &column::amount};
inline constexpr const Column* kStayColumns[] = {
    &column::file, &column::no,      &column::klass,  &column::name,   &column::begin,
    &column::end,  &column::minutes, &column::amount, &column::copies, &column::status};
// The CSV of the stays keeps every end too.
inline constexpr const Column* kStayCsvColumns[] = {
    &column::file,   &column::no,     &column::klass,   &column::name,
    &column::begin,  &column::end,    &column::minutes, &column::amount,
    &column::copies, &column::status, &column::ends};
inline constexpr const Column* kSummaryColumns[] = {
    &column::scope,    &column::subject, &column::stays, &column::billed,
    &column::unbilled, &column::minutes, &column::amount};

// `columns` without its first, the file, unless `with_file`.
inline Columns with_file_or_not(Columns columns, bool with_file) {
  return with_file ? columns : columns.subspan(1);
}

// A cell's text, and the columns it takes on a terminal (for UTF-8 text not
// its size in bytes).
struct Cell {
  std::string_view text;
  std::size_t columns;
  Cell(std::string_view ascii = {}) : text(ascii), columns(ascii.size()) {}  // NOLINT: implicit
  Cell(std::string_view shown, std::size_t shown_columns) : text(shown), columns(shown_columns) {}
};

// The heads of `columns` as a table's first line.
void put_table_head(Output& out, Columns columns);
// One line of a table: each cell padded to its column's width, two blanks
// between columns, `after` (if any) behind the last, and no trailing blanks.
void put_table_row(Output& out, Columns columns, std::span<const Cell> cells,
                   std::string_view after = {});

// RFC 4180: a field with a comma, a quote or a line end goes in quotes, with
// each quote doubled; `apostrophe` puts a ' before the text.
void put_csv_field(Output& out, std::string_view field, bool apostrophe = false);
// The CSV names of `columns`, then CR LF.
void put_csv_head(Output& out, Columns columns);
// Fields in the order of `columns`, then CR LF; a text from outside that a
// spreadsheet would run as a formula gets a ' before it, unless `raw`.
void put_csv_row(Output& out, Columns columns, std::span<const Cell> cells, bool raw);

}  // namespace labdesk::records_tool
