/*
 * Sums a run's stays one file at a time, so that a file's stays can be let go once taken.
 * AccountFold::take hands them to SumsFold::take, which puts each stay into the totals and into
 * the class and student groups, then gathers the file's parts by group place. Places are given in
 * order of first appearance; finish takes together the groups that read alike, sorts the classes,
 * and rewrites the stored places to match. What outlives a file points into StayCopies, which the
 * results share. Take every file first, then call finish once, as it moves the gathered state out.
 */
#include "records_tool/account/fold.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>

#include "records_tool/account/identity.h"
#include "records_tool/reading/texts.h"

namespace labdesk::records_tool {

namespace {

// The views point into the stay's own texts and last no longer than those do. A class leaves the
// second text empty, so both kinds of group share one hash and one comparison.
std::pair<std::string_view, std::string_view> key_of(const Stay& stay, bool klass) {
  if (klass) return {stay.klass(), std::string_view()};
  return {stay.no(), stay.name()};
}

void sort_unique(std::vector<std::uint32_t>& places) {
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  places.shrink_to_fit();
}

// The groups of the same bytes taken together into the first of them,
// which keeps its place: for texts shown as stored, however their files
// lean. Returns where each went.
std::vector<std::uint32_t> merge_same_bytes(std::vector<Group>& groups, bool klass) {
  std::vector<std::uint32_t> went_to(groups.size());
  HashIndex index;
  const KeyedWordHash hash;
  std::uint32_t next = 0;
  for (std::uint32_t k = 0; k < groups.size(); ++k) {
    const auto texts = key_of(*groups[k].head, klass);
    bool added = false;
    const std::uint32_t at = index.find_or_add(
        hash_of_texts(hash, texts.first, texts.second),
        [&](std::uint32_t g) { return key_of(*groups[g].head, klass) == texts; },
        [&] {
          added = true;
          return next++;
        });
    if (added) {
      // Groups close up in place: `at` is never past `k`, so no group still to be read is
      // overwritten. Heads reading A, B, A, C give went_to 0, 1, 0, 2, and C moves from 3 to 2.
      if (at != k) groups[at] = groups[k];
    } else {
      groups[at].totals.add(groups[k].totals);
    }
    went_to[k] = at;
  }
  groups.resize(next);
  return went_to;
}

// The groups sorted the most money first (money follows the minutes, so the
// billed stays decide a tie, then the order of first appearance); returns
// each group's new place.
std::vector<std::uint32_t> sort_by_money(std::vector<Group>& groups) {
  std::vector<std::uint32_t> order(groups.size());
  for (std::uint32_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const Totals& x = groups[a].totals;
    const Totals& y = groups[b].totals;
    return std::pair{x.minutes, x.billed} > std::pair{y.minutes, y.billed};
  });
  std::vector<Group> sorted;
  sorted.reserve(order.size());
  std::vector<std::uint32_t> place(order.size());
  // `order` tells which old group stands at each new place, and `place` is its inverse. Minutes of
  // 30, 90 and 60 give order 1, 2, 0 and place 2, 0, 1.
  for (std::uint32_t k = 0; k < order.size(); ++k) {
    sorted.push_back(groups[order[k]]);
    place[order[k]] = k;
  }
  groups = std::move(sorted);
  return place;
}

// `parts` with each scope (and each student) at its new place, those that
// came to one place taken together, in the order of their places.
void move_parts(std::vector<ScopePart>& parts, const std::vector<std::uint32_t>& scope_to,
                const std::vector<std::uint32_t>& student_to) {
  for (ScopePart& part : parts) {
    // An empty map means that nothing moved, so the places stand as they are.
    if (!scope_to.empty()) part.scope = scope_to[part.scope];
    if (student_to.empty()) continue;
    for (std::uint32_t& student : part.students) student = student_to[student];
  }
  std::stable_sort(parts.begin(), parts.end(),
                   [](const ScopePart& a, const ScopePart& b) { return a.scope < b.scope; });
  std::size_t kept = 0;
  bool together = false;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    // After the sort, parts of one scope are neighbours, so comparing with the last one kept is
    // enough. The else branch counts a part as kept even when it already stands in its place, and
    // moves it only otherwise, which avoids moving a part onto itself. Scopes 2, 0, 1 with
    // scope_to {1, 0, 1} become 0, 1, 1, and two parts remain.
    if (kept > 0 && parts[kept - 1].scope == parts[k].scope) {
      together = true;
      ScopePart& into = parts[kept - 1];
      into.totals.add(parts[k].totals);
      into.students.insert(into.students.end(), parts[k].students.begin(), parts[k].students.end());
    } else if (kept++ != k) {
      parts[kept - 1] = std::move(parts[k]);
    }
  }
  parts.resize(kept);
  // add_parts left each list sorted with no student twice. Only new student places or joined lists
  // can undo that, so otherwise the sorting is spared.
  if (student_to.empty() && !together) return;
  for (ScopePart& part : parts) sort_unique(part.students);
}

