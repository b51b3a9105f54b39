/*
 * Folds records into stays, and stays into sums. Each record is looked up by a keyed hash of its
 * identifying fields, and either opens a stay or updates the one it finds. The summary then walks
 * the finished stays, once for the whole and the files and once more for each kind of group, and
 * hands its lines to the callback. A file must be started before its records are added, since its
 * number is stamped on each new stay and later picks that file's totals.
 */
#include "records_tool/stays.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace labdesk::records_tool {

std::string_view scope_name(Scope scope) {
  switch (scope) {
    case Scope::total:
      return "total";
    case Scope::file:
      return "file";
    case Scope::klass:
      return "class";
    case Scope::student:
      return "student";
  }
  return "";
}

std::string_view status_name(Status status) {
  switch (status) {
    case Status::billed:
      return "billed";
    case Status::unbilled:
      return "unbilled";
    case Status::rebilled:
      return "rebilled";
  }
  return "";
}

std::int64_t Stay::minutes() const {
  return minutes_between(first.begin_hour, first.begin_minute, end_hour, end_minute);
}

Oddities Stay::oddities() const {
  return oddities_of(first.begin_hour, first.begin_minute, billed() ? end_hour : 0,
                     billed() ? end_minute : 0);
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
  // Room for the three fields in full, a NUL after each, and two 4-byte times.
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

void StayBook::start_file(std::uint32_t file) {
  file_ = file;
  // Earlier stays remain in the list but can no longer be found, so an equal record in the next
  // file opens a new stay.
  index_.clear();
}

void StayBook::add(const student& record) {
  const std::uint64_t hash = hash_of(hash_, record);
  // Yields a position, not a reference, because adding a stay may move the whole vector.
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
  ++stay.copies;
  // An unbilled copy is counted but leaves an earlier end and status as they were.
  if (!is_billed(record.end_hour, record.end_minute)) return;
  // Compared before the end is overwritten below. Ends 0:00, 10:30, 10:30 leave the stay billed; a
  // further 11:00 makes it re-billed, and it stays so even if 11:00 comes again.
  if (stay.billed() && (stay.end_hour != record.end_hour || stay.end_minute != record.end_minute)) {
    stay.status = Status::rebilled;
  } else if (!stay.billed()) {
    stay.status = Status::billed;
  }
  stay.end_hour = record.end_hour;
  stay.end_minute = record.end_minute;
}

// A re-billed stay counts once, as billed, with the minutes to its last end.
void Totals::add(const Stay& stay) {
  ++stays;
  if (stay.billed()) {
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
  // Keeps the copy within the buffer; a cut affects only the hash, as by_key compares the whole
  // texts.
  const std::size_t size = std::min(a.size(), sizeof(student::name));
  std::memcpy(bytes, a.data(), size);
  bytes[size] = '\0';
  const std::size_t more = std::min(b.size(), sizeof(student::name));
  std::memcpy(bytes + size + 1, b.data(), more);
  return hash(std::string_view(bytes, size + 1 + more));
}

// The stays grouped by what `key` gives (two texts), each group in the order
// of its first stay.
template <typename Key>
void by_key(const std::vector<Stay>& stays, Key key, Scope scope,
            const std::function<void(const SummaryLine&)>& emit) {
  struct Group {
    // Points into the caller's stays, which must not change while the groups are in use.
    const Stay* head;
    Totals totals;
  };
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
  for (const Group& group : groups) {
    SummaryLine line{scope, group.head->klass(), {}, true, group.totals};
    if (scope == Scope::student) {
      line.name = group.head->no();
      line.student_name = group.head->name();
    }
    emit(line);
  }
}

}  // namespace

void summarize(const std::vector<Stay>& stays, const std::vector<std::string>& files,
               const std::function<void(const SummaryLine&)>& emit) {
  Totals total;
  // Indexed by each stay's file number without a check, so the names must cover every number used,
  // in the same order.
  std::vector<Totals> per_file(files.size());
  for (const Stay& stay : stays) {
    total.add(stay);
    per_file[stay.file].add(stay);
  }
  emit({Scope::total, "", {}, false, total});
  for (std::size_t k = 0; k < files.size(); ++k) {
    emit({Scope::file, files[k], {}, false, per_file[k]});
  }
  by_key(
      stays,
      [](const Stay& s) {
        return std::pair{s.klass(), std::string_view()};
      },
      Scope::klass, emit);
  by_key(
      stays,
      [](const Stay& s) {
        // One number under two names gives two lines; one student in several files or classes
        // gives one.
        return std::pair{s.no(), s.name()};
      },
      Scope::student, emit);
}

}  // namespace labdesk::records_tool
