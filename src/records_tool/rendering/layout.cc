/*
 * Turns rows of cells into padded table lines or CSV rows and sends them to an Output. For a
 * table, the rows go through fit() before put_head() and put_row(), since the widths gathered
 * there are what the printing pads to. For CSV, put_cell() sends figures out bare and texts
 * through put_field(), one quoting routine that serves the output, a kept string and a raw buffer
 * alike. CsvRows keeps the written start of a row and reuses it while the day, file and room stay
 * the same views.
 */
#include "records_tool/rendering/layout.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "records/decimal.h"

namespace labdesk::records_tool {

// Takes what the constructor's fast path refuses. Only minutes 0 to 9 get a leading zero, so 7 and
// -5 give "7:-5". Two 32-bit figures of at most 11 characters and the colon make 23, which fits
// text_.
void Clock::any_time(std::int32_t hour, std::int32_t minute) {
  append(Decimal(hour).text());
  text_[size_++] = ':';
  if (minute >= 0 && minute <= 9) text_[size_++] = '0';
  append(Decimal(minute).text());
}

void Clock::append(std::string_view part) {
  for (char c : part) text_[size_++] = c;
}

std::string odd_text(const Oddities& odd) {
  std::string said;
  for (auto [is, what] : {std::pair{odd.hour, "hour"}, std::pair{odd.minute, "minute"},
                          std::pair{odd.ends_before_begin, "end before begin"}}) {
    if (!is) continue;
    if (!said.empty()) said += ", ";
    said += what;
  }
  return said;
}

namespace {

void pad(std::string& line, std::size_t columns, std::size_t width) {
  // The test also keeps the unsigned subtraction from wrapping when a cell is wider than its
  // column; such a cell is not cut but pushes the rest of its line right.
  if (columns < width) line.append(width - columns, ' ');
}

void finish(Output& out, std::string& line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  out.put(line);
  out.put('\n');
}

}  // namespace

// Columns past kMostColumns are dropped, which keeps widths_ here and heads in put_head() within
// their arrays.
Table::Table(Columns columns) : columns_(columns.first(std::min(columns.size(), kMostColumns))) {
  for (std::size_t k = 0; k < columns_.size(); ++k) {
    widths_[k] = columns_[k]->head.size();  // heads are ASCII
  }
}

void Table::fit(std::span<const Cell> cells) {
  for (std::size_t k = 0; k < columns_.size() && k < cells.size(); ++k) {
    widths_[k] = std::max(widths_[k], cells[k].columns);
  }
}

void Table::put_row(Output& out, std::span<const Cell> cells, std::string_view after) const {
  std::string line;
  for (std::size_t k = 0; k < columns_.size() && k < cells.size(); ++k) {
    if (k > 0) line += "  ";
    const Cell& cell = cells[k];
    if (columns_[k]->align() == Align::right) pad(line, cell.columns, widths_[k]);
    line += cell.text;
    if (columns_[k]->align() == Align::left) pad(line, cell.columns, widths_[k]);
  }
  if (!after.empty()) {
    line += "  ";
    line += after;
  }
  finish(out, line);
}

void Table::put_head(Output& out) const {
  Cell heads[kMostColumns];
  for (std::size_t k = 0; k < columns_.size(); ++k) heads[k] = Cell(columns_[k]->head);
  put_row(out, std::span<const Cell>(heads, columns_.size()));
}

namespace {

// The bytes that put a CSV field in quotes.
constexpr std::array<bool, 256> kQuoted = [] {
  std::array<bool, 256> quoted{};
  for (unsigned char c : {',', '"', '\r', '\n'}) quoted[c] = true;
  return quoted;
}();

}  // namespace

namespace {

// What a field is written into: the output, or a text kept to be written again.
struct Kept {
  std::string& text;
  void put(char c) { text += c; }
  void put(std::string_view more) { text += more; }
};

template <typename Into>
void put_field(Into& into, std::string_view field, bool apostrophe) {
  // A plain loop over a table: find_first_of would look each byte up in the
  // set with a call.
  bool quoted = false;
  // The cast matters: a UTF-8 byte may be negative as a char and would index before the table.
  for (char c : field) quoted |= kQuoted[static_cast<unsigned char>(c)];
  if (!quoted) {
    if (apostrophe) into.put('\'');
    into.put(field);
    return;
  }
  into.put('"');
  // Inside the quotes, so that it is part of the field: =A,1 becomes "'=A,1".
  if (apostrophe) into.put('\'');
  for (char c : field) {
    if (c == '"') into.put('"');
    into.put(c);
  }
  into.put('"');
}

// A field written into a buffer with room for it.
struct At {
  // A reference to the caller's pointer, so each put() moves that pointer on; put_csv_quoted()
  // relies on this to return the end.
  char*& next;
  void put(char c) { *next++ = c; }
  void put(std::string_view more) {
    std::memcpy(next, more.data(), more.size());
    next += more.size();
  }
};

bool runs_as_formula(std::string_view field) {
  return !field.empty() && csv_in_place::starts_formula(field[0]);
}

// Field `k` of a row of `columns`.
template <typename Into>
void put_cell(Into& into, Columns columns, std::size_t k, std::string_view field, bool raw) {
  // A cell beyond the known columns is treated as text: quoted if needed, but given no apostrophe.
  if (k < columns.size() && columns[k]->kind != Kind::text) {
    into.put(field);  // a figure of ours: nothing to quote, nothing a formula
    return;
  }
  put_field(into, field, !raw && runs_as_formula(field) && k < columns.size() && columns[k]->outside);
}

}  // namespace

void put_csv_field(Output& out, std::string_view field, bool apostrophe) {
  put_field(out, field, apostrophe);
}

// Starts again at `at`, over what put_csv_text() had copied there. At worst each byte is doubled,
// with two quotes and an apostrophe added: 2 * size + 3 bytes.
char* put_csv_quoted(char* at, std::string_view field, bool apostrophe) {
  At into{at};
  put_field(into, field, apostrophe);
  return at;
}

void put_csv_head(Output& out, Columns columns, bool with_room) {
  if (with_room) {
    out.put(column::room.csv);
    out.put(',');
  }
  for (std::size_t k = 0; k < columns.size(); ++k) {
    if (k > 0) out.put(',');
    out.put(columns[k]->csv);
  }
  out.put("\r\n");
}

CsvRows::CsvRows(Output& out, Columns columns, bool raw, bool with_room)
    : out_(out),
      columns_(columns),
      raw_(raw),
      from_first_(columns.size() >= 2 && columns[0] == &column::day && columns[1] == &column::file),
      with_room_(with_room && from_first_) {}

void CsvRows::put_fields(std::span<const Cell> cells, std::size_t from) {
  for (std::size_t k = from; k < cells.size(); ++k) {
    // Tests k, not the first field written, so a row resumed at 2 gets the comma that parts it
    // from the file.
    if (k > 0) out_.put(',');
    put_cell(out_, columns_, k, cells[k].text, raw_);
  }
  out_.put("\r\n");
}

void CsvRows::row(std::span<const Cell> cells) {
  if (!from_first_ || cells.size() < 2) return put_fields(cells, 0);
  put_from(cells[0].text, cells[1].text);
  put_fields(cells, 2);
}

void CsvRows::make_from(std::string_view day, std::string_view file) {
  from_.clear();
  Kept kept{from_};
  if (with_room_) {
    // A column list of its own, so that the room is quoted and guarded as outside text.
    static constexpr const Column* kRoom[] = {&column::room};
    put_cell(kept, kRoom, 0, room_, raw_);
    kept.put(',');
    room_written_ = room_;
  }
  put_cell(kept, columns_, 0, day, raw_);
  kept.put(',');
  put_cell(kept, columns_, 1, file, raw_);
  // Views, not copies: from() compares where they lie, so the caller must keep these texts in
  // place and unchanged while their rows are written.
  day_ = day;
  file_ = file;
}

}  // namespace labdesk::records_tool
