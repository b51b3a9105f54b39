// The sums of a run gathered file by file: each file's stays are summed
// into what the run shows (the totals, each file's, the classes and the
// students, and what each file's classes and students come to), and then
// need not be kept. A group's first stay is copied, texts and all, so that
// it outlives its file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <span>
#include <vector>

#include "records/keyed_hash.h"
#include "records_tool/account/account.h"
#include "records_tool/account/hash_index.h"
#include "records_tool/account/stays.h"
#include "records_tool/reading/texts.h"

namespace labdesk::records_tool {

class Identities;

class SumsFold {
 public:
  // What of each stay is kept (OfEachStay), which groups are summed
  // (Groups), and whether each file's sums by student are kept too (for
  // the students by period); groups read as `identities` reads them.
  // (`texts`, or none, tells how each file leans.)
  SumsFold(const Texts* texts, unsigned of_each_stay, unsigned groups);
  SumsFold(const SumsFold&) = delete;
  SumsFold& operator=(const SumsFold&) = delete;

  // Adds the stays of one file (all of them, or of one student), numbered
  // `file` among the files read; its texts' way of reading decided.
  void take(std::span<const Stay> stays, std::uint32_t file);
  // The sums of `files` files; the groups that read alike (`identities`,
  // made once every file's texts are decided) taken together.
  Summary finish(std::size_t files, Identities& identities);

 private:
  struct GroupIndex {
    HashIndex index;
    std::vector<Group> groups;
  };
  std::uint32_t place_of(GroupIndex& in, const Stay& stay, std::uint32_t file, bool klass);
  void add_parts(std::span<const Stay> stays, FileParts& parts);

  const Texts* texts_;
  bool classes_kept_, students_kept_, class_sums_kept_, student_sums_kept_;
  unsigned groups_;
  Summary summary_;
  GroupIndex classes_, students_;
  KeyedWordHash hash_;
  // Each class's students, each once (places as first found, the class's
  // above), to count them when the files' classes are not kept.
  std::unordered_set<std::uint64_t> class_students_;
  // Of the file being taken: each stay's class and student, and each
  // class's and student's place among its parts (0: none yet; else one past).
  std::vector<std::uint32_t> class_of_, student_of_, class_part_, student_part_;
  std::shared_ptr<StayCopies> heads_ = std::make_shared<StayCopies>();
};

// The account of a run gathered file by file, for an output that lists no
// stay: each file's sums, hours, last save and what needs attention (with
// copies of the stays it names), its stays let go after.
class AccountFold {
 public:
  // What of the account is worked out (Needs); texts read as `texts` reads
  // them, each file's decided before it is taken.
  AccountFold(Texts* texts, unsigned needs);

  // Takes the stays of one file read apart, numbered `file` among those read.
  void take(StayBook& one_file, std::uint32_t file);
  // The account of `files` files, with the problems said of them.
  Account finish(std::vector<FileProblem> problems, std::size_t files);

 private:
  void take_attention(StayBook& one_file, std::uint32_t file);
  void take_first_stays(const std::vector<Stay>& stays, std::uint32_t file);
  void take_unbilled(const std::vector<Stay>& stays, std::uint32_t file);

  Texts* texts_;
  unsigned needs_;
  SumsFold sums_;
  Account account_;
  std::size_t stays_ = 0;  // of the files before
  std::shared_ptr<StayCopies> copies_ = std::make_shared<StayCopies>();
  bool every_stay_kept_ = true;
  // The students with no saved bill, by number, name and how their file leans.
  std::map<std::tuple<std::string_view, std::string_view, Encoding>, std::size_t> unbilled_;
};

}  // namespace labdesk::records_tool