// `sums` with each student at her new place, those that came to one place
// taken together, in the order of their places.
void move_sums(std::vector<ScopeSum>& sums, const std::vector<std::uint32_t>& student_to) {
  if (student_to.empty()) return;
  for (ScopeSum& sum : sums) sum.scope = student_to[sum.scope];
  std::stable_sort(sums.begin(), sums.end(),
                   [](const ScopeSum& a, const ScopeSum& b) { return a.scope < b.scope; });
  std::size_t kept = 0;
  for (std::size_t k = 0; k < sums.size(); ++k) {
    if (kept > 0 && sums[kept - 1].scope == sums[k].scope) {
      sums[kept - 1].totals.add(sums[k].totals);
    } else {
      sums[kept++] = sums[k];
    }
  }
  sums.resize(kept);
}

// How many students each of `classes` classes has, each once: `found`, a
// class's place above a student's, taken to their places after the groups
// were taken together and sorted.
std::vector<std::int64_t> students_per_class(const std::unordered_set<std::uint64_t>& found,
                                             const std::vector<std::uint32_t>& class_to,
                                             const std::vector<std::uint32_t>& student_to,
                                             std::size_t classes) {
  std::vector<std::uint64_t> pairs;
  pairs.reserve(found.size());
  for (const std::uint64_t pair : found) {
    // The class is the upper 32 bits and the student the lower: class 1 with student 5 is
    // 4294967301. Each new class place is widened to 64 bits before the shift, as a 32-bit value
    // can't be shifted by 32.
    const auto klass = static_cast<std::uint32_t>(pair >> 32), student = static_cast<std::uint32_t>(pair);
    pairs.push_back(std::uint64_t{class_to.empty() ? klass : class_to[klass]} << 32 |
                    (student_to.empty() ? student : student_to[student]));
  }
  std::sort(pairs.begin(), pairs.end());
  std::vector<std::int64_t> counts(classes);
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    // Two pairs that differed in `found` may be equal once their groups are taken together, so
    // equal neighbours count once. Every class place must be below `classes`, which sizes the
    // counts.
    if (k == 0 || pairs[k] != pairs[k - 1]) ++counts[pairs[k] >> 32];
  }
  return counts;
}

}  // namespace

// The two flags for a file's sums read classes_kept_ and students_kept_, so those must stay
// declared before them. A file's sums are kept only where the group itself is summed and kept for
// each stay.
SumsFold::SumsFold(const Texts* texts, unsigned of_each_stay, unsigned groups)
    : texts_(texts),
      classes_kept_((of_each_stay & kClassOfEachStay) != 0 && (groups & kClassGroups) != 0),
      students_kept_((of_each_stay & kStudentOfEachStay) != 0 && (groups & kStudentGroups) != 0),
      class_sums_kept_(classes_kept_ && (of_each_stay & kClassSumsOfEachFile) != 0),
      student_sums_kept_(students_kept_ && (of_each_stay & kStudentSumsOfEachFile) != 0),
      groups_(groups) {}

// The copy first shares the stay's texts and further ends, then both are replaced by ones in
// store_, so nothing points back into the file. The number, class and name are kept as one run of
// bytes, whose length is the sum of their sizes.
const Stay* StayCopies::copy(const Stay& stay, std::uint32_t file) {
  Stay copy = stay;
  copy.texts = store_.keep(stay.texts, std::size_t{stay.no_size} + stay.klass_size + stay.name_size);
  copy.file = file;
  copy.more_ends = nullptr;
  MoreEnd* last = nullptr;
  for (const MoreEnd* more = stay.more_ends; more != nullptr; more = more->next) {
    auto* end = new (store_.take(sizeof(MoreEnd), alignof(MoreEnd))) MoreEnd{more->end};
    (last == nullptr ? copy.more_ends : last->next) = end;
    // The first further end also holds a pointer to the last one, so it is renewed with each end
    // added.
    last = copy.more_ends->last = end;
  }
  stays_.push_back(copy);
  // Groups and students hold this address while more stays are copied, so stays_ must not move its
  // elements as it grows.
  return &stays_.back();
}

