/*
 * Finds out how stored bytes read as GBK and as UTF-8, and turns them into the text that is shown.
 * Each reading gathers bits for the kinds of characters it meets, judged ranks them, and
 * verdict_of picks the better reading. Texts::convert acts on that verdict text by text, falling
 * back on the file's lean when both read alike. A file should be decided before it is put in use,
 * since use_file copies its ASCII flag.
 */
#include "records_tool/reading/texts.h"

#include <cstring>

namespace labdesk::records_tool {

// `at` must lie inside `text`. The length is at least 1 even for a broken byte, so a loop that
// steps by it comes to an end.
Character character_at(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  if (c < 0x80) return {1, c < 0x20 || c == 0x7F};
  const std::size_t length = utf8_length(text, at);
  if (length == 0) return {1, c <= 0x9F};
  // U+0080 to U+009F are the bytes C2 80 to C2 9F: C2 9B is a control, C2 A0 is not.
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
    at += c.length;
  }
  return shown;
}

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

// Only the second byte has a range that depends on the lead; the later ones take 0x80 to 0xBF.
// `at` must lie inside `text`.
std::size_t utf8_length(std::string_view text, std::size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead < 0x80) return 1;
  // C0 and C1 are left out, as they could only begin a longer form of an ASCII character.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  // A character cut off by the end of the text is malformed; this also keeps the loop below inside
  // the text.
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char c = static_cast<unsigned char>(text[at + k]);
    // ED A0 80 would be the surrogate U+D800: its second byte A0 is above the high of 9F, so the
    // answer is 0.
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

