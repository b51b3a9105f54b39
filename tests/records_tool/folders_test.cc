// Tests of labdesk-records: which files a folder stands for, and each file's room.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "records_tool/reading/folders.h"
#include "scratch_dir.h"

namespace labdesk::records_tool {
namespace {

TEST(Folders, ADaysFileIsJifangOrATextWhoseNameCarriesADate) {
  struct Case {
    const char* name;
    bool day_file;
  };
  const Case cases[] = {
      {"2025-03-10.txt", true},    // as labdesk --close-day names it
      {"2025-03-10-2.txt", true},  // the day's second close
      {"jifang.txt", true},        // the room's file of today
      {"JIFANG.TXT", true},        // as Windows may show it
      {"2025-03-10.TXT", true},
      {"jifang-20250310.txt", true},
      {"room_2025_03_10.txt", true},
      {"notes.txt", false},
      {"2025-03-10.xlsx", false},  // the owner's workbook beside the days
      {"2025-03-10.txt.labdesk-part-12-0", false},
      {"2025-02-30.txt", false},   // no such day
      {".txt", false},
      {"jifang.txt.bak", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_day_file_name(c.name), c.day_file);
  }
}

class FolderListing : public InScratchDir {
 protected:
  static void put(const std::string& path) { std::ofstream(path) << ""; }
};

TEST_F(FolderListing, AFolderIsItsDayFilesInNameOrderAndTheRestIsNamed) {
  std::filesystem::create_directories("east/days/2025");
  for (const char* name : {"east/days/2025-03-11.txt", "east/days/2025-03-10.txt", "east/days/notes.txt",
                           "east/days/2025/2025-01-02.txt", "east/jifang.txt"}) {
    put(name);
  }
  NamedFiles files = files_named({{"east/days/", ""}}, false);
  EXPECT_EQ(files.names, (std::vector<std::string>{"east/days/2025-03-10.txt", "east/days/2025-03-11.txt"}));
  EXPECT_TRUE(files.rooms.empty());  // one folder, one room
  ASSERT_EQ(files.left_out.size(), 2u);
  EXPECT_EQ(files.left_out[0].path, "east/days/2025");
  EXPECT_FALSE(files.left_out[0].error);
  EXPECT_EQ(files.left_out[1].path, "east/days/notes.txt");

  files = files_named({{"east", ""}}, true);
  EXPECT_EQ(files.names, (std::vector<std::string>{"east/days/2025/2025-01-02.txt", "east/days/2025-03-10.txt",
                                                   "east/days/2025-03-11.txt", "east/jifang.txt"}));
  ASSERT_EQ(files.left_out.size(), 1u);

  // A file named by itself is as given, a folder with nothing of the desk's an error.
  std::filesystem::create_directories("empty");
  files = files_named({{"east/jifang.txt", ""}, {"-", ""}, {"missing.txt", ""}, {"empty", ""}}, false);
  EXPECT_EQ(files.names, (std::vector<std::string>{"east/jifang.txt", "-", "missing.txt"}));
  ASSERT_EQ(files.left_out.size(), 1u);
  EXPECT_EQ(files.left_out[0].said, "holds no day's file of the desk");
  EXPECT_TRUE(files.left_out[0].error);
}

TEST_F(FolderListing, EachFolderIsARoomByItsNameOrAsMuchOfItsPathAsTellsItApart) {
  std::filesystem::create_directories("east/days");
  std::filesystem::create_directories("west/days");
  put("east/jifang.txt");
  put("west/jifang.txt");
  put("east/days/2025-03-10.txt");
  put("west/days/2025-03-10.txt");
  struct Case {
    std::vector<Named> named;
    std::vector<std::string> rooms;
  };
  const Case cases[] = {
      {{{"east", ""}, {"west/", ""}}, {"east", "west"}},
      {{{"east/days", ""}, {"west/days", ""}}, {"east/days", "west/days"}},
      // --room names what follows it; a file named by itself is of its folder.
      {{{"east/days", "East hall"}, {"west/days", ""}}, {"East hall", "west/days"}},
      {{{"east/days", ""}, {"west/days", ""}, {"east/jifang.txt", ""}}, {"east/days", "west/days", "east"}},
      {{{"east/jifang.txt", "A"}, {"west/jifang.txt", "B"}}, {"A", "B"}},
      // Files named one by one, and one folder, are one room.
      {{{"east/jifang.txt", ""}, {"west/jifang.txt", ""}}, {}},
      {{{"east/days", ""}, {"east/jifang.txt", ""}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named.back().path);
    EXPECT_EQ(files_named(c.named, false).rooms, c.rooms);
  }
  EXPECT_EQ(folder_name("rooms/east/"), "east");
  EXPECT_EQ(folder_name("C:\\rooms\\west"), "west");
}

}  // namespace
}  // namespace labdesk::records_tool
