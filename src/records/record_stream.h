// Reading a data file from its start to its end, one whole record at a time,
// through one fixed buffer: memory stays the same however long the file is.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "records/student.h"

namespace labdesk {

class RecordStream {
 public:
  enum class Next {
    record,  // the next whole record is in the out-parameter
    end,     // the file ended after a whole record (or was empty)
    torn,    // the file ended inside a record: torn_size() bytes of it
    failed,  // reading failed: error() has the errno code
  };

  // Reads `fd` to its end, or only its first `limit` bytes when one is given:
  // the length the file had when it was measured, so that an append begun
  // since then is not taken for a torn tail.
  static constexpr std::int64_t kNoLimit = -1;
  explicit RecordStream(int fd, std::int64_t limit = kNoLimit) : fd_(fd), limit_(limit) {}
  // Reads `bytes`, a whole file already in memory (`bytes` must outlive it).
  explicit RecordStream(std::string_view bytes)
      : fd_(-1), limit_(static_cast<std::int64_t>(bytes.size())), memory_(bytes.data()) {}
  RecordStream(const RecordStream&) = delete;
  RecordStream& operator=(const RecordStream&) = delete;

  // Inline, and the stored bytes copied as they are where they are the
  // record's own layout: the listing and the account take every record so.
  Next next(student& s) {
    const Next next = skip();
    if (next == Next::record) {
      if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&s, stored(), kRecordSize);  // decode() is the identity there
      } else {
        s = decode(stored());
      }
    }
    return next;
  }
  // As next(), leaving the record as stored(), undecoded: for a reading
  // that looks only at its bytes. A record whole in the block is taken
  // here, inline: it is most of them.
  Next skip() {
    if (memory_ == nullptr && end_ - next_ >= kRecordSize) {
      next_ += kRecordSize;
      offset_ += static_cast<std::int64_t>(kRecordSize);
      return Next::record;
    }
    return skip_after_filling();
  }
  // The stored bytes of the record next() gave last.
  const unsigned char* stored() const {
    return memory_ != nullptr ? last_ : buffer_ + next_ - kRecordSize;
  }

  // Where the record next() will give starts; after torn, where the piece starts.
  std::int64_t offset() const { return offset_; }
  std::size_t torn_size() const { return static_cast<std::size_t>(end_ - next_); }
  // After torn: the piece's bytes.
  const unsigned char* torn_piece() const {
    return memory_ != nullptr ? reinterpret_cast<const unsigned char*>(memory_ + read_)
                              : buffer_ + next_;
  }
  int error() const { return error_; }

 private:
  Next skip_after_filling();
  static constexpr std::size_t kSize = 780 * kRecordSize;  // just under 64 KiB
  int fd_;
  std::int64_t limit_;
  const char* memory_ = nullptr;
  const unsigned char* last_ = nullptr;  // in memory: the record given last
  int error_ = 0;
  std::int64_t offset_ = 0;  // of buffer_[next_] in the file
  std::int64_t read_ = 0;    // bytes read from the file so far
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  unsigned char buffer_[kSize];
};

}  // namespace labdesk
