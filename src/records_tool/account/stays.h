// From records to stays, read the way the desk made them.
//
// The rule is the STAYS section of man/labdesk-records.1.in, its one home;
// the predicates are records/stay_rule.h's, which --resume shares. What is
// kept here: each stay once, its ends in file order (one for a run of copies
// with the same end), and which of them the rule drops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/charge.h"
#include "records/stay_rule.h"
#include "records/student.h"
#include "records_tool/account/hash_index.h"
#include "records/keyed_hash.h"

namespace labdesk::records_tool {

class Identities;
class Texts;

enum class Status { billed, unbilled, rebilled, inherited, odd };
std::string_view status_name(Status status);

// An end a stay's copies carry, in file order (one for a run of copies with
// the same end).
struct End {
  std::int32_t hour, minute;
  bool first_copys = false;  // carried by the stay's first copy, not the first record's
  bool inherited = false;    // taken for one that came with the spare slot
  bool dropped = false;    // certainly inherited, or moved to a later stay
};

// What about a stay the file cannot tell for certain, for the owner to look at.
enum Doubt : std::uint8_t {
  kInheritedAfterBegin = 1,  // an end that may have come with the slot counts as a bill
  kOnlyEndMoved = 2,         // its only end was taken for a later stay's
};

// A stay's second and later ends, which few stays have: a list kept apart,
// so that a stay holds one end of its own and no heap block.
struct MoreEnd {
  End end;
  MoreEnd* next = nullptr;
  MoreEnd* last = nullptr;  // in the first of them: the last, where the next goes
};

// A stay's ends in file order: its own first, then the rest.
class Ends {
 public:
  class Iterator {
   public:
    Iterator(End* first, MoreEnd* more) : first_(first), more_(more) {}
    End& operator*() const { return first_ != nullptr ? *first_ : more_->end; }
    Iterator& operator++() {
      if (first_ != nullptr) {
        first_ = nullptr;
      } else {
        more_ = more_->next;
      }
      return *this;
    }
    bool operator!=(const Iterator& other) const {
      return first_ != other.first_ || more_ != other.more_;
    }

   private:
    End* first_;
    MoreEnd* more_;
  };
  Ends(End* first, MoreEnd* more) : first_(first), more_(more) {}
  Iterator begin() const { return {first_, more_}; }
  Iterator end() const { return {nullptr, nullptr}; }
  bool empty() const { return first_ == nullptr; }

 private:
  End* first_;
  MoreEnd* more_;
};

// One stay: its texts (kept once, in the book's store), its begin, the end
// that counts and what its copies carried: 56 bytes.
struct Stay {
  const char* texts = nullptr;  // number, class and name, one after the other
  std::uint8_t no_size = 0, klass_size = 0, name_size = 0;
  Status status = Status::unbilled;
  std::uint8_t doubts = 0;
  bool has_end = false;    // first_end holds one
  // Its first copy carries a bill: saved by or after one, which may have been
  // ahead of records entered before it (--save-bills saves the slot billed).
  bool first_saved_billed = false;
  std::uint32_t file = 0;  // which of the files given
  std::int32_t begin_hour_ = 0, begin_minute_ = 0;
  std::uint32_t copies = 0;
  End first_end{};
  MoreEnd* more_ends = nullptr;

  std::string_view no() const { return {texts, no_size}; }
  std::string_view klass() const { return {texts + no_size, klass_size}; }
  std::string_view name() const { return {texts + no_size + klass_size, name_size}; }
  StayId id() const { return {no(), klass(), name(), begin_hour_, begin_minute_}; }
  std::int32_t begin_hour() const { return begin_hour_; }
  std::int32_t begin_minute() const { return begin_minute_; }
  // The end that counts: the last one kept (0:00 for none), once the
  // stay's file is in. Most stays have one end or none, and every output
  // asks for it, some several times a stay: the list is walked only for
  // the few with more.
  End counted_end() const {
    if (more_ends == nullptr) return has_end && !first_end.dropped ? first_end : End{0, 0};
    return counted_among_more();
  }
  std::int32_t end_hour() const { return counted_end().hour; }
  std::int32_t end_minute() const { return counted_end().minute; }
  bool billed() const { return status == Status::billed || status == Status::rebilled; }
  bool counted() const { return status != Status::odd; }
  std::int64_t minutes() const {
    const End end = counted_end();
    return minutes_between(begin_hour_, begin_minute_, end.hour, end.minute);
  }
  Oddities oddities() const;
  Ends ends() { return {has_end ? &first_end : nullptr, more_ends}; }
  Ends ends() const {
    auto* self = const_cast<Stay*>(this);  // the view lends no way to change a const stay's ends
    return {has_end ? &self->first_end : nullptr, more_ends};
  }
  End& last() { return more_ends != nullptr ? more_ends->last->end : first_end; }

