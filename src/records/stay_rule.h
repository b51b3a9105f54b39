// Which stays of a data file have no saved bill, by the account's rule, in
// fixed memory: the desk's --resume loads them into its table.
//
// The rule itself (copies, inherited and moved ends, the statuses) is
// written once, for the users who rely on it: the STAYS section of
// man/labdesk-records.1.in. labdesk-records' stays follow it too.
//
// Fixed memory: the stays are weighed a window at a time, the stays whose
// first copy lies in records [from, to), read twice: from `from` on for
// their copies and ends, then from the start for a copy before `from` (the
// stay belongs to an earlier window) and the later stays that take an end.
// A stay with more than kEndsPerStay different ends is taken for billed.
#pragma once

#include <cstdint>
#include <string_view>

#include "records/keyed_hash.h"
#include "records/student.h"

namespace labdesk {

// What makes a stay: number, class and name, each up to its NUL, and begin.
struct StayId {
  std::string_view no, klass, name;
  std::int32_t begin_hour, begin_minute;
};

inline StayId stay_id(const student& s) {
  return {text(s.no), text(s.klass), text(s.name), s.begin_hour, s.begin_minute};
}

inline bool same_stay(const StayId& a, const StayId& b) {
  return a.begin_hour == b.begin_hour && a.begin_minute == b.begin_minute && a.no == b.no &&
         a.klass == b.klass && a.name == b.name;
}

bool same_stay(const student& a, const student& b);

// Whether the end of `copy`, the first copy of a stay that is not the one of
// the file's first record `first`, came with the spare slot holding `first`.
bool end_came_with_spare_slot(const student& copy, const student& first);

// Whether the end of a stay's first copy (the stay not the first record's)
// came with the spare slot after a bill of the file's first record's stay
// `first`: that stay was billed at it too (`first_stay_billed_there`), and
// the end is not the stay's own bill typed on `first` as well (the same
// student come back, begun by then).
bool end_came_with_bill_of_first_stay(const StayId& stay, const StayId& first,
                                      std::int32_t end_hour, std::int32_t end_minute,
                                      bool first_stay_billed_there);

// Whether an end taken for one that came with the spare slot is no bill of
// the stay: it lies before or at the begin (a bill there would be none), or
// the stay was billed after it (`billed_later`: it carries a later end, as
// an entry over the slot does once its student is billed). Otherwise it may
// be a real bill at that minute, and counts.
bool inherited_end_is_no_bill(const StayId& stay, std::int32_t end_hour, std::int32_t end_minute,
                              bool billed_later);

// Whether an end of stay `earlier` at `end_hour`:`end_minute` is that of stay
// `later` (which must carry it too): same number and name, `later` begun
// after `earlier` and at or before the end.
bool end_belongs_to_later_stay(const StayId& earlier, const StayId& later, std::int32_t end_hour,
                               std::int32_t end_minute);
bool end_belongs_to_later_stay(const student& earlier, const student& later, std::int32_t end_hour,
                               std::int32_t end_minute);

class UnbilledStays {
 public:
  static constexpr int kWindow = 1024;  // records whose first copies one window weighs
  static constexpr int kEndsPerStay = 8;

  // A window over records [from, to) of a file whose first record is `first`.
  void start(std::int64_t from, std::int64_t to, const student& first);
  // The first reading: every record from `from` on, in file order.
  void first_reading(std::int64_t at, const student& record);
  // The second reading: every record of the file, in order.
  void second_reading(std::int64_t at, const student& record);
  // After both: the window's stays with no saved bill, the latest first.
  void finish();
  int found() const { return found_; }
  // The k-th of them, as its first copy with an end of 0:00: the record an
  // entry of it would be.
  student stay(int k) const;

 private:
  struct End {
    std::int32_t hour, minute;
    bool typed;        // carried by a copy after the first, so typed at the desk
    bool first_copys;  // carried by the stay's first copy, which is not the first record's
    bool inherited;    // the first copy's, taken for the spare slot's
    bool first_stay_billed_there;  // the first record's stay carries it too
    std::int16_t key;  // its student's and its own in end_keys_
  };
  // A student's end among the window's stays' ends: the latest begin of a
  // stay of the student that carries it and began at or before it. A stay's
  // end was moved to a later stay when that begin is after the stay's own.
  struct EndKey {
    std::int16_t stay;  // a stay of the student, for the number and name
    std::int32_t hour, minute;
    std::int64_t latest_begin;
  };
  struct Stay {
    student first;
    bool before_window;  // it has a copy before `from`
    bool too_many_ends;
    bool has_last;
    std::int32_t last_hour, last_minute;  // the last end of its copies
    int ends;
    End end[kEndsPerStay];
  };
  static constexpr int kSlots = 2 * kWindow;  // of each index, a power of two
  static constexpr std::int16_t kNone = -1;

  int find_stay(const student& record, std::uint64_t hash) const;
  void add_end(int at, std::int32_t hour, std::int32_t minute, bool first_copys, bool inherited);
  std::size_t end_slot(std::int32_t hour, std::int32_t minute) const;
  std::size_t end_key_slot(const student& record, std::int32_t hour, std::int32_t minute) const;
  bool moved(const Stay& stay, const End& end) const;
  bool has_no_bill(const Stay& stay) const;

  // The indexes' hash, under the run's key (taken at the first window, so
  // that a desk that does not resume draws none).
  KeyedHash hash_{0, 0};
  std::int64_t from_ = 0, to_ = 0;
  student first_record_{};
  int stays_ = 0;
  Stay stay_[kWindow];
  // The window's stays by what makes a stay.
  std::int16_t by_stay_[kSlots];
  // The window's stays whose first copy carries an end, by that end, each
  // end's stays chained through next_of_end_; an end's chain is marked once
  // the first record's stay is seen to carry it.
  std::int16_t by_end_[kSlots];
  bool end_marked_[kSlots];
  std::int16_t next_of_end_[kWindow];
  std::int16_t result_[kWindow];
  int found_ = 0;
  // The students' ends, each once: a later stay's record finds its end in
  // one look, however many stays the student has (walking them all for
  // each record took the square of a student's stays).
  static constexpr int kEndKeys = kWindow * kEndsPerStay;
  static constexpr int kEndKeySlots = 2 * kEndKeys;  // a power of two
  int end_keys_used_ = 0;
  EndKey end_keys_[kEndKeys];
  std::int16_t by_end_key_[kEndKeySlots];
};

}  // namespace labdesk
