// Tests of labdesk-records: the index stays and students are found by.

#include "records_tool/account/hash_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace labdesk::records_tool {
namespace {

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

}  // namespace
}  // namespace labdesk::records_tool