 private:
  End counted_among_more() const;
};

// Bytes handed out in blocks that never move, so that what points into them
// stays put however much is added, and nothing is ever copied to grow. What
// is taken can be read, and written, for kReadable bytes from its start
// whatever its size (an alignment is a power of two), so that a text can be copied in or out whole with its
// field's width (what is written past its size, the next take writes again).
class Store {
 public:
  // (Inline: every new stay takes its texts here.)
  char* take(std::size_t size, std::size_t align = 1) {
    used_ = (used_ + align - 1) & ~(align - 1);
    if (blocks_.empty() || used_ + size > kBlock) new_block();
    char* at = blocks_.back().get() + used_;
    used_ += size;
    return at;
  }
  // A copy of `size` bytes at `bytes`.
  const char* keep(const char* bytes, std::size_t size);
  // Forgets what was taken, keeping the first block to take from again.
  void clear();
  // About how many bytes were taken: the blocks filled and the last one's use.
  std::size_t taken() const { return blocks_.empty() ? 0 : (blocks_.size() - 1) * kBlock + used_; }
  // Takes over the blocks of `other`, what was taken from them left where it
  // is; this store goes on taking from its own last block.
  void adopt(Store&& other);
  static constexpr std::size_t kReadable = 32;
  static constexpr std::size_t kBlock = 256 * 1024;

 private:
  void new_block();
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = kBlock;
};

// A file's last whole save, as far as its records tell. The desk saves its
// table whole with choice 7 (every slot of the run again), and a bill at once
// with --save-bills; an arrival saved alone (choice 6) is a stay's first copy
// with no bill of its own, and saves none. So the last save is the last
// record that is a stay's copy saved again, or a first copy carrying a bill
// that did not come with the spare slot.
struct LastSave {
  std::int32_t at = -1;    // the latest time by then (minutes since midnight); -1: none
  bool followed = false;   // arrivals saved alone come after it
};

// The stays of several files, in the order of their first copies. Memory
// grows with the stays, not with their copies: a copy only finds its stay.
class StayBook {
 public:
  // Room for `records` more records' stays, asked for once, so that the
  // stays are not copied as they grow.
  void expect(std::int64_t records);
  // The records from here on come from file number `file`, of `records`
  // records as far as its length tells (0: not known).
  void start_file(std::uint32_t file, std::int64_t records = 0);
  void add(const student& record);
  // The same, with the record's number, class and name found already: each
  // at the start of its whole field.
  void add(const student& record, const std::string_view (&texts)[3]);
  // Forgets the current file's stays: it is left out.
  void drop_file();
  // Takes over the stays of `one`, a book of one file read apart (on
  // another thread), as file number `file`: as if its records had been
  // added here.
  void append(StayBook&& one, std::uint32_t file);
  // Empty again, as a new book, but for the room it took.
  void clear();
  // A book of one file read apart: its stays numbered as file `file`.
  void number_as(std::uint32_t file);
  // Reads the current file's ends once all its copies are in: done by the
  // calls below when it is not yet, or by whoever read the file.
  void finish_file();
  // Every stay, each file's ends read as the header says.
  const std::vector<Stay>& stays() {
    finish_file();
    return stays_;
  }
  std::vector<Stay> take_stays() {
    finish_file();
    return std::move(stays_);
  }
  // The stays of each file that share a number with another of its stays,
  // group by group (positions among the stays); a group ends at the next
  // of `shared_starts`.
  const std::vector<std::uint32_t>& shared() const { return shared_; }
  const std::vector<std::uint32_t>& shared_starts() const { return shared_starts_; }
  // How many records were added, of the files kept.
  std::int64_t records() const { return records_ + records_in_file_; }
  // Each file's last whole save, by file number (once the files are in).
  const std::vector<LastSave>& last_saves() {
    finish_file();
    return last_saves_;
  }

