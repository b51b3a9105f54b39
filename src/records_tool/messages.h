// labdesk-records' few messages: each goes out in one write, unbuffered, when
// the statement that makes it ends.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/streams.h"
#include "platform/terminal.h"

namespace labdesk::records_tool {

class Messages {
 public:
  // On a Windows console whose code page is not GBK's, what is UTF-8 in a
  // message is written wide, and the rest (a file's name in the system's code
  // page) as it is.
  explicit Messages(int fd) : out_(fd) {
    if (platform::console_wants_wide(fd)) out_.recode_with(platform::write_wide_to_console);
  }
  Messages(const Messages&) = delete;
  Messages& operator=(const Messages&) = delete;
  Messages& operator<<(std::string_view text) {
    out_.put(text);
    return *this;
  }
  Messages& operator<<(std::int64_t value) {
    out_.put_int(value);
    return *this;
  }
  ~Messages() { out_.flush(); }

 private:
  Output out_;
};

// A message of labdesk-records' own on standard error, after its name.
class Complaint : public Messages {
 public:
  Complaint() : Messages(2) { *this << "labdesk-records: "; }
};

// A file as the messages name it: "-" is standard input.
inline std::string_view name_of(std::string_view file) {
  return file == "-" ? "standard input" : file;
}

}  // namespace labdesk::records_tool
