// Tests of labdesk-records: A file's day and its label.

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

TEST(Days, ADayIsNamedWithItsWeekday) {
  EXPECT_EQ(day_text({2025, 3, 10}), "Mon 2025-03-10");
  EXPECT_EQ(day_text({1970, 1, 1}), "Thu 1970-01-01");
  EXPECT_EQ(day_text({2000, 2, 29}), "Tue 2000-02-29");
  EXPECT_EQ(date_text({2026, 12, 4}), "2026-12-04");
}

TEST(Files, ALabelIsTheDayOrTheShortestTailThatTellsTheFileApart) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::optional<Day>> days;
    std::vector<std::string> labels;
  };
  const Day mon{2025, 3, 10}, tue{2025, 3, 11};
  const Case cases[] = {
      {{"/a/b/mon.txt", "/a/b/tue.txt"}, {mon, tue}, {"2025-03-10", "2025-03-11"}},
      // No day: the file's own name, or more of its path where that is shared.
      {{"/x/week1/jifang.txt", "/x/week2/jifang.txt", "/x/notes.txt"},
       {std::nullopt, std::nullopt, std::nullopt},
       {"week1/jifang.txt", "week2/jifang.txt", "notes.txt"}},
      // Two files of one day are told apart by their paths.
      {{"desk1/2025-03-10.txt", "desk2/2025-03-10.txt", "tue.txt"},
       {mon, mon, tue},
       {"desk1/2025-03-10.txt", "desk2/2025-03-10.txt", "2025-03-11"}},
      // Windows paths, and a path that is another's tail.
      {{"C:\\room\\a\\jifang.txt", "C:\\room\\b\\jifang.txt"},
       {std::nullopt, std::nullopt},
       {"a\\jifang.txt", "b\\jifang.txt"}},
      {{"jifang.txt", "old/jifang.txt"},
       {std::nullopt, std::nullopt},
       {"jifang.txt", "old/jifang.txt"}},
      {{"-"}, {std::nullopt}, {"-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.front());
    EXPECT_EQ(files_of(c.names, c.days).labels, c.labels);
  }
}

// ---- The report page ------------------------------------------------------------------

}  // namespace
}  // namespace labdesk::records_tool
