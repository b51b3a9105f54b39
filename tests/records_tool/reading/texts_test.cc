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

TEST(Texts, AutoReadsEachTextTheWayItReadsAsAName) {
  // Desks on Windows (GBK) and on Linux (UTF-8) share one file. Each text is
  // read the way that gives a name, not a jumble; a tie the way the file's
  // other texts lean (file 0 to GBK, file 1 to UTF-8, file 2 neither way).
  GbkToUtf8 gbk;
  ASSERT_TRUE(gbk.ready());
  struct Case {
    std::string stored;
    std::optional<Verdict> verdict;  // none for ASCII, which is never converted
    std::string as_gbk_file, as_utf8_file;
  };
  const std::string ab_cyrillic = "\xd0\xb0\xd0\xb2";  // GBK's 邪胁, and UTF-8's ав
  const Case cases[] = {
      {"Zoe", std::nullopt, "Zoe", "Zoe"},
      {"\xd5\xc5\xce\xb0", Verdict::gbk, "张伟", "张伟"},           // GBK only
      {"\xe6\x9d\x8e\xe5\xa8\x9c", Verdict::utf8, "李娜", "李娜"},  // UTF-8 only
      {"\xc2\xbd\xce\xb0", Verdict::gbk, "陆伟", "陆伟"},           // or ½ΰ: a jumble
      {"\xd0\xbb\xc7\xbf", Verdict::gbk, "谢强", "谢强"},           // or лǿ: two scripts
      {"\xe5\xbc\xa0\xe4\xbc\x9f", Verdict::utf8, "张伟", "张伟"},  // or 寮犱紵: rare characters
      {"\xcd\xf5\xa1\xa4\xce\xb0", Verdict::gbk, "王·伟", "王·伟"},
      {"\xe3\x81\x95\xe3\x81\x8f\xe3\x82\x89", Verdict::utf8, "さくら", "さくら"},
      {"\xa4\xb5\xa4\xaf\xa4\xe9", Verdict::gbk, "さくら", "さくら"},
      {"Jos\xc3\xa9", Verdict::utf8, "José", "José"},  // or Jos茅: two scripts
      {"Zo\xc3\xab", Verdict::utf8, "Zoë", "Zoë"},
      {"\xe2\x82\xac\xe2\x82\xac", Verdict::utf8, "€€", "€€"},  // GBK's rows left to users
      // Ties: a name either way, and a jumble either way.
      {ab_cyrillic, Verdict::tie, "邪胁", "ав"},
      {"A\xe2\x91\xa0"
       "B",
       Verdict::tie, "A鈶燘", "A①B"},
      // No character either way: GBK, each byte that starts none a U+FFFD.
      {"\xff\xfe", Verdict::gbk, "\xef\xbf\xbd\xef\xbf\xbd", "\xef\xbf\xbd\xef\xbf\xbd"},
  };
  Texts texts(Encoding::automatic, gbk);
  texts.decide(0, Encoding::gbk, true);
  texts.decide(1, Encoding::utf8, true);
  texts.decide(2, Encoding::automatic, true);
  char room[64];
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.stored));
    if (c.verdict) {
      EXPECT_EQ(verdict_of(c.stored), *c.verdict);
    }
    texts.use_file(0);
    EXPECT_EQ(texts.decode(c.stored, room), c.as_gbk_file);
    texts.use_file(1);
    EXPECT_EQ(texts.decode(c.stored, room), c.as_utf8_file);
    texts.use_file(2);
    EXPECT_EQ(texts.decode(c.stored, room), c.as_utf8_file);
  }
  // The two ties are the guesses of each file.
  EXPECT_EQ(texts.guessed(0), 2u);
  EXPECT_EQ(texts.guessed(1), 2u);
  EXPECT_EQ(texts.replaced(0), 2u);
  EXPECT_EQ(texts.columns("\xe5\xbc\xa0\xe4\xbc\x9f"), 4u);
  EXPECT_EQ(texts.columns("Zoe"), 3u);
}

}  // namespace
}  // namespace labdesk::records_tool
