#include "records_tool/account/stays.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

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

std::int64_t Stay::minutes() const {
  return minutes_between(first.begin_hour, first.begin_minute, end_hour, end_minute);
}

Oddities Stay::oddities() const {
  // The end that counts; 0:00 when there is none.
  return oddities_of(first.begin_hour, first.begin_minute, end_hour, end_minute);
}

namespace {

bool same_stay(const student& a, const student& b) {
  return text(a.no) == text(b.no) && text(a.klass) == text(b.klass) &&
         text(a.name) == text(b.name) && a.begin_hour == b.begin_hour &&
         a.begin_minute == b.begin_minute;
}

// The keyed hash of what makes a stay: the texts (each up to its NUL, so
// that the bytes after it count for nothing) and the begin time.
std::uint64_t hash_of(const KeyedHash& hash, const student& s) {
  char bytes[sizeof s.no + sizeof s.klass + sizeof s.name + 3 + 8];
  std::size_t at = 0;
  for (std::string_view part : {text(s.no), text(s.klass), text(s.name)}) {
    std::memcpy(bytes + at, part.data(), part.size());
    at += part.size();
    bytes[at++] = '\0';  // so that "AB","C" is not "A","BC"
  }
  std::memcpy(bytes + at, &s.begin_hour, 4);
  std::memcpy(bytes + at + 4, &s.begin_minute, 4);
  return hash(std::string_view(bytes, at + 8));
}

}  // namespace

namespace {

std::int64_t minute_of_day(std::int32_t hour, std::int32_t minute) {
  return std::int64_t{hour} * 60 + minute;
}

// Where a field's bytes after its NUL begin (its width when it has none).
std::size_t tail_start(const char* field, std::size_t width) {
  return static_cast<std::size_t>(std::find(field, field + width, '\0') - field) + 1;
}

// Whether the bytes after each NUL of `record` are those of `first` at the
// same places, as a record entered over the spare slot holding `first` has.
bool has_tail_of(const student& record, const student& first) {
  auto same_tail = [](const char* r, const char* f, std::size_t width) {
    const std::size_t from = tail_start(r, width);
    return from >= width || std::memcmp(r + from, f + from, width - from) == 0;
  };
  return same_tail(record.no, first.no, sizeof record.no) &&
         same_tail(record.klass, first.klass, sizeof record.klass) &&
         same_tail(record.name, first.name, sizeof record.name);
}

bool tail_is_zero(const char* field, std::size_t width) {
  for (std::size_t k = tail_start(field, width); k < width; ++k) {
    if (field[k] != 0) return false;
  }
  return true;
}

// Calls `each` with every group of two or more of `stays` that share a
// number (positions in `stays`, in order), found through a keyed index: a
// million stays are grouped in one pass, with no allocation per number.
template <typename Stays, typename Each>
void for_each_shared_number(const Stays& stays, Each each) {
  const KeyedHash hash;
  HashIndex index;
  std::vector<std::uint32_t> heads, tails, sizes;
  std::vector<std::uint32_t> next(stays.size(), UINT32_MAX);
  for (std::uint32_t k = 0; k < stays.size(); ++k) {
    const std::string_view no = stays[k].no();
    const std::uint32_t group = index.find_or_add(
        hash(no), [&](std::uint32_t g) { return stays[heads[g]].no() == no; },
        [&] {
          heads.push_back(k);
          tails.push_back(k);
          sizes.push_back(0);
          return static_cast<std::uint32_t>(heads.size() - 1);
        });
    if (sizes[group]++ > 0) {
      next[tails[group]] = k;
      tails[group] = k;
    }
  }
  std::vector<std::size_t> members;
  for (std::size_t g = 0; g < heads.size(); ++g) {
    if (sizes[g] < 2) continue;
    members.clear();
    for (std::uint32_t k = heads[g]; k != UINT32_MAX; k = next[k]) members.push_back(k);
    each(members);
  }
}

}  // namespace

void StayBook::start_file(std::uint32_t file) {
  finish_file();
  file_ = file;
  file_start_ = stays_.size();
  index_.clear();
}

