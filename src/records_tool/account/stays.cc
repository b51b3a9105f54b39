#include "records_tool/account/stays.h"

#include "records_tool/account/identity.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <tuple>
#include <utility>

#include "records/charge.h"

namespace labdesk::records_tool {

std::string_view status_name(Status status) {
  switch (status) {
    case Status::billed:
      return "billed";
    case Status::unbilled:
      return "unbilled";
    case Status::rebilled:
      return "rebilled";
    case Status::inherited:
      return "inherited";
    case Status::odd:
      return "odd";
  }
  return "";
}

End Stay::counted_among_more() const {
  End counted{0, 0};
  for (const End& end : ends()) {
    if (!end.dropped) counted = end;
  }
  return counted;
}

Oddities Stay::oddities() const {
  // The end that counts; 0:00 when there is none.
  const End end = counted_end();
  return oddities_of(begin_hour_, begin_minute_, end.hour, end.minute);
}

namespace {

static_assert(sizeof(Stay) <= 56 || sizeof(void*) > 8);

// Whether two texts of the same size hold the same bytes, compared eight or
// four at a time (the last of them overlapping the others), with no call:
// the texts are short, and every later copy of a stay compares three.
template <typename Word>
bool same_word(const char* a, const char* b) {
  Word x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x == y;
}
// Both texts can be read eight bytes from their start, even when empty:
// each is a stored field's (20 bytes and more) or kept in a store
// (Store::kReadable), so a short one is one word compared under a mask of
// its size.
[[gnu::always_inline]] inline bool same_bytes(const char* a, const char* b, std::size_t size) {
  if (size >= 8) {
    for (std::size_t k = 0; k + 8 < size; k += 8) {
      if (!same_word<std::uint64_t>(a + k, b + k)) return false;
    }
    return same_word<std::uint64_t>(a + size - 8, b + size - 8);
  }
  if constexpr (std::endian::native != std::endian::little) {
    return std::memcmp(a, b, size) == 0;
  } else {
    std::uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    // The first `size` bytes: the low ones.
    return ((x ^ y) & ((std::uint64_t{1} << (8 * size)) - 1)) == 0;
  }
}

// The rule's same_stay (texts up to their NULs, and the begin), for a kept
// stay against a record's texts, done on the stay's packed texts without a
// call. Each of the record's texts lies at the start of its whole field.
bool same_stay(const Stay& a, const std::string_view (&texts)[3], const student& b) {
  const std::string_view no = texts[0], klass = texts[1], name = texts[2];
  if (a.begin_hour_ != b.begin_hour || a.begin_minute_ != b.begin_minute ||
      a.no_size != no.size() || a.klass_size != klass.size() || a.name_size != name.size()) {
    return false;
  }
  // The stay's texts lie side by side: number, class, name.
  const char* kept = a.texts;
  return same_bytes(kept, no.data(), no.size()) &&
         same_bytes(kept + no.size(), klass.data(), klass.size()) &&
         same_bytes(kept + no.size() + klass.size(), name.data(), name.size());
}

// The keyed hash of what makes a stay.
std::uint64_t hash_of(const KeyedWordHash& hash, const std::string_view (&texts)[3],
                      const student& s) {
  // The texts, a NUL after each, and the begin; then the zeros the hash
  // reads up to a whole sixteen bytes.
  char bytes[sizeof(student::no) + sizeof(student::klass) + sizeof(student::name) + 3 + 8 + 16];
  std::size_t at = 0;
  // Each text is copied with its whole field (a copy of a known size, which
  // is a few moves), and the next one written over what followed it.
  auto put = [&](std::string_view part, std::size_t width) {
    std::memcpy(bytes + at, part.data(), width);
    at += part.size();
    bytes[at++] = '\0';  // so that "AB","C" is not "A","BC"
  };
  put(texts[0], sizeof(student::no));
  put(texts[1], sizeof(student::klass));
  put(texts[2], sizeof(student::name));
  std::memcpy(bytes + at, &s.begin_hour, 4);
  std::memcpy(bytes + at + 4, &s.begin_minute, 4);
  std::memset(bytes + at + 8, 0, 16);
  return hash.padded(bytes, at + 8);
}

}  // namespace

namespace {

// Whether two stored texts hold the same bytes (no longer than a field).
bool same_text(std::string_view a, std::string_view b) {
  // (An empty text, such as a group's missing second, may have no bytes at all.)
  return a.size() == b.size() && (a.empty() || same_bytes(a.data(), b.data(), a.size()));
}

// Calls `each` with every group of two or more of `stays` that share a
// number (positions in `stays`, in order), found through a keyed index: a
// million stays are grouped in one pass, with no allocation per number.
// The groups come in the order of their first stays. `index` is room to
// use, as the index of the stays leaves it.
template <typename Stays, typename Each>
void for_each_shared_number(const Stays& stays, HashIndex& index, Each each) {
  // Each stay's number, as the place of its number's first stay: one
  // look-up a stay, under the run's key, so the same time whatever the
  // numbers are.
  const KeyedWordHash hash;
  index.clear();
  index.reserve(stays.size());
  std::vector<std::uint32_t> number_of(stays.size());
  std::size_t numbers = 0;
  for (std::uint32_t k = 0; k < stays.size(); ++k) {
    const std::string_view no = stays[k].no();
    number_of[k] = index.find_or_add(
        hash_of_texts(hash, no, {}), [&](std::uint32_t first) { return same_text(stays[first].no(), no); },
        [&] {
          ++numbers;
          return k;
        });
  }
  index.release();
  if (numbers == stays.size()) return;  // no number twice, as in most files
  // The stays of each number together, in order: a counting sort by the
  // place of the number's first stay, after which ends[n] is where the
  // stays of the number first seen at n end (and the next one's begin).
  std::vector<std::uint32_t> ends(stays.size() + 1, 0);
  for (std::uint32_t n : number_of) ++ends[n + 1];
  for (std::size_t n = 1; n < ends.size(); ++n) ends[n] += ends[n - 1];
  std::vector<std::uint32_t> sorted(stays.size());
  for (std::uint32_t k = 0; k < stays.size(); ++k) sorted[ends[number_of[k]]++] = k;
  number_of = {};
  std::vector<std::size_t> members;
  for (std::uint32_t n = 0, from = 0; n < stays.size(); from = ends[n++]) {
    if (ends[n] - from < 2) continue;
    members.assign(sorted.begin() + from, sorted.begin() + ends[n]);
    each(members);
  }
}

}  // namespace

void Store::new_block() {
  // Filled as it is taken, and readable past its end as far as a take is.
  blocks_.push_back(std::unique_ptr<char[]>(new char[kBlock + kReadable]));
  used_ = 0;
}

void Store::adopt(Store&& other) {
  if (other.blocks_.empty()) return;
  if (blocks_.empty()) {
    blocks_ = std::move(other.blocks_);
    used_ = other.used_;
  } else {
    // Before this store's last block, which it goes on filling.
    blocks_.insert(blocks_.end() - 1, std::make_move_iterator(other.blocks_.begin()),
                   std::make_move_iterator(other.blocks_.end()));
  }
  other.blocks_.clear();
  other.used_ = kBlock;
}

const char* Store::keep(const char* bytes, std::size_t size) {
  char* kept = take(size);
  if (size != 0) std::memcpy(kept, bytes, size);
  return kept;
}

void Store::clear() {
  if (blocks_.size() > 1) blocks_.resize(1);
  used_ = blocks_.empty() ? kBlock : 0;
}

void StayBook::clear() {
  stays_.clear();
  shared_.clear();
  shared_starts_.clear();
  store_.clear();
  file_start_ = 0;
  index_.clear();
  file_ = 0;
  pending_ = false;
  last_saves_.clear();
  records_ = records_in_file_ = 0;
  latest_ = saved_again_latest_ = -1;
  saved_again_at_ = -1;
  first_ends_.clear();
}

void StayBook::number_as(std::uint32_t file) {
  finish_file();
  for (Stay& stay : stays_) stay.file = file;
}

void StayBook::expect(std::int64_t records) {
  if (records > 0) stays_.reserve(stays_.size() + static_cast<std::size_t>(records));
}

void StayBook::start_file(std::uint32_t file, std::int64_t records) {
  finish_file();
  file_ = file;
  file_start_ = stays_.size();
  index_.clear();
  // A desk saves each stay twice, as it begins and at its bill: room for
  // half the records, asked for once, where doubling would have copied the
  // index over and over. A file of more stays grows it.
  if (records > 0) index_.reserve(static_cast<std::size_t>(records / 2 + 1));
  // And room for a stay a record, so that they are never copied to grow: of
  // a file read apart, only what its stays fill is ever touched.
  expect(records);
  records_ += records_in_file_;
  records_in_file_ = 0;
  latest_ = saved_again_latest_ = -1;
  saved_again_at_ = -1;
  first_ends_.clear();
}

// (Inlined into add(), which every record goes through.)
[[gnu::always_inline]] inline void StayBook::take_toward_last_save(const student& record,
                                                                   std::size_t stay,
                                                                   bool first_copy) {
  auto take_time = [&](std::int32_t hour, std::int32_t minute) {
    if (is_on_the_clock(hour, minute)) {
      latest_ = std::max(latest_, static_cast<std::int32_t>(minute_of_day(hour, minute)));
    }
  };
  take_time(record.begin_hour, record.begin_minute);
  take_time(record.end_hour, record.end_minute);
  const std::int64_t at = records_in_file_++;
  if (!first_copy) {
    saved_again_at_ = at;
    saved_again_latest_ = latest_;
    first_ends_.clear();
  } else if (is_billed(record.end_hour, record.end_minute)) {
    first_ends_.push_back({stay, at, latest_});
  }
}

void StayBook::finish_last_save() {
  if (last_saves_.size() <= file_) last_saves_.resize(file_ + 1);
  LastSave& save = last_saves_[file_];
  save = {};
  std::int64_t at = -1;
  // The last first copy whose end is a bill of its own, else the last copy saved again.
  for (auto k = first_ends_.size(); k-- > 0 && at < 0;) {
    const Stay& stay = stays_[first_ends_[k].stay];
    if (stay.has_end && !stay.first_end.inherited) {
      at = first_ends_[k].record;
      save.at = first_ends_[k].latest;
    }
  }
  if (at < 0 && saved_again_at_ >= 0) {
    at = saved_again_at_;
    save.at = saved_again_latest_;
  }
  save.followed = at >= 0 && at + 1 < records_in_file_;
}

void StayBook::drop_file() {
  stays_.resize(file_start_);
  records_in_file_ = 0;
  saved_again_at_ = -1;
  first_ends_.clear();
  // (A file's groups are found when it is finished, so it has none yet.)
  index_.clear();
  pending_ = false;
}

void StayBook::add(const student& record) {
  const std::string_view texts[3] = {text(record.no), text(record.klass), text(record.name)};
  add(record, texts);
}

void StayBook::add(const student& record, const std::string_view (&texts)[3]) {
  const bool first_of_file = !pending_;
  pending_ = true;
  const std::uint32_t at = index_.find_or_add(
      hash_of(hash_, texts, record), [&](std::uint32_t k) { return same_stay(stays_[k], texts, record); },
      [&] {
        Stay stay;
        const std::string_view no = texts[0], klass = texts[1], name = texts[2];
        // Each text is copied with its whole field (a copy of a known size,
        // a few moves, where one of its length is a call), the next one
        // written over what followed it, as the store lets its room be.
        static_assert(sizeof(student::name) <= Store::kReadable);
        char* kept = store_.take(no.size() + klass.size() + name.size());
        char* next = kept;
        std::memcpy(next, no.data(), sizeof(student::no));
        next += no.size();
        std::memcpy(next, klass.data(), sizeof(student::klass));
        next += klass.size();
        std::memcpy(next, name.data(), sizeof(student::name));
        stay.texts = kept;
        stay.no_size = static_cast<std::uint8_t>(no.size());
        stay.klass_size = static_cast<std::uint8_t>(klass.size());
        stay.name_size = static_cast<std::uint8_t>(name.size());
        stay.begin_hour_ = record.begin_hour;
        stay.begin_minute_ = record.begin_minute;
        stay.file = file_;
        stays_.push_back(stay);
        return static_cast<std::uint32_t>(stays_.size() - 1);
      });
  Stay& stay = stays_[at];
  if (first_of_file) {
    first_record_ = record;
    first_stay_ = at;
  }
  const bool first_copy = stay.copies == 0;
  if (stay.copies < UINT32_MAX) ++stay.copies;
  take_toward_last_save(record, at, first_copy);
  if (!is_billed(record.end_hour, record.end_minute)) return;
  if (first_copy) stay.first_saved_billed = true;
  if (stay.has_end && stay.last().hour == record.end_hour &&
      stay.last().minute == record.end_minute) {
    return;  // the same end saved again
  }
  End end{record.end_hour, record.end_minute};
  // Only the end a stay was first saved with can have come with the slot:
  // any later one was typed at a bill.
  if (first_copy && at != first_stay_) {
    end.first_copys = true;
    end.inherited = end_came_with_spare_slot(record, first_record_);
  }
  if (!stay.has_end) {
    stay.has_end = true;
    stay.first_end = end;
    return;
  }
  add_more_end(stay, end);
}

void StayBook::add_more_end(Stay& stay, const End& end) {
  auto* more = new (store_.take(sizeof(MoreEnd), alignof(MoreEnd))) MoreEnd{end};
  if (stay.more_ends == nullptr) {
    stay.more_ends = more;
  } else {
    stay.more_ends->last->next = more;
  }
  stay.more_ends->last = more;
}

void StayBook::append(StayBook&& one, std::uint32_t file) {
  finish_file();
  one.finish_file();
  records_ += records_in_file_ + one.records();
  records_in_file_ = 0;
  const auto offset = static_cast<std::uint32_t>(stays_.size());
  for (std::uint32_t start : one.shared_starts_) {
    shared_starts_.push_back(static_cast<std::uint32_t>(shared_.size()) + start);
  }
  for (std::uint32_t k : one.shared_) shared_.push_back(offset + k);
  // The stays themselves: all of them at once, or, for the first file, the
  // book's own vector when it holds as much room as this one's.
  if (stays_.empty() && one.stays_.capacity() >= stays_.capacity()) {
    stays_.swap(one.stays_);
  } else {
    stays_.insert(stays_.end(), one.stays_.begin(), one.stays_.end());
  }
  // A file of many texts gives its blocks over whole, being mostly full;
  // a small one's texts and later ends are copied into this book's store,
  // so that a run of many small files keeps no block of each.
  const bool adopted = one.store_.taken() >= Store::kBlock / 2;
  if (adopted) store_.adopt(std::move(one.store_));
  for (std::size_t k = offset; k < stays_.size(); ++k) {
    Stay& stay = stays_[k];
    stay.file = file;
    if (adopted) continue;
    stay.texts = store_.keep(stay.texts, std::size_t{stay.no_size} + stay.klass_size + stay.name_size);
    const MoreEnd* more = stay.more_ends;
    stay.more_ends = nullptr;
    for (; more != nullptr; more = more->next) add_more_end(stay, more->end);
  }
  if (!one.last_saves_.empty()) {
    if (last_saves_.size() <= file) last_saves_.resize(file + 1);
    last_saves_[file] = one.last_saves_.back();
  }
  file_start_ = stays_.size();
}

namespace {

// Which ends of a file's stays came with the spare slot: the ends its first
// record's stay was billed at, which its bills left in the slot.
void mark_inherited_ends(std::span<Stay> file, const Stay& first) {
  std::vector<std::pair<std::int32_t, std::int32_t>> first_stay_ends;
  for (const End& end : first.ends()) first_stay_ends.emplace_back(end.hour, end.minute);
  std::sort(first_stay_ends.begin(), first_stay_ends.end());
  // An inherited end is none of the stay's before or at its begin, or once
  // the stay was billed after it; otherwise it may be a real bill.
  const StayId first_stay = first.id();
  for (Stay& stay : file) {
    const bool billed_later = stay.more_ends != nullptr;
    for (End& end : stay.ends()) {
      if (end.first_copys && !end.inherited) {
        end.inherited = end_came_with_bill_of_first_stay(
            stay.id(), first_stay, end.hour, end.minute,
            std::binary_search(first_stay_ends.begin(), first_stay_ends.end(),
                               std::pair{end.hour, end.minute}));
      }
      if (!end.inherited) continue;
      if (inherited_end_is_no_bill(stay.id(), end.hour, end.minute, billed_later)) {
        end.dropped = true;
      } else {
        stay.doubts |= kInheritedAfterBegin;
      }
    }
  }
}

// The ends a student who came back had typed on the earlier stay too, of
// one `group` of a file's stays that share a number: an end of a stay is
// moved when a later stay of the same number and name, begun by then, ends
// there too. (Such a later stay that lost the end to a later one still has
// a later one, begun by then, that keeps it.) So each end, with the latest
// begin by then among the stays it ends, is sorted once per number.
void move_ends_to_later_stays(std::span<Stay> file, const std::vector<std::size_t>& group) {
  struct Ending {
    std::string_view name;
    std::int32_t hour, minute;
    std::int64_t at, begin;
    const Stay* stay;
    End* end;
  };
  std::vector<Ending> endings;
  for (std::size_t k : group) {
    Stay& stay = file[k];
    const std::int64_t begin = minute_of_day(stay.begin_hour(), stay.begin_minute());
    for (End& end : stay.ends()) {
      // An end the later stay carries moves the earlier's, whether it
      // counts for the later one or came with the slot (as --resume reads).
      if (!end.dropped || end.inherited) {
        endings.push_back({stay.name(), end.hour, end.minute, minute_of_day(end.hour, end.minute),
                           begin, &stay, &end});
      }
    }
  }
  std::sort(endings.begin(), endings.end(), [](const Ending& a, const Ending& b) {
    return std::tie(a.name, a.hour, a.minute) < std::tie(b.name, b.hour, b.minute);
  });
  for (std::size_t from = 0; from < endings.size();) {
    const Ending& first = endings[from];
    std::size_t to = from;
    const Ending* latest = nullptr;  // of the stays it ends, the latest begun by then
    for (; to < endings.size() && endings[to].name == first.name &&
           endings[to].hour == first.hour && endings[to].minute == first.minute;
         ++to) {
      const Ending& ending = endings[to];
      if (ending.begin > ending.at) continue;  // begun only after it
      if (latest == nullptr || ending.begin > latest->begin) latest = &ending;
    }
    for (std::size_t k = from; latest != nullptr && k < to; ++k) {
      if (end_belongs_to_later_stay(endings[k].stay->id(), latest->stay->id(), first.hour,
                                    first.minute)) {
        endings[k].end->dropped = true;
      }
    }
    from = to;
  }
}

// A stay's status, from the ends it kept.
void settle_status(Stay& stay) {
  int kept = 0;
  bool moved = false, inherited = false;
  const End* last = nullptr;
  for (const End& end : stay.ends()) {
    if (end.dropped) {
      (end.inherited ? inherited : moved) = true;
      continue;
    }
    if (kept == 0 || end.hour != last->hour || end.minute != last->minute) ++kept;
    last = &end;
  }
  if (kept == 0) {
    stay.status = inherited ? Status::inherited : Status::unbilled;
    if (moved) stay.doubts |= kOnlyEndMoved;
  } else {
    stay.status = kept == 1 ? Status::billed : Status::rebilled;
  }
  // The times of its begin and of the end that counts.
  if (oddities_of(stay.begin_hour(), stay.begin_minute(), last ? last->hour : 0,
                  last ? last->minute : 0)
          .any()) {
    stay.status = Status::odd;
  }
}

}  // namespace

void StayBook::finish_file() {
  if (!pending_) return;
  pending_ = false;
  const std::span<Stay> file(stays_.data() + file_start_, stays_.size() - file_start_);
  mark_inherited_ends(file, stays_[first_stay_]);
  // (The index of the file's stays is done with: the grouping takes its room.)
  for_each_shared_number(file, index_, [&](const std::vector<std::size_t>& group) {
    shared_starts_.push_back(static_cast<std::uint32_t>(shared_.size()));
    for (std::size_t k : group) shared_.push_back(static_cast<std::uint32_t>(file_start_ + k));
    move_ends_to_later_stays(file, group);
  });
  for (Stay& stay : file) settle_status(stay);
  finish_last_save();
}

void Totals::add(const Totals& more) {
  stays += more.stays;
  billed += more.billed;
  unbilled += more.unbilled;
  minutes += more.minutes;
  odd += more.odd;
}


std::vector<Attention> attention_of(const std::vector<Stay>& stays, Identities* identities) {
  std::vector<std::uint32_t> shared, starts;
  HashIndex index;
  for_each_shared_number(stays, index, [&](const std::vector<std::size_t>& group) {
    // Each file's stays of the group, which lie together, as a group of their own.
    for (std::size_t k = 0; k < group.size(); ++k) {
      if (k == 0 || stays[group[k]].file != stays[group[k - 1]].file) {
        starts.push_back(static_cast<std::uint32_t>(shared.size()));
      }
      shared.push_back(static_cast<std::uint32_t>(group[k]));
    }
  });
  return attention_of(stays, shared, starts, identities);
}

namespace {

// Which of one file's stays that share a number are likely one visit: they
// share a begin but not a class or a name, or one student's overlap. Texts
// are compared as they read (`identities`), taken once for each stay.
class LikelyOneVisit {
 public:
  LikelyOneVisit(const std::vector<Stay>& stays, const std::vector<std::uint32_t>& shared,
                 Identities& identities)
      : stays_(stays), shared_(shared) {
    klass_.reserve(shared.size());
    name_.reserve(shared.size());
    for (std::uint32_t k : shared) {
      klass_.push_back(identities.of(stays[k].file, stays[k].klass()));
      name_.push_back(identities.of(stays[k].file, stays[k].name()));
    }
  }

