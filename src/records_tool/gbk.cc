#include "records_tool/gbk.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace labdesk::records_tool {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

iconv_t as_iconv(void* state) { return static_cast<iconv_t>(state); }

}  // namespace

GbkToUtf8::GbkToUtf8() {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  ready_ = cd != reinterpret_cast<iconv_t>(-1);
  state_ = ready_ ? cd : nullptr;
}

GbkToUtf8::~GbkToUtf8() {
  if (ready_) iconv_close(as_iconv(state_));
}

std::string_view GbkToUtf8::convert(std::string_view gbk, char* out) {
  char* in = const_cast<char*>(gbk.data());
  std::size_t in_left = gbk.size();
  char* next = out;
  std::size_t out_left = gbk.size() * kMaxGrowth;
  iconv(as_iconv(state_), nullptr, nullptr, nullptr, nullptr);
  while (in_left > 0) {
    if (iconv(as_iconv(state_), &in, &in_left, &next, &out_left) != static_cast<std::size_t>(-1)) {
      break;
    }
    if (errno != EILSEQ && errno != EINVAL) break;
    // A byte that does not convert is shown, not dropped: one U+FFFD for it.
    // A GBK character is two bytes and becomes at most three, so the room
    // left always holds the replacement.
    std::memcpy(next, kReplacement, 3);
    next += 3;
    out_left -= 3;
    ++in;
    --in_left;
  }
  return {out, static_cast<std::size_t>(next - out)};
}

}  // namespace labdesk::records_tool
