/*
 * Finds the characters in stored bytes and turns the bytes into UTF-8 for showing. utf8_length is
 * the one judge of what is well formed: validation, control replacement and the repair of broken
 * UTF-8 all step through a text by it. For Texts, decide() comes first, then use_file(), which
 * copies the file's ASCII flag, and then decoding. A decoded text may be a view of the stored
 * bytes or of the caller's buffer, so both must outlive it.
 */
#include "records_tool/reading/texts.h"

#include <cstring>

namespace labdesk::records_tool {

Character character_at(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  if (c < 0x80) return {1, c < 0x20 || c == 0x7F};
  const std::size_t length = utf8_length(text, at);
  // Not UTF-8 here: the byte stands alone, and since it is at least 0x80, this picks out 0x80 to
  // 0x9F. A lone 0x9B is a control, a lone 0xE9 is not.
  if (length == 0) return {1, c <= 0x9F};
  return {length, c == 0xC2 && static_cast<unsigned char>(text[at + 1]) <= 0x9F};
}

std::string without_controls(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Character c = character_at(text, at);
    if (c.control) {
      shown += '?';
    } else {
      shown.append(text, at, c.length);
    }
    // The length is at least 1 even for a broken byte, so the loop ends. C2 9B moves on by two and
    // leaves a single '?'.
    at += c.length;
  }
  return shown;
}

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

std::size_t utf8_length(std::string_view text, std::size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 80 80 would spell U+0000 in three bytes; a second byte below A0 is refused.
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    // 0x80 to 0xC1 and 0xF5 to 0xFF begin no character.
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char c = static_cast<unsigned char>(text[at + k]);
    if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t k = 0; k < text.size();) {
    std::size_t length = utf8_length(text, k);
    if (length == 0) return false;
    k += length;
  }
  return true;
}

std::size_t utf8_columns(std::string_view text) {
  std::size_t columns = 0;
  for (std::size_t k = 0; k < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[k]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The shift leaves the lead's payload bits: for E9 99 86 the mask is 0x0F, giving 9, and the
    // two trail bytes make it U+9646, a wide character of two columns.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t j = 1; j < length && k + j < text.size(); ++j) {
      code = (code << 6) | (static_cast<unsigned char>(text[k + j]) & 0x3F);
    }
    bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
                (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
                (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
                (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x20000 && code <= 0x3FFFD);
    columns += wide ? 2 : 1;
    k += length;
  }
  return columns;
}

void Texts::decide(std::uint32_t file, bool all_utf8, bool any_not_ascii) {
  // convert() takes any file number below this size as decided, so files are to be decided in
  // turn: deciding file 2 first would fill 0 and 1 with gbk.
  if (decided_.size() <= file) decided_.resize(file + 1, Encoding::gbk);
  decided_[file] = all_utf8 && any_not_ascii ? Encoding::utf8 : Encoding::gbk;
  if (all_ascii_.size() <= file) all_ascii_.resize(file + 1, false);
  all_ascii_[file] = !any_not_ascii;
}

std::string_view Texts::convert(std::string_view stored, char* out) {
  if (replaced_.size() <= file_) replaced_.resize(file_ + 1, 0);
  std::size_t not_counted = 0;
  // Bound after the resize above, which could have moved the counters. With counting off, the
  // converters add to a local that is thrown away.
  std::size_t& replaced = counting_ ? replaced_[file_] : not_counted;
  Encoding encoding = encoding_;
  if (encoding == Encoding::automatic) {
    // A file not decided on beforehand is read text by text.
    if (file_ < decided_.size()) {
      encoding = decided_[file_];
    } else {
      encoding = is_valid_utf8(stored) ? Encoding::utf8 : Encoding::gbk;
    }
  }
  switch (encoding) {
    case Encoding::bytes:
      return stored;
    // automatic was settled above as gbk or utf8, so this label only completes the switch.
    case Encoding::automatic:
    case Encoding::gbk:
      return gbk_.convert(stored, out, replaced);
    case Encoding::utf8:
      if (is_valid_utf8(stored)) return stored;
      break;
  }
  char* next = out;
  for (std::size_t k = 0; k < stored.size();) {
    std::size_t length = utf8_length(stored, k);
    if (length == 0) {
      std::memcpy(next, kReplacement, 3);
      next += 3;
      ++replaced;
      // One byte at a time, so that a good character after a broken lead survives: E9 41 gives
      // U+FFFD and then 'A'.
      ++k;
    } else {
      std::memcpy(next, stored.data() + k, length);
      next += length;
      k += length;
    }
  }
  return {out, static_cast<std::size_t>(next - out)};
}

std::size_t Texts::columns(std::string_view shown) const {
  // Stored bytes that are not UTF-8 are GBK, whose wide characters take two
  // bytes and two columns alike.
  if (is_ascii(shown)) return shown.size();
  if (encoding_ == Encoding::bytes && !is_valid_utf8(shown)) return shown.size();
  return utf8_columns(shown);
}

}  // namespace labdesk::records_tool
