// Text typed on the desk's console is GBK; a spreadsheet or a Linux terminal
// wants UTF-8.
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
  // off by the field's end, becomes U+FFFD; converting goes on after it.
  std::string_view convert(std::string_view gbk, char* out);

 private:
  void* state_;
  bool ready_;
};

}  // namespace labdesk::records_tool
