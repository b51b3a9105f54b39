// Tests of labdesk-records: where a workbook may go, and its move there,
// which judges the place again whatever was put there since it was judged.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files.h"
#include "records_tool/rendering/workbook_place.h"
#include "scratch_dir.h"

namespace labdesk::records_tool {
namespace {

namespace fs = std::filesystem;

void little_endian(std::string& bytes, std::uint64_t value, int size) {
  for (int k = 0; k < size; ++k) bytes += static_cast<char>(value >> (8 * k) & 0xFF);
}

// A zip of `body` whose central directory names a workbook's two parts: all
// that a workbook is judged by.
std::string workbook(const std::string& body) {
  std::string directory;
  for (const std::string name : {"[Content_Types].xml", "xl/workbook.xml"}) {
    std::string head = "PK\x01\x02";
    head.append(24, '\0');
    little_endian(head, name.size(), 2);
    head.append(16, '\0');
    directory += head + name;
  }
  std::string end = "PK\x05\x06";
  end.append(8, '\0');
  little_endian(end, directory.size(), 4);
  little_endian(end, body.size(), 4);
  end.append(2, '\0');
  return body + directory + end;
}

void put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// What stands at `path`: a link and where it leads, a folder, or the bytes.
std::string standing(const std::string& path) {
  if (fs::is_symlink(path)) return "link to " + fs::read_symlink(path).string();
  if (fs::is_directory(path)) return "a folder";
  if (!fs::exists(path)) return "nothing";
  return read(path);
}

class WorkbookMove : public InScratchDir {};

TEST_F(WorkbookMove, APlaceTakenSinceItWasJudgedIsNeverReplaced) {
  const std::string old_book = workbook("old"), new_book = workbook("new"), other = workbook("other");
  const std::string data(84, 'A');  // a desk's first record
  struct Case {
    const char* what;
    bool old;  // the place held a workbook when judged
    std::function<void()> since;  // what happens to the place after it is judged
    bool placed;
    const char* then;  // what stands there afterwards: new, old, data, other, or as standing() says
  };
  const Case cases[] = {
      {"a new name, still free", false, [&] {}, true, "new"},
      {"a new name a desk began", false, [&] { put("week.xlsx", data); }, false, "data"},
      {"a new name another user linked", false, [&] { fs::create_symlink("owner.txt", "week.xlsx"); }, false,
       "link to owner.txt"},
      {"the old workbook, as judged", true, [&] {}, true, "new"},
      {"the old workbook, removed", true, [&] { fs::remove("week.xlsx"); }, true, "new"},
      {"the old workbook, written over by another", true,
       [&] { put("other.tmp", other); fs::rename("other.tmp", "week.xlsx"); }, false, "other"},
      {"the old workbook, a desk's file in its place", true,
       [&] { fs::remove("week.xlsx"); put("week.xlsx", data); }, false, "data"},
      {"the old workbook, a link to it in its place", true,
       [&] { fs::rename("week.xlsx", "kept.xlsx"); fs::create_symlink("kept.xlsx", "week.xlsx"); }, false,
       "link to kept.xlsx"},
      {"the old workbook, a folder in its place", true,
       [&] { fs::remove("week.xlsx"); fs::create_directory("week.xlsx"); }, false, "a folder"},
  };
  for (const bool swapping : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (swapping ? ", swapped" : ", moved aside"));
      for (const fs::directory_entry& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
      put("owner.txt", "the owner's own\n");
      if (c.old) put("week.xlsx", old_book);
      WorkbookPlace place;
      ASSERT_EQ(workbook_place_problem("week.xlsx", {}, place), "");
      EXPECT_EQ(place.workbook, c.old);
      c.since();
      platform::OwnFolder folder;
      ASSERT_EQ(platform::make_own_folder("week.xlsx.part", folder), 0);
      EXPECT_EQ(fs::status("week.xlsx.part").permissions() & fs::perms::all, fs::perms::owner_all);
      put("week.xlsx.part/book.xlsx", new_book);
      bool keep = true;
      const std::string problem = swapping ? place_workbook(folder, "book.xlsx", "week.xlsx", place, keep)
                                           : place_workbook_moving_aside(folder, "book.xlsx", "week.xlsx", place, keep);
      EXPECT_FALSE(keep);
      EXPECT_EQ(problem, c.placed ? "" : "its place was taken while the account was made: nothing was written");
      platform::remove_from_own_folder(folder, "book.xlsx");
      platform::remove_own_folder(folder);
      const std::string then = c.then;
      EXPECT_EQ(standing("week.xlsx"), then == "new"     ? new_book
                                       : then == "data"  ? data
                                       : then == "other" ? other
                                                         : then);
      EXPECT_FALSE(fs::exists("week.xlsx.part"));
      EXPECT_EQ(read("owner.txt"), "the owner's own\n");
    }
  }
}

TEST_F(WorkbookMove, AFolderOfItsOwnIsNeverOneFoundThere) {
  platform::OwnFolder folder;
  fs::create_directory("taken");
  fs::create_symlink("taken", "linked");
  EXPECT_EQ(platform::make_own_folder("taken", folder), EEXIST);
  EXPECT_EQ(platform::make_own_folder("linked", folder), EEXIST);
  put("owner.txt", "the owner's own\n");
  // The folder is held: renamed away and a link put in its place, what is
  // written in it and moved out of it is still the folder made.
  ASSERT_EQ(platform::make_own_folder("mine", folder), 0);
  fs::rename("mine", "moved");
  fs::create_directory("trap");
  fs::create_symlink("../owner.txt", "trap/book.xlsx");
  fs::create_symlink("trap", "mine");
  platform::WorkingFolder back;
  ASSERT_EQ(platform::enter_own_folder(folder, back), 0);
  put("book.xlsx", "the workbook");
  ASSERT_EQ(platform::leave_own_folder(back), 0);
  EXPECT_EQ(platform::place_from_own_folder(folder, "book.xlsx", "week.xlsx"), 0);
  platform::remove_own_folder(folder);
  EXPECT_EQ(read("week.xlsx"), "the workbook");
  EXPECT_EQ(read("owner.txt"), "the owner's own\n");
  EXPECT_TRUE(fs::is_symlink("mine"));  // another's, left as it is
  EXPECT_TRUE(fs::is_directory("moved"));
}

}  // namespace
}  // namespace labdesk::records_tool