 private:
  std::vector<Stay> stays_;
  std::vector<std::uint32_t> shared_, shared_starts_;
  Store store_;
  std::size_t file_start_ = 0;  // the current file's first stay
  // The current file's stays, by a hash of number, class, name and begin time.
  HashIndex index_;
  KeyedWordHash hash_;
  std::uint32_t file_ = 0;
  bool pending_ = false;
  // The current file's first record, whose end and tail an entry over the
  // spare slot takes over, and its stay.
  student first_record_{};
  std::size_t first_stay_ = 0;
  // Of the current file, towards its last save: the latest time so far, the
  // last copy saved again, and the first copies with an end after it (their
  // stays, and the latest time by each), which are saves unless the end came
  // with the spare slot.
  std::vector<LastSave> last_saves_;
  std::int64_t records_ = 0;  // of the files before the current one
  std::int64_t records_in_file_ = 0;
  std::int32_t latest_ = -1;
  std::int64_t saved_again_at_ = -1;  // the record
  std::int32_t saved_again_latest_ = -1;
  struct FirstEnd {
    std::size_t stay;
    std::int64_t record;
    std::int32_t latest;
  };
  std::vector<FirstEnd> first_ends_;
  void take_toward_last_save(const student& record, std::size_t stay, bool first_copy);
  void add_more_end(Stay& stay, const End& end);
  void finish_last_save();
};

// The keyed hash of a group's two texts as a Store keeps them (each at
// most a field, readable a field's width), a NUL between them: the key of
// a class (class and none) or a student (number and name).
// (Inline: a look-up of every stay's class and student.)
inline std::uint64_t hash_of_texts(const KeyedWordHash& hash, std::string_view a, std::string_view b) {
  // Each text copied whole with the width of a field (a copy of a known
  // size, which is a few moves), as the store lets it be read, the next
  // written over what followed it; an empty one, which may have no data at
  // all, is not copied.
  static_assert(sizeof(student::name) <= Store::kReadable);
  char bytes[2 * sizeof(student::name) + 1 + 16];
  if (!a.empty()) std::memcpy(bytes, a.data(), sizeof(student::name));
  bytes[a.size()] = '\0';
  if (!b.empty()) std::memcpy(bytes + a.size() + 1, b.data(), sizeof(student::name));
  const std::size_t size = a.size() + 1 + b.size();
  std::memset(bytes + size, 0, 16);
  return hash.padded(bytes, size);
}

// What a set of stays adds up to. An odd stay counts in `stays` and `odd`
// only; an inherited one is unbilled.
struct Totals {
  std::int64_t stays = 0, billed = 0, unbilled = 0, minutes = 0, odd = 0;
  // (In the header: each stay is added to several sums.)
  void add(const Stay& stay) {
    ++stays;
    if (!stay.counted()) {
      ++odd;
    } else if (stay.billed()) {
      ++billed;
      minutes += stay.minutes();
    } else {
      ++unbilled;
    }
  }
  void add(const Totals& more);
};

// What needs the owner's attention in a set of stays: a stay, or two that
// are likely one visit, or, for one number's many stays of a file, that some
// of them are likely the same visits: said once for them all.
struct Attention {
  enum Kind {
    odd,                     // times no clock shows
    inherited,               // its only end came with the spare slot: no bill
    inherited_after_begin,   // an end that may have come with the slot counts
    only_end_moved,          // its only end was taken for a later stay's
    rebilled,                // billed at several ends; the last counts
    same_visit_other_class,  // one student, one begin, two classes
    same_visit_other_name,   // one number, class and begin, two names
    overlapping,             // one student in the room twice at once
    same_number,             // many stays of one number, some likely one visit
  } kind;
  std::size_t stay;
  std::size_t other;  // the second stay, for the likely same visits
  Attention(Kind said, std::size_t of, std::size_t and_of, std::size_t many = 0)
      : kind(said), stay(of), other(and_of), count(many) {}
  // For same_number: how many stays, and the first few of them.
  std::size_t count = 0;
  std::vector<std::size_t> first_few;
};
// Above this many stays of one number in a file, what is likely one visit
// among them is said once for them all, not of every two.
inline constexpr std::size_t kPairsOfAtMost = 8;
// How many of such a number's stays are named.
inline constexpr std::size_t kFirstFew = 3;
// Two stays' texts are alike when they read alike (`identities`, or else
// when their bytes are the same).
std::vector<Attention> attention_of(const std::vector<Stay>& stays,
                                    Identities* identities = nullptr);
// The same, with the groups of stays that share a number within a file
// found already (StayBook::shared()).
std::vector<Attention> attention_of(const std::vector<Stay>& stays,
                                    const std::vector<std::uint32_t>& shared,
                                    const std::vector<std::uint32_t>& starts,
                                    Identities* identities = nullptr);

// Copies of stays, their texts and later ends with them, which outlive the
// book they came from: each stays where it is as more are made.
class StayCopies {
 public:
  // A copy of `stay`, as of file number `file`.
  const Stay* copy(const Stay& stay, std::uint32_t file);

