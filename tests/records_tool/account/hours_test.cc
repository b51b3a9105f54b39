// Tests of labdesk-records: The hours of the day the stays fill, and the busiest.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "records_tool/helpers.h"
#include "records_tool/account/hours.h"
#include "records_tool/account/stays.h"
#include "records_tool/rendering/rows.h"

namespace labdesk::records_tool {
namespace {

TEST(Hours, AStayCountsInTheHoursItWasInTheRoom) {
  struct Case {
    Typed stay;
    std::vector<int> billed, unbilled;  // the hours it counts in
  };
  const Case cases[] = {
      {{"A1", "CS1", "Zoe", 8, 30, 10, 0}, {8, 9}, {}},  // not 10: it left at 10:00
      {{"A1", "CS1", "Zoe", 8, 30, 10, 1}, {8, 9, 10}, {}},
      {{"B2", "CS1", "Bo", 9, 0, 9, 0}, {9}, {}},  // no minutes: the hour it came
      {{"B2", "CS1", "Bo", 23, 0, 23, 59}, {23}, {}},
      {{"B2", "CS1", "Bo", 14, 20, 0, 0}, {}, {14}},  // no saved bill: where it began
      {{"B2", "CS1", "Bo", 25, 0, 26, 0}, {}, {}},    // odd: nowhere
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stay.begin_hour) + ":" + std::to_string(c.stay.begin_minute));
    StayBook book;
    book.start_file(0);
    book.add(record_of(c.stay));
    Hours hours;
    hours.add(book.stays().front());
    std::vector<int> billed, unbilled;
    for (int hour = 0; hour < 24; ++hour) {
      if (hours.billed[static_cast<std::size_t>(hour)] == 1) billed.push_back(hour);
      if (hours.unbilled[static_cast<std::size_t>(hour)] == 1) unbilled.push_back(hour);
    }
    EXPECT_EQ(billed, c.billed);
    EXPECT_EQ(unbilled, c.unbilled);
  }
}

TEST(Hours, TheBusiestHourIsTheEarliestOfATie) {
  Hours hours;
  EXPECT_EQ(hours.busiest(), -1);
  hours.billed[15] = 2;
  hours.unbilled[9] = 1;
  hours.billed[9] = 1;
  EXPECT_EQ(hours.busiest(), 9);
  hours.unbilled[15] = 1;
  EXPECT_EQ(hours.busiest(), 15);
}

}  // namespace
}  // namespace labdesk::records_tool