void StayBook::add(const student& record) {
  const bool first_of_file = !pending_;
  pending_ = true;
  const std::uint64_t hash = hash_of(hash_, record);
  const std::uint32_t at = index_.find_or_add(
      hash, [&](std::uint32_t k) { return same_stay(stays_[k].first, record); },
      [&] {
        Stay stay;
        stay.first = record;
        stay.file = file_;
        stays_.push_back(stay);
        return static_cast<std::uint32_t>(stays_.size() - 1);
      });
  Stay& stay = stays_[at];
  if (first_of_file) {
    first_record_ = record;
    first_stay_ = at;
    first_tail_tells_ = !tail_is_zero(record.no, sizeof record.no) ||
                        !tail_is_zero(record.klass, sizeof record.klass) ||
                        !tail_is_zero(record.name, sizeof record.name);
  }
  const bool first_copy = stay.copies == 0;
  ++stay.copies;
  if (!is_billed(record.end_hour, record.end_minute)) return;
  if (!stay.ends.empty() && stay.ends.back().hour == record.end_hour &&
      stay.ends.back().minute == record.end_minute) {
    return;  // the same end saved again
  }
  End end{record.end_hour, record.end_minute};
  // Only the end a stay was first saved with can have come with the slot:
  // any later one was typed at a bill.
  if (first_copy && at != first_stay_) {
    const bool same_end = is_billed(first_record_.end_hour, first_record_.end_minute) &&
                          record.end_hour == first_record_.end_hour &&
                          record.end_minute == first_record_.end_minute;
    end.inherited = same_end || (first_tail_tells_ && has_tail_of(record, first_record_));
  }
  stay.ends.push_back(end);
}

void StayBook::finish_file() {
  if (!pending_) return;
  pending_ = false;
  const std::span<Stay> file(stays_.data() + file_start_, stays_.size() - file_start_);
  // An inherited end before the begin is certainly none of the stay's.
  for (Stay& stay : file) {
    const std::int64_t begin = minute_of_day(stay.begin_hour(), stay.begin_minute());
    for (End& end : stay.ends) {
      if (!end.inherited) continue;
      if (minute_of_day(end.hour, end.minute) < begin) {
        end.dropped = true;
      } else {
        stay.doubts |= kInheritedAfterBegin;
      }
    }
  }
  // The ends a student who came back had typed on the earlier stay too.
  for_each_shared_number(file, [&](const std::vector<std::size_t>& group) {
    for (std::size_t a : group) {
      for (std::size_t b : group) {
        Stay& earlier = file[a];
        const Stay& later = file[b];
        const std::int64_t later_begin = minute_of_day(later.begin_hour(), later.begin_minute());
        if (a == b || earlier.name() != later.name() ||
            minute_of_day(earlier.begin_hour(), earlier.begin_minute()) >= later_begin) {
          continue;
        }
        for (End& end : earlier.ends) {
          if (end.dropped || minute_of_day(end.hour, end.minute) < later_begin) continue;
          for (const End& theirs : later.ends) {
            if (!theirs.dropped && theirs.hour == end.hour && theirs.minute == end.minute) {
              end.dropped = true;
            }
          }
        }
      }
    }
  });
  for (Stay& stay : file) {
    int kept = 0;
    bool moved = false, inherited = false;
    for (const End& end : stay.ends) {
      if (end.dropped) {
        (end.inherited ? inherited : moved) = true;
        continue;
      }
      if (kept == 0 || end.hour != stay.end_hour || end.minute != stay.end_minute) ++kept;
      stay.end_hour = end.hour;
      stay.end_minute = end.minute;
    }
    if (kept == 0) {
      stay.end_hour = stay.end_minute = 0;
      stay.status = inherited ? Status::inherited : Status::unbilled;
      if (moved) stay.doubts |= kOnlyEndMoved;
    } else {
      stay.status = kept == 1 ? Status::billed : Status::rebilled;
    }
    if (stay.oddities().any()) stay.status = Status::odd;
  }
}

