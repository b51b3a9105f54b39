// Tests of labdesk-records: which files a folder stands for, and each file's room.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "records_tool/reading/folders.h"
#include "scratch_dir.h"

namespace labdesk::records_tool {
namespace {

// The names are judged as strings alone: this test makes no files. Upper case counts as lower, the
// .txt must end the name, and the digits must form a real day, so 2025-02-30.txt is refused
// although it has the shape of a date.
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

// Paths in these tests are relative, and several tests reuse names such as days and east/days.
// Each must start in an empty directory, or files left by another would change the counts of
// left_out.
class FolderListing : public InScratchDir {
 protected:
  // Makes an empty file, or empties one that exists. A stream creates no folders and its failure
  // goes unreported here, so the folder must be made before the call.
  static void put(const std::string& path) { std::ofstream(path) << ""; }
};

TEST_F(FolderListing, AFolderIsItsDayFilesInNameOrderAndTheRestIsNamed) {
  std::filesystem::create_directories("east/days/2025");
  for (const char* name : {"east/days/2025-03-11.txt", "east/days/2025-03-10.txt", "east/days/notes.txt",
                           "east/days/2025/2025-01-02.txt", "east/jifang.txt"}) {
    put(name);
  }
  // The trailing slash must not be doubled in the names that come back. Without recursion the
  // folder 2025 is only reported, and as no error.
  NamedFiles files = files_named({{"east/days/", ""}}, false);
  EXPECT_EQ(files.names, (std::vector<std::string>{"east/days/2025-03-10.txt", "east/days/2025-03-11.txt"}));
  EXPECT_TRUE(files.rooms.empty());  // one folder, one room
  ASSERT_EQ(files.left_out.size(), 2u);
  EXPECT_EQ(files.left_out[0].path, "east/days/2025");
  EXPECT_FALSE(files.left_out[0].error);
  EXPECT_EQ(files.left_out[1].path, "east/days/notes.txt");

  // Order goes by the name at each level, not by the whole path as one string: there '-' sorts
  // before '/', which would put 2025-03-10.txt ahead of 2025/2025-01-02.txt. As a name, 2025 is
  // the shorter beginning of 2025-03-10.txt and comes first.
  files = files_named({{"east", ""}}, true);
  EXPECT_EQ(files.names, (std::vector<std::string>{"east/days/2025/2025-01-02.txt", "east/days/2025-03-10.txt",
                                                   "east/days/2025-03-11.txt", "east/jifang.txt"}));
  // Now that the folder 2025 is entered, only notes.txt remains to be left out.
  ASSERT_EQ(files.left_out.size(), 1u);

  // A file named by itself is as given, a folder with nothing of the desk's an error.
  std::filesystem::create_directories("empty");
  // missing.txt does not exist, yet it stays among the names and adds nothing to left_out: a file
  // named by itself is not checked at this point.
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
  // Each folder named holds one day's file at its own level, so where rooms are expected there is
  // one for each item, in the order given. The list stays empty when fewer than two folders are
  // named and no room name is given.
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
    // Several cases end in the same path, so a failure is told apart by the rooms printed with it,
    // not by this trace alone.
    SCOPED_TRACE(c.named.back().path);
    EXPECT_EQ(files_named(c.named, false).rooms, c.rooms);
  }
  // A separator at the end is ignored, and a backslash separates folders as a slash does.
  EXPECT_EQ(folder_name("rooms/east/"), "east");
  EXPECT_EQ(folder_name("C:\\rooms\\west"), "west");
}

TEST_F(FolderListing, RecursiveEntersEachFolderOnceHoweverManyLinksLeadThere) {
  std::filesystem::create_directories("room/days");
  std::filesystem::create_directories("elsewhere");
  put("room/days/2025-03-10.txt");
  put("elsewhere/2025-03-11.txt");
  // Two links to the folder itself and one to its parent: without a memory of
  // the folders entered, 2^depth paths; two links to one folder outside.
  std::filesystem::create_directory_symlink(".", "room/days/again");
  std::filesystem::create_directory_symlink(".", "room/days/twice");
  std::filesystem::create_directory_symlink("..", "room/days/up");
  // A link's target is resolved from the folder that holds the link, so both lead to the elsewhere
  // beside room. In name order a-link is met first, and the file is listed under that path.
  std::filesystem::create_directory_symlink("../elsewhere", "room/a-link");
  std::filesystem::create_directory_symlink("../elsewhere", "room/b-link");
  const NamedFiles files = files_named({{"room", ""}}, true);
  EXPECT_EQ(files.names, (std::vector<std::string>{"room/a-link/2025-03-11.txt", "room/days/2025-03-10.txt"}));
  std::vector<std::string> said;
  // None of these is an error, because the folder behind each link is read by another path and no
  // day is lost.
  for (const LeftOut& left : files.left_out) {
    EXPECT_FALSE(left.error) << left.path;
    said.push_back(left.path + ": " + left.said);
  }
  EXPECT_EQ(said, (std::vector<std::string>{
                      "room/b-link: is left out: a link to the folder room/a-link, read once",
                      "room/days/again: is left out: a link to the folder room/days, read once",
                      "room/days/twice: is left out: a link to the folder room/days, read once",
                      "room/days/up: is left out: a link to the folder room, read once"}));
}

TEST_F(FolderListing, RecursiveGoesNoDeeperThanItsLimitAndSaysSo) {
  std::string path = "deep";
  // Runs 67 times, so the second file lies 67 folders below deep, past the limit, while the first
  // lies one below.
  for (int depth = 0; depth <= 66; ++depth) path += "/d";
  std::filesystem::create_directories(path);
  put("deep/d/2025-03-10.txt");
  put(path + "/2025-03-11.txt");
  const NamedFiles files = files_named({{"deep", ""}}, true);
  EXPECT_EQ(files.names, (std::vector<std::string>{"deep/d/2025-03-10.txt"}));
  ASSERT_EQ(files.left_out.size(), 1u);
  std::string deepest = "deep";
  // 65 levels down is the first folder not entered, since 64 are allowed. It alone is reported,
  // not the two beneath it.
  for (int depth = 0; depth < 65; ++depth) deepest += "/d";
  EXPECT_EQ(files.left_out[0].path, deepest);
  EXPECT_EQ(files.left_out[0].said,
            "is left out: deeper than 64 folders in the folder named, which --recursive reads no further");
  EXPECT_TRUE(files.left_out[0].error);
}

TEST_F(FolderListing, WhatCannotBeOpenedIsAnErrorWhereItMayHoldDays) {
  std::filesystem::create_directories("days");
  put("days/2025-03-10.txt");
  // gone.txt is never made, so the link is listed in the folder but opening it fails.
  std::filesystem::create_symlink("gone.txt", "days/2025-03-11.txt");  // a day's file that cannot be opened
  std::filesystem::create_symlink("gone", "days/notes");               // maybe a folder, maybe a file
  struct Case {
    bool recursive;
    bool notes_error;
  };
  // Without recursion a folder would be passed over anyway, so the broken link notes costs
  // nothing. With it, notes might have been a folder of days, so failing to open it is an error.
  // The dated link is an error both ways.
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.recursive);
    const NamedFiles files = files_named({{"days", ""}}, c.recursive);
    EXPECT_EQ(files.names, (std::vector<std::string>{"days/2025-03-10.txt"}));
    ASSERT_EQ(files.left_out.size(), 2u);
    EXPECT_EQ(files.left_out[0].path + ": " + files.left_out[0].said,
              "days/2025-03-11.txt: is left out: No such file or directory");
    EXPECT_TRUE(files.left_out[0].error);
    EXPECT_EQ(files.left_out[1].path, "days/notes");
    EXPECT_EQ(files.left_out[1].error, c.notes_error);
  }
}

TEST_F(FolderListing, PastAThousandWhatIsLeftOutIsCountedNotNamed) {
  std::filesystem::create_directories("days");
  put("days/2025-03-10.txt");
  // With the link below, 1004 entries are left out: 1000 are named and one last entry counts the
  // other 4, which makes 1001.
  for (int k = 0; k < 1003; ++k) put("days/note-" + std::to_string(k));
  // The zz- prefix sorts it after every note, so it falls among the 4 that are only counted.
  std::filesystem::create_symlink("gone.txt", "days/zz-2025-03-11.txt");  // past the named: still an error
  const NamedFiles files = files_named({{"days", ""}}, false);
  ASSERT_EQ(files.left_out.size(), 1001u);
  EXPECT_EQ(files.left_out.back().path, "days");
  EXPECT_EQ(files.left_out.back().said, "4 more in it are left out, not named one by one");
  // Plain notes are no error, so this flag can only come from the broken link: the closing entry
  // must carry the error of what it counts.
  EXPECT_TRUE(files.left_out.back().error);
}

}  // namespace
}  // namespace labdesk::records_tool
