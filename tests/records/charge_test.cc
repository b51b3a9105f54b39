// What a stay costs: the minutes between two typed times and their exact price.

#include "records/charge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "record_builder.h"

namespace labdesk {
namespace {

constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

struct Stay {
  std::int32_t begin_hour, begin_minute, end_hour, end_minute;
  std::int64_t minutes;
  const char* amount;
};

TEST(Charge, MinutesAndAmountOfAStay) {
  const Stay stays[] = {
      {8, 30, 10, 5, 95, "9.50"},
      {8, 0, 8, 1, 1, "0.10"},
      {8, 0, 8, 0, 0, "0.00"},
      {10, 0, 9, 55, -5, "-0.50"},
      {10, 0, 9, 59, -1, "-0.10"},
      {8, 0, 8, 75, 75, "7.50"},
      {9, 5, 11, 40, 155, "15.50"},
      {0, 0, 0, 9, 9, "0.90"},
      {0, 0, 0, 10, 10, "1.00"},
      {0, 0, 16, 40, 1000, "100.00"},
      // The widest spans two 32-bit times can make: (2^32 - 1) x 61 minutes.
      {kMin32, kMin32, kMax32, kMax32, 261993004995, "26199300499.50"},
      {kMax32, kMax32, kMin32, kMin32, -261993004995, "-26199300499.50"},
  };
  for (const Stay& stay : stays) {
    const student s = made::record_of({.begin_hour = stay.begin_hour,
                                       .begin_minute = stay.begin_minute,
                                       .end_hour = stay.end_hour,
                                       .end_minute = stay.end_minute});
    SCOPED_TRACE(stay.amount);
    EXPECT_EQ(minutes_used(s), stay.minutes);
    EXPECT_EQ(Amount(minutes_used(s)).text(), stay.amount);
  }
}

TEST(Charge, AmountAtTheEdgesOfSixtyFourBits) {
  EXPECT_EQ(Amount(std::numeric_limits<std::int64_t>::max()).text(), "922337203685477580.70");
  EXPECT_EQ(Amount(std::numeric_limits<std::int64_t>::min()).text(), "-922337203685477580.80");
}

TEST(Charge, OddTimesAtTheirEdges) {
  struct Case {
    std::int32_t begin_hour, begin_minute, end_hour, end_minute;
    bool hour, minute, ends_before_begin;
  };
  const Case cases[] = {
      {0, 0, 23, 59, false, false, false},    // the whole day
      {23, 59, 23, 59, false, false, false},  // an end at the begin is no oddity
      {24, 0, 0, 0, true, false, false},      // hour 24 begins nothing
      {-1, 0, 0, 0, true, false, false},
      {8, 60, 0, 0, false, true, false},
      {8, -1, 0, 0, false, true, false},
      {8, 0, 24, 0, true, false, false},
      {8, 0, 9, 60, false, true, false},
      {8, 0, 7, 59, false, false, true},
      {8, 1, 8, 0, false, false, true},
      {25, 99, 0, 0, true, true, false},
      // An end of 0:00 is no bill, so it is not an end before the begin.
      {8, 0, 0, 0, false, false, false},
      // Billed at a time no clock shows, and before the begin as well.
      {8, 0, -1, 30, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.begin_hour << ":" << c.begin_minute << " to " << c.end_hour
                                    << ":" << c.end_minute);
    const Oddities odd = oddities_of(c.begin_hour, c.begin_minute, c.end_hour, c.end_minute);
    EXPECT_EQ(odd.hour, c.hour);
    EXPECT_EQ(odd.minute, c.minute);
    EXPECT_EQ(odd.ends_before_begin, c.ends_before_begin);
    EXPECT_EQ(odd.any(), c.hour || c.minute || c.ends_before_begin);
  }
}

TEST(Charge, OnlyAnEndOfMidnightIsNoBill) {
  EXPECT_FALSE(is_billed(0, 0));
  EXPECT_TRUE(is_billed(0, 1));
  EXPECT_TRUE(is_billed(1, 0));
  EXPECT_TRUE(is_billed(-1, 0));
}

}  // namespace
}  // namespace labdesk
