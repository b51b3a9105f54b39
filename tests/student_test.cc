// The record's stored form, byte for byte.

#include "records/student.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace labdesk {
namespace {

TEST(Student, EncodesFieldsAtTheirOffsetsWithLittleEndianIntegers) {
  student s;
  // Clears the bytes behind each short string too; encode carries them into the record, and the
  // expected image has zeros there.
  std::memset(&s, 0, sizeof s);
  std::memcpy(s.no, "A1", 3);
  std::memcpy(s.klass, "CS1", 4);
  std::memcpy(s.name, "Zoe", 4);
  s.begin_hour = 8;
  s.begin_minute = 30;
  s.end_hour = -1;
  // Four different bytes make the order visible: the low byte 0x04 must land at offset 80 and 0x01
  // at 83.
  s.end_minute = 0x01020304;

  unsigned char bytes[kRecordSize];
  encode(s, bytes);

  std::string expected(84, '\0');
  expected.replace(0, 2, "A1");
  expected.replace(20, 3, "CS1");
  expected.replace(40, 3, "Zoe");
  // The explicit length 4 is needed because the literal holds NULs; without it, replace would stop
  // after the 0x08.
  expected.replace(68, 4, "\x08\0\0\0", 4);
  expected.replace(72, 4, "\x1e\0\0\0", 4);
  expected.replace(76, 4, "\xff\xff\xff\xff", 4);
  expected.replace(80, 4, "\x04\x03\x02\x01", 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), sizeof bytes), expected);
}

TEST(Student, DecodeKeepsEveryByteIncludingThoseAfterEachNul) {
  unsigned char bytes[kRecordSize];
  // Values repeat only after 256 steps, so a moved or swapped byte shows up.
  for (std::size_t k = 0; k < kRecordSize; ++k) bytes[k] = static_cast<unsigned char>(k * 7 + 1);
  bytes[3] = 0;  // "no" ends early; the bytes after it still belong to the record
  unsigned char again[kRecordSize];
  encode(decode(bytes), again);
  EXPECT_EQ(std::memcmp(bytes, again, kRecordSize), 0);
  // Offsets 68 to 71 hold dd e4 eb f2 (68 * 7 + 1 = 477, cut to 0xdd), read low byte first.
  EXPECT_EQ(decode(bytes).begin_hour, static_cast<std::int32_t>(0xf2ebe4ddu));
}

TEST(Student, TextEndsAtTheNulOrAtTheFieldWidth) {
  char with_nul[20] = "CS1";
  EXPECT_EQ(text(with_nul), "CS1");
  char full[20];
  // Leaves no NUL, so only the array's width can end the text.
  std::memset(full, 'x', sizeof full);
  EXPECT_EQ(text(full), std::string(20, 'x'));
  char empty[28] = {};
  EXPECT_EQ(text(empty), "");
}

}  // namespace
}  // namespace labdesk
