// What each platform's side gives the portable file code (files.cc), which
// holds the logic both sides share: the lock's bounded wait and the retry
// when two desks create the data file at once.
#pragma once

#include <cstdint>

#include "platform/files.h"

namespace labdesk::platform::side {

// One try at the lock, without waiting: `taken` says whether it was had.
int try_lock(int fd, LockKind kind, bool& taken);

// A nap on the monotonic clock.
void sleep_ms(int ms);

// Opens an existing file for appending; ENOENT when there is none.
int open_existing_for_append(const char* path, int& fd);
// Makes the file and opens it for appending; EEXIST when it is there already.
int create_for_append(const char* path, int& fd);

}  // namespace labdesk::platform::side
