// The keyed hashes behind labdesk-records' indexes: SipHash, and the cheaper
// NH of the indexes of every record, whose keys differ anywhere hash apart.

#include "records/keyed_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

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

TEST(KeyedWordHash, KeysThatDifferAnywhereHashApart) {
  // Every length up to the longest, and each of those keys with one byte
  // changed at each place: a byte in any word of any pair counts, and so does
  // a trailing NUL, which the padding alone would hide.
  const KeyedWordHash hash;
  std::string base;
  for (std::size_t k = 0; k < 70; ++k) base += static_cast<char>('A' + k % 26);
  std::set<std::uint64_t> seen;
  std::size_t keys = 0;
  for (std::size_t size = 0; size <= base.size(); ++size) {
    const std::string key = base.substr(0, size);
    seen.insert(hash(key));
    seen.insert(hash(key + '\0'));
    keys += 2;
    for (std::size_t at = 0; at < size; ++at) {
      std::string changed = key;
      changed[at] = static_cast<char>(changed[at] ^ 0x20);
      seen.insert(hash(changed));
      ++keys;
    }
  }
  EXPECT_EQ(seen.size(), keys);
}

TEST(KeyedWordHash, ItIsTheRunsKeysAndPaddedAsTheCallerPutsIt) {
  // One run hashes a key alike in every index; a padded buffer as the whole.
  const KeyedWordHash one, other;
  char padded[32] = "S000042";
  EXPECT_EQ(one("S000042"), other("S000042"));
  EXPECT_EQ(one.padded(padded, 7), one("S000042"));
  // Another key, another hash: no fixed function of the bytes.
  const KeyedWordHash fixed(KeyedHash(1, 2)), refixed(KeyedHash(1, 2)), rekeyed(KeyedHash(1, 3));
  EXPECT_EQ(fixed("Zoe"), refixed("Zoe"));
  EXPECT_NE(fixed("Zoe"), rekeyed("Zoe"));
  EXPECT_NE(one("Zoe"), fixed("Zoe"));
}

}  // namespace
}  // namespace labdesk
