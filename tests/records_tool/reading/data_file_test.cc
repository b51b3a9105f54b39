// Tests of labdesk-records: the first reading of a file, record by record.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "record_builder.h"
#include "records_tool/reading/data_file.h"
#include "records_tool/reading/days.h"
#include "records_tool/reading/problems.h"
#include "scratch_dir.h"

namespace labdesk::records_tool {
namespace {

// A record whose number field holds `field` (up to 20 bytes, as stored).
std::string with_number(const std::string& field) {
  std::string bytes = made::stored(made::record_of({"", "CS1", "Zoe", 8, 0}));
  std::memcpy(bytes.data() + stored_at::no, field.data(), field.size());
  return bytes;
}

TEST(Reading, AFieldIsJudgedAsTheDesksRepairJudgesIt) {
  const std::string cases[] = {
      std::string("A1\0", 3),
      std::string("2024017\0junk after\0", 20),  // what follows the NUL may be anything
      std::string("\0", 1),                      // no word
      std::string("A 1\0", 4),                   // white space
      std::string("A\t1\0", 4),
      std::string("A\r\0", 3),
      std::string("12345678901234567890", 20),   // no NUL within the field
      std::string("1234567890123456789\0", 20),  // the longest word
      std::string("12345678\0", 9),              // a NUL right after a whole eight
      std::string("\x01\x7f!\0", 4),             // control bytes are no white space
      std::string("\xe5\xbc\xa0\0", 4),          // not ASCII
      std::string("abcdefgh ijk\0", 13),         // white space past the first eight
  };
  for (const std::string& field : cases) {
    SCOPED_TRACE(::testing::PrintToString(field));
    const std::string record = with_number(field);
    const auto* bytes = reinterpret_cast<const unsigned char*>(record.data());
    const StoredText t = stored_text(bytes + stored_at::no, sizeof(student::no));
    EXPECT_EQ(t.word, could_be_written_by_a_desk(bytes));
    const std::size_t nul = field.find('\0');
    EXPECT_EQ(t.text, field.substr(0, nul == std::string::npos ? 20 : nul));
    bool ascii = true;
    for (char c : t.text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    EXPECT_EQ(t.ascii, ascii);
  }
}

TEST(Reading, TheFirstRecordNoDeskCouldWriteAndHowTheTextsAreTyped) {
  FirstReading reading;
  reading.take_all(with_number(std::string("A1\0", 3)) +
                   with_number(std::string("\xe5\xbc\xa0\0", 4)) +  // UTF-8, not ASCII
                   with_number(std::string("A 1\0", 4)) + with_number(std::string("B \0", 3)) +
                   "torn");
  EXPECT_EQ(reading.records, 4);
  EXPECT_EQ(reading.first_foreign, 3);
  EXPECT_TRUE(reading.any_not_ascii);
  EXPECT_EQ(reading.lean(), Encoding::utf8);
  // GBK's 张, twice: the file leans the other way; as many each way, neither.
  const std::string zhang = with_number(std::string("\xd5\xc5\0", 3));
  reading.take(reinterpret_cast<const unsigned char*>(zhang.data()));
  EXPECT_EQ(reading.lean(), Encoding::automatic);
  reading.take(reinterpret_cast<const unsigned char*>(zhang.data()));
  EXPECT_EQ(reading.lean(), Encoding::gbk);
}

// ---- Copies ---------------------------------------------------------------------------

class Copies : public InScratchDir {
 protected:
  // A file of the first `records` of one day's records.
  static void write(const std::string& file, int records) {
    std::ofstream out(file, std::ios::binary);
    for (int k = 0; k < records; ++k) {
      out << made::stored(made::record_of({"S1", "CS1", "Zoe", 8, k % 60, 9, k % 60}));
    }
  }
};

TEST_F(Copies, AFileIsACopyOfTheFirstFileThatHoldsAllOfIt) {
  // Of two as long, the later is the copy; of several originals, the first.
  write("2025-03-10.txt", 3);
  write("noon.txt", 2);
  write("closing.txt", 3);
  write("other-noon.txt", 2);
  std::ofstream("changed.txt", std::ios::binary)
      << made::stored(made::record_of({"S1", "CS1", "Zoe", 8, 0, 9, 0}))
      << made::stored(made::record_of({"S1", "CS1", "Zoe", 8, 1, 9, 2}));
  // Copies taken in the middle of an append: a torn end that the original
  // goes on with is a copy's, one it does not is no copy.
  std::string day;
  {
    std::ifstream in("2025-03-10.txt", std::ios::binary);
    day.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::ofstream("torn.txt", std::ios::binary) << day.substr(0, 2 * 84 + 30);
  std::ofstream("torn-unlike.txt", std::ios::binary) << day.substr(0, 2 * 84 + 29) << 'x';
  const std::vector<std::optional<std::size_t>> expected = {std::nullopt, 0, 0, 0, std::nullopt,
                                                            0, std::nullopt};
  EXPECT_EQ(copies_among({"2025-03-10.txt", "noon.txt", "closing.txt", "other-noon.txt",
                          "changed.txt", "torn.txt", "torn-unlike.txt"}),
            expected);
  // Another day's file is no copy of the 10th's, though it holds its start;
  // a file of no day may be a copy of either.
  write("2025-03-11.txt", 2);
  const std::vector<std::optional<std::size_t>> of_days = {std::nullopt, std::nullopt, 0};
  EXPECT_EQ(copies_among({"2025-03-10.txt", "2025-03-11.txt", "noon.txt"}), of_days);
}

TEST_F(Copies, TheWorkGrowsWithTheFilesNotWithTheirPairs) {
  // Thousands of files that begin alike: each is weighed once, and only a
  // copy is compared with its original, byte for byte. Weighing them in
  // pairs took the square of their number.
  for (int files : {400, 1600}) {
    SCOPED_TRACE(files);
    std::vector<std::string> copies, days;
    for (int k = 0; k < files; ++k) {
      copies.push_back("copy" + std::to_string(k) + ".txt");
      write(copies.back(), 1 + k % 3);
      // Each another day: alike, and none a copy.
      days.push_back(date_text(day_at(18000 + k)) + ".txt");
    }
    for (const std::string& day : days) write(day, 2);
    CopyCheckWork work;
    const auto copy_of = copies_among(copies, &work);
    int found = 0;
    for (const auto& original : copy_of) found += original.has_value();
    // All but the longest first, the longest file of two records and of one, are copies.
    EXPECT_EQ(found, files - 1);
    EXPECT_EQ(work.files_weighed, files);
    EXPECT_LE(work.bytes_compared, static_cast<std::int64_t>(files) * 3 * 84);
    CopyCheckWork of_days;
    for (const auto& original : copies_among(days, &of_days)) EXPECT_FALSE(original.has_value());
    EXPECT_EQ(of_days.files_weighed, files);
    EXPECT_EQ(of_days.bytes_compared, 0);
  }
}

}  // namespace
}  // namespace labdesk::records_tool
