// Tests of labdesk-records: A file's day.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "records_tool/helpers.h"
#include "records_tool/reading/days.h"

namespace labdesk::records_tool {
namespace {

TEST(Days, TheLastDateInAPathIsItsDay) {
  struct Case {
    const char* path;
    std::optional<Day> day;
  };
  const Case cases[] = {
      {"2025-03-10.txt", Day{2025, 3, 10}},
      {"jifang_2025_03_10.txt", Day{2025, 3, 10}},
      {"20250310", Day{2025, 3, 10}},
      {"2024-12-31/2025-01-02.txt", Day{2025, 1, 2}},  // the file's, not its folder's
      {"2025-01-02/jifang.txt", Day{2025, 1, 2}},
      {"2024-02-29.txt", Day{2024, 2, 29}},            // a leap day
      {"2025-02-29.txt", std::nullopt},                // none in 2025
      {"2025-13-01.txt", std::nullopt},
      {"2025-03-1.txt", std::nullopt},
      {"120250310", std::nullopt},                     // part of a longer number
      {"202503101", std::nullopt},
      {"2025-03_10.txt", std::nullopt},                // two separators
      {"1969-12-31.txt", std::nullopt},
      {"jifang.txt", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(day_in_path(c.path), c.day);
  }
}

TEST(Days, ADaysFilesStandInTheOrderTheyWereClosed) {
  struct Case {
    const char* path;
    long rank;
  };
  const Case cases[] = {
      {"days/2025-03-10.txt", 1},
      {"days/2025-03-10-2.txt", 2},
      {"days/2025-03-10-10.txt", 10},   // after -9, though it sorts before -2 by name
      {"20250310-3.txt", 3},
      {"2025-03-10-copy.txt", 1},       // a name of its own, not a close's
      {"2025-03-10-2b.txt", 1},
      {"2025-03-10-0.txt", 1},
      {"2025-03-10-2", 2},
      {"2025-03-10\\2025-03-10-4.txt", 4},  // the file's name, not its folder's
      {"2025-03-10-4/2025-03-10.txt", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(close_rank(c.path), c.rank);
  }
  // The room's jifang.txt (its day its last change) after every close of the day.
  EXPECT_GT(close_rank("east/jifang.txt"), close_rank("east/2025-03-10-99999.txt"));
  EXPECT_GT(close_rank("2025_03_12/jifang.txt"), 1);
}

TEST(Days, ADayIsNamedWithItsWeekday) {
  EXPECT_EQ(day_text({2025, 3, 10}), "Mon 2025-03-10");
  EXPECT_EQ(day_text({1970, 1, 1}), "Thu 1970-01-01");
  EXPECT_EQ(day_text({2000, 2, 29}), "Tue 2000-02-29");
  EXPECT_EQ(date_text({2026, 12, 4}), "2026-12-04");
}

TEST(Days, TheIsoWeekBeginsOnMondayAndHoldsItsYearsFirstThursday) {
  struct Case {
    Day day;
    Week week;
    const char* weekday;
  };
  const Case cases[] = {
      {{2026, 12, 31}, {2026, 53}, "Thu"},  // 2026 begins on a Thursday: 53 weeks
      {{2027, 1, 1}, {2026, 53}, "Fri"},    // the first days of January in the year before's
      {{2027, 1, 3}, {2026, 53}, "Sun"},    // a week ends on Sunday
      {{2027, 1, 4}, {2027, 1}, "Mon"},
      {{2020, 12, 31}, {2020, 53}, "Thu"},  // a leap year that begins on a Wednesday
      {{2021, 1, 1}, {2020, 53}, "Fri"},
      {{2024, 12, 30}, {2025, 1}, "Mon"},   // the last days of December in the next year's
      {{2025, 12, 29}, {2026, 1}, "Mon"},
      {{2025, 12, 28}, {2025, 52}, "Sun"},
      {{2025, 3, 10}, {2025, 11}, "Mon"},
      {{2023, 1, 1}, {2022, 52}, "Sun"},
      {{2024, 2, 29}, {2024, 9}, "Thu"},
      {{1970, 1, 1}, {1970, 1}, "Thu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(date_text(c.day));
    EXPECT_EQ(iso_week(c.day), c.week);
    EXPECT_EQ(weekday_text(c.day), c.weekday);
  }
  EXPECT_EQ(week_text({2026, 53}), "2026-W53");
  EXPECT_EQ(week_text({2027, 1}), "2027-W01");
  EXPECT_EQ(month_text({2026, 12, 31}), "2026-12");
}

TEST(Days, ADayNumberAndItsDayAreOneAnother) {
  // Across month, leap and century ends.
  for (const Day day : {Day{1970, 1, 1}, Day{2000, 2, 29}, Day{2000, 3, 1}, Day{2100, 2, 28},
                        Day{2100, 3, 1}, Day{2026, 12, 31}, Day{2027, 1, 1}}) {
    SCOPED_TRACE(date_text(day));
    EXPECT_EQ(day_at(day_number(day)), day);
  }
  EXPECT_EQ(day_number({1970, 1, 1}), 0);
  EXPECT_EQ(day_number({2027, 1, 1}) - day_number({2026, 12, 31}), 1);
  EXPECT_EQ(day_number({2001, 1, 1}) - day_number({2000, 1, 1}), 366);
}

TEST(Days, TheCommandLinesDateIsAnIsoDate) {
  struct Case {
    const char* text;
    std::optional<Day> day;
  };
  const Case cases[] = {
      {"2025-03-10", Day{2025, 3, 10}}, {"2024-02-29", Day{2024, 2, 29}},
      {"2025-02-29", std::nullopt},     {"2025-3-10", std::nullopt},
      {"20250310", std::nullopt},       {"2025_03_10", std::nullopt},
      {"2025-03-10x", std::nullopt},    {"", std::nullopt},
      {"10.03.2025", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(date_of(c.text), c.day);
  }
}

// ---- The report page ------------------------------------------------------------------

}  // namespace
}  // namespace labdesk::records_tool
