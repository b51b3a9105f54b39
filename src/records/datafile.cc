#include "records/datafile.h"

#include "platform/platform.h"
#include "records/table.h"

namespace labdesk {

void loadspare() {
  // Opened for update although it is only read: a data file this desk may not
  // write is one it must not load either.
  int fd = platform::open_for_update(kDataFile);
  if (fd < 0) return;
  unsigned char bytes[kRecordSize];
  std::size_t got = 0;
  while (got < kRecordSize) {
    long n = platform::read_some(fd, bytes + got, kRecordSize - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got == kRecordSize) stu[i] = decode(bytes);
  platform::close_file(fd);
}

AppendResult append_records(const student* first, int count) {
  unsigned char bytes[kSlots * kRecordSize];
  for (int k = 0; k < count; ++k) encode(first[k], bytes + k * kRecordSize);

  int fd = platform::open_for_append(kDataFile);
  if (fd < 0) return {platform::last_error()};
  const std::int64_t old_length = platform::file_length(fd);
  int error = platform::write_all(fd, bytes, static_cast<std::size_t>(count) * kRecordSize);
  if (error == 0) error = platform::sync_file(fd);
  // Never leave a torn record behind: the next append would start in its middle.
  if (error != 0 && old_length >= 0) {
    platform::truncate_file(fd, old_length);
    platform::sync_file(fd);
  }
  int close_error = platform::close_file(fd);
  return {error != 0 ? error : close_error};
}

}  // namespace labdesk
