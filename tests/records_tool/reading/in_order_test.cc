// Tests of reading files on several threads and taking them in their order.

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <vector>

#include "records_tool/reading/in_order.h"

namespace labdesk::records_tool {
namespace {

TEST(InOrder, EachFileIsReadOnceAndTakenInOrderWithinItsRoom) {
  struct Case {
    std::size_t files;
    unsigned jobs;
    std::size_t ahead;
  };
  const Case cases[] = {{0, 8, 16}, {1, 8, 16}, {7, 1, 2},  {7, 3, 6},
                        {300, 8, 16}, {300, 8, 1}, {64, 64, 128}, {5, 200, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.files << " files, " << c.jobs << " jobs");
    std::vector<std::atomic<int>> reads(c.files);
    std::vector<int> read_when_taken(c.files, 0);
    std::vector<std::size_t> taken;
    std::atomic<std::size_t> started{0}, most_ahead{0};
    std::atomic<std::size_t> taken_count{0};
    read_in_order(
        c.files, c.jobs, c.ahead,
        [&](std::size_t k) {
          ++reads[k];
          // How far past the files taken this one's reading began.
          const std::size_t ahead = k + 1 - taken_count.load();
          std::size_t most = most_ahead.load();
          while (ahead > most && !most_ahead.compare_exchange_weak(most, ahead)) {
          }
          ++started;
        },
        [&](std::size_t k) {
          read_when_taken[k] = reads[k].load();
          taken.push_back(k);
          ++taken_count;
        });
    std::vector<std::size_t> in_order(c.files);
    for (std::size_t k = 0; k < c.files; ++k) in_order[k] = k;
    EXPECT_EQ(taken, in_order);
    for (std::size_t k = 0; k < c.files; ++k) {
      EXPECT_EQ(reads[k].load(), 1) << "file " << k;
      EXPECT_EQ(read_when_taken[k], 1) << "file " << k << " was taken before it was read";
    }
    // The room: at most `ahead` files (or one a thread) read and not taken.
    const std::size_t room = std::max<std::size_t>(c.ahead, std::min<std::size_t>(c.jobs, c.files));
    EXPECT_LE(most_ahead.load(), std::max<std::size_t>(room, 1));
  }
}

}  // namespace
}  // namespace labdesk::records_tool
