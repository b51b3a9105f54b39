// Text typed on the desk's console is GBK (code page 936); a spreadsheet, a
// browser or a Linux terminal wants UTF-8. The conversion is the system's:
// iconv on Linux, the code page functions on Windows (gbk_iconv.cc,
// gbk_win32.cc).
#pragma once

#include <cstddef>
#include <string_view>

namespace labdesk::records_tool {

class GbkToUtf8 {
 public:
  // Each byte of a field at most becomes U+FFFD, three bytes in UTF-8.
  static constexpr std::size_t kMaxGrowth = 3;

  GbkToUtf8();
  ~GbkToUtf8();
  GbkToUtf8(const GbkToUtf8&) = delete;
  GbkToUtf8& operator=(const GbkToUtf8&) = delete;

  // False when the system has no GBK converter.
  bool ready() const { return ready_; }

  // Converts `gbk` into `out`, which holds kMaxGrowth bytes for each byte of
  // `gbk`. A byte that starts no GBK character, or the first byte of one cut
  // off by the field's end, becomes U+FFFD, and `replaced` counts it;
  // converting goes on after it.
  std::string_view convert(std::string_view gbk, char* out, std::size_t& replaced);

 private:
  void* state_;
  bool ready_;
};

// An Output::Recoder: writes UTF-8 text to `fd` as GBK, for a console that
// shows GBK. A character GBK does not have is written as '?'.
std::size_t write_utf8_as_gbk(int fd, const char* utf8, std::size_t size, int& error);

}  // namespace labdesk::records_tool
