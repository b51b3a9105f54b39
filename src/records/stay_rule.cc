/*
 * Weighs the stays of one window in two passes over the file's records. start empties the indexes,
 * first_reading gathers each stay's first copy and its different ends, and second_reading marks
 * what only the whole file can tell, such as a later stay that takes an end. finish judges the
 * stays from those marks, so it must follow both readings, and stay hands out its results. The
 * free functions hold the rule for a pair of stays; the class applies it through hash tables with
 * linear probing.
 */
#include "records/stay_rule.h"

#include <cstring>
#include <string_view>

#include "records/charge.h"

namespace labdesk {

namespace {

// Where a field's bytes after its NUL begin (its width when it has none).
std::size_t tail_start(const char* field, std::size_t width) {
  const void* nul = std::memchr(field, '\0', width);
  return nul == nullptr ? width : static_cast<std::size_t>(static_cast<const char*>(nul) - field) + 1;
}

// Compares from the end of r's text, at the same offset in f. With f holding "1234567", "12"
// written over it leaves "12", a NUL and "4567": from is 3, and both sides read "4567" there. A
// field with nothing after its NUL agrees with anything.
bool same_tail(const char* r, const char* f, std::size_t width) {
  const std::size_t from = tail_start(r, width);
  return from >= width || std::memcmp(r + from, f + from, width - from) == 0;
}

bool tail_is_zero(const char* field, std::size_t width) {
  for (std::size_t k = tail_start(field, width); k < width; ++k) {
    if (field[k] != 0) return false;
  }
  return true;
}

bool tail_tells(const student& s) {
  return !tail_is_zero(s.no, sizeof s.no) || !tail_is_zero(s.klass, sizeof s.klass) ||
         !tail_is_zero(s.name, sizeof s.name);
}

// What is hashed of a record, put together: texts, each ended by a NUL so
// that "AB","C" is not "A","BC", and times.
class Hashed {
 public:
  Hashed& add(std::string_view bytes) {
    std::memcpy(bytes_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
    bytes_[size_++] = '\0';
    return *this;
  }
  Hashed& add(std::int32_t value) {
    std::memcpy(bytes_ + size_, &value, sizeof value);
    size_ += sizeof value;
    return *this;
  }
  std::uint64_t under(const KeyedHash& hash) const { return hash({bytes_, size_}); }

 private:
  // Room for the largest use, three texts at full width with their NULs and two times: 20 + 20 +
  // 28 + 3 + 8 = 79 bytes. Hashing another field means enlarging it.
  char bytes_[sizeof(student::no) + sizeof(student::klass) + sizeof(student::name) + 3 +
              2 * sizeof(std::int32_t)];
  std::size_t size_ = 0;
};

// Takes in just the fields same_stay compares, so equal stays start probing at the same slot;
// bytes after a NUL stay out.
std::uint64_t stay_hash(const KeyedHash& hash, const student& s) {
  return Hashed()
      .add(text(s.no))
      .add(text(s.klass))
      .add(text(s.name))
      .add(s.begin_hour)
      .add(s.begin_minute)
      .under(hash);
}

bool same_student(const student& a, const student& b) {
  return text(a.no) == text(b.no) && text(a.name) == text(b.name);
}

}  // namespace

bool same_stay(const student& a, const student& b) { return same_stay(stay_id(a), stay_id(b)); }

// Either sign is enough: the same billed end as the first record, or leftover bytes that match it
// in all three fields. Zero bytes would match a zero-filled slot too, so the second sign needs
// tail_tells.
bool end_came_with_spare_slot(const student& copy, const student& first) {
  const bool same_end = is_billed(first.end_hour, first.end_minute) &&
                        copy.end_hour == first.end_hour && copy.end_minute == first.end_minute;
  return same_end || (tail_tells(first) && same_tail(copy.no, first.no, sizeof copy.no) &&
                      same_tail(copy.klass, first.klass, sizeof copy.klass) &&
                      same_tail(copy.name, first.name, sizeof copy.name));
}

bool end_came_with_bill_of_first_stay(const StayId& stay, const StayId& first,
                                      std::int32_t end_hour, std::int32_t end_minute,
                                      bool first_stay_billed_there) {
  return first_stay_billed_there && !end_belongs_to_later_stay(first, stay, end_hour, end_minute);
}

// The begin itself is included: for a stay begun at 9:00, an inherited end of 8:30 or 9:00 is no
// bill, while 9:01 counts unless billed_later is set.
bool inherited_end_is_no_bill(const StayId& stay, std::int32_t end_hour, std::int32_t end_minute,
                              bool billed_later) {
  return billed_later ||
         minute_of_day(end_hour, end_minute) <= minute_of_day(stay.begin_hour, stay.begin_minute);
}

// The class plays no part. With an earlier begin of 9:00 and an end of 11:00, a later stay begun
// from 9:01 to 11:00 takes the end; one begun at 9:00 or 11:01 does not.
bool end_belongs_to_later_stay(const StayId& earlier, const StayId& later, std::int32_t end_hour,
                               std::int32_t end_minute) {
  const std::int64_t later_begin = minute_of_day(later.begin_hour, later.begin_minute);
  return earlier.no == later.no && earlier.name == later.name &&
         minute_of_day(earlier.begin_hour, earlier.begin_minute) < later_begin &&
         later_begin <= minute_of_day(end_hour, end_minute);
}

bool end_belongs_to_later_stay(const student& earlier, const student& later, std::int32_t end_hour,
                               std::int32_t end_minute) {
  return end_belongs_to_later_stay(stay_id(earlier), stay_id(later), end_hour, end_minute);
}

void UnbilledStays::start(std::int64_t from, std::int64_t to, const student& first) {
  from_ = from;
  to_ = to;
  first_record_ = first;
  stays_ = 0;
  found_ = 0;
  hash_ = KeyedHash();
  // stay_, end_keys_ and next_of_end_ keep their old contents: they are reached only through these
  // indexes or the counts, and an entry is filled when added.
  for (std::int16_t& slot : by_stay_) slot = kNone;
  for (std::int16_t& slot : by_end_) slot = kNone;
  for (bool& marked : end_marked_) marked = false;
  for (std::int16_t& slot : by_end_key_) slot = kNone;
  end_keys_used_ = 0;
}

// Gives the slot of this end's chain, or the empty slot where it would go. end[0] stands for the
// whole chain, as only stays whose first copy carries the end are entered. At most 1024 stays
// share 2048 slots, so the probe ends.
std::size_t UnbilledStays::end_slot(std::int32_t hour, std::int32_t minute) const {
  std::size_t slot = Hashed().add(hour).add(minute).under(hash_) & (kSlots - 1);
  while (by_end_[slot] != kNone && (stay_[by_end_[slot]].end[0].hour != hour ||
                                    stay_[by_end_[slot]].end[0].minute != minute)) {
    slot = (slot + 1) & (kSlots - 1);
  }
  return slot;
}

// Callers must test the slot for kNone. At most 1024 * 8 = 8192 keys lie in 16384 slots, so an
// empty one ends the loop.
std::size_t UnbilledStays::end_key_slot(const student& record, std::int32_t hour,
                                        std::int32_t minute) const {
  std::size_t slot =
      Hashed().add(text(record.no)).add(text(record.name)).add(hour).add(minute).under(hash_) &
      (kEndKeySlots - 1);
  for (;; slot = (slot + 1) & (kEndKeySlots - 1)) {
    const int k = by_end_key_[slot];
    if (k == kNone) return slot;
    const EndKey& key = end_keys_[k];
    if (key.hour == hour && key.minute == minute && same_student(stay_[key.stay].first, record)) {
      return slot;
    }
  }
}

// Needs the finished second reading. The comparison is strict because latest_begin may be the
// stay's own: when stays begun at 9:00 and 10:00 both carry 11:00, the key holds 10:00, so the
// first loses the end and the second keeps it.
bool UnbilledStays::moved(const Stay& stay, const End& end) const {
  return minute_of_day(stay.first.begin_hour, stay.first.begin_minute) <
         end_keys_[end.key].latest_begin;
}

int UnbilledStays::find_stay(const student& record, std::uint64_t hash) const {
  for (std::size_t at = hash & (kSlots - 1);; at = (at + 1) & (kSlots - 1)) {
    const int k = by_stay_[at];
    if (k == kNone || same_stay(stay_[k].first, record)) return k;
  }
}

void UnbilledStays::add_end(int at, std::int32_t hour, std::int32_t minute, bool first_copys,
                            bool inherited) {
  Stay& stay = stay_[at];
  stay.has_last = true;
  stay.last_hour = hour;
  stay.last_minute = minute;
  for (int k = 0; k < stay.ends; ++k) {
    End& end = stay.end[k];
    if (end.hour == hour && end.minute == minute) {
      // Ends 10:00, 11:00, 10:00 get here at the third copy: first_reading drops only a repeat of
      // the last end.
      end.typed = true;  // only the first copy's end is added first
      return;
    }
  }
  if (stay.ends == kEndsPerStay) {
    stay.too_many_ends = true;
    return;
  }
  // Each stay has at most kEndsPerStay ends, so the keys never run out.
  const std::size_t slot = end_key_slot(stay.first, hour, minute);
  if (by_end_key_[slot] == kNone) {
    by_end_key_[slot] = static_cast<std::int16_t>(end_keys_used_);
    end_keys_[end_keys_used_++] = {static_cast<std::int16_t>(at), hour, minute, INT64_MIN};
  }
  stay.end[stay.ends++] = {hour, minute, !first_copys, first_copys, inherited, false,
                           by_end_key_[slot]};
}

void UnbilledStays::first_reading(std::int64_t at, const student& record) {
  const std::uint64_t hash = stay_hash(hash_, record);
  int k = find_stay(record, hash);
  const bool billed = is_billed(record.end_hour, record.end_minute);
  if (k == kNone) {
    // Records from to_ on can still add ends to a stay already known, but they never open one.
    if (at < from_ || at >= to_ || stays_ == kWindow) return;  // another window's stay
    k = stays_++;
    Stay& stay = stay_[k];
    stay.first = record;
    stay.before_window = stay.too_many_ends = stay.has_last = false;
    stay.ends = 0;
    std::size_t slot = hash & (kSlots - 1);
    while (by_stay_[slot] != kNone) slot = (slot + 1) & (kSlots - 1);
    by_stay_[slot] = static_cast<std::int16_t>(k);
    if (billed) {
      // The first record's own stay has no earlier record to inherit from, so its end goes in as
      // typed and stays out of by_end_.
      const bool first_copys = !same_stay(record, first_record_);
      add_end(k, record.end_hour, record.end_minute, first_copys,
              first_copys && end_came_with_spare_slot(record, first_record_));
      if (first_copys) {
        slot = end_slot(record.end_hour, record.end_minute);
        next_of_end_[k] = by_end_[slot];
        by_end_[slot] = static_cast<std::int16_t>(k);
      }
    }
    return;
  }
  Stay& stay = stay_[k];
  // A run of one end saved again is one end (and one that came with the
  // slot, when its first did).
  if (!billed || (stay.has_last && stay.last_hour == record.end_hour &&
                  stay.last_minute == record.end_minute)) {
    return;
  }
  add_end(k, record.end_hour, record.end_minute, false, false);
}

void UnbilledStays::second_reading(std::int64_t at, const student& record) {
  if (at < from_) {
    const int k = find_stay(record, stay_hash(hash_, record));
    if (k != kNone) stay_[k].before_window = true;
  }
  if (!is_billed(record.end_hour, record.end_minute)) return;
  // by_end_ must be complete by now: a stay chained after its end was marked would miss the mark.
  if (same_stay(record, first_record_)) {
    // Each end's chain is walked once, however often the stay carries it.
    const std::size_t slot = end_slot(record.end_hour, record.end_minute);
    if (!end_marked_[slot]) {
      end_marked_[slot] = true;
      for (int k = by_end_[slot]; k != kNone; k = next_of_end_[k]) {
        stay_[k].end[0].first_stay_billed_there = true;
      }
    }
  }
  // The end belongs to the stays of the student that carry it and began
  // before this record's stay (end_belongs_to_later_stay): the latest such
  // begin is all that is kept.
  const std::int64_t begin = minute_of_day(record.begin_hour, record.begin_minute);
  if (begin > minute_of_day(record.end_hour, record.end_minute)) return;
  const std::size_t slot = end_key_slot(record, record.end_hour, record.end_minute);
  if (by_end_key_[slot] == kNone) return;
  EndKey& key = end_keys_[by_end_key_[slot]];
  if (begin > key.latest_begin) key.latest_begin = begin;
}

// One end that counts and was not moved makes the stay billed; a stay with no ends has no bill. If
// a stay begun at 9:00 inherited 8:30, that end does not count, but a 10:00 typed later does,
// unless a later stay took it.
bool UnbilledStays::has_no_bill(const Stay& stay) const {
  if (stay.too_many_ends) return false;
  const StayId id = stay_id(stay.first);
  // Billed after its first copy's end: the stay carries another end, or that
  // end again after another.
  const bool billed_later = stay.ends > 1 || (stay.ends == 1 && stay.end[0].typed);
  for (int e = 0; e < stay.ends; ++e) {
    const End& end = stay.end[e];
    const bool from_slot =
        end.first_copys && !end.typed &&
        (end.inherited || end_came_with_bill_of_first_stay(id, stay_id(first_record_), end.hour,
                                                           end.minute, end.first_stay_billed_there));
    const bool counts = !from_slot || !inherited_end_is_no_bill(id, end.hour, end.minute, billed_later);
    if (counts && !moved(stay, end)) return false;
  }
  return true;
}

void UnbilledStays::finish() {
  found_ = 0;
  // Stays are numbered in the file order of their first copies, so counting down puts the latest
  // first.
  for (int k = stays_ - 1; k >= 0; --k) {
    const Stay& stay = stay_[k];
    if (stay.before_window || !has_no_bill(stay)) continue;
    if (oddities_of(stay.first.begin_hour, stay.first.begin_minute, 0, 0).any()) continue;
    result_[found_++] = static_cast<std::int16_t>(k);
  }
}

student UnbilledStays::stay(int k) const {
  student s = stay_[result_[k]].first;
  s.end_hour = 0;
  s.end_minute = 0;
  return s;
}

}  // namespace labdesk
