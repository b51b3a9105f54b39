#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "records_tool/reading/gbk.h"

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

std::string_view GbkToUtf8::convert(std::string_view gbk, char* out, std::size_t& replaced) {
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
    ++replaced;
    next += 3;
    out_left -= 3;
    ++in;
    --in_left;
  }
  return {out, static_cast<std::size_t>(next - out)};
}

std::size_t write_utf8_as_gbk(int fd, const char* utf8, std::size_t size, int& error) {
  // Not asked for here (platform::console_shows_gbk is false on POSIX), but
  // made so that any terminal could take it: whole characters only.
  iconv_t cd = iconv_open("GBK//TRANSLIT", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    error = platform::write_all(fd, utf8, size);
    return size;
  }
  char* in = const_cast<char*>(utf8);
  std::size_t in_left = size;
  char room[4096];
  error = 0;
  while (in_left > 0 && error == 0) {
    char* next = room;
    std::size_t out_left = sizeof room;
    std::size_t done = iconv(cd, &in, &in_left, &next, &out_left);
    if (next > room) error = platform::write_all(fd, room, static_cast<std::size_t>(next - room));
    if (done != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    if (errno == EINVAL) break;  // a character cut off by the end: the next flush has it
    // A character GBK does not have.
    error = error != 0 ? error : platform::write_all(fd, "?", 1);
    ++in;
    --in_left;
  }
  iconv_close(cd);
  return size - in_left;
}

}  // namespace labdesk::records_tool
