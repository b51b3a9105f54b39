// Tests of labdesk-records: The texts of the records as shown: UTF-8, GBK, control bytes.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "records_tool/helpers.h"
#include "records_tool/reading/gbk.h"
#include "records_tool/reading/texts.h"
#include "records_tool/rendering/rows.h"

namespace labdesk::records_tool {
namespace {

TEST(Texts, WhatIsValidUtf8) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"Zoe", true},
      {"\xe5\xbc\xa0\xe4\xbc\x9f", true},  // 张伟
      {"\xc2\x80", true},
      {"\xc1\xbf", false},  // overlong forms of ASCII
      {"\xc0\x80", false},
      {"\xe0\x9f\xbf", false},  // overlong three bytes
      {"\xe0\xa0\x80", true},
      {"\xed\x9f\xbf", true},
      {"\xed\xa0\x80", false},      // a surrogate
      {"\xf0\x8f\xbf\xbf", false},  // overlong four bytes
      {"\xf0\x90\x80\x80", true},
      {"\xf4\x8f\xbf\xbf", true},   // U+10FFFF
      {"\xf4\x90\x80\x80", false},  // past it
      {"\xf5\x80\x80\x80", false},
      {"\xe5\xbc", false},  // cut off
      {"\x80", false},
      {"\xd5\xc5\xce\xb0", false},  // 张伟 in GBK
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
  }
}

TEST(Texts, AutoKeepsUtf8AndReadsTheRestAsGbk) {
  GbkToUtf8 gbk;
  ASSERT_TRUE(gbk.ready());
  Texts texts(Encoding::automatic, gbk);
  char room[64];
  EXPECT_EQ(texts.decode("\xe5\xbc\xa0\xe4\xbc\x9f", room), "\xe5\xbc\xa0\xe4\xbc\x9f");
  EXPECT_EQ(texts.decode("\xd5\xc5\xce\xb0", room), "\xe5\xbc\xa0\xe4\xbc\x9f");
  EXPECT_EQ(texts.replaced(0), 0u);
  EXPECT_EQ(texts.columns("\xe5\xbc\xa0\xe4\xbc\x9f"), 4u);
  EXPECT_EQ(texts.columns("Zoe"), 3u);
}

TEST(Texts, ATableShowsNoControlCharacter) {
  // C0 and DEL, C1 as UTF-8, and C1 bytes outside UTF-8 (as --encoding=bytes
  // shows them: 0x9B begins a command on an 8-bit terminal) become '?'.
  GbkToUtf8 gbk;
  struct Case {
    Encoding encoding;
    std::string stored, shown;
  };
  const Case cases[] = {
      {Encoding::automatic, "A\x1b[2J", "A?[2J"},
      {Encoding::automatic, "Zoe\x7f", "Zoe?"},
      {Encoding::automatic,
       "\xc2\x9b"
       "2J",
       "?2J"},
      {Encoding::automatic, "\xe5\xbc\xa0\xe4\xbc\x9f",
       "\xe5\xbc\xa0\xe4\xbc\x9f"},  // 张伟 keeps its 0x9F
      {Encoding::bytes,
       "\x9b"
       "2J",
       "?2J"},
      {Encoding::bytes,
       "A\x85"
       "B",
       "A?B"},
      {Encoding::bytes, "\xe5\xbc\xa0\xe4\xbc\x9f", "\xe5\xbc\xa0\xe4\xbc\x9f"},
      {Encoding::bytes, "\xd5\xc5\xce\xb0", "\xd5\xc5\xce\xb0"},  // GBK with no byte below 0xA0
      {Encoding::bytes, "\xc2\xa5", "\xc2\xa5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.stored));
    Texts texts(c.encoding, gbk);
    EXPECT_EQ(ShownText(texts, c.stored, Shown::in_table).cell().text, c.shown);
    EXPECT_EQ(
        ShownText(texts, c.stored, Shown::as_stored).cell().text,
        c.encoding == Encoding::bytes ? c.stored : std::string(texts.decode(c.stored, nullptr)));
  }
}

}  // namespace
}  // namespace labdesk::records_tool
