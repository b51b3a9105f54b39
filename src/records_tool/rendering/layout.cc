#include "records_tool/rendering/layout.h"

#include <algorithm>
#include <array>
#include <utility>

#include "records/decimal.h"

namespace labdesk::records_tool {

Clock::Clock(std::int32_t hour, std::int32_t minute) {
  if (hour >= 0 && hour <= 99 && minute >= 0 && minute <= 59) {
    // A clock's own times, the most of them: no division loop.
    if (hour >= 10) text_[size_++] = static_cast<char>('0' + hour / 10);
    text_[size_++] = static_cast<char>('0' + hour % 10);
    text_[size_++] = ':';
    text_[size_++] = static_cast<char>('0' + minute / 10);
    text_[size_++] = static_cast<char>('0' + minute % 10);
    return;
  }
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
  if (columns < width) line.append(width - columns, ' ');
}

void finish(Output& out, std::string& line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  out.put(line);
  out.put('\n');
}

}  // namespace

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

void put_csv_field(Output& out, std::string_view field, bool apostrophe) {
  // A plain loop over a table: find_first_of would look each byte up in the
  // set with a call.
  bool quoted = false;
  for (char c : field) quoted |= kQuoted[static_cast<unsigned char>(c)];
  if (!quoted) {
    if (apostrophe) out.put('\'');
    out.put(field);
    return;
  }
  out.put('"');
  if (apostrophe) out.put('\'');
  for (char c : field) {
    if (c == '"') out.put('"');
    out.put(c);
  }
  out.put('"');
}

void put_csv_head(Output& out, Columns columns) {
  for (std::size_t k = 0; k < columns.size(); ++k) {
    if (k > 0) out.put(',');
    out.put(columns[k]->csv);
  }
  out.put("\r\n");
}

void put_csv_row(Output& out, Columns columns, std::span<const Cell> cells, bool raw) {
  for (std::size_t k = 0; k < cells.size(); ++k) {
    if (k > 0) out.put(',');
    const std::string_view field = cells[k].text;
    if (k < columns.size() && columns[k]->kind != Kind::text) {
      out.put(field);  // a figure of ours: nothing to quote, nothing a formula
      continue;
    }
    const bool formula =
        !field.empty() && (field[0] == '=' || field[0] == '+' || field[0] == '-' ||
                           field[0] == '@' || field[0] == '\t' || field[0] == '\r');
    put_csv_field(out, field, !raw && formula && k < columns.size() && columns[k]->outside);
  }
  out.put("\r\n");
}

}  // namespace labdesk::records_tool
