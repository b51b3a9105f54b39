#include "records_tool/listing.h"

#include <cstddef>
#include <string_view>

#include "records/charge.h"
#include "records/decimal.h"

namespace labdesk::records_tool {

namespace {

// A time as H:MM ("9:05", "23:59"); minutes outside 0-9 are printed as they are.
class Clock {
 public:
  Clock(std::int32_t hour, std::int32_t minute) {
    append(Decimal(hour).text());
    text_[size_++] = ':';
    if (minute >= 0 && minute <= 9) text_[size_++] = '0';
    append(Decimal(minute).text());
  }
  std::string_view text() const { return {text_, size_}; }

 private:
  void append(std::string_view part) {
    for (char c : part) text_[size_++] = c;
  }
  char text_[24];
  std::size_t size_ = 0;
};

// An end time of 0:00 is the one a record is appended with before its bill.
bool is_billed(const student& s) { return s.end_hour != 0 || s.end_minute != 0; }

// The columns a terminal shows for UTF-8 text: two for the wide characters of
// East Asian scripts (Han, kana, Hangul, full-width forms), one for the rest.
std::size_t utf8_columns(std::string_view text) {
  std::size_t columns = 0;
  for (std::size_t k = 0; k < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[k]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t j = 1; j < length && k + j < text.size(); ++j) {
      code = (code << 6) | (static_cast<unsigned char>(text[k + j]) & 0x3F);
    }
    bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
                (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
                (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
                (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x20000 && code <= 0x3FFFD);
    columns += wide ? 2 : 1;
    k += length;
  }
  return columns;
}

// One line of the table, built in place so that it can be padded and aligned.
class Line {
 public:
  void left(std::string_view text, std::size_t columns, std::size_t width) {
    put(text);
    pad(columns, width);
  }
  void right(std::string_view text, std::size_t width) {
    pad(text.size(), width);
    put(text);
  }
  void gap() { put("  "); }
  // The line without trailing blanks, and its end.
  void finish(Output& out) {
    while (size_ > 0 && text_[size_ - 1] == ' ') --size_;
    out.put(std::string_view(text_, size_));
    out.put('\n');
    size_ = 0;
  }

 private:
  void put(std::string_view text) {
    for (char c : text) {
      if (size_ < sizeof text_) text_[size_++] = c;
    }
  }
  void pad(std::size_t columns, std::size_t width) {
    for (; columns < width; ++columns) put(" ");
  }
  // Every cell at its widest: texts of 28 bytes grown threefold, numbers of 20.
  char text_[1024];
  std::size_t size_ = 0;
};

constexpr std::size_t kPositionWidth = 5;
constexpr std::size_t kTimeWidth = 6;
constexpr std::size_t kMinutesWidth = 8;
constexpr std::size_t kAmountWidth = 9;

// A text field as it is listed: converted from GBK when asked, and in the table
// with control bytes shown as '?', so that no stored byte can move the cursor,
// break a row or reach the terminal as a command.
struct Cell {
  char text[GbkToUtf8::kMaxGrowth * sizeof(student::name)];
  std::string_view view;
  std::size_t columns;
};

template <std::size_t N>
void fill(Cell& cell, const char (&field)[N], GbkToUtf8* gbk, bool for_table) {
  std::string_view stored = text(field);
  if (gbk != nullptr) {
    cell.view = gbk->convert(stored, cell.text);
  } else {
    for (std::size_t k = 0; k < stored.size(); ++k) cell.text[k] = stored[k];
    cell.view = {cell.text, stored.size()};
  }
  if (for_table) {
    for (std::size_t k = 0; k < cell.view.size(); ++k) {
      unsigned char c = static_cast<unsigned char>(cell.view[k]);
      if (c < 0x20 || c == 0x7F) cell.text[k] = '?';
    }
  }
  cell.columns = gbk != nullptr ? utf8_columns(cell.view) : cell.view.size();
}

// RFC 4180: a field with a comma, a quote or a line end goes in quotes, with
// each quote doubled.
void put_csv_field(Output& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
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

}  // namespace

void Listing::header() {
  if (format_ == Format::csv) {
    out_.put("position,no,class,name,begin,end,minutes,amount\r\n");
    return;
  }
  Line line;
  line.right("#", kPositionWidth);
  line.gap();
  line.left("No", 2, sizeof(student::no));
  line.gap();
  line.left("Class", 5, sizeof(student::klass));
  line.gap();
  line.left("Name", 4, sizeof(student::name));
  line.gap();
  line.right("Begin", kTimeWidth);
  line.gap();
  line.right("End", kTimeWidth);
  line.gap();
  line.right("Minutes", kMinutesWidth);
  line.gap();
  line.right("Amount", kAmountWidth);
  line.finish(out_);
}

void Listing::row(std::int64_t position, const student& s) {
  const bool table = format_ == Format::table;
  Cell no, klass, name;
  fill(no, s.no, gbk_, table);
  fill(klass, s.klass, gbk_, table);
  fill(name, s.name, gbk_, table);
  Decimal place(position);
  Clock begin(s.begin_hour, s.begin_minute);
  Clock end(s.end_hour, s.end_minute);
  Decimal minutes(minutes_used(s));
  Amount amount(minutes_used(s));
  const bool billed = is_billed(s);
  std::string_view end_text = billed ? end.text() : std::string_view();
  std::string_view minutes_text = billed ? minutes.text() : std::string_view();
  std::string_view amount_text = billed ? amount.text() : std::string_view();

  if (!table) {
    for (std::string_view field :
         {place.text(), no.view, klass.view, name.view, begin.text(), end_text, minutes_text}) {
      put_csv_field(out_, field);
      out_.put(',');
    }
    put_csv_field(out_, amount_text);
    out_.put("\r\n");
    return;
  }
  Line line;
  line.right(place.text(), kPositionWidth);
  line.gap();
  line.left(no.view, no.columns, sizeof(student::no));
  line.gap();
  line.left(klass.view, klass.columns, sizeof(student::klass));
  line.gap();
  line.left(name.view, name.columns, sizeof(student::name));
  line.gap();
  line.right(begin.text(), kTimeWidth);
  line.gap();
  line.right(end_text, kTimeWidth);
  line.gap();
  line.right(minutes_text, kMinutesWidth);
  line.gap();
  line.right(amount_text, kAmountWidth);
  line.finish(out_);
}

void Listing::footer(std::int64_t records) {
  if (format_ == Format::csv) return;
  out_.put(Decimal(records).text());
  out_.put(records == 1 ? " record\n" : " records\n");
}

}  // namespace labdesk::records_tool
