// Who a stay's student is and which class she is in: what her texts say
// once decoded, not the bytes a desk stored. A Windows desk stores GBK and
// a Linux desk UTF-8, so one student typed at both is two byte strings and
// one name; the account counts her once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "records_tool/account/hash_index.h"
#include "records/keyed_hash.h"
#include "records/student.h"
#include "records_tool/account/stays.h"
#include "records_tool/reading/texts.h"

namespace labdesk::records_tool {

class Identities {
 public:
  // Decodes with `texts`, which counts nothing meanwhile (the outputs count
  // what did not convert, once); when none is given, or every text is shown
  // as stored, a text is its bytes.
  explicit Identities(Texts* texts);
  ~Identities();
  Identities(const Identities&) = delete;
  Identities& operator=(const Identities&) = delete;

  // Whether texts of other bytes may read alike.
  bool decoding() const { return texts_ != nullptr; }
  // How file number `file` reads a text that reads as well either way (a
  // part of what a stored text says, beside its bytes).
  std::uint8_t lean(std::uint32_t file) const {
    return texts_ == nullptr ? 0 : static_cast<std::uint8_t>(texts_->lean(file));
  }
  // `stored`, one of the texts of a stay of file number `file`, as it reads;
  // kept as long as this is.
  std::string_view of(std::uint32_t file, std::string_view stored);

 private:
  Texts* texts_;
  bool was_counting_ = false;
  Store store_;
};

// A hash of two texts of at most `kLongest` bytes each, a NUL between them.
template <std::size_t kLongest = Texts::kMaxGrowth * sizeof(student::name)>
std::uint64_t hash_of_two(const KeyedHash& hash, std::string_view a, std::string_view b) {
  char bytes[2 * kLongest + 1];
  // Byte by byte, not memcpy: an empty view may have no data at all.
  std::size_t size = 0;
  for (char c : a.substr(0, kLongest)) bytes[size++] = c;
  bytes[size++] = '\0';
  for (char c : b.substr(0, kLongest)) bytes[size++] = c;
  return hash(std::string_view(bytes, size));
}

// The groups whose first stays' texts (two, as `texts_of(group)` gives them
// stored) read alike, taken together by `merge(into, group)` into the first
// of them, which keeps its place: so groups in the order of their first
// stays stay so. Each group is decoded once. Returns where each group went
// (none when nothing was decoded: each stayed where it was).
template <typename Group, typename TextsOf, typename Merge>
std::vector<std::uint32_t> merge_alike(std::vector<Group>& groups, Identities& identities,
                                       TextsOf texts_of, Merge merge) {
  std::vector<std::uint32_t> went_to;
  if (!identities.decoding()) return went_to;
  went_to.resize(groups.size());
  struct Read {
    std::string_view a, b;
  };
  std::vector<Read> kept;
  HashIndex index;
  const KeyedHash hash;
  std::size_t next = 0;
  for (std::size_t k = 0; k < groups.size(); ++k) {
    const auto [file, stored] = texts_of(groups[k]);
    const Read read{identities.of(file, stored.first), identities.of(file, stored.second)};
    bool added = false;
    const std::uint32_t at = index.find_or_add(
        hash_of_two(hash, read.a, read.b),
        [&](std::uint32_t g) { return kept[g].a == read.a && kept[g].b == read.b; },
        [&] {
          added = true;
          kept.push_back(read);
          return static_cast<std::uint32_t>(next++);
        });
    if (added) {
      if (at != k) groups[at] = std::move(groups[k]);
    } else {
      merge(groups[at], groups[k]);
    }
    went_to[k] = at;
  }
  groups.resize(next);
  return went_to;
}

}  // namespace labdesk::records_tool
