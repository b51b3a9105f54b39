#include "records_tool/account/account.h"

#include "records_tool/account/identity.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <tuple>
#include <utility>

#include "records/charge.h"

namespace labdesk::records_tool {

bool no_saved_bill(const Stay& stay) { return !stay.billed() && stay.counted(); }

std::int64_t minutes_to_last_save(const Stay& stay, const std::vector<LastSave>& last_saves) {
  if (stay.file >= last_saves.size() || last_saves[stay.file].at < 0) return 0;
  const std::int64_t begun = minute_of_day(stay.begin_hour(), stay.begin_minute());
  return std::max<std::int64_t>(0, last_saves[stay.file].at - begun);
}

namespace {

std::vector<UnbilledStudent> unbilled_students(const std::vector<Stay>& stays,
                                               Identities& identities,
                                               const std::vector<LastSave>& last_saves) {
  std::vector<UnbilledStudent> students;
  // By number and name as stored, and how the file reads a text either way.
  std::map<std::pair<std::pair<std::string_view, std::string_view>, std::uint8_t>, std::size_t>
      index;
  for (const Stay& stay : stays) {
    if (!no_saved_bill(stay)) continue;
    auto [at, added] =
        index.try_emplace({{stay.no(), stay.name()}, identities.lean(stay.file)}, students.size());
    if (added) students.push_back({&stay, 0, {}});
    UnbilledStudent& student = students[at->second];
    ++student.stays;
    student.at_least_minutes += minutes_to_last_save(stay, last_saves);
    if (student.files.empty() || student.files.back() != stay.file) {
      student.files.push_back(stay.file);
    }
  }
  merge_unbilled(students, identities);
  return students;
}

// The files of `stays` that may hold several days, each the first such stay.
std::vector<SeveralDays> several_days_of_each(const std::vector<Stay>& stays) {
  std::vector<SeveralDays> said;
  // A file's stays lie together.
  const std::span<const Stay> all(stays);
  for (std::size_t from = 0, to = 0; from < all.size(); from = to) {
    while (to < all.size() && all[to].file == all[from].file) ++to;
    if (auto file = several_days_of(all.subspan(from, to - from), all[from].file)) said.push_back(*file);
  }
  return said;
}

}  // namespace

void merge_unbilled(std::vector<UnbilledStudent>& students, Identities& identities) {
  auto merge = [](UnbilledStudent& into, const UnbilledStudent& more) {
    into.stays += more.stays;
    into.at_least_minutes += more.at_least_minutes;
    std::vector<std::uint32_t> files;
    std::set_union(into.files.begin(), into.files.end(), more.files.begin(), more.files.end(),
                   std::back_inserter(files));
    into.files = std::move(files);
  };
  if (identities.decoding()) {
    merge_alike(
        students, identities,
        [](const UnbilledStudent& s) { return std::pair{s.head->file, std::pair{s.head->no(), s.head->name()}}; },
        merge);
    return;
  }
  // Shown as stored: the same bytes are one student, however their files lean.
  std::map<std::pair<std::string_view, std::string_view>, std::size_t> first;
  std::size_t kept = 0;
  for (std::size_t k = 0; k < students.size(); ++k) {
    auto [at, added] = first.try_emplace({students[k].head->no(), students[k].head->name()}, kept);
    if (!added) {
      merge(students[at->second], students[k]);
    } else if (kept++ != k) {
      students[kept - 1] = std::move(students[k]);
    }
  }
  students.resize(kept);
}

namespace {

std::vector<UnsavedBills> unsaved_bills(const std::vector<Stay>& stays,
                                        const std::vector<LastSave>& last_saves) {
  std::vector<std::int64_t> unbilled(last_saves.size(), 0);
  for (const Stay& stay : stays) {
    if (no_saved_bill(stay)) ++unbilled[stay.file];
  }
  std::vector<UnsavedBills> said;
  for (std::uint32_t k = 0; k < last_saves.size(); ++k) {
    // With none unbilled, no bill is missing.
    if (last_saves[k].followed && unbilled[k] != 0) said.push_back({k, last_saves[k].at, unbilled[k]});
  }
  return said;
}

}  // namespace

std::vector<const Group*> top_students(const std::vector<Group>& students) {
  // Money is 0.1 a minute, so the most minutes are the most money too.
  std::vector<const Group*> top;
  for (const Group& group : students) {
    if (group.totals.minutes > 0) top.push_back(&group);
  }
  const std::size_t shown = std::min(top.size(), kTopStudents);
  // Only the places shown are sorted. The pointers are swapped in the tuples so that, on a tie,
  // the lower address, which is the earlier element of students, ranks first.
  std::partial_sort(top.begin(), top.begin() + static_cast<std::ptrdiff_t>(shown), top.end(),
                    [](const Group* a, const Group* b) {
                      // A tie goes to the student who came first.
                      return std::tuple{a->totals.minutes, a->totals.billed, b} >
                             std::tuple{b->totals.minutes, b->totals.billed, a};
                    });
  top.resize(shown);
  return top;
}


std::vector<NamedStay> named_stays(const std::vector<Attention>& attention,
                                   const std::vector<Stay>& stays, Texts* texts) {
  std::vector<std::size_t> named;
  for (const Attention& a : attention) {
    named.push_back(a.stay);
    if (a.other < stays.size()) named.push_back(a.other);
    named.insert(named.end(), a.first_few.begin(), a.first_few.end());
  }
  std::sort(named.begin(), named.end());
  named.erase(std::unique(named.begin(), named.end()), named.end());
  const bool counting = texts != nullptr && texts->counting();
  if (texts != nullptr) texts->count(false);
  std::vector<NamedStay> read;
  read.reserve(named.size());
  char room[Texts::kMaxGrowth * sizeof(student::name)];
  for (const std::size_t k : named) {
    const Stay& stay = stays[k];
    if (texts != nullptr) texts->use_file(stay.file);
    auto as_read = [&](std::string_view stored) {
      return std::string(texts != nullptr ? texts->decode(stored, room) : stored);
    };
    read.push_back({k, stay, as_read(stay.no()), as_read(stay.klass()), as_read(stay.name())});
  }
  if (texts != nullptr) texts->count(counting);
  return read;
}

std::optional<SeveralDays> several_days_of(std::span<const Stay> stays, std::uint32_t file) {
  // A file of one day has its stays begin later and later, give or take a
  // few hours. A stay first saved with a bill may have been saved at that
  // bill, ahead of stays entered before it: its begin is no latest one.
  constexpr std::int64_t kFallBack = 4 * 60;
  std::int64_t latest = -1;
  for (const Stay& stay : stays) {
    // (Only an odd stay has times no clock shows.)
    if (stay.status == Status::odd) {
      if (const Oddities odd = stay.oddities(); odd.hour || odd.minute) continue;
    }
    const std::int64_t begin = minute_of_day(stay.begin_hour(), stay.begin_minute());
    if (latest >= 0 && begin < latest - kFallBack) {
      return SeveralDays{file, stay.begin_hour(), stay.begin_minute(), latest};
    }
    if (!stay.first_saved_billed) latest = std::max(latest, begin);
  }
  return std::nullopt;
}

unsigned of_each_stay_for(unsigned needs) {
  const unsigned sums = ((needs & kStudentSums) != 0 ? unsigned{kStudentSumsOfEachFile} : 0u) |
                        ((needs & kClassSums) != 0 ? unsigned{kClassSumsOfEachFile} : 0u);
  return (needs & kOfEachStay) != 0 ? kClassOfEachStay | kStudentOfEachStay | sums
         : (needs & kStudentsCounted) != 0 ? kStudentOfEachStay
                                             : kNeitherOfEachStay;
}

unsigned groups_for(unsigned needs) {
  return ((needs & kNoClasses) != 0 ? 0u : unsigned{kClassGroups}) |
         ((needs & kNoStudents) != 0 ? 0u : unsigned{kStudentGroups});
}

const NamedStay& named_stay(const Account& account, std::size_t stay) {
  const auto at = std::lower_bound(
      account.named.begin(), account.named.end(), stay,
      [](const NamedStay& named, std::size_t k) { return named.stay < k; });
  return *at;
}

Account account_of(StayBook& book, std::vector<FileProblem> problems, std::size_t files,
                   unsigned needs, Texts* texts,
                   const std::optional<std::string>& only_student) {
  Account account;
  account.stays = book.take_stays();
  Identities identities(texts);
  account.last_saves = book.last_saves();
  account.records = book.records();
  account.last_saves.resize(files);
  account.unsaved_bills = unsaved_bills(account.stays, account.last_saves);
  if (only_student) {
    // The stays are weighed whole, by every record of their files; then the
    // student's are kept, and what needs attention is found among those.
    std::erase_if(account.stays, [&](const Stay& stay) { return stay.no() != *only_student; });
    if (needs & kAttention) account.attention = attention_of(account.stays, &identities);
  } else if (needs & kAttention) {
    account.attention =
        attention_of(account.stays, book.shared(), book.shared_starts(), &identities);
  }
  account.named = named_stays(account.attention, account.stays, texts);
  if (needs & kAttention) account.several_days = several_days_of_each(account.stays);
  account.problems = std::move(problems);
  // The groups point at the stays, which stay where they are from here on.
  if (needs & kSums) {
    account.summary = summarize(account.stays, files, &identities, of_each_stay_for(needs),
                                groups_for(needs), texts);
  } else {
    // What every rendering may say of them all (the check's closing line).
    for (const Stay& stay : account.stays) account.summary.total.add(stay);
  }
  if (needs & kHours) {
    account.hours = hours_per_file(account.stays, files);
    for (const Stay& stay : account.stays) account.all_hours.add(stay);
  }
  for (std::size_t k = 0; (needs & kFirstStays) != 0 && k < account.stays.size(); ++k) {
    const Stay& stay = account.stays[k];
    if (no_saved_bill(stay) && account.first_unbilled.size() < kUnbilledKept) account.first_unbilled.push_back(stay);
  }
  if (needs & kStudents) {
    account.top_students = top_students(account.summary.students);
    account.unbilled = unbilled_students(account.stays, identities, account.last_saves);
  }
  return account;
}

}  // namespace labdesk::records_tool
