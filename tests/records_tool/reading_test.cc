// Tests of labdesk-records: the first reading of a file, record by record.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "record_builder.h"
#include "records_tool/reading/data_file.h"
#include "records_tool/reading/problems.h"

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

TEST(Reading, EachFileProblemInItsTwoWordings) {
  const FileProblem torn{FileProblem::torn, 0, 0, 0, 84, 30};
  EXPECT_EQ(torn.said(), "a torn piece of 30 bytes at offset 84 is left out");
  EXPECT_EQ(torn.said("is not listed"), "a torn piece of 30 bytes at offset 84 is not listed");
  EXPECT_EQ(torn.listed(), "a torn piece of 30 bytes at offset 84 was left out");
  EXPECT_EQ(torn.status(), kTorn);
  const FileProblem foreign{FileProblem::not_a_data_file, 1, 0, 3, 168};
  EXPECT_EQ(foreign.said(), "not a data file of the desk (record 3 at offset 168)");
  EXPECT_EQ(foreign.listed(), "not a data file of the desk: left out");
  EXPECT_EQ(foreign.status(), kTrouble);
  // On standard error after the file's name; in the attention list, said why.
  const FileProblem gone{FileProblem::unreadable, 2, ENOENT};
  EXPECT_EQ(gone.said(), "No such file or directory");
  EXPECT_EQ(gone.listed(), "could not be read: No such file or directory");
  EXPECT_EQ(gone.status(), kTrouble);
}

}  // namespace
}  // namespace labdesk::records_tool