// Finds or makes the stay's group and adds the stay to it, whether new or found. The hash leaves
// out the lean, so the same bytes in files of different leans meet in the index and are told apart
// by the comparison. Both files' leans must be decided by then, or one student could be split or
// joined wrongly.
std::uint32_t SumsFold::place_of(GroupIndex& in, const Stay& stay, std::uint32_t file, bool klass) {
  const auto texts = key_of(stay, klass);
  // A text that reads as well either way is read as its file leans, so two
  // files may read the same bytes apart.
  auto lean = [&](std::uint32_t of) { return texts_ != nullptr ? texts_->lean(of) : Encoding::automatic; };
  const std::uint32_t at = in.index.find_or_add(
      hash_of_texts(hash_, texts.first, texts.second),
      [&](std::uint32_t g) {
        const Stay& head = *in.groups[g].head;
        return key_of(head, klass) == texts && lean(head.file) == lean(file);
      },
      [&] {
        // The head must be a copy, since later files are compared with its texts after this file's
        // stays are gone.
        in.groups.push_back({heads_->copy(stay, file), {}});
        return static_cast<std::uint32_t>(in.groups.size() - 1);
      });
  in.groups[at].totals.add(stay);
  return at;
}

void SumsFold::take(std::span<const Stay> stays, std::uint32_t file) {
  // Files may come with gaps in their numbers: a number passed over keeps empty totals.
  if (summary_.per_file.size() <= file) summary_.per_file.resize(file + 1);
  Totals& of_file = summary_.per_file[file];
  for (const Stay& stay : stays) {
    summary_.total.add(stay);
    of_file.add(stay);
  }
  // These run parallel to `stays`, so add_parts can look up stay k at index k; a list stays empty
  // when its groups aren't summed.
  class_of_.clear();
  student_of_.clear();
  for (const Stay& stay : stays) {
    if ((groups_ & kClassGroups) != 0) class_of_.push_back(place_of(classes_, stay, file, true));
    if ((groups_ & kStudentGroups) != 0) student_of_.push_back(place_of(students_, stay, file, false));
  }
  if (!classes_kept_ && !students_kept_) return;
  if (summary_.of_files.size() <= file) summary_.of_files.resize(file + 1);
  add_parts(stays, summary_.of_files[file]);
}

void SumsFold::add_parts(std::span<const Stay> stays, FileParts& parts) {
  // Finds a scope's part without a search: `at` holds one past its index in `list`. For scopes 7,
  // 3, 7, at[7] becomes 1 and at[3] becomes 2, and the third finds list[0]. The reference returned
  // holds only until the next part is added to that list.
  auto part_of = [](auto& list, std::vector<std::uint32_t>& at, std::uint32_t scope) -> auto& {
    if (at.size() <= scope) at.resize(std::size_t{scope} + 1, 0);
    if (at[scope] == 0) {
      list.emplace_back();
      list.back().scope = scope;
      at[scope] = static_cast<std::uint32_t>(list.size());
    }
    return list[at[scope] - 1];
  };
  for (std::size_t k = 0; k < stays.size(); ++k) {
    if (students_kept_) parts.students.push_back(student_of_[k]);
    if (classes_kept_ && students_kept_) {
      class_students_.insert(std::uint64_t{class_of_[k]} << 32 | student_of_[k]);
    }
    if (class_sums_kept_) {
      ScopePart& part = part_of(parts.classes, class_part_, class_of_[k]);
      part.totals.add(stays[k]);
      if (students_kept_) part.students.push_back(student_of_[k]);
    }
    if (student_sums_kept_) part_of(parts.student_sums, student_part_, student_of_[k]).totals.add(stays[k]);
  }
  // Only the entries this file used are cleared, so the cost follows the file and not the whole
  // run. Left set, they would send the next file's stays to parts its own list doesn't have.
  for (const ScopePart& part : parts.classes) class_part_[part.scope] = 0;
  for (const ScopeSum& part : parts.student_sums) student_part_[part.scope] = 0;
  sort_unique(parts.students);
  for (ScopePart& part : parts.classes) sort_unique(part.students);
}

