// Tests of labdesk-records: What the stays add up to: the sums per scope, the share, the busy hours.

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

TEST(Summary, ScopesAndTheirKeys) {
  StayBook book;
  book.start_file(0);
  for (const Typed& t : std::vector<Typed>{
           {"A1", "CS1", "Zoe", 8, 0, 9, 0},     // 60
           {"B2", "EE2", "Bo", 8, 0, 0, 0},      // unbilled
           {"A1", "EE2", "Zoe", 14, 0, 14, 30},  // the same student in another class: 30
           {"A1", "CS1", "Ann", 15, 0, 15, 10},  // the same number, another name: 10
       }) {
    book.add(record_of(t));
  }
  book.start_file(1);
  book.add(record_of({"B2", "EE2", "Bo", 9, 0, 10, 0}));  // 60
  const Summary sum = summarize(book.stays(), 2);
  auto figures = [](const Totals& t) {
    return std::vector<std::int64_t>{t.stays, t.billed, t.unbilled, t.minutes};
  };
  EXPECT_EQ(figures(sum.total), (std::vector<std::int64_t>{5, 4, 1, 160}));
  ASSERT_EQ(sum.per_file.size(), 2u);
  EXPECT_EQ(figures(sum.per_file[0]), (std::vector<std::int64_t>{4, 3, 1, 100}));
  EXPECT_EQ(figures(sum.per_file[1]), (std::vector<std::int64_t>{1, 1, 0, 60}));
  // The classes the most money first: EE2 though it came second.
  ASSERT_EQ(sum.classes.size(), 2u);
  EXPECT_EQ(sum.classes[0].head->klass(), "EE2");
  EXPECT_EQ(figures(sum.classes[0].totals), (std::vector<std::int64_t>{3, 2, 1, 90}));
  EXPECT_EQ(sum.classes[1].head->klass(), "CS1");
  EXPECT_EQ(figures(sum.classes[1].totals), (std::vector<std::int64_t>{2, 2, 0, 70}));
  // A student is a number and a name, in the order they first came.
  ASSERT_EQ(sum.students.size(), 3u);
  const std::pair<std::string_view, std::string_view> students[] = {
      {"A1", "Zoe"}, {"B2", "Bo"}, {"A1", "Ann"}};
  const std::int64_t minutes[] = {90, 60, 10};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(sum.students[k].head->no(), students[k].first);
    EXPECT_EQ(sum.students[k].head->name(), students[k].second);
    EXPECT_EQ(sum.students[k].totals.minutes, minutes[k]);
  }
}

TEST(Summary, ClassesOfEqualMoneyGoByBilledStaysThenFirstAppearance) {
  StayBook book;
  book.start_file(0);
  for (const Typed& t : std::vector<Typed>{
           {"A1", "X", "Zoe", 8, 0, 9, 0},  // X: 60 in one stay
           {"B1", "Y", "Bo", 8, 0, 8, 30},  // Y: 60 in two
           {"B2", "Y", "Al", 9, 0, 9, 30},
           {"C1", "Z", "Cy", 10, 0, 11, 0},  // Z: 60 in one, after X
       }) {
    book.add(record_of(t));
  }
  const Summary sum = summarize(book.stays(), 1);
  ASSERT_EQ(sum.classes.size(), 3u);
  EXPECT_EQ(sum.classes[0].head->klass(), "Y");
  EXPECT_EQ(sum.classes[1].head->klass(), "X");
  EXPECT_EQ(sum.classes[2].head->klass(), "Z");
}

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

// ---- The index -----------------------------------------------------------------------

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
