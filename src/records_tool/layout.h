// The pieces every table and CSV of labdesk-records is made of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/streams.h"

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

// One line of a table, built in place so that it can be padded and aligned.
class Line {
 public:
  // `columns` is what the text takes on a terminal, which for UTF-8 is not
  // its size in bytes.
  void left(std::string_view text, std::size_t columns, std::size_t width);
  void left(std::string_view ascii, std::size_t width) { left(ascii, ascii.size(), width); }
  void right(std::string_view text, std::size_t width);
  void gap() { text_ += "  "; }
  // The line without trailing blanks, and its end.
  void finish(Output& out);

 private:
  std::string text_;
};

// RFC 4180: a field with a comma, a quote or a line end goes in quotes, with
// each quote doubled.
void put_csv_field(Output& out, std::string_view field);

// Fields, then CR LF.
void put_csv_row(Output& out, std::initializer_list<std::string_view> fields);

}  // namespace labdesk::records_tool
