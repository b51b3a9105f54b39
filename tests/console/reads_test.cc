// The three reads over a scripted input: what each takes, what it stores, and
// what it leaves for the next read.

#include "console/reads.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace labdesk {
namespace {

// What is left unread after a read, up to the end of input.
std::string rest_of(Input& in) {
  // Peeking leaves the byte unread, so each one is stored first and then stepped over. This
  // empties the input, so a test calls it after its last read.
  std::string rest;
  for (int c = in.peek(); c != Input::kEnd; c = in.peek()) {
    rest.push_back(static_cast<char>(c));
    in.advance();
  }
  return rest;
}

// For a refused or ended read the value is only a filler 0 and is never compared; the rest is
// checked for every result.
struct NumberCase {
  const char* input;
  Read result;
  std::int32_t value;  // when ok
  const char* rest;
};

// A refusal does not put back what was taken: "2147483648 rest" loses all ten digits and leaves "
// rest", and "- 5" loses its sign. "abc" loses nothing, as its first byte cannot start a number. A
// lone "-" counts as ended, because the input stops before any digit.
TEST(ReadNumber, TakesSignAndDigitsAndLeavesTheRest) {
  // The smallest value is written as a subtraction because 2147483648 by itself does not fit a
  // 32-bit int.
  const NumberCase cases[] = {
      {"3\n", Read::ok, 3, "\n"},
      {"   3", Read::ok, 3, ""},
      {"\n\n \t\r\v\f7x", Read::ok, 7, "x"},
      {"3x", Read::ok, 3, "x"},
      {"-1\n", Read::ok, -1, "\n"},
      {"+12 ", Read::ok, 12, " "},
      {"0009", Read::ok, 9, ""},
      {"2147483647", Read::ok, 2147483647, ""},
      {"-2147483648", Read::ok, -2147483647 - 1, ""},
      {"2147483648 rest\n", Read::refused, 0, " rest\n"},
      {"-2147483649", Read::refused, 0, ""},
      {"99999999999999999999999999", Read::refused, 0, ""},
      {"abc\n", Read::refused, 0, "abc\n"},
      {"- 5", Read::refused, 0, " 5"},
      {"", Read::ended, 0, ""},
      {" \n\n", Read::ended, 0, ""},
      {"-", Read::ended, 0, ""},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
    Input in{std::string_view(c.input)};
    // No case expects 12345, so finding it afterwards shows that the read stored nothing.
    std::int32_t value = 12345;
    EXPECT_EQ(readnumber(in, value), c.result);
    EXPECT_EQ(value, c.result == Read::ok ? c.value : 12345);
    EXPECT_EQ(rest_of(in), c.rest);
  }
}

struct TimeCase {
  const char* input;
  Read result;
  std::int32_t hour, minute;  // when ok
  const char* rest;
};

// White space may follow the colon but not come before it: "8 :30" stops at the space. In "830"
// all three digits go to the hour, and the newline stands where the colon is needed. Ranges are
// not checked here, so 25:99 is read as it stands.
TEST(ReadTime, NeedsAColonRightAfterTheHour) {
  const TimeCase cases[] = {
      {"8:30\n", Read::ok, 8, 30, "\n"},
      {"8: 30", Read::ok, 8, 30, ""},
      {"8:\n30", Read::ok, 8, 30, ""},
      {"  08:05 next", Read::ok, 8, 5, " next"},
      {"25:99", Read::ok, 25, 99, ""},
      {"-3:-7", Read::ok, -3, -7, ""},
      {"10:05x", Read::ok, 10, 5, "x"},
      {"8 :30\n", Read::refused, 0, 0, " :30\n"},
      {"830\n", Read::refused, 0, 0, "\n"},
      {"8:x\n", Read::refused, 0, 0, "x\n"},
      {"x:30", Read::refused, 0, 0, "x:30"},
      {"8:99999999999", Read::refused, 0, 0, ""},
      {"99999999999:1", Read::refused, 0, 0, ":1"},
      {"8", Read::ended, 0, 0, ""},
      {"8:", Read::ended, 0, 0, ""},
      {"8: \n ", Read::ended, 0, 0, ""},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
    Input in{std::string_view(c.input)};
    // No case expects either number, and they differ from each other, so a half-stored time would
    // show.
    std::int32_t hour = 77, minute = 88;
    EXPECT_EQ(readtime(in, hour, minute), c.result);
    if (c.result == Read::ok) {
      EXPECT_EQ(hour, c.hour);
      EXPECT_EQ(minute, c.minute);
    } else {
      EXPECT_EQ(hour, 77);  // nothing is stored from a time that was not read whole
      EXPECT_EQ(minute, 88);
    }
    EXPECT_EQ(rest_of(in), c.rest);
  }
}

TEST(ReadWord, StoresTheBytesAndOneNulAndKeepsTheRestOfTheField) {
  char field[8];
  // The filler shows which bytes the read writes: three letters and one NUL, with the last four
  // left as '#'.
  std::memset(field, '#', sizeof field);
  Input in{std::string_view("\n  Zoe Lee\n")};
  ASSERT_EQ(readword(in, field), Read::ok);
  // Both strings are given a length, since without one they would end at the NUL and the filler
  // would go uncompared.
  EXPECT_EQ(std::string(field, sizeof field), std::string("Zoe\0####", 8));
  EXPECT_EQ(rest_of(in), " Lee\n");
}

// These bytes are all above 0x7f, so they are negative where char is signed; they must still not
// be taken for white space or the end of input.
TEST(ReadWord, TakesGbkBytesAsText) {
  char field[20] = {};
  Input in{std::string_view("\xd5\xc5\xc8\xfd\tnext")};
  ASSERT_EQ(readword(in, field), Read::ok);
  EXPECT_STREQ(field, "\xd5\xc5\xc8\xfd");
  EXPECT_EQ(rest_of(in), "\tnext");
}

// Nineteen characters and the NUL fill the 20 bytes exactly; a twentieth character leaves no room
// for the NUL.
TEST(ReadWord, FillsTheFieldToItsWidthAndRefusesOneByteMore) {
  char field[20];
  Input fits{std::string_view("1234567890123456789 x")};
  ASSERT_EQ(readword(fits, field), Read::ok);
  EXPECT_STREQ(field, "1234567890123456789");

  // Replaces the word from the first read with a known one, so that a refused read that wrote
  // anything would show.
  std::memcpy(field, "kept\0", 5);
  Input too_long{std::string_view("12345678901234567890 x")};
  EXPECT_EQ(readword(too_long, field), Read::refused);
  EXPECT_STREQ(field, "kept");
  EXPECT_EQ(rest_of(too_long), " x");  // the whole word was taken
}

// The NUL is tried at the start, middle and end of the word. Each time the whole word is taken,
// leaving " x".
TEST(ReadWord, RefusesAWordHoldingANulByteAndLeavesTheFieldAsItWas) {
  // The lengths are needed because a view made from a plain literal stops at its first NUL.
  for (std::string_view typed : {std::string_view("\0 x", 3), std::string_view("A\0B x", 5),
                                 std::string_view("AB\0 x", 5)}) {
    SCOPED_TRACE(testing::PrintToString(std::string(typed)));
    char field[20] = "kept";
    Input in{typed};
    EXPECT_EQ(readword(in, field), Read::holds_nul);
    EXPECT_STREQ(field, "kept");
    EXPECT_EQ(rest_of(in), " x");
  }
}

// This holds only while kKeySize is 100: 99 bytes and the NUL fit, 100 bytes do not.
TEST(ReadWord, RefusesAKeyOfAHundredBytesWithoutOverflow) {
  char key[kKeySize];
  std::memset(key, 0, sizeof key);
  std::string word(100, 'k');
  Input in{std::string_view(word)};
  EXPECT_EQ(readword(in, key), Read::refused);
  EXPECT_EQ(key[0], '\0');
  std::string longest(99, 'k');
  Input fits{std::string_view(longest)};
  EXPECT_EQ(readword(fits, key), Read::ok);
  EXPECT_EQ(std::string(key), longest);
}

// White space alone is no word and leaves the field alone, but a word that runs up to the end of
// input is whole.
TEST(ReadWord, EndsWithTheInput) {
  char field[20] = "old";
  Input empty{std::string_view(" \n\t")};
  EXPECT_EQ(readword(empty, field), Read::ended);
  EXPECT_STREQ(field, "old");
  Input last{std::string_view("Zoe")};
  EXPECT_EQ(readword(last, field), Read::ok);
  EXPECT_STREQ(field, "Zoe");
}

// Each read stops at the space after its answer and the next one skips it, so only the final
// newline is left. The reads are asserted because each starts where the one before stopped.
TEST(Reads, ShareOneStreamSoAnswersCanBeTypedAhead) {
  Input in{std::string_view("1 A1 CS1 Zoe 8:30\n")};
  std::int32_t choice = 0, hour = 0, minute = 0;
  char no[20], klass[20], name[28];
  ASSERT_EQ(readnumber(in, choice), Read::ok);
  ASSERT_EQ(readword(in, no), Read::ok);
  ASSERT_EQ(readword(in, klass), Read::ok);
  ASSERT_EQ(readword(in, name), Read::ok);
  ASSERT_EQ(readtime(in, hour, minute), Read::ok);
  EXPECT_EQ(choice, 1);
  EXPECT_STREQ(no, "A1");
  EXPECT_STREQ(klass, "CS1");
  EXPECT_STREQ(name, "Zoe");
  EXPECT_EQ(hour, 8);
  EXPECT_EQ(minute, 30);
  EXPECT_EQ(rest_of(in), "\n");
}

TEST(Input, DropLineEndsAtAnLfOrALoneCr) {
  struct Case {
    std::string_view input;
    const char* rest;
  };
  const Case cases[] = {
      {"abc\nnext", "next"},
      {"abc\rnext", "next"},
      {"abc\r\nnext", "\nnext"},  // the LF is white space to the next read
      {"abc", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
    Input in{c.input};
    // The line end goes with the line; without one, everything up to the end of input is dropped.
    in.drop_line();
    EXPECT_EQ(rest_of(in), c.rest);
  }
}

}  // namespace
}  // namespace labdesk
