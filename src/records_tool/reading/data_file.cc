#include "records_tool/reading/data_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "platform/files.h"
#include "records/student.h"
#include "records_tool/reading/days.h"
#include "records/keyed_hash.h"
#include "records_tool/reading/texts.h"

namespace labdesk::records_tool {

// When 0 comes back the descriptor is the caller's to close; on an error after opening it is
// closed here. The state is asked of the open descriptor, not of the path, so the file checked is
// the one read later.
int open_data_file(const std::string& file, int& fd) {
  if (int error = platform::open_for_reading(file.c_str(), fd); error != 0) return error;
  platform::FileState state;
  int error = platform::file_state(fd, state);
  if (error == 0 && !state.regular) error = state.folder ? EISDIR : platform::kNotARegularFile;
  if (error != 0) platform::close_file(fd);
  return error;
}

// view_ is set last, after the buffer has stopped moving, and covers just the bytes that came,
// even if the file ended before `length`. Texts cut from it live no longer than this object's
// buffers.
int FileBytes::read(int fd, std::int64_t length) {
  if (length >= 0) {
    // One read of the size measured; what was appended since is not read.
    const auto size = static_cast<std::size_t>(length);
    sized_.reset(new char[size]);
    std::size_t done = 0;
    while (done < size) {
      std::size_t got = 0;
      if (int error = platform::read_some(fd, sized_.get() + done, size - done, got); error != 0) {
        return error;
      }
      if (got == 0) break;
      done += got;
    }
    view_ = {sized_.get(), done};
    return 0;
  }
  char chunk[64 * 1024];
  for (;;) {
    std::size_t got = 0;
    if (int error = platform::read_some(fd, chunk, sizeof chunk, got); error != 0) return error;
    if (got == 0) break;
    grown_.append(chunk, got);
  }
  view_ = grown_;
  return 0;
}

std::int64_t records_in(const std::vector<std::string>& files) {
  std::int64_t records = 0;
  for (const std::string& file : files) {
    platform::FileState state;
    if (file != "-" && platform::path_state(file.c_str(), state) == 0 && state.regular) {
      records += state.length / static_cast<std::int64_t>(kRecordSize);
    }
  }
  return records;
}

namespace {

// What each byte is to a stored text: its end, white space, or not ASCII.
enum : unsigned char { kEnd = 1, kBlank = 2, kNotAscii = 4 };
constexpr std::array<unsigned char, 256> kByteKinds = [] {
  std::array<unsigned char, 256> kinds{};
  kinds[0] = kEnd;
  for (std::size_t c = 0; c < 0x80; ++c) {
    if (is_word_space(static_cast<int>(c))) kinds[c] = kBlank;
  }
  for (std::size_t c = 0x80; c < 256; ++c) kinds[c] = kNotAscii;
  return kinds;
}();

// stored_text(), inlined into the first reading's loop: a call for each of
// a record's texts cost as much as looking at most of them.
[[gnu::always_inline]] inline StoredText text_of(const unsigned char* at, std::size_t width) {
  std::size_t length = 0;
  unsigned char seen = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time: up to the NUL, every byte printable ASCII past
    // the blank (so neither white space nor past ASCII) is all most texts
    // hold. A chunk whose first byte of another kind is not the NUL is
    // looked at byte by byte.
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    while (length + 8 <= width) {
      std::uint64_t chunk;
      std::memcpy(&chunk, at + length, 8);
      // The bytes below '!' (the NUL among them) and those past ASCII; the
      // lowest bit set marks the first of them exactly.
      const std::uint64_t other = (((chunk - kOnes * '!') & ~chunk) | chunk) & kHighs;
      if (other == 0) {
        length += 8;
        continue;
      }
      const auto before = static_cast<std::size_t>(std::countr_zero(other) / 8);
      if (at[length + before] != 0) break;
      length += before;
      return {{reinterpret_cast<const char*>(at), length}, length > 0, true};
    }
  }
  // One look-up a byte for the rest.
  for (; length < width; ++length) {
    const unsigned char kind = kByteKinds[at[length]];
    if (kind == kEnd) break;
    seen |= kind;
  }
  return {{reinterpret_cast<const char*>(at), length},
          (seen & kBlank) == 0 && length > 0 && length < width,  // a word never holds white space
          (seen & kNotAscii) == 0};
}

}  // namespace

StoredText stored_text(const unsigned char* at, std::size_t width) { return text_of(at, width); }

bool FirstReading::take_slowly(const unsigned char* stored, std::string_view (&texts)[3]) {
  ++records;
  bool words = true;
  for (std::size_t k = 0; k < 3; ++k) {
    const StoredText t = text_of(stored + kTextFields[k].at, kTextFields[k].width);
    texts[k] = t.text;
    words = words && t.word;
    if (t.ascii) continue;  // ASCII is UTF-8 and GBK alike, and tells nothing
    any_not_ascii = true;
    switch (verdict_of(t.text)) {
      case Verdict::gbk:
        ++gbk_texts;
        break;
      case Verdict::utf8:
        ++utf8_texts;
        break;
      case Verdict::tie:
        break;
    }
  }
  if (!words && first_foreign < 0) first_foreign = records;
  return words;
}

