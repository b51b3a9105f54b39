#include <windows.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "records_tool/reading/gbk.h"

namespace labdesk::records_tool {

namespace {

constexpr UINT kGbk = 936;
constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The UTF-8 of one GBK character of one or two bytes, into `out`; 0 when it
// is none.
int convert_one(const char* gbk, int size, char* out) {
  wchar_t wide[2];
  int n = MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, gbk, size, wide, 2);
  if (n <= 0) return 0;
  return WideCharToMultiByte(CP_UTF8, 0, wide, n, out, 8, nullptr, nullptr);
}

}  // namespace

GbkToUtf8::GbkToUtf8() : state_(nullptr), ready_(IsValidCodePage(kGbk) != 0) {}

GbkToUtf8::~GbkToUtf8() = default;

std::string_view GbkToUtf8::convert(std::string_view gbk, char* out, std::size_t& replaced) {
  char* next = out;
  for (std::size_t k = 0; k < gbk.size();) {
    const unsigned char lead = static_cast<unsigned char>(gbk[k]);
    if (lead < 0x80) {
      *next++ = static_cast<char>(lead);
      ++k;
      continue;
    }
    // A lead byte and its trail, converted as one; a byte that makes no
    // character with the next is shown as U+FFFD and converting goes on.
    char utf8[8];
    int n = k + 1 < gbk.size() ? convert_one(gbk.data() + k, 2, utf8) : 0;
    if (n > 0) {
      std::memcpy(next, utf8, static_cast<std::size_t>(n));
      next += n;
      k += 2;
    } else {
      std::memcpy(next, kReplacement, 3);
      next += 3;
      ++replaced;
      ++k;
    }
  }
  return {out, static_cast<std::size_t>(next - out)};
}

std::size_t write_utf8_as_gbk(int fd, const char* utf8, std::size_t size, int& error) {
  // Only whole characters: a lead byte among the last three whose sequence
  // runs past the end waits for the next flush.
  std::size_t whole = size;
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const unsigned char c = static_cast<unsigned char>(utf8[size - back]);
    if (c < 0x80) break;
    if (c >= 0xC0) {
      const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      if (length > back) whole = size - back;
      break;
    }
  }
  std::vector<wchar_t> wide(whole + 1);
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8, static_cast<int>(whole), wide.data(),
                              static_cast<int>(wide.size()));
  std::vector<char> gbk(static_cast<std::size_t>(n) * 2 + 1);
  int m = WideCharToMultiByte(kGbk, 0, wide.data(), n, gbk.data(), static_cast<int>(gbk.size()),
                              "?", nullptr);
  error = m < 0 ? EIO : platform::write_all(fd, gbk.data(), static_cast<std::size_t>(m));
  return whole;
}

}  // namespace labdesk::records_tool
