#include "console/streams.h"

#include <cstring>

#include "platform/files.h"
#include "records/decimal.h"

namespace labdesk {

void Output::put_in_pieces(std::string_view text) {
  while (!text.empty()) {
    if (used_ == kSize) flush();
    std::size_t n = text.size() < kSize - used_ ? text.size() : kSize - used_;
    std::memcpy(buffer_ + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
  }
}

void Output::put_int(std::int64_t value) {
  // Hours and minutes, nearly all the numbers the desk prints, take a short path.
  if (value >= 0 && value < 100) {
    if (value >= 10) put(static_cast<char>('0' + value / 10));
    put(static_cast<char>('0' + value % 10));
    return;
  }
  put(Decimal(value).text());
}

void Output::flush() {
  if (used_ > 0) at_line_start_ = buffer_[used_ - 1] == '\n';
  if (keep_ != nullptr) {
    if (used_ > 0) keep_(kept_into_, buffer_, used_);
    used_ = 0;
    return;
  }
  // A console that cannot be written to leaves nothing to tell; the desk goes on.
  if (used_ > 0 && fd_ >= 0 && recoder_ != nullptr) {
    int code = 0;
    std::size_t written = recoder_(fd_, buffer_, used_, code);
    if (error_ == 0) error_ = code;
    if (code != 0) written = used_;
    std::memmove(buffer_, buffer_ + written, used_ - written);
    used_ -= written;
    return;
  }
  if (used_ > 0 && fd_ >= 0) {
    int code = platform::write_all(fd_, buffer_, used_);
    if (error_ == 0) error_ = code;
  }
  used_ = 0;
}

void Input::drop_line() {
  for (int c = peek(); c != kEnd; c = peek()) {
    advance();
    if (c == '\n' || c == '\r') return;
  }
}

void Input::compact() {
  if (fd_ < 0 || next_ == buffer_) return;
  std::size_t unread = static_cast<std::size_t>(end_ - next_);
  std::memmove(buffer_, next_, unread);
  next_ = buffer_;
  end_ = buffer_ + unread;
}

platform::TypedAhead Input::room() {
  if (fd_ < 0) return {nullptr, 0, 0};
  compact();
  char* free_start = buffer_ + (end_ - buffer_);  // end_ points into buffer_ when reading an fd
  return {free_start, static_cast<std::size_t>(buffer_ + kSize - end_), 0};
}

void Input::commit(const platform::TypedAhead& filled) { end_ += filled.used; }

bool Input::refill() {
  if (fd_ < 0 || ended_) return false;
  output_->flush();
  std::size_t n = 0;
  if (int error = platform::read_some(fd_, buffer_, kSize, n); error != 0 || n == 0) {
    // A read error ends the input too, for there is nothing more to act on,
    // but it is kept to be told.
    error_ = error;
    ended_ = true;
    return false;
  }
  next_ = buffer_;
  end_ = buffer_ + n;
  // A terminal reading a line echoes its Enter: the cursor is at the start
  // of the next line. (Cut short by Ctrl-D, a line leaves it where it was.)
  if (buffer_[n - 1] == '\n') output_->note_line_start();
  return true;
}

}  // namespace labdesk