void FirstReading::take_torn(const unsigned char* piece, std::size_t size) {
  // The piece is not counted in `records`, so its number is one past the whole records taken:
  // after 3 of them it is record 4.
  if (!could_begin_a_desks_record(piece, size) && first_foreign < 0) first_foreign = records + 1;
}

void FirstReading::take_all(std::string_view bytes) {
  std::size_t k = 0;
  for (; k + kRecordSize <= bytes.size(); k += kRecordSize) {
    take(reinterpret_cast<const unsigned char*>(bytes.data() + k));
  }
  if (k < bytes.size()) {
    take_torn(reinterpret_cast<const unsigned char*>(bytes.data() + k), bytes.size() - k);
  }
}

namespace {

// A file whose first record is another's too, so that it may be a copy.
struct Alike {
  std::size_t file;
  std::int64_t length;
  std::optional<Day> day;  // the day its path names, if it names one
};

// One file's hash of its first `length` bytes; `member` is its place among
// the files alike, which are in the files' order.
struct StartHash {
  std::int64_t length;
  std::uint64_t hash;
  std::uint32_t member;
};

constexpr std::size_t kPiece = 64 * 1024;
constexpr std::uint32_t kNoMember = UINT32_MAX;

// Reads `size` bytes, or fewer only at the file's end or on an error.
std::size_t read_whole(int fd, char* into, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    std::size_t got = 0;
    if (platform::read_some(fd, into + done, size - done, got) != 0 || got == 0) break;
    done += got;
  }
  return done;
}

// The hashes of a file's first bytes at each of `lengths` (sorted, each
// once) up to `length`, read once, 64 KiB at a time: a keyed hash of
// each piece together with the hash before it, a piece ending at each
// length and at each 64 KiB of the file. The pieces end at the same places
// in every file, so that two files' hashes at a length are alike exactly
// when their bytes up to it are (but by a chance no file can choose).
void hash_starts(const std::string& file, std::int64_t length, std::uint32_t member,
                 const std::vector<std::int64_t>& lengths, std::vector<StartHash>& hashes) {
  int fd = 0;
  if (open_data_file(file, fd) != 0) return;
  const KeyedHash keyed;
  // The hash before a piece is written over the bytes before it, which are
  // hashed by then (or, at a block's start, room kept for it).
  static char room[sizeof(std::uint64_t) + kPiece];
  char* const block = room + sizeof(std::uint64_t);
  std::uint64_t hash = 0;
  std::int64_t at = 0, block_start = 0, block_end = 0;
  for (std::size_t next = 0; next < lengths.size() && lengths[next] <= length; ++next) {
    while (at < lengths[next]) {
      if (at == block_end) {
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(kPiece), length - at));
        if (read_whole(fd, block, want) != want) {
          platform::close_file(fd);
          return;
        }
        block_start = at;
        block_end = at + static_cast<std::int64_t>(want);
      }
      const std::int64_t piece_end = std::min(lengths[next], block_end);
      char* const piece = block + (at - block_start);
      std::memcpy(piece - sizeof hash, &hash, sizeof hash);
      hash = keyed(std::string_view(piece - sizeof hash,
                                    sizeof hash + static_cast<std::size_t>(piece_end - at)));
      at = piece_end;
    }
    hashes.push_back({at, hash, member});
  }
  platform::close_file(fd);
}

// Whether two files' first `length` bytes are the same, byte for byte.
bool same_start(const std::string& a, const std::string& b, std::int64_t length,
                CopyCheckWork& work) {
  int fa = 0, fb = 0;
  if (open_data_file(a, fa) != 0) return false;
  if (open_data_file(b, fb) != 0) {
    platform::close_file(fa);
    return false;
  }
  static char piece_a[kPiece], piece_b[kPiece];
  bool same = true;
  for (std::int64_t at = 0; same && at < length;) {
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(kPiece), length - at));
    same = read_whole(fa, piece_a, want) == want && read_whole(fb, piece_b, want) == want &&
           std::memcmp(piece_a, piece_b, want) == 0;
    work.bytes_compared += static_cast<std::int64_t>(want);
    at += static_cast<std::int64_t>(want);
  }
  platform::close_file(fa);
  platform::close_file(fb);
  return same;
}

// The first files, in the files' order, of each set a file may be a copy
// of: a file of no day may be a copy of any, one of a day only of a file of
// no day or of its own.
class FirstFiles {
 public:
  void take(std::uint32_t member, const std::optional<Day>& day) {
    keep(all_, member);
    if (day) {
      keep(dated_.try_emplace(*day, kNoMember).first->second, member);
    } else {
      keep(undated_, member);
    }
  }
  std::uint32_t first_for(const std::optional<Day>& day) const {
    if (!day) return all_;
    const auto of_day = dated_.find(*day);
    return std::min(undated_, of_day == dated_.end() ? kNoMember : of_day->second);
  }

 private:
  static void keep(std::uint32_t& first, std::uint32_t member) { first = std::min(first, member); }
  std::uint32_t all_ = kNoMember, undated_ = kNoMember;
  std::map<Day, std::uint32_t> dated_;
};