Summary SumsFold::finish(std::size_t files, Identities& identities) {
  Summary summary = std::move(summary_);
  // The groups' heads point into these copies, so the summary shares them and may outlive the
  // fold.
  summary.heads = heads_;
  // Files after the last one taken get empty totals. `files` must exceed every number taken, or
  // sums would be cut off.
  summary.per_file.resize(files);
  if (classes_kept_ || students_kept_) summary.of_files.resize(files);
  auto merged = [&](std::vector<Group>& groups, bool klass) {
    if (!identities.decoding()) return merge_same_bytes(groups, klass);
    return merge_alike(
        groups, identities, [&](const Group& g) { return std::pair{g.head->file, key_of(*g.head, klass)}; },
        [](Group& into, const Group& more) { into.totals.add(more.totals); });
  };
  std::vector<std::uint32_t> class_to, student_to;
  if ((groups_ & kClassGroups) != 0) {
    class_to = merged(classes_.groups, true);
    const std::vector<std::uint32_t> place = sort_by_money(classes_.groups);
    // An empty map from the merge means no group moved, so the sort alone tells the places.
    // Otherwise the two steps are chained: class_to {0, 1, 0} with place {1, 0} becomes {1, 0, 1}.
    if (class_to.empty()) {
      class_to = place;
    } else {
      for (std::uint32_t& to : class_to) to = place[to];
    }
    summary.classes = std::move(classes_.groups);
  }
  if ((groups_ & kStudentGroups) != 0) {
    student_to = merged(students_.groups, false);
    // Students aren't sorted here as the classes are, so student_to needs no second step.
    summary.students = std::move(students_.groups);
  }
  for (FileParts& file : summary.of_files) {
    if (!student_to.empty()) {
      for (std::uint32_t& student : file.students) student = student_to[student];
      sort_unique(file.students);
    }
    move_parts(file.classes, class_to, student_to);
    move_sums(file.student_sums, student_to);
  }
  if (classes_kept_ && students_kept_ && summary.total.stays > 0) {
    summary.students_per_class =
        students_per_class(class_students_, class_to, student_to, summary.classes.size());
  }
  return summary;
}

Summary summarize(const std::vector<Stay>& stays, std::size_t files, Identities* identities,
                  unsigned of_each_stay, unsigned groups, const Texts* texts) {
  Identities as_stored(nullptr);
  // When nothing is decoded the fold gets no texts, so place_of takes all files to lean alike and
  // groups by bytes alone.
  SumsFold fold(identities != nullptr && identities->decoding() ? texts : nullptr, of_each_stay, groups);
  // A file's stays lie together.
  for (std::size_t from = 0, to = 0; from < stays.size(); from = to) {
    while (to < stays.size() && stays[to].file == stays[from].file) ++to;
    fold.take(std::span<const Stay>(stays).subspan(from, to - from), stays[from].file);
  }
  return fold.finish(files, identities != nullptr ? *identities : as_stored);
}

}  // namespace labdesk::records_tool

