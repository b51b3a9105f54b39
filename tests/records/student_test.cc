// The record's stored form, byte for byte.

#include "records/student.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace labdesk {
namespace {

// The -1 must come out as four 0xff bytes, and 0x01020304 has four different bytes, so a wrong
// byte order shows at once.
TEST(Student, EncodesFieldsAtTheirOffsetsWithLittleEndianIntegers) {
  student s;
  // The bytes after each NUL are part of the stored form, so they have to be zero here to match
  // the zero fill of the expected string.
  std::memset(&s, 0, sizeof s);
  std::memcpy(s.no, "A1", 3);
  std::memcpy(s.klass, "CS1", 4);
  std::memcpy(s.name, "Zoe", 4);
  s.begin_hour = 8;
  s.begin_minute = 30;
  s.end_hour = -1;
  s.end_minute = 0x01020304;

  unsigned char bytes[kRecordSize];
  encode(s, bytes);

  // The texts take 20, 20 and 28 bytes, which puts the four integers at 68, 72, 76 and 80 and the
  // end at 84. Each replacement is as long as what it replaces, so later offsets hold.
  std::string expected(84, '\0');
  expected.replace(0, 2, "A1");
  expected.replace(20, 3, "CS1");
  expected.replace(40, 3, "Zoe");
  // The length is given because the literal holds NULs: read as a C string it would end after the
  // 8, shorten the record and shift what follows.
  expected.replace(68, 4, "\x08\0\0\0", 4);
  expected.replace(72, 4, "\x1e\0\0\0", 4);
  expected.replace(76, 4, "\xff\xff\xff\xff", 4);
  expected.replace(80, 4, "\x04\x03\x02\x01", 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), sizeof bytes), expected);
}

TEST(Student, DecodeKeepsEveryByteIncludingThoseAfterEachNul) {
  unsigned char bytes[kRecordSize];
  // As 7 is odd, the pattern repeats only after 256 bytes, so these 84 all differ and a byte moved
  // or lost in the round trip is seen.
  for (std::size_t k = 0; k < kRecordSize; ++k) bytes[k] = static_cast<unsigned char>(k * 7 + 1);
  bytes[3] = 0;  // "no" ends early; the bytes after it still belong to the record
  unsigned char again[kRecordSize];
  encode(decode(bytes), again);
  EXPECT_EQ(std::memcmp(bytes, again, kRecordSize), 0);
  // Bytes 68 to 71 are 0xdd, 0xe4, 0xeb and 0xf2 (68 * 7 + 1 = 477, less 256 is 221), read with
  // the lowest first. The top bit is set, so the hour is negative.
  EXPECT_EQ(decode(bytes).begin_hour, static_cast<std::int32_t>(0xf2ebe4ddu));
}

TEST(Student, TextEndsAtTheNulOrAtTheFieldWidth) {
  char with_nul[20] = "CS1";
  EXPECT_EQ(text(with_nul), "CS1");
  // With no NUL in the array, only its width can end the text.
  char full[20];
  std::memset(full, 'x', sizeof full);
  EXPECT_EQ(text(full), std::string(20, 'x'));
  char empty[28] = {};
  EXPECT_EQ(text(empty), "");
}

// The texts decide, not the times: 25:99 passes, while an empty class, a missing NUL or a space
// inside a word does not.
TEST(Student, WhatADeskCouldHaveWritten) {
  struct Case {
    const char* what;
    void (*change)(std::string& stored);
    bool desk_could;
  };
  const Case cases[] = {
      {"a typed record", [](std::string&) {}, true},
      {"bytes after a NUL, as an entry over a loaded record keeps them",
       [](std::string& r) { r.replace(4, 10, "junk junk\n"); }, true},
      {"a name of 27 bytes, the most a field of 28 takes",
       [](std::string& r) { r.replace(40, 27, std::string(27, 'x')); }, true},
      {"GBK bytes", [](std::string& r) { r.replace(40, 4, "\xd5\xc5\xce\xb0"); }, true},
      {"odd times, as typed",
       [](std::string& r) { r.replace(68, 8, std::string("\x19\0\0\0\x63\0\0\0", 8)); }, true},
      {"every byte zero", [](std::string& r) { r.assign(84, '\0'); }, false},
      {"an empty class", [](std::string& r) { r[20] = '\0'; }, false},
      {"a number with no NUL", [](std::string& r) { r.replace(0, 20, std::string(20, 'N')); },
       false},
      {"a name with no NUL", [](std::string& r) { r.replace(40, 28, std::string(28, 'x')); },
       false},
      {"a space in a word", [](std::string& r) { r.replace(40, 3, "Z e"); }, false},
      {"a tab, LF or CR in a word", [](std::string& r) { r[41] = '\n'; }, false},
      {"text from a notes file", [](std::string& r) { r.replace(0, 84, std::string(84, 'a')); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, so that one change never carries into the next.
    std::string stored(84, '\0');
    stored.replace(0, 2, "A1");
    stored.replace(20, 3, "CS1");
    stored.replace(40, 3, "Zoe");
    stored[68] = 8;
    c.change(stored);
    // The check below takes a bare pointer with no size, so a change that altered the length must
    // stop the test first.
    ASSERT_EQ(stored.size(), kRecordSize);
    EXPECT_EQ(could_be_written_by_a_desk(reinterpret_cast<const unsigned char*>(stored.data())),
              c.desk_could);
    // Cut short, such a record leaves a piece that could begin one.
    if (c.desk_could) {
      // From one byte to 83, one short of whole. Refused records are left out, since their fault
      // may lie after a good beginning: a name with no NUL still follows a sound number and class.
      for (std::size_t size = 1; size < kRecordSize; ++size) {
        EXPECT_TRUE(could_begin_a_desks_record(
            reinterpret_cast<const unsigned char*>(stored.data()), size))
            << size;
      }
    }
  }
}

// The verdict depends on the field a byte falls in: a space after the number's NUL passes, but in
// the class, from byte 20 on, it does not.
TEST(Student, TornPiecesADeskCouldHaveBegun) {
  struct Case {
    std::string piece;
    bool desk_could;
  } cases[] = {
      {"A", true},
      {std::string("A1\0 \r\n junk", 11), true},      // after the NUL anything
      {std::string(19, 'N'), true},                      // the number's NUL may come next
      {std::string(20, 'N'), false},                     // a number of 20 bytes has no NUL
      {std::string("\0", 1), false},                     // an empty number
      {"A1,CS1\r\n", false},                            // a line of a text file
      {"No Class", false},
      {std::string("A1\0", 3) + std::string(17, '\0') + "C", true},
      {std::string("A1\0", 3) + std::string(17, '\0') + "C S", false},  // in the class
      {std::string("A1\0", 3) + std::string(17, '\0') + std::string(1, '\0'), false},
      {"\x89PNG\r\n\x1a\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.piece);
    // The size goes along because a piece may hold NULs or end before one.
    EXPECT_EQ(could_begin_a_desks_record(reinterpret_cast<const unsigned char*>(c.piece.data()),
                                         c.piece.size()),
              c.desk_could);
  }
}

}  // namespace
}  // namespace labdesk
