// The keyed hash behind labdesk-records' indexes.

#include "records/keyed_hash.h"

#include <gtest/gtest.h>

namespace labdesk {
namespace {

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

}  // namespace
}  // namespace labdesk
