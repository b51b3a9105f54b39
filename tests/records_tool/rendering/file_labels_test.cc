// Tests of labdesk-records: what a table or the page names a file by.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "records_tool/reading/days.h"
#include "records_tool/rendering/file_labels.h"

namespace labdesk::records_tool {
namespace {

TEST(FileLabels, ALabelIsTheDayOrTheShortestTailThatTellsTheFileApart) {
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
      // A file named by its day still keeps the others' tails apart from its own.
      {{"a/jifang.txt", "b/jifang.txt"}, {mon, std::nullopt}, {"2025-03-10", "b/jifang.txt"}},
      // Paths alike in their last parts, told apart further up; the same path twice.
      {{"r/east/x/jifang.txt", "r/west/x/jifang.txt", "x/jifang.txt", "q/a.txt", "q/a.txt"},
       {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
       {"east/x/jifang.txt", "west/x/jifang.txt", "x/jifang.txt", "q/a.txt", "q/a.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.front());
    EXPECT_EQ(labelled(files_of(c.names, c.days)).labels, c.labels);
  }
}

}  // namespace
}  // namespace labdesk::records_tool