  // Of two stays, by their places among the shared.
  std::optional<Attention::Kind> pair_of(std::size_t x, std::size_t y) const {
    const Stay& a = stay(x);
    const Stay& b = stay(y);
    const bool same_begin = a.begin_hour() == b.begin_hour() && a.begin_minute() == b.begin_minute();
    const bool same_name = name_[x] == name_[y], same_class = klass_[x] == klass_[y];
    // (Two stays alike in all but their bytes: one student typed at two kinds of desk.)
    if (same_begin && same_name && same_class) return Attention::overlapping;
    if (same_begin && same_name) return Attention::same_visit_other_class;
    if (same_begin && same_class) return Attention::same_visit_other_name;
    if (same_name && a.counted() && b.counted()) {
      const Stay& early = from(a) <= from(b) ? a : b;
      const Stay& late = from(a) <= from(b) ? b : a;
      if (from(late) < to(early)) return Attention::overlapping;
    }
    return std::nullopt;
  }

  // Whether any two of many, by their places among the shared, are likely
  // one visit, in the time of a sort.
  bool any_pair(std::vector<std::size_t> group) const {
    auto sorted_by = [&](auto key) {
      std::sort(group.begin(), group.end(),
                [&](std::size_t x, std::size_t y) { return key(x) < key(y); });
    };
    auto begin_of = [&](std::size_t x) { return std::pair{stay(x).begin_hour(), stay(x).begin_minute()}; };
    sorted_by([&](std::size_t x) { return std::tuple{begin_of(x), name_[x], klass_[x]}; });
    for (std::size_t k = 1; k < group.size(); ++k) {
      const std::size_t a = group[k - 1], b = group[k];
      if (begin_of(a) == begin_of(b) && name_[a] == name_[b]) return true;
    }
    sorted_by([&](std::size_t x) { return std::tuple{begin_of(x), klass_[x], name_[x]}; });
    for (std::size_t k = 1; k < group.size(); ++k) {
      const std::size_t a = group[k - 1], b = group[k];
      if (begin_of(a) == begin_of(b) && klass_[a] == klass_[b]) return true;
    }
    sorted_by([&](std::size_t x) { return std::tuple{name_[x], from(stay(x))}; });
    std::int64_t latest_end = INT64_MIN;
    for (std::size_t k = 0; k < group.size(); ++k) {
      const Stay& s = stay(group[k]);
      if (!s.counted()) continue;
      if (k > 0 && name_[group[k - 1]] != name_[group[k]]) latest_end = INT64_MIN;
      if (from(s) < latest_end) return true;
      latest_end = std::max(latest_end, to(s));
    }
    return false;
  }

