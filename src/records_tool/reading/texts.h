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
  automatic,  // each text the way it reads as a name (Verdict below)
  gbk,
  utf8,   // bytes that are not UTF-8 become U+FFFD
  bytes,  // as stored
};

bool is_valid_utf8(std::string_view text);

// How a text reads one way, worst first: bytes that start no character; a
// jumble (symbols, or letters of more than one script); characters only
// that encoding's rare extensions have; or a name (Chinese characters and
// kana, or the letters of one script, with digits and ASCII signs).
enum class Likeness : std::uint8_t { broken, jumble, rare, name };
Likeness likeness_as_gbk(std::string_view text);
Likeness likeness_as_utf8(std::string_view text);

// Which way a text that is not ASCII is read: the one that reads better; a
// tie when both read alike (left to the rest of its file). Broken both ways
// it is GBK, as the desk's own console types.
enum class Verdict : std::uint8_t { gbk, utf8, tie };
Verdict verdict_of(std::string_view text);

// `c` in lower case when it is an ASCII capital, else as it is: what a name
// taken in any case (an encoding's, a day's file's) is compared by.
inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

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

  // With --encoding=auto each text is read the way its verdict says (a
  // room's desks may type GBK and UTF-8 into one file); a tie goes the way
  // `lean` says, that of more of the file's other texts, and is UTF-8 when
  // that is automatic (as many each way).
  void decide(std::uint32_t file, Encoding lean, bool any_not_ascii);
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
  // How many of the texts decoded while counting were a tie, read as
  // lean(file) says: their encoding is a guess.
  std::size_t guessed(std::uint32_t file) const {
    return file < guessed_.size() ? guessed_[file] : 0;
  }
  Encoding lean(std::uint32_t file) const {
    return file < decided_.size() ? decided_[file] : Encoding::automatic;
  }
  // Whether what did not convert is counted: an output that decodes a text
  // more than once counts it once only.
  void count(bool counting) { counting_ = counting; }
  bool counting() const { return counting_; }

  // A file's texts may be decoded on a thread of the file's own, by a Texts
  // made of this one's encoding and a converter of that thread's, which
  // decides that file alone (a file's decision is its own reading's). What
  // it counted is then added to the file's here, as if this had decoded them.
  Encoding encoding() const { return encoding_; }
  void add_counts(std::uint32_t file, std::size_t replaced, std::size_t guessed);

  // Whether every text is shown as stored: with --encoding=bytes, or when
  // every file's texts are ASCII. Then two texts read alike only when their
  // bytes are the same.
  bool all_as_stored() const;

 private:
  std::string_view convert(std::string_view stored, char* out);

  Encoding encoding_;
  GbkToUtf8& gbk_;
  std::uint32_t file_ = 0;
  std::vector<Encoding> decided_;  // per file, with --encoding=auto: how a tie is read
  std::vector<char> all_ascii_;    // per file: its texts need no converting
  bool file_ascii_ = false;        // and so for the file in use
  std::vector<std::size_t> replaced_;
  std::vector<std::size_t> guessed_;
  bool counting_ = true;
};

}  // namespace labdesk::records_tool
