/*
 * Builds table lines and CSV rows from ready texts. A table line gathers its padded cells in
 * memory and goes out when finished, while CSV fields are written straight to the output.
 */
#include "records_tool/layout.h"

#include "records/decimal.h"

namespace labdesk::records_tool {

// An hour of 9 and a minute of 5 give "9:05", a minute of 75 gives "9:75". A 32-bit number takes
// at most 11 characters, so two of them and the colon fill at most 23 of the 24 bytes.
Clock::Clock(std::int32_t hour, std::int32_t minute) {
  append(Decimal(hour).text());
  text_[size_++] = ':';
  if (minute >= 0 && minute <= 9) text_[size_++] = '0';
  append(Decimal(minute).text());
}

void Clock::append(std::string_view part) {
  for (char c : part) text_[size_++] = c;
}

// A text wider than its column is kept whole and pushes the rest of the line to the right.
void Line::left(std::string_view text, std::size_t columns, std::size_t width) {
  text_ += text;
  if (columns < width) text_.append(width - columns, ' ');
}

void Line::right(std::string_view text, std::size_t width) {
  if (text.size() < width) text_.append(width - text.size(), ' ');
  text_ += text;
}

void Line::finish(Output& out) {
  while (!text_.empty() && text_.back() == ' ') text_.pop_back();
  out.put(text_);
  out.put('\n');
  text_.clear();
}

void put_csv_field(Output& out, std::string_view field) {
  // A plain loop: find_first_of would look each byte up in the set with a call.
  bool quoted = false;
  for (char c : field) quoted = quoted || c == ',' || c == '"' || c == '\r' || c == '\n';
  if (!quoted) {
    out.put(field);
    return;
  }
  out.put('"');
  for (char c : field) {
    if (c == '"') out.put('"');
    out.put(c);
  }
  out.put('"');
}

void put_csv_row(Output& out, std::initializer_list<std::string_view> fields) {
  bool first = true;
  for (std::string_view field : fields) {
    if (!first) out.put(',');
    put_csv_field(out, field);
    first = false;
  }
  out.put("\r\n");
}

}  // namespace labdesk::records_tool
