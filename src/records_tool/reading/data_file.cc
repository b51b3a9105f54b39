#include "records_tool/reading/data_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "platform/files.h"
#include "records/student.h"
#include "records_tool/reading/days.h"
#include "records_tool/reading/texts.h"

namespace labdesk::records_tool {

int open_data_file(const std::string& file, int& fd) {
  if (int error = platform::open_for_reading(file.c_str(), fd); error != 0) return error;
  platform::FileState state;
  int error = platform::file_state(fd, state);
  if (error == 0 && !state.regular) error = state.folder ? EISDIR : platform::kNotARegularFile;
  if (error != 0) platform::close_file(fd);
  return error;
}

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
  for (int c : {' ', '\t', '\n', '\v', '\f', '\r'}) kinds[static_cast<std::size_t>(c)] = kBlank;
  for (std::size_t c = 0x80; c < 256; ++c) kinds[c] = kNotAscii;
  return kinds;
}();

// stored_text(), inlined into the first reading's loop.
StoredText text_of(const unsigned char* at, std::size_t width) {
  std::size_t length = 0;
  unsigned char seen = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time: up to the NUL, every byte printable ASCII past
    // the blank (so neither white space nor past ASCII) is all most texts
    // hold. A chunk that holds anything else is looked at byte by byte.
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    while (length + 8 <= width) {
      std::uint64_t chunk;
      std::memcpy(&chunk, at + length, 8);
      // The lowest bit set marks the first NUL.
      const std::uint64_t nul = (chunk - kOnes) & ~chunk & kHighs;
      const int before = nul == 0 ? 8 : std::countr_zero(nul) / 8;
      // The bytes from the NUL on made printable, so that they tell nothing.
      const std::uint64_t kept = before == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * before)) - 1;
      const std::uint64_t plain = (chunk & kept) | (kOnes * '!' & ~kept);
      if ((((plain - kOnes * '!') & ~plain) | plain) & kHighs) break;
      length += static_cast<std::size_t>(before);
      if (before < 8) {
        return {{reinterpret_cast<const char*>(at), length}, length > 0, true};
      }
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

bool FirstReading::take(const unsigned char* stored, std::string_view (&texts)[3]) {
  ++records;
  bool words = true;
  static constexpr std::pair<std::size_t, std::size_t> kFields[] = {
      {stored_at::no, sizeof(student::no)},
      {stored_at::klass, sizeof(student::klass)},
      {stored_at::name, sizeof(student::name)}};
  for (std::size_t k = 0; k < 3; ++k) {
    const StoredText t = text_of(stored + kFields[k].first, kFields[k].second);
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

std::vector<std::optional<std::size_t>> copies_among(const std::vector<std::string>& files) {
  std::vector<std::optional<std::size_t>> copy_of(files.size());
  struct Known {
    std::size_t file;
    std::int64_t length;
  };
  // The files by their first record; each file once (not again by a link).
  std::unordered_map<std::string, std::vector<Known>> by_start;
  FilesSeen seen;
  for (std::size_t k = 0; k < files.size(); ++k) {
    int fd = 0;
    if (files[k] == "-" || open_data_file(files[k], fd) != 0) continue;
    platform::FileState state;
    char start[kRecordSize];
    if (!seen.seen_before(fd, files[k]) && platform::file_state(fd, state) == 0 &&
        state.length >= static_cast<std::int64_t>(kRecordSize) &&
        platform::read_at(fd, 0, start, kRecordSize) == 0) {
      by_start[std::string(start, kRecordSize)].push_back({k, state.length});
    }
    platform::close_file(fd);
  }
  for (auto& [start, alike] : by_start) {
    if (alike.size() < 2) continue;
    // Each file's hash at the length of each file alike, read once.
    std::vector<std::int64_t> lengths;
    for (const Known& known : alike) lengths.push_back(known.length);
    std::sort(lengths.begin(), lengths.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    std::vector<std::vector<std::uint64_t>> hash_at(alike.size());
    for (std::size_t a = 0; a < alike.size(); ++a) {
      int fd = 0;
      if (open_data_file(files[alike[a].file], fd) != 0) continue;
      std::uint64_t hash = 0xcbf29ce484222325u;
      std::int64_t at = 0;
      std::size_t next = 0;
      char chunk[64 * 1024];
      while (next < lengths.size() && lengths[next] <= alike[a].length) {
        const std::int64_t want = std::min<std::int64_t>(sizeof chunk, lengths[next] - at);
        std::size_t got = 0;
        if (platform::read_some(fd, chunk, static_cast<std::size_t>(want), got) != 0 || got == 0) {
          break;
        }
        for (std::size_t b = 0; b < got; ++b) {
          hash = (hash ^ static_cast<unsigned char>(chunk[b])) * 0x100000001b3u;  // FNV-1a
        }
        at += static_cast<std::int64_t>(got);
        if (at == lengths[next]) {
          hash_at[a].push_back(hash);
          ++next;
        }
      }
      platform::close_file(fd);
    }
    auto hash_of = [&](std::size_t a, std::int64_t length) -> std::optional<std::uint64_t> {
      const auto k = static_cast<std::size_t>(
          std::lower_bound(lengths.begin(), lengths.end(), length) - lengths.begin());
      if (k >= hash_at[a].size()) return std::nullopt;
      return hash_at[a][k];
    };
    for (std::size_t a = 0; a < alike.size(); ++a) {
      const std::optional<std::uint64_t> own = hash_of(a, alike[a].length);
      for (std::size_t b = 0; own && b < alike.size() && !copy_of[alike[a].file]; ++b) {
        const bool longer = alike[b].length > alike[a].length ||
                            (alike[b].length == alike[a].length && alike[b].file < alike[a].file);
        // Files whose paths name two days are two days, however alike.
        const auto day_a = day_in_path(files[alike[a].file]);
        const auto day_b = day_in_path(files[alike[b].file]);
        const bool two_days = day_a && day_b && *day_a != *day_b;
        if (b != a && longer && !two_days && hash_of(b, alike[a].length) == own) {
          copy_of[alike[a].file] = alike[b].file;
        }
      }
    }
  }
  return copy_of;
}

std::optional<std::string> FilesSeen::seen_before(int fd, const std::string& file) {
  platform::FileState state;
  if (platform::file_state(fd, state) != 0) return std::nullopt;
  const auto [at, added] = seen_.try_emplace({state.device, state.index}, file);
  if (!added) return at->second;
  return std::nullopt;
}

}  // namespace labdesk::records_tool
