// Reading the data files: opening one (a plain file, or standard input),
// telling the same file named twice, and its first reading, which finds
// whether a desk could have written it and how its texts are typed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/student.h"
#include "records_tool/reading/plain_texts.h"
#include "records_tool/reading/texts.h"

namespace labdesk::records_tool {

// Opens a named file to read, which must be a plain file: a device (such
// as /dev/zero) would never end, and a FIFO could keep the tool waiting for
// a writer. Returns an errno code, or 0.
int open_data_file(const std::string& file, int& fd);

// A file's bytes, read whole.
class FileBytes {
 public:
  std::string_view view() const { return view_; }
  // Reads `fd` from where it is to its end (standard input, which can be
  // read only once), or, with a `length`, that many bytes at most, into
  // room of that size that nothing fills first.
  int read(int fd, std::int64_t length = -1);

 private:
  std::string grown_;
  std::unique_ptr<char[]> sized_;
  std::string_view view_;
};

// How many whole records the named files hold, as far as they can be asked
// now (standard input and files that cannot be asked count nothing).
std::int64_t records_in(const std::vector<std::string>& files);

// What one text field of `width` bytes at `at` holds, seen in one pass: its
// text up to its NUL, whether that is a word as a desk stores one (the rule
// of could_be_written_by_a_desk, which the desk's repair keeps for itself),
// and whether it is ASCII.
struct StoredText {
  std::string_view text;
  bool word;
  bool ascii;
};
StoredText stored_text(const unsigned char* at, std::size_t width);

// What the first reading of a file finds, record by record, before
// anything of it is shown.
struct FirstReading {
  std::int64_t records = 0;
  std::int64_t first_foreign = -1;  // the first record no desk could write, counted from 1
  bool any_not_ascii = false;
  // The texts not ASCII that read better as GBK, and as UTF-8: how the
  // file's ties are read.
  std::int64_t gbk_texts = 0, utf8_texts = 0;
  // Whether the record is one a desk could write; `texts` gets its number,
  // class and name. A record of plain ASCII words is taken here, inline, a
  // word of eight bytes at a time: it is nearly every record.
  bool take(const unsigned char* stored, std::string_view (&texts)[3]) {
    const std::size_t no =
        plain_length<kTextFields[0].width, '!'>(stored + kTextFields[0].at, nullptr);
    const std::size_t klass =
        plain_length<kTextFields[1].width, '!'>(stored + kTextFields[1].at, nullptr);
    const std::size_t name =
        plain_length<kTextFields[2].width, '!'>(stored + kTextFields[2].at, nullptr);
    // Each a word: not empty, and ended by its NUL (kNotPlain wraps past too).
    if (no - 1 >= kTextFields[0].width - 1 || klass - 1 >= kTextFields[1].width - 1 ||
        name - 1 >= kTextFields[2].width - 1) {
      return take_slowly(stored, texts);
    }
    ++records;
    const char* const at = reinterpret_cast<const char*>(stored);
    texts[0] = {at + kTextFields[0].at, no};
    texts[1] = {at + kTextFields[1].at, klass};
    texts[2] = {at + kTextFields[2].at, name};
    return true;
  }
  bool take(const unsigned char* stored) {
    std::string_view texts[3];
    return take(stored, texts);
  }
  // The torn end of a file, which must be the start of a record a desk
  // could write.
  void take_torn(const unsigned char* piece, std::size_t size);
  // Every record of a file, and its torn end.
  void take_all(std::string_view bytes);
  bool foreign() const { return first_foreign > 0; }
  // take() of any record, each text byte by byte.
  bool take_slowly(const unsigned char* stored, std::string_view (&texts)[3]);
  // The way more of the texts read better; automatic when as many do.
  Encoding lean() const {
    if (gbk_texts == utf8_texts) return Encoding::automatic;
    return gbk_texts > utf8_texts ? Encoding::gbk : Encoding::utf8;
  }
};

// For each of the named files, another of them whose bytes begin with all
// of its own (a copy, taken whole or during the day), if one does: of two
// equal files the later is the copy, and of several originals the first.
// Files whose paths name two days are never copies. Only files whose first
// records are alike are read through, once each to hash their starts, and
// a copy once more beside its original, byte for byte; the time grows with
// the files' number and bytes, never with their pairs. `work`, when given,
// counts what was done.
struct CopyCheckWork {
  std::int64_t files_weighed = 0;   // files weighed as possible copies
  std::int64_t bytes_compared = 0;  // bytes of a copy compared with its original's
};
std::vector<std::optional<std::size_t>> copies_among(const std::vector<std::string>& files,
                                                     CopyCheckWork* work = nullptr);

// Which file an open file is, to tell the same file named twice once it is
// closed again: its device and index (none known when it cannot be asked).
struct FileIdentity {
  std::uint64_t device = 0, index = 0;
  bool known = false;
};
FileIdentity identity_of(int fd);

// The files read so far, so that the same file named twice (as a path and
// through a link, say) is read once.
class FilesSeen {
 public:
  // The name the file open as `fd` was read under before, if it was; else
  // it is noted as `file`.
  std::optional<std::string> seen_before(int fd, const std::string& file) {
    return seen_before(identity_of(fd), file);
  }
  std::optional<std::string> seen_before(const FileIdentity& identity, const std::string& file);

 private:
  // The name each file (device and index) was read under.
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> seen_;
};

}  // namespace labdesk::records_tool
