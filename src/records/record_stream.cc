/*
 * Takes over from skip() when the buffer holds less than a whole record, refilling it from the
 * descriptor, or steps through a file held in memory; bytes left over at the end tell torn from
 * end.
 */
#include "records/record_stream.h"

#include <cstring>

#include "platform/files.h"

namespace labdesk {

RecordStream::Next RecordStream::skip_after_filling() {
  if (memory_ != nullptr) {
    // A file in memory is decoded where it lies.
    if (limit_ - read_ < static_cast<std::int64_t>(kRecordSize)) {
      if (read_ == limit_) return Next::end;
      // Makes torn_size() the piece's length: 200 bytes of 84-byte records give two records, then
      // 32. read_ stays put, as torn_piece() starts there.
      next_ = 0;
      end_ = static_cast<std::size_t>(limit_ - read_);
      return Next::torn;
    }
    last_ = reinterpret_cast<const unsigned char*>(memory_ + read_);
    read_ += static_cast<std::int64_t>(kRecordSize);
    offset_ += static_cast<std::int64_t>(kRecordSize);
    return Next::record;
  }
  // Loops because one read may bring less than a record.
  while (end_ - next_ < kRecordSize) {
    // Keep the piece of a record at the start and fill up behind it.
    std::memmove(buffer_, buffer_ + next_, end_ - next_);
    end_ -= next_;
    next_ = 0;
    std::size_t room = kSize - end_;
    if (limit_ != kNoLimit && static_cast<std::int64_t>(room) > limit_ - read_) {
      room = static_cast<std::size_t>(limit_ - read_);
    }
    std::size_t n = 0;
    if (memory_ != nullptr) {
      n = room;
      std::memcpy(buffer_ + end_, memory_ + read_, n);
    } else if (room > 0) {
      error_ = platform::read_some(fd_, buffer_ + end_, room, n);
    }
    if (error_ != 0) return Next::failed;
    // Reaching the limit also lands here, since room is then 0 and nothing is read; end_ counts
    // just the kept piece.
    if (n == 0) return end_ == 0 ? Next::end : Next::torn;
    end_ += n;
    read_ += static_cast<std::int64_t>(n);
  }
  next_ += kRecordSize;
  offset_ += static_cast<std::int64_t>(kRecordSize);
  return Next::record;
}

}  // namespace labdesk
