// Tests of labdesk-records: the lines --check writes of each file.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "records_tool/helpers.h"
#include "records_tool/rendering/check.h"

namespace labdesk::records_tool {
namespace {

TEST(Check, ARecordsWarningsAndAFilesLastLine) {
  EXPECT_EQ(printed([](Output& out) {
              check_record(out, "mon", 1, true, record_of({"A1", "CS1", "Zoe", 8, 0, 9, 0}));
              check_record(out, "mon", 2, false, record_of({"A1", "CS1", "Zoe", 8, 0}));
              check_record(out, "mon", 3, true, record_of({"A1", "CS1", "Zoe", 24, 60, 1, 0}));
              check_end(out, "mon", 3, 10, 252);
              check_end(out, "tue", 1, 0, 84);
            }),
            "mon: warning: record 2 at offset 84 is not one a desk could write (each text is one "
            "word, ended by a NUL)\n"
            "mon: warning: record 3 at offset 168 has an odd hour, minute, end before begin\n"
            "mon: 3 whole records, then a torn piece of 10 bytes at offset 252\n"
            "tue: 1 whole record\n");
}

// The times a clock shows pass without a word, at their very edges; a step
// past any edge is told.
TEST(Check, OddTimesAtTheEdgesOfTheClock) {
  struct Case {
    std::int32_t begin_hour, begin_minute, end_hour, end_minute;
    std::string odd;  // empty for none
  };
  const Case cases[] = {
      {0, 0, 23, 59, ""},                       // the first and last minutes
      {23, 59, 0, 0, ""},                       // no bill yet
      {8, 30, 8, 30, ""},                       // ends as it begins
      {24, 0, 0, 0, "hour"},                    // a begin past the day
      {-1, 0, 0, 0, "hour"},                    // and before it
      {8, 0, 24, 0, "hour"},                    // an end past the day
      {8, 0, -1, 0, "hour, end before begin"},  // and before it
      {8, 60, 0, 0, "minute"},                  // a begin's minute past the hour
      {8, -1, 0, 0, "minute"},                  // and before it
      {8, 0, 9, 60, "minute"},                  // an end's minute past the hour
      {8, 1, 8, 0, "end before begin"},         // by a minute
  };
  for (const Case& c : cases) {
    const std::string said = printed([&](Output& out) {
      check_record(
          out, "mon", 1, true,
          record_of({"A1", "CS1", "Zoe", c.begin_hour, c.begin_minute, c.end_hour, c.end_minute}));
    });
    EXPECT_EQ(said,
              c.odd.empty() ? "" : "mon: warning: record 1 at offset 0 has an odd " + c.odd + "\n")
        << c.begin_hour << ":" << c.begin_minute << " to " << c.end_hour << ":" << c.end_minute;
  }
}

}  // namespace
}  // namespace labdesk::records_tool
