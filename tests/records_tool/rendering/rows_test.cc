// Tests of labdesk-records: the figures and texts of a row as every format
// shows them.

#include "records_tool/rendering/rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "records_tool/helpers.h"
#include "records_tool/reading/gbk.h"
#include "records_tool/reading/texts.h"

namespace labdesk::records_tool {
namespace {

TEST(Summary, ASharePerCentToOneDecimal) {
  struct Case {
    std::int64_t part, whole;
    std::string_view text;
  };
  const Case cases[] = {{1, 8, "12.5%"},
                        {1, 3, "33.3%"},
                        {2, 3, "66.7%"},
                        {0, 5, "0.0%"},
                        {5, 0, "0.0%"},
                        {7, 7, "100.0%"},
                        {1, 2000, "0.1%"},
                        {1, 2001, "0.0%"},
                        {INT64_MAX, INT64_MAX, "100.0%"},
                        {INT64_MAX / 2, INT64_MAX, "50.0%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.part) + " of " + std::to_string(c.whole));
    EXPECT_EQ(Share(c.part, c.whole).text(), c.text);
  }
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