namespace labdesk::records_tool {

// Without kSums no groups are summed, yet sums_ still gathers the total and each file's totals.
AccountFold::AccountFold(Texts* texts, unsigned needs)
    : texts_(texts),
      needs_(needs),
      sums_(texts, of_each_stay_for(needs), (needs & kSums) != 0 ? groups_for(needs) : 0u) {}

void AccountFold::take(StayBook& one_file, std::uint32_t file) {
  // The order matters: the stays are numbered before they are read, the last save is stored before
  // take_unbilled bills by it, and stays_ grows last, since the steps before it use it as the
  // count of the earlier files' stays.
  one_file.number_as(file);
  const std::vector<Stay>& stays = one_file.stays();
  account_.records += one_file.records();
  if (account_.last_saves.size() <= file) account_.last_saves.resize(file + 1);
  const LastSave save = one_file.last_saves().empty() ? LastSave{} : one_file.last_saves().back();
  account_.last_saves[file] = save;
  std::int64_t unbilled = 0;
  for (const Stay& stay : stays) unbilled += no_saved_bill(stay) ? 1 : 0;
  // With none unbilled, no bill is missing.
  if (save.followed && unbilled != 0) account_.unsaved_bills.push_back({file, save.at, unbilled});
  sums_.take(stays, file);
  if ((needs_ & kHours) != 0) {
    if (account_.hours.size() <= file) account_.hours.resize(file + 1);
    for (const Stay& stay : stays) {
      account_.hours[file].add(stay);
      account_.all_hours.add(stay);
    }
  }
  if ((needs_ & kAttention) != 0) take_attention(one_file, file);
  if ((needs_ & kFirstStays) != 0) take_first_stays(stays, file);
  if ((needs_ & kStudents) != 0) take_unbilled(stays, file);
  stays_ += stays.size();
}

// Account::stays ends up with every stay of the run or with none. With 1500 kept, a file of 600
// would make 2100, over kEveryStayKept, so the list is emptied and stays so. The first unbilled
// stays are gathered apart from that, up to their own limit.
void AccountFold::take_first_stays(const std::vector<Stay>& stays, std::uint32_t file) {
  if (every_stay_kept_ && stays_ + stays.size() <= kEveryStayKept) {
    for (const Stay& stay : stays) account_.stays.push_back(*copies_->copy(stay, file));
  } else {
    every_stay_kept_ = false;
    account_.stays = {};
  }
  for (const Stay& stay : stays) {
    if (account_.first_unbilled.size() == kUnbilledKept) break;
    if (no_saved_bill(stay)) account_.first_unbilled.push_back(*copies_->copy(stay, file));
  }
}

void AccountFold::take_unbilled(const std::vector<Stay>& stays, std::uint32_t file) {
  const Encoding lean = texts_ != nullptr ? texts_->lean(file) : Encoding::automatic;
  for (const Stay& stay : stays) {
    if (!no_saved_bill(stay)) continue;
    auto found = unbilled_.find({stay.no(), stay.name(), lean});
    if (found == unbilled_.end()) {
      const Stay* head = copies_->copy(stay, file);
      // The lookup uses the file's own texts, but the key stored must view the copy's, as the map
      // outlives the file. The value is an index, not a pointer, because account_.unbilled moves
      // its elements as it grows.
      found = unbilled_.try_emplace({head->no(), head->name(), lean}, account_.unbilled.size()).first;
      account_.unbilled.push_back({head, 0, {}});
    }
    UnbilledStudent& student = account_.unbilled[found->second];
    ++student.stays;
    // Billed at the day's last save (its latest time), she would come to at least that.
    student.at_least_minutes += minutes_to_last_save(stay, account_.last_saves);
    // A file is taken in one go, so looking at the last number added is enough to list it once.
    if (student.files.empty() || student.files.back() != file) student.files.push_back(file);
  }
}

void AccountFold::take_attention(StayBook& one_file, std::uint32_t file) {
  const std::vector<Stay>& stays = one_file.stays();
  if (auto said = several_days_of(stays, file)) account_.several_days.push_back(*said);
  std::vector<Attention> found;
  {
    Identities identities(texts_);  // each file's texts decided as it is taken
    found = attention_of(stays, one_file.shared(), one_file.shared_starts(), &identities);
  }
  // This must come before the renumbering below, as the numbers in `found` still index this file's
  // `stays`.
  std::vector<NamedStay> named = named_stays(found, stays, texts_);
  // Numbered among the run's stays, each named one copied.
  for (Attention& a : found) {
    // With 120 stays in the files before, this file's stay 3 becomes 123. The named stays are
    // shifted by the same amount, so that the numbers in `attention` still match them.
    a.stay += stays_;
    a.other += stays_;
    for (std::size_t& k : a.first_few) k += stays_;
    account_.attention.push_back(std::move(a));
  }
  for (NamedStay& stay : named) {
    // named_stays gave a stay whose texts may still be the file's; the copy's lie in copies_,
    // which the account shares.
    stay.kept = *copies_->copy(stay.kept, file);
    stay.stay += stays_;
    account_.named.push_back(std::move(stay));
  }
}

Account AccountFold::finish(std::vector<FileProblem> problems, std::size_t files) {
  Account account = std::move(account_);
  account.problems = std::move(problems);
  account.last_saves.resize(files);
  if ((needs_ & kHours) != 0) account.hours.resize(files);
  Identities identities(texts_);
  account.summary = sums_.finish(files, identities);
  account.copies = copies_;
  if ((needs_ & kStudents) != 0) {
    // These point into account.summary.students, so the summary must be in place first and its
    // students left unmoved after. Moving the account keeps them good; a copied account's would
    // still point into the one it was copied from.
    account.top_students = top_students(account.summary.students);
    merge_unbilled(account.unbilled, identities);
  }
  return account;
}

}  // namespace labdesk::records_tool