void Totals::add(const Stay& stay) {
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

namespace {

// A group's two texts, a NUL between them: no longer than two fields.
std::uint64_t hash_of(const KeyedHash& hash, std::string_view a, std::string_view b) {
  char bytes[2 * sizeof(student::name) + 1];
  // Byte by byte, not memcpy: an empty view may have no data at all.
  std::size_t size = 0;
  for (char c : a.substr(0, sizeof(student::name))) bytes[size++] = c;
  bytes[size++] = '\0';
  for (char c : b.substr(0, sizeof(student::name))) bytes[size++] = c;
  return hash(std::string_view(bytes, size));
}

// The stays grouped by what `key` gives (two texts), each group in the order
// of its first stay.
template <typename Key>
std::vector<Group> by_key(const std::vector<Stay>& stays, Key key) {
  std::vector<Group> groups;
  HashIndex index;
  const KeyedHash hash;
  for (const Stay& stay : stays) {
    const auto texts = key(stay);
    const std::uint32_t at = index.find_or_add(
        hash_of(hash, texts.first, texts.second),
        [&](std::uint32_t g) { return key(*groups[g].head) == texts; },
        [&] {
          groups.push_back({&stay, {}});
          return static_cast<std::uint32_t>(groups.size() - 1);
        });
    groups[at].totals.add(stay);
  }
  return groups;
}

}  // namespace

Summary summarize(const std::vector<Stay>& stays, std::size_t files) {
  Summary summary;
  summary.per_file.resize(files);
  for (const Stay& stay : stays) {
    summary.total.add(stay);
    summary.per_file[stay.file].add(stay);
  }
  summary.classes = by_key(stays, [](const Stay& s) {
    return std::pair{s.klass(), std::string_view()};
  });
  std::stable_sort(summary.classes.begin(), summary.classes.end(),
                   [](const Group& a, const Group& b) {
                     return std::pair{a.totals.minutes, a.totals.billed} >
                            std::pair{b.totals.minutes, b.totals.billed};
                   });
  summary.students = by_key(stays, [](const Stay& s) { return std::pair{s.no(), s.name()}; });
  return summary;
}

std::vector<Attention> attention_of(const std::vector<Stay>& stays) {
  std::vector<Attention> said;
  for (std::size_t k = 0; k < stays.size(); ++k) {
    const Stay& stay = stays[k];
    if (stay.status == Status::odd) said.push_back({Attention::odd, k, k});
    if (stay.status == Status::inherited) said.push_back({Attention::inherited, k, k});
    if (stay.doubts & kInheritedAfterBegin) {
      said.push_back({Attention::inherited_after_begin, k, k});
    }
    if (stay.doubts & kOnlyEndMoved) said.push_back({Attention::only_end_moved, k, k});
    if (stay.status == Status::rebilled) said.push_back({Attention::rebilled, k, k});
  }
  // Likely one visit: within a file, stays of one number that share a begin
  // but not a class or a name, and one student's stays that overlap.
  std::vector<Attention> pairs;
  for_each_shared_number(stays, [&](const std::vector<std::size_t>& group) {
    for (std::size_t x = 0; x < group.size(); ++x) {
      for (std::size_t y = x + 1; y < group.size(); ++y) {
        const Stay& a = stays[group[x]];
        const Stay& b = stays[group[y]];
        if (a.file != b.file) continue;
        const bool same_begin =
            a.begin_hour() == b.begin_hour() && a.begin_minute() == b.begin_minute();
        if (same_begin && a.name() == b.name()) {
          pairs.push_back({Attention::same_visit_other_class, group[x], group[y]});
        } else if (same_begin && a.klass() == b.klass()) {
          pairs.push_back({Attention::same_visit_other_name, group[x], group[y]});
        } else if (a.name() == b.name() && a.counted() && b.counted()) {
          // In the room from the begin to the end (to the begin, with no bill).
          auto from = [](const Stay& s) { return minute_of_day(s.begin_hour(), s.begin_minute()); };
          auto to = [&](const Stay& s) {
            return s.billed() ? minute_of_day(s.end_hour, s.end_minute) : from(s);
          };
          const Stay& early = from(a) <= from(b) ? a : b;
          const Stay& late = from(a) <= from(b) ? b : a;
          if (from(late) < to(early)) {
            pairs.push_back({Attention::overlapping, group[x], group[y]});
          }
        }
      }
    }
  });
  std::sort(pairs.begin(), pairs.end(), [](const Attention& p, const Attention& q) {
    return std::pair{p.stay, p.other} < std::pair{q.stay, q.other};
  });
  said.insert(said.end(), pairs.begin(), pairs.end());
  return said;
}

}  // namespace labdesk::records_tool
