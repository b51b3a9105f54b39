// Tests of labdesk-records: From records to stays: copies, ends, the index they are found by.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "records_tool/helpers.h"
#include "records_tool/account/hash_index.h"
#include "records/keyed_hash.h"
#include "records_tool/account/stays.h"

namespace labdesk::records_tool {
namespace {

// ---- The rule for stays ----------------------------------------------------------

struct Expected {
  std::uint32_t file;
  std::string no;
  Status status;
  std::int32_t end_hour, end_minute;
  std::int64_t copies, minutes;
};

struct StayCase {
  const char* what;
  std::vector<std::vector<Typed>> files;
  std::vector<Expected> stays;
};

TEST(Stays, CopiesJoinIntoStays) {
  const StayCase cases[] = {
      {"saved before the bill and after",
       {{{"A1", "CS1", "Zoe", 8, 30, 0, 0}, {"A1", "CS1", "Zoe", 8, 30, 10, 5}}},
       {{0, "A1", Status::billed, 10, 5, 2, 95}}},
      {"never billed",
       {{{"A1", "CS1", "Zoe", 8, 30, 0, 0}, {"A1", "CS1", "Zoe", 8, 30, 0, 0}}},
       {{0, "A1", Status::unbilled, 0, 0, 2, 0}}},
      {"the same end saved twice is one bill",
       {{{"A1", "CS1", "Zoe", 8, 30, 10, 5}, {"A1", "CS1", "Zoe", 8, 30, 10, 5}}},
       {{0, "A1", Status::billed, 10, 5, 2, 95}}},
      {"a second end is a second bill, and the last counts",
       {{{"A1", "CS1", "Zoe", 8, 30, 10, 5}, {"A1", "CS1", "Zoe", 8, 30, 11, 0}}},
       {{0, "A1", Status::rebilled, 11, 0, 2, 150}}},
      {"an unbilled copy after the bill takes nothing back",
       {{{"A1", "CS1", "Zoe", 8, 30, 10, 5}, {"A1", "CS1", "Zoe", 8, 30, 0, 0}}},
       {{0, "A1", Status::billed, 10, 5, 2, 95}}},
      {"another class, another begin minute: other stays",
       {{{"A1", "CS1", "Zoe", 8, 30, 0, 0},
         {"A1", "cs1", "Zoe", 8, 30, 0, 0},
         {"A1", "CS1", "Zoe", 8, 31, 9, 0}}},
       {{0, "A1", Status::unbilled, 0, 0, 1, 0},
        {0, "A1", Status::unbilled, 0, 0, 1, 0},
        {0, "A1", Status::billed, 9, 0, 1, 29}}},
      {"a first stay whose texts are all empty, then others",
       {{{"", "", "", 8, 0, 9, 0}, {"", "", "", 8, 0, 0, 0}, {"A1", "CS1", "Zoe", 8, 30, 0, 0}}},
       {{0, "", Status::billed, 9, 0, 2, 60}, {0, "A1", Status::unbilled, 0, 0, 1, 0}}},
      {"the same stay in two files is two stays",
       {{{"A1", "CS1", "Zoe", 8, 30, 9, 30}}, {{"A1", "CS1", "Zoe", 8, 30, 0, 0}}},
       {{0, "A1", Status::billed, 9, 30, 1, 60}, {1, "A1", Status::unbilled, 0, 0, 1, 0}}},
      {"an end taken over with the spare slot, before the begin, is no bill",
       {{{"A1", "CS1", "Ann", 8, 0, 9, 0},
         {"A1", "CS1", "Ann", 8, 0, 9, 0},
         {"B2", "CS1", "Bo", 10, 0, 9, 0}}},
       {{0, "A1", Status::billed, 9, 0, 2, 60}, {0, "B2", Status::inherited, 0, 0, 1, 0}}},
      {"one after the begin is no bill once a later bill follows, which is the bill",
       {{{"A1", "CS1", "Ann", 8, 0, 12, 0},
         {"B2", "CS1", "Bo", 10, 0, 12, 0},
         {"B2", "CS1", "Bo", 10, 0, 11, 0}}},
       {{0, "A1", Status::billed, 12, 0, 1, 240}, {0, "B2", Status::billed, 11, 0, 2, 60}}},
      {"one after the begin, its only end, counts",
       {{{"A1", "CS1", "Ann", 8, 0, 12, 0}, {"B2", "CS1", "Bo", 10, 0, 12, 0}}},
       {{0, "A1", Status::billed, 12, 0, 1, 240}, {0, "B2", Status::billed, 12, 0, 1, 120}}},
      {"one at the begin is no bill",
       {{{"A1", "CS1", "Ann", 8, 0, 10, 0}, {"B2", "CS1", "Bo", 10, 0, 10, 0}}},
       {{0, "A1", Status::billed, 10, 0, 1, 120}, {0, "B2", Status::inherited, 0, 0, 1, 0}}},
      {"an end a later stay of the student also ends at is that stay's",
       {{{"A1", "CS1", "Ann", 8, 0, 0, 0},
         {"A1", "CS1", "Ann", 8, 0, 9, 0},
         {"A1", "CS1", "Ann", 14, 0, 0, 0},
         {"A1", "CS1", "Ann", 8, 0, 16, 0},
         {"A1", "CS1", "Ann", 14, 0, 16, 0}}},
       {{0, "A1", Status::billed, 9, 0, 3, 60}, {0, "A1", Status::billed, 16, 0, 2, 120}}},
      {"but not one before the later stay began, nor another student's",
       {{{"A1", "CS1", "Ann", 8, 0, 0, 0},
         {"A1", "CS1", "Ann", 8, 0, 9, 0},
         {"A1", "CS1", "Ann", 14, 0, 0, 0},
         {"A1", "CS1", "Ann", 8, 0, 12, 0},
         {"A1", "CS1", "Ann", 14, 0, 12, 0},
         {"A1", "CS1", "Amy", 15, 0, 0, 0},
         {"A1", "CS1", "Amy", 15, 0, 16, 0},
         {"A1", "CS1", "Ann", 8, 0, 16, 0}}},
       {{0, "A1", Status::rebilled, 16, 0, 4, 480},
        {0, "A1", Status::odd, 12, 0, 2, -120},
        {0, "A1", Status::billed, 16, 0, 2, 60}}},
      {"one end again after a moved one is no second bill",
       {{{"A1", "CS1", "Ann", 8, 0, 9, 0},
         {"A1", "CS1", "Ann", 14, 0, 16, 0},
         {"A1", "CS1", "Ann", 8, 0, 16, 0},
         {"A1", "CS1", "Ann", 8, 0, 9, 0}}},
       {{0, "A1", Status::billed, 9, 0, 3, 60}, {0, "A1", Status::billed, 16, 0, 1, 120}}},
      {"times no clock shows make an odd stay",
       {{{"A1", "CS1", "Zoe", 25, 0, 0, 0}, {"B2", "CS1", "Bo", 9, 0, 8, 0}}},
       {{0, "A1", Status::odd, 0, 0, 1, 0}, {0, "B2", Status::odd, 8, 0, 1, -60}}},
      {"in the order of their first copies",
       {{{"B2", "EE2", "Bo", 9, 0, 0, 0},
         {"A1", "CS1", "Zoe", 8, 30, 0, 0},
         {"B2", "EE2", "Bo", 9, 0, 9, 10}}},
       {{0, "B2", Status::billed, 9, 10, 2, 10}, {0, "A1", Status::unbilled, 0, 0, 1, 0}}},
  };
  for (const StayCase& c : cases) {
    SCOPED_TRACE(c.what);
    StayBook book;
    for (std::uint32_t f = 0; f < c.files.size(); ++f) {
      book.start_file(f);
      for (const Typed& t : c.files[f]) book.add(record_of(t));
    }
    ASSERT_EQ(book.stays().size(), c.stays.size());
    for (std::size_t k = 0; k < c.stays.size(); ++k) {
      const Stay& got = book.stays()[k];
      const Expected& want = c.stays[k];
      EXPECT_EQ(got.file, want.file);
      EXPECT_EQ(got.no(), want.no);
      EXPECT_EQ(status_name(got.status), status_name(want.status));
      if (want.end_hour != 0 || want.end_minute != 0) {  // a stay with an end that counts
        EXPECT_EQ(got.end_hour(), want.end_hour);
        EXPECT_EQ(got.end_minute(), want.end_minute);
        EXPECT_EQ(got.minutes(), want.minutes);
      }
      EXPECT_EQ(got.copies, want.copies);
    }
  }
}

TEST(Stays, TheBytesAfterTheFirstRecordsNulsShowAnInheritedEnd) {
  // The first record's name holds bytes after its NUL; Bo, entered over the
  // spare slot that held it (billed there at 9:30), carries them, and the
  // end, which lies before his begin, came with them.
  student first = record_of({"A1", "CS1", "Ann", 8, 0, 9, 0});
  std::memcpy(first.name + 4, "junk", 4);
  student bo = first;
  std::memcpy(bo.no, "B2", 3);
  std::memcpy(bo.name, "Bo", 3);
  bo.begin_hour = 10;
  bo.end_minute = 30;
  student plain = record_of({"C3", "CS1", "Cy", 10, 0, 9, 30});  // a fresh slot's bytes
  StayBook book;
  book.start_file(0);
  for (const student& s : {first, bo, plain}) book.add(s);
  ASSERT_EQ(book.stays().size(), 3u);
  EXPECT_EQ(status_name(book.stays()[1].status), "inherited");
  EXPECT_EQ(status_name(book.stays()[2].status), "odd");  // a bill before the begin
}

TEST(Stays, BytesAfterANulDoNotMakeAnotherStay) {
  student first = record_of({"A1", "CS1", "Zoe", 8, 30, 0, 0});
  student second = first;
  std::memcpy(second.name + 4, "junk", 4);  // behind "Zoe" and its NUL
  std::memset(second.no + 3, 'x', sizeof second.no - 3);
  StayBook book;
  book.start_file(0);
  book.add(first);
  book.add(second);
  ASSERT_EQ(book.stays().size(), 1u);
  EXPECT_EQ(book.stays()[0].copies, 2);
}

// ---- The summary -------------------------------------------------------------------

TEST(HashIndex, EntriesWhoseHashesCollideAreStillTold) {
  // Whole hashes alike, hashes alike in their upper half only, and in their
  // lower half only: each entry must be found as itself, before and after
  // the index grows.
  for (auto hash_of : {+[](std::uint32_t) { return std::uint64_t{42}; },
                       +[](std::uint32_t k) { return (std::uint64_t{7} << 32) | k; },
                       +[](std::uint32_t k) { return (std::uint64_t{k} << 32) | 7; }}) {
    HashIndex index;
    std::vector<std::uint32_t> keys;
    auto find_or_add = [&](std::uint32_t key) {
      return index.find_or_add(
          hash_of(key), [&](std::uint32_t at) { return keys[at] == key; },
          [&] {
            keys.push_back(key);
            return static_cast<std::uint32_t>(keys.size() - 1);
          });
    };
    constexpr std::uint32_t kCount = 2000;  // past the first growth, at 768
    for (std::uint32_t key = 0; key < kCount; ++key) EXPECT_EQ(find_or_add(key), key);
    for (std::uint32_t key = 0; key < kCount; ++key) ASSERT_EQ(find_or_add(key), key);
    EXPECT_EQ(keys.size(), kCount);
  }
}

TEST(KeyedHash, EachRunHasAKeyOfItsOwn) {
  // A file cannot choose collisions for a key drawn anew each run: a run's
  // indexes share one key, drawn at random, so that they hash a text alike,
  // and no fixed key (such as one left at zero) hashes it the same.
  const KeyedHash one, other;
  int differ = 0;
  for (const char* text : {"A1", "", "Zoe", "\xd5\xc5\xce\xb0", "a somewhat longer text of 27"}) {
    EXPECT_EQ(one(text), other(text));
    differ += one(text) != KeyedHash(0, 0)(text);
    differ += one(text) != KeyedHash(0x0123456789abcdefu, 0xfedcba9876543210u)(text);
  }
  EXPECT_EQ(differ, 10);
  // And the key is what it is keyed by: SipHash-1-3 is no fixed mixer.
  EXPECT_NE(KeyedHash(1, 2)("Zoe"), KeyedHash(1, 3)("Zoe"));
  EXPECT_EQ(KeyedHash(1, 2)("Zoe"), KeyedHash(1, 2)("Zoe"));
}

// ---- Texts, CSV and table lines --------------------------------------------------------

}  // namespace
}  // namespace labdesk::records_tool
