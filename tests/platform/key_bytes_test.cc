// How many bytes one key press takes, over every range of lead and trail byte.

#include "platform/key_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace labdesk::platform {
namespace {

struct Case {
  std::string bytes;
  bool utf8;
  std::size_t length;  // kIncomplete when more must come
};

TEST(KeyBytes, LengthOfOneKey) {
  const Case cases[] = {
      {"a", true, 1},
      {"ab", true, 1},
      {"\x7f", true, 1},
      {"\x1b", true, kIncomplete},  // a lone Esc waits for what may follow
      {"\x1bx", true, 2},
      {"\x1bO", true, kIncomplete},
      {"\x1bOP", true, 3},  // F1 as SS3
      {"\x1b[", true, kIncomplete},
      {"\x1b[A", true, 3},     // an arrow
      {"\x1b[15~x", true, 5},  // F5, then ordinary input
      {"\x1b[1;5", true, kIncomplete},
      // UTF-8: two, three and four bytes by the lead byte, cut where a
      // byte cannot go on.
      {"\xc2\xa5", true, 2},
      {"\xdf\xbf", true, 2},
      {"\xc2", true, kIncomplete},
      {"\xc2"
       "a",
       true, 1},
      {"\xe4\xbd\xa0", true, 3},
      {"\xef\xbf\xa5", true, 3},
      {"\xe4\xbd", true, kIncomplete},
      {"\xe4\xbd"
       "a",
       true, 2},
      {"\xf0\x9f\x98\x80", true, 4},
      {"\xf4\x8f\xbf\xbf", true, 4},
      {"\xf0\x9f\x98", true, kIncomplete},
      {"\xc0", true, 1},  // never a lead byte
      {"\xc1", true, 1},
      {"\xf5", true, 1},
      {"\xff", true, 1},
      {"\x80", true, 1},  // a trail byte alone
      // GBK: two bytes after any lead from 0x81 to 0xFE, GB2312's range
      // (0xA1 up) and the extension's below it alike.
      {"\x81\x40", false, 2},
      {"\xa0\xfe", false, 2},
      {"\xa1\xa1", false, 2},
      {"\xa3\xa4", false, 2},
      {"\xfe\xfe", false, 2},
      {"\x81", false, kIncomplete},
      {"\x81\x7f", false, 1},  // 0x7F is no trail byte
      {"\x81\x3f", false, 1},
      {"\x80", false, 1},
      {"\xff", false, 1},
      {"\xc2\xa5", false, 2},  // read as GBK, the same bytes are one character
  };
  for (const Case& c : cases) {
    std::string shown;
    for (unsigned char b : c.bytes) shown += testing::PrintToString(static_cast<int>(b)) + " ";
    SCOPED_TRACE(shown + (c.utf8 ? "UTF-8" : "GBK"));
    EXPECT_EQ(
        key_length(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), c.utf8),
        c.length);
  }
}

}  // namespace
}  // namespace labdesk::platform