 private:
  const Stay& stay(std::size_t x) const { return stays_[shared_[x]]; }
  static std::int64_t from(const Stay& s) { return minute_of_day(s.begin_hour(), s.begin_minute()); }
  // In the room from the begin to the end (to the begin, with no bill).
  static std::int64_t to(const Stay& s) {
    return s.billed() ? minute_of_day(s.end_hour(), s.end_minute()) : from(s);
  }

  const std::vector<Stay>& stays_;
  const std::vector<std::uint32_t>& shared_;
  std::vector<std::string_view> klass_, name_;  // of each of the shared
};

}  // namespace

std::vector<Attention> attention_of(const std::vector<Stay>& stays,
                                    const std::vector<std::uint32_t>& shared,
                                    const std::vector<std::uint32_t>& starts,
                                    Identities* identities) {
  std::vector<Attention> said;
  for (std::size_t k = 0; k < stays.size(); ++k) {
    const Stay& stay = stays[k];
    if (stay.status == Status::odd) said.emplace_back(Attention::odd, k, k);
    if (stay.status == Status::inherited) said.emplace_back(Attention::inherited, k, k);
    if (stay.doubts & kInheritedAfterBegin) {
      said.emplace_back(Attention::inherited_after_begin, k, k);
    }
    if (stay.doubts & kOnlyEndMoved) said.emplace_back(Attention::only_end_moved, k, k);
    if (stay.status == Status::rebilled) said.emplace_back(Attention::rebilled, k, k);
  }
  Identities as_stored(nullptr);
  const LikelyOneVisit likely(stays, shared, identities != nullptr ? *identities : as_stored);
  std::vector<Attention> pairs;
  for (std::size_t g = 0; g < starts.size(); ++g) {
    const std::size_t start = starts[g];
    const std::size_t end = g + 1 < starts.size() ? starts[g + 1] : shared.size();
    if (end - start < 2) continue;  // one stay of a file, the others in others
    if (end - start <= kPairsOfAtMost) {
      for (std::size_t x = start; x < end; ++x) {
        for (std::size_t y = x + 1; y < end; ++y) {
          if (auto kind = likely.pair_of(x, y)) pairs.emplace_back(*kind, shared[x], shared[y]);
        }
      }
    } else {
      std::vector<std::size_t> places(end - start);
      for (std::size_t k = start; k < end; ++k) places[k - start] = k;
      if (likely.any_pair(places)) {
        Attention said_once(Attention::same_number, shared[start], shared[start], end - start);
        said_once.first_few.assign(shared.begin() + static_cast<std::ptrdiff_t>(start),
                                   shared.begin() + static_cast<std::ptrdiff_t>(start + kFirstFew));
        pairs.push_back(std::move(said_once));
      }
    }
  }
  std::sort(pairs.begin(), pairs.end(), [](const Attention& p, const Attention& q) {
    return std::pair{p.stay, p.other} < std::pair{q.stay, q.other};
  });
  said.insert(said.end(), pairs.begin(), pairs.end());
  return said;
}

}  // namespace labdesk::records_tool
