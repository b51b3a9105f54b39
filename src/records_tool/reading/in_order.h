// Files read on several threads and taken in their order: what a run says
// and shows of each file comes out as one thread reading them one after
// another would give it, however many read them.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace labdesk::records_tool {

// The threads a run reads with when none is asked for: one a core.
inline unsigned cores() { return std::max(1u, std::thread::hardware_concurrency()); }

// Calls `read(k)` for each k from 0 to `n` - 1 on up to `jobs` threads, and
// `take(k)` on this one, in order, each once its `read(k)` is done. At most
// `ahead` files are read and not yet taken, so that what the readings hold
// waits for its turn in a bounded room. With one job, each file is read
// and taken in turn, on this thread alone. `read` must touch only what is
// its file's own; `take` may touch anything.
template <typename Read, typename Take>
void read_in_order(std::size_t n, unsigned jobs, std::size_t ahead, Read read, Take take) {
  const std::size_t threads = std::min<std::size_t>(jobs, n);
  if (threads <= 1) {
    for (std::size_t k = 0; k < n; ++k) {
      read(k);
      take(k);
    }
    return;
  }
  ahead = std::max(ahead, threads);
  std::mutex lock;
  std::condition_variable read_one, took_one;
  std::vector<char> done(n, 0);
  std::size_t next = 0, taken = 0;
  auto reader = [&] {
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
      took_one.wait(held, [&] { return next >= n || next < taken + ahead; });
      if (next >= n) return;
      const std::size_t k = next++;
      held.unlock();
      read(k);
      held.lock();
      done[k] = 1;
      read_one.notify_one();  // only this thread waits for it
    }
  };
  std::vector<std::thread> readers;
  for (std::size_t t = 0; t < threads; ++t) readers.emplace_back(reader);
  for (std::size_t k = 0; k < n; ++k) {
    {
      std::unique_lock<std::mutex> held(lock);
      read_one.wait(held, [&] { return done[k] != 0; });
    }
    take(k);
    {
      std::lock_guard<std::mutex> held(lock);
      taken = k + 1;
    }
    took_one.notify_one();  // room for one more
  }
  for (std::thread& thread : readers) thread.join();
}

}  // namespace labdesk::records_tool
