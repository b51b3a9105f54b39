// The cheaper keyed hash of the indexes: keys that differ anywhere hash
// apart, and the hash is the key's, not a fixed mixer's.
#include "records/keyed_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace labdesk {
namespace {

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
