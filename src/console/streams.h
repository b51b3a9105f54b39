// The desk's two byte streams, each over one fixed buffer.
//
// Output collects everything printed and writes it out only when the program
// is about to wait (for input, or for a key) or to clear the screen, or when
// the buffer is full: a long session piped in costs about one write per read.
// Input is the one stream every read takes its answers from; before it has to
// wait for more bytes it flushes the output, so every prompt is on the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/terminal.h"

namespace labdesk {

class Output {
 public:
  explicit Output(int fd) : fd_(fd) {}
  // Gives what is written to `keep(into, data, size)` at each flush, and
  // writes it to no file: a part of the output made on one thread, to be
  // written out on another in turn. (A function of the owner's, so that
  // the desk, which writes to its terminal, links no container.)
  using Keeper = void (*)(void* into, const char* data, std::size_t size);
  Output(Keeper keep, void* into) : fd_(-1), keep_(keep), kept_into_(into) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Inline, so that copying a text of a size known where it is printed (most
  // of what the desk prints) compiles to a few moves instead of a call.
  void put(std::string_view text) {
    if (text.empty()) return;  // an empty view may have no data at all, not even for memcpy
    if (text.size() <= kSize - used_) {
      std::memcpy(buffer_ + used_, text.data(), text.size());
      used_ += text.size();
    } else {
      put_in_pieces(text);
    }
  }
  void put(char c) {
    if (used_ == kSize) flush();
    buffer_[used_++] = c;
  }
  // Room for `most` bytes (a few KiB at most) to be written in place, ended
  // by wrote(): a long listing's rows are made where they are written, and
  // not copied again.
  char* room(std::size_t most) {
    if (most > kSize - used_) flush();
    return buffer_ + used_;
  }
  void wrote(const char* end) { used_ = static_cast<std::size_t>(end - buffer_); }
  // A signed decimal integer without leading zeros or spaces.
  void put_int(std::int64_t value);
  void flush();

  // Writes what the buffer holds in another encoding: writes the longest
  // head of `size` bytes that it can convert whole, and returns its length
  // (the rest, a character cut off by the buffer's end, waits for the next
  // flush); `error` gets the errno code of a write that failed.
  using Recoder = std::size_t (*)(int fd, const char* data, std::size_t size, int& error);
  // The stream knows no encoding: the recoder is its owner's (the desk's
  // writes its bytes to the terminal as they are; labdesk-records' its own).
  void recode_with(Recoder recoder) { recoder_ = recoder; }

  int fd() const { return fd_; }
  // The errno code of the first write that failed, or 0.
  int error() const { return error_; }

  // Whether what was written last ended a line, so that on a terminal the
  // cursor stands at the start of one. Something else that moves the cursor
  // there (a clear, or the terminal's echo of an Enter) says so.
  bool at_line_start() const { return used_ == 0 ? at_line_start_ : buffer_[used_ - 1] == '\n'; }
  void note_line_start() { at_line_start_ = true; }

 private:
  void put_in_pieces(std::string_view text);

  static constexpr std::size_t kSize = 64 * 1024;
  int fd_;
  int error_ = 0;
  Recoder recoder_ = nullptr;
  Keeper keep_ = nullptr;
  void* kept_into_ = nullptr;
  bool at_line_start_ = true;
  std::size_t used_ = 0;
  char buffer_[kSize];
};

class Input {
 public:
  static constexpr int kEnd = -1;

  // Reads from `fd`, flushing `output` before each wait for more bytes.
  Input(int fd, Output& output) : fd_(fd), output_(&output) {}
  // Takes its bytes from `script` (not copied; it must outlive the Input),
  // then ends: a whole session given in advance, as tests and fuzzers do.
  explicit Input(std::string_view script)
      : fd_(-1), output_(nullptr), next_(script.data()), end_(script.data() + script.size()) {}
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // The next byte (0 to 255), or kEnd at the end of input. The end is
  // remembered: once met, no read waits for more (a second Ctrl-D).
  int peek() {
    if (next_ == end_ && !refill()) return kEnd;
    return static_cast<unsigned char>(*next_);
  }
  // Takes the byte that peek() showed.
  void advance() { ++next_; }
  // Drops the rest of the current line, up to and with its LF or lone CR. (A
  // CR's LF, when one follows, is white space that every read passes over.)
  void drop_line();
  // The errno code of the read that failed and so ended the input, or 0.
  int error() const { return error_; }

  // Free room behind the unread bytes, for bytes that arrive outside read(),
  // such as what a pause moves out of the terminal; `commit` appends them.
  platform::TypedAhead room();
  void commit(const platform::TypedAhead& filled);

  int fd() const { return fd_; }

 private:
  bool refill();
  void compact();

  static constexpr std::size_t kSize = 16 * 1024;  // more than a terminal holds
  int fd_;
  Output* output_;
  bool ended_ = false;
  int error_ = 0;
  const char* next_ = buffer_;
  const char* end_ = buffer_;
  char buffer_[kSize];
};

}  // namespace labdesk