// The whole records of a length.
std::int64_t whole(std::int64_t length) {
  return length - length % static_cast<std::int64_t>(kRecordSize);
}

// For each file of `run` (files whose whole records up to `length` hash
// alike) that holds no more whole records itself: the first other file of
// the run that it may be a copy of, one longer or one as long and before
// it. The run is taken longest first, so that each file is looked at twice,
// whatever their number.
template <typename Found>
void originals_in_run(StartHash* run, std::size_t size, const std::vector<Alike>& alike,
                      CopyCheckWork& work, Found found) {
  const std::int64_t length = run[0].length;
  std::sort(run, run + size, [&](const StartHash& a, const StartHash& b) {
    return alike[a.member].length > alike[b.member].length;
  });
  FirstFiles longer;  // of the files longer than the ones being weighed
  for (std::size_t from = 0; from < size;) {
    const std::int64_t own = alike[run[from].member].length;
    std::size_t to = from;
    FirstFiles as_long;
    for (; to < size && alike[run[to].member].length == own; ++to) {
      as_long.take(run[to].member, alike[run[to].member].day);
    }
    for (std::size_t k = from; whole(own) == length && k < to; ++k) {
      const std::uint32_t member = run[k].member;
      const std::optional<Day>& day = alike[member].day;
      ++work.files_weighed;
      const std::uint32_t before = as_long.first_for(day);
      const std::uint32_t original =
          std::min(longer.first_for(day), before < member ? before : kNoMember);
      if (original != kNoMember) found(member, original);
    }
    for (std::size_t k = from; k < to; ++k) longer.take(run[k].member, alike[run[k].member].day);
    from = to;
  }
}

// The copies among files that begin with the same record. Their starts are
// hashed at each whole number of records that one of them holds (at most
// as many hashes as a file has records, however their torn ends fall), and
// a copy's torn end is compared with its original's bytes.
void copies_alike(const std::vector<std::string>& files, const std::vector<Alike>& alike,
                  std::vector<std::optional<std::size_t>>& copy_of, CopyCheckWork& work) {
  std::vector<std::int64_t> lengths;
  for (const Alike& file : alike) lengths.push_back(whole(file.length));
  std::sort(lengths.begin(), lengths.end());
  lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
  std::vector<StartHash> hashes;
  for (std::uint32_t m = 0; m < alike.size(); ++m) {
    hash_starts(files[alike[m].file], whole(alike[m].length), m, lengths, hashes);
  }
  std::sort(hashes.begin(), hashes.end(), [](const StartHash& a, const StartHash& b) {
    return std::tie(a.length, a.hash, a.member) < std::tie(b.length, b.hash, b.member);
  });
  for (std::size_t from = 0; from < hashes.size();) {
    std::size_t to = from + 1;
    while (to < hashes.size() && hashes[to].length == hashes[from].length &&
           hashes[to].hash == hashes[from].hash) {
      ++to;
    }
    originals_in_run(hashes.data() + from, to - from, alike, work,
                     [&](std::uint32_t copy, std::uint32_t original) {
                       // The bytes decide: a torn end unlike the original's,
                       // or starts that hash alike by chance, leave it counted.
                       if (same_start(files[alike[copy].file], files[alike[original].file],
                                      alike[copy].length, work)) {
                         copy_of[alike[copy].file] = alike[original].file;
                       }
                     });
    from = to;
  }
}

}  // namespace

std::vector<std::optional<std::size_t>> copies_among(const std::vector<std::string>& files,
                                                     CopyCheckWork* work) {
  CopyCheckWork counted;
  std::vector<std::optional<std::size_t>> copy_of(files.size());
  // The files by their first record; each file once (not again by a link).
  std::unordered_map<std::string, std::vector<Alike>> by_start;
  FilesSeen seen;
  for (std::size_t k = 0; k < files.size(); ++k) {
    int fd = 0;
    if (files[k] == "-" || open_data_file(files[k], fd) != 0) continue;
    platform::FileState state;
    char start[kRecordSize];
    if (!seen.seen_before(fd, files[k]) && platform::file_state(fd, state) == 0 &&
        state.length >= static_cast<std::int64_t>(kRecordSize) &&
        platform::read_at(fd, 0, start, kRecordSize) == 0) {
      by_start[std::string(start, kRecordSize)].push_back(
          {k, state.length, day_in_path(files[k])});
    }
    platform::close_file(fd);
  }
  for (auto& [start, alike] : by_start) {
    if (alike.size() >= 2) copies_alike(files, alike, copy_of, counted);
  }
  if (work != nullptr) *work = counted;
  return copy_of;
}

FileIdentity identity_of(int fd) {
  platform::FileState state;
  if (platform::file_state(fd, state) != 0) return {};
  return {state.device, state.index, true};
}

std::optional<std::string> FilesSeen::seen_before(const FileIdentity& identity,
                                                  const std::string& file) {
  if (!identity.known) return std::nullopt;
  const auto [at, added] = seen_.try_emplace({identity.device, identity.index}, file);
  if (!added) return at->second;
  return std::nullopt;
}

}  // namespace labdesk::records_tool