 private:
  Store store_;
  std::deque<Stay> stays_;
};

// One class's or one student's stays: the first, whose texts name the
// group, and what they add up to.
struct Group {
  const Stay* head;
  Totals totals;
};

// What one file's stays of a class or a student come to (its place among
// the summary's classes or students), and, for a class, its students
// (places among the summary's), each once, in order.
struct ScopePart {
  std::uint32_t scope;
  Totals totals;
  std::vector<std::uint32_t> students;
};

// What one file's stays of a student come to (her place among the
// summary's students): kept for every student of every file, so no more.
struct ScopeSum {
  std::uint32_t scope;
  Totals totals;
};

// Of one file, when asked for: its students (places), each once, in order;
// what each of its classes comes to, with its students; what each of its
// students comes to.
struct FileParts {
  std::vector<std::uint32_t> students;
  std::vector<ScopePart> classes;
  std::vector<ScopeSum> student_sums;
};

// What the stays add up to: in all, per file in the order given, per class
// (the most money first; money follows the minutes, so the billed stays
// decide a tie, then the order of first appearance) and per student (number
// and name together, in the order they first appear). A class, and a
// student, is what its texts read as (`identities`; without, its bytes):
// the first stay of a group names it.
struct Summary {
  Totals total;
  std::vector<Totals> per_file;
  std::vector<Group> classes, students;
  // Of each file, its students and its classes' and students' sums, when
  // asked for: what the sums by period and their students are taken from.
  std::vector<FileParts> of_files;
  // Of each class, how many students (with the files' classes and students).
  std::vector<std::int64_t> students_per_class;
  // The groups' first stays, copied, as their files' stays are let go.
  std::shared_ptr<const StayCopies> heads;
};
// What summarize keeps of each file beside the sums: its classes' sums,
// its students, and its students' sums.
enum OfEachStay : unsigned {
  kNeitherOfEachStay = 0,
  kClassOfEachStay = 1,
  kStudentOfEachStay = 2,
  kStudentSumsOfEachFile = 4,
  kClassSumsOfEachFile = 8,  // each file's classes' sums and students
};
// Which groups it sums: an output that shows no class need not have them
// summed (nor the students, for the sums in all alone), each a keyed look-up
// a stay.
enum Groups : unsigned { kClassGroups = 1, kStudentGroups = 2, kEveryGroup = 3 };
// (account/fold.cc, which sums them file by file.) Texts that read as well
// either way are read as their file leans (`texts`, with `identities`).
Summary summarize(const std::vector<Stay>& stays, std::size_t files,
                  Identities* identities = nullptr, unsigned of_each_stay = kNeitherOfEachStay,
                  unsigned groups = kEveryGroup, const Texts* texts = nullptr);


}  // namespace labdesk::records_tool
