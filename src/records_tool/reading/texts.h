// The texts of the records as labdesk-records shows them. A desk stores what
// was typed, byte for byte: GBK on the Windows console it was made for, UTF-8
// on a Linux terminal. Shown, they become UTF-8 (or stay as stored, with
// --encoding=bytes), and a table pads them by the columns a terminal gives
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records_tool/reading/gbk.h"

namespace labdesk::records_tool {

enum class Encoding {
  automatic,  // valid UTF-8 is kept, anything else is read as GBK
  gbk,
  utf8,   // bytes that are not UTF-8 become U+FFFD
  bytes,  // as stored
};

bool is_valid_utf8(std::string_view text);

// Whether every byte of `text` is ASCII, which every encoding reads alike.
inline bool is_ascii(std::string_view text) {
  unsigned char any = 0;
  for (char c : text) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

// The length of the well-formed UTF-8 character at `text[at]`, or 0.
std::size_t utf8_length(std::string_view text, std::size_t at);

// The character at `text[at]`: how many bytes it takes, and whether it is a
// control character: C0 and DEL; C1 (U+0080 to U+009F) in UTF-8; and a byte
// 0x80 to 0x9F outside UTF-8, as texts shown as stored may hold, which an
// 8-bit terminal takes for C1 (0x9B begins a command, as ESC [ does).
struct Character {
  std::size_t length;
  bool control;
};
Character character_at(std::string_view text, std::size_t at);

// `text` with each control character a '?', as a table shows a stored text:
// how a file's name, or any other text from outside, is shown anywhere, so
// that none can move the cursor, retitle a window or break a line.
std::string without_controls(std::string_view text);

// The columns a terminal shows for UTF-8 text: two for the wide characters of
// East Asian scripts (Han, kana, Hangul, full-width forms), one for the rest.
std::size_t utf8_columns(std::string_view text);

class Texts {
 public:
  // A decoded text takes at most this many bytes for each stored byte.
  static constexpr std::size_t kMaxGrowth = GbkToUtf8::kMaxGrowth;

  Texts(Encoding encoding, GbkToUtf8& gbk) : encoding_(encoding), gbk_(gbk) {}

  // With --encoding=auto a file's texts are read one way, decided for the
  // whole file: as UTF-8 when every text is valid UTF-8 and one at least is
  // not ASCII, as GBK otherwise. (A GBK name's bytes can be valid UTF-8 too,
  // 陆伟 among them: only the rest of its file tells.)
  void decide(std::uint32_t file, bool all_utf8, bool any_not_ascii);
  // The texts decoded from now on are those of file number `file`.
  void use_file(std::uint32_t file) {
    file_ = file;
    file_ascii_ = file < all_ascii_.size() && all_ascii_[file] != 0;
  }

  // The text of a stored field as shown, written into `out` (kMaxGrowth bytes
  // for each stored byte) unless it is shown as stored.
  std::string_view decode(std::string_view stored, char* out) {
    // ASCII is the same in every encoding: nothing to convert.
    if (file_ascii_ || is_ascii(stored)) return stored;
    return convert(stored, out);
  }

  // Whether every text of the file in use is ASCII.
  bool file_is_ascii() const { return file_ascii_; }

  // The columns `shown` (what decode gave) takes on a terminal.
  std::size_t columns(std::string_view shown) const;

  // How many stored bytes of file number `file` could not be converted and
  // show as U+FFFD, in the texts decoded while counting.
  std::size_t replaced(std::uint32_t file) const {
    return file < replaced_.size() ? replaced_[file] : 0;
  }
  // Whether what did not convert is counted: an output that decodes a text
  // more than once counts it once only.
  void count(bool counting) { counting_ = counting; }

 private:
  std::string_view convert(std::string_view stored, char* out);

  Encoding encoding_;
  GbkToUtf8& gbk_;
  std::uint32_t file_ = 0;
  std::vector<Encoding> decided_;  // per file, with --encoding=auto
  std::vector<char> all_ascii_;    // per file: its texts need no converting
  bool file_ascii_ = false;        // and so for the file in use
  std::vector<std::size_t> replaced_;
  bool counting_ = true;
};

}  // namespace labdesk::records_tool