namespace {

// What the characters of a reading are, gathered as bits: a reading is a
// name when it has no symbol and letters of one script at most.
constexpr unsigned kLatin = 1, kGreek = 2, kCyrillic = 4;
constexpr unsigned kCjk = 8;  // Chinese characters and kana: a Japanese name has both
constexpr unsigned kHangul = 16, kSymbol = 32, kRare = 64;
constexpr unsigned kBroken = 128;  // a GBK code left to users, which no converter shares
constexpr unsigned kScripts = kLatin | kGreek | kCyrillic | kCjk | kHangul;

unsigned seen_in_ascii(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? kLatin : 0;
}

// The worst finding is asked for first. A rare character carries its script's bit as well, so a
// rare one beside a Latin letter is a jumble before it is rare.
Likeness judged(unsigned seen) {
  if ((seen & kBroken) != 0) return Likeness::broken;
  const unsigned scripts = seen & kScripts;
  // scripts & (scripts - 1) drops the lowest bit and leaves something only when two or more are
  // set: Latin with Chinese is 9, and 9 & 8 is 8, a jumble; Chinese alone is 8, and 8 & 7 is 0.
  // Digits alone set no bit and pass as a name.
  if ((seen & kSymbol) != 0 || (scripts & (scripts - 1)) != 0) return Likeness::jumble;
  return (seen & kRare) != 0 ? Likeness::rare : Likeness::name;
}

unsigned seen_in_unicode(char32_t c) {
  if (c < 0x80) return seen_in_ascii(static_cast<unsigned char>(c));
  if (c == 0xB7) return 0;  // the dot between the parts of a name written in Chinese
  if (c >= 0xC0 && c <= 0x24F) return c == 0xD7 || c == 0xF7 ? kSymbol : kLatin;
  if (c >= 0x1E00 && c <= 0x1EFF) return kLatin;
  if (c >= 0x386 && c <= 0x3CE) return kGreek;
  if (c >= 0x400 && c <= 0x4FF) return kCyrillic;
  if ((c >= 0x3040 && c <= 0x30FF) || c == 0x3005 || (c >= 0x4E00 && c <= 0x9FFF)) return kCjk;
  if ((c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
      (c >= 0x20000 && c <= 0x3FFFF)) {
    return kCjk | kRare;
  }
  if ((c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) ||
      (c >= 0x3130 && c <= 0x318F)) {
    return kHangul;
  }
  if (c >= 0xFF10 && c <= 0xFF19) return 0;  // full-width digits
  if ((c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A)) return kLatin;
  // Whatever no range above takes in is a symbol, so a letter of a script not listed makes the
  // text a jumble.
  return kSymbol;
}

// A GBK character by its two bytes: GB2312's rows of signs, kana, Greek,
// Cyrillic and pinyin, its common Chinese characters, and GBK's rarer ones
// around them.
unsigned seen_in_gbk(unsigned char lead, unsigned char trail) {
  if (lead <= 0xA0) return kCjk | kRare;
  // Trails below 0xA1 lie outside GB2312: leads from 0xAA hold rare characters, 0xA8 and 0xA9
  // signs, and 0xA1 to 0xA7 codes left to users.
  if (trail < 0xA1) return lead >= 0xAA ? kCjk | kRare : lead >= 0xA8 ? kSymbol : kBroken;
  if (lead >= 0xB0 && lead <= 0xF7) return kCjk;
  switch (lead) {
    case 0xA1:
      return trail == 0xA4 ? 0 : kSymbol;  // the dot, as in Unicode
    case 0xA3:
      if (trail >= 0xB0 && trail <= 0xB9) return 0;
      return (trail >= 0xC1 && trail <= 0xDA) || (trail >= 0xE1 && trail <= 0xFA) ? kLatin
                                                                                  : kSymbol;
    case 0xA4:
      return trail <= 0xF3 ? kCjk : kSymbol;
    case 0xA5:
      return trail <= 0xF6 ? kCjk : kSymbol;
    case 0xA6:
      return trail <= 0xB8 || (trail >= 0xC1 && trail <= 0xD8) ? kGreek : kSymbol;
    case 0xA7:
      return trail <= 0xC1 || (trail >= 0xD1 && trail <= 0xF1) ? kCyrillic : kSymbol;
    case 0xA8:
      return trail <= 0xBA ? kLatin : kSymbol;
    case 0xA2:
    case 0xA9:
      return kSymbol;  // numbers and lines
    default:
      return kBroken;  // the rows left to users
  }
}

}  // namespace

Likeness likeness_as_gbk(std::string_view text) {
  unsigned seen = 0;
  for (std::size_t k = 0; k < text.size();) {
    const auto lead = static_cast<unsigned char>(text[k]);
    if (lead < 0x80) {
      seen |= seen_in_ascii(lead);
      ++k;
      continue;
    }
    // 0x80 and 0xFF begin no pair, and a lead that is the last byte has no trail to read.
    if (lead == 0x80 || lead == 0xFF || k + 1 == text.size()) return Likeness::broken;
    const auto trail = static_cast<unsigned char>(text[k + 1]);
    if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return Likeness::broken;
    seen |= seen_in_gbk(lead, trail);
    k += 2;
  }
  return judged(seen);
}

Likeness likeness_as_utf8(std::string_view text) {
  unsigned seen = 0;
  for (std::size_t k = 0; k < text.size();) {
    const std::size_t length = utf8_length(text, k);
    if (length == 0) return Likeness::broken;
    // The mask keeps the lead's own bits: 0x1F for two bytes, 0x0F for three, 0x07 for four. E4 B8
    // AD starts as 4, becomes 0x138 and then 0x4E2D, a Chinese character.
    char32_t code = length == 1 ? static_cast<unsigned char>(text[k])
                                : static_cast<unsigned char>(text[k]) & (0x7F >> length);
    for (std::size_t j = 1; j < length; ++j) {
      code = (code << 6) | (static_cast<unsigned char>(text[k + j]) & 0x3F);
    }
    seen |= seen_in_unicode(code);
    k += length;
  }
  return judged(seen);
}

Verdict verdict_of(std::string_view text) {
  const Likeness gbk = likeness_as_gbk(text), utf8 = likeness_as_utf8(text);
  // Likeness is ordered worst first, so the greater one reads better. C4 E3 is a name as GBK but
  // broken as UTF-8, where E3 cannot follow C4, so the verdict is GBK.
  if (gbk == utf8) return gbk == Likeness::broken ? Verdict::gbk : Verdict::tie;
  return gbk > utf8 ? Verdict::gbk : Verdict::utf8;
}

std::size_t utf8_columns(std::string_view text) {
  std::size_t columns = 0;
  for (std::size_t k = 0; k < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[k]);
    // The length is taken from the lead alone, without checking: the text should be UTF-8 already.
    // The bound in the loop below keeps a cut-off last character from being read past the end.
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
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

// May be called for the files in any order, as both tables grow to reach `file`. It leaves
// file_ascii_ alone, so a file already in use needs use_file again to take up the new answer.
void Texts::decide(std::uint32_t file, Encoding lean, bool any_not_ascii) {
  if (decided_.size() <= file) decided_.resize(file + 1, Encoding::automatic);
  decided_[file] = lean;
  // Files skipped over are filled in as not ASCII, so their texts still go through the check in
  // decode.
  if (all_ascii_.size() <= file) all_ascii_.resize(file + 1, false);
  all_ascii_[file] = !any_not_ascii;
}

void Texts::add_counts(std::uint32_t file, std::size_t replaced, std::size_t guessed) {
  if (!counting_) return;
  if (replaced != 0) {
    if (replaced_.size() <= file) replaced_.resize(file + 1, 0);
    replaced_[file] += replaced;
  }
  if (guessed != 0) {
    if (guessed_.size() <= file) guessed_.resize(file + 1, 0);
    guessed_[file] += guessed;
  }
}

bool Texts::all_as_stored() const {
  if (encoding_ == Encoding::bytes) return true;
  // One file with a text beyond ASCII is enough to say no; with no file decided the answer is yes.
  for (char ascii : all_ascii_) {
    if (ascii == 0) return false;
  }
  return true;
}

// The result points into `stored` when nothing had to change and into `out` otherwise, so a caller
// must keep both for as long as it uses the view.
std::string_view Texts::convert(std::string_view stored, char* out) {
  // The table grows before the reference below is taken, since a later resize would leave that
  // reference dangling.
  if (replaced_.size() <= file_) replaced_.resize(file_ + 1, 0);
  std::size_t not_counted = 0;
  std::size_t& replaced = counting_ ? replaced_[file_] : not_counted;
  Encoding encoding = encoding_;
  if (encoding == Encoding::automatic) {
    switch (verdict_of(stored)) {
      case Verdict::gbk:
        encoding = Encoding::gbk;
        break;
      case Verdict::utf8:
        encoding = Encoding::utf8;
        break;
      case Verdict::tie:
        // A lean of automatic, as many texts each way, falls to UTF-8 here; guessed_said words it
        // the same way.
        encoding = lean(file_) == Encoding::gbk ? Encoding::gbk : Encoding::utf8;
        if (counting_) {
          if (guessed_.size() <= file_) guessed_.resize(file_ + 1, 0);
          ++guessed_[file_];
        }
        break;
    }
  }
  switch (encoding) {
    case Encoding::bytes:
      return stored;
    // The verdict has replaced automatic by now; the label only completes the switch.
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
    // A bad byte is replaced alone and reading goes on at the next: FF 41 becomes EF BF BD 41,
    // with one counted. One stored byte can thus grow to three, which `out` must have room for.
    if (length == 0) {
      std::memcpy(next, kReplacement, 3);
      next += 3;
      ++replaced;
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
  // Only as-stored output can hold such bytes; there a two-byte GBK character is two columns, so
  // the byte count serves.
  if (encoding_ == Encoding::bytes && !is_valid_utf8(shown)) return shown.size();
  return utf8_columns(shown);
}

}  // namespace labdesk::records_tool
