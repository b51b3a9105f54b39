// Faults put under the platform code's file calls. The unit test binary is
// linked with --wrap=write and --wrap=fsync, so every write and fsync made by
// the code under test comes through here first; with no fault set, each goes
// on to the system as it is.
#pragma once

#include <cstddef>

namespace labdesk::faults {

// From now on, writes to files (not to the standard streams) stop after
// `bytes` more bytes: the write that reaches the limit is cut short there and
// every later one fails with `error`, as on a disk that fills up.
void fill_disk_after(std::size_t bytes, int error);

// The next fsync fails with `error`, having synced nothing.
void fail_next_sync(int error);

// Every call goes to the system again.
void clear();

}  // namespace labdesk::faults
