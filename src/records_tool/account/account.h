// The account of one run: the stays of every file read, the problems of
// each file, and what the renderings show of them (the sums per scope, the
// busy hours, what needs the owner's attention), each worked out once.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "records_tool/account/hours.h"
#include "records_tool/account/stays.h"
#include "records_tool/reading/problems.h"
#include "records_tool/reading/texts.h"

namespace labdesk::records_tool {

class Identities;

// A stay that counts and has no bill saved: it was unbilled, or lost its
// only end.
bool no_saved_bill(const Stay& stay);

// The minutes from a stay's begin to its day's last save (the latest time
// by then), none when that is not later or there is none: what a stay
// with no saved bill comes to at least.
std::int64_t minutes_to_last_save(const Stay& stay, const std::vector<LastSave>& last_saves);

// A student (number and name) with stays that have no saved bill: the
// first of them, how many, and the files they are in, each once, in order.
struct UnbilledStudent {
  const Stay* head;
  std::int64_t stays = 0;
  std::vector<std::uint32_t> files;
  // The minutes her stays would come to, each billed at its day's last save
  // (the file's latest time): at least that, as she left then or later.
  std::int64_t at_least_minutes = 0;
};

// A day whose last whole save records follow that could be arrivals saved
// alone, with stays unbilled: a bill typed after that save is in no file,
// unless the desk ran with --save-bills.
struct UnsavedBills {
  std::uint32_t file;
  std::int32_t last_save;  // minutes since midnight
  std::int64_t unbilled;   // the day's stays with no saved bill
};

// A stay that what needs attention names (its stay, the other of a likely
// same visit, a number's first few), with its texts as the run reads them,
// each decoded once.
struct NamedStay {
  std::size_t stay;  // its number among the run's stays
  Stay kept;         // the stay itself (its file's stays may be let go)
  std::string no, klass, name;
};

// A file that may hold several days: a stay begins far back before the
// latest begin so far.
struct SeveralDays {
  std::uint32_t file;
  std::int32_t begin_hour, begin_minute;  // the stay's
  std::int64_t latest;                    // the latest begin before it, minutes since midnight
};
// The first such stay of a file, if any (`file`, its number).
std::optional<SeveralDays> several_days_of(std::span<const Stay> stays, std::uint32_t file);

// How many students the account names as having spent the most.
inline constexpr std::size_t kTopStudents = 10;
// What an account that lets its files' stays go keeps of them for a page
// (kFirstStays): every stay while they are no more than kEveryStayKept,
// and the first kUnbilledKept with no saved bill.
inline constexpr std::size_t kEveryStayKept = 2000;
inline constexpr std::size_t kUnbilledKept = 500;

struct Account {
  // Every stay; with kFileByFile, none, or with kFirstStays those kept.
  std::vector<Stay> stays;
  std::vector<Stay> first_unbilled;  // with kFirstStays: the first kUnbilledKept with no saved bill
  std::int64_t records = 0;  // whole records read, of the files kept
  std::vector<FileProblem> problems;
  // Those a rendering asks for; left empty otherwise (but for the total).
  Summary summary;
  std::vector<Hours> hours;  // each file's
  Hours all_hours;           // every file's together
  // Each file's last whole save (StayBook::last_saves); and the files whose
  // last save arrivals follow, with stays unbilled, to be said once each.
  std::vector<LastSave> last_saves;
  std::vector<UnsavedBills> unsaved_bills;
  std::vector<Attention> attention;
  std::vector<NamedStay> named;  // in the order of their stays
  std::vector<SeveralDays> several_days;  // with kAttention
  // The stays the account keeps copies of, as their files' are let go.
  std::shared_ptr<const StayCopies> copies;
  // The kTopStudents students with the most minutes (and so the most
  // money), a tie to the one who came first; those with no saved bill.
  std::vector<const Group*> top_students;
  std::vector<UnbilledStudent> unbilled;  // with kHours, what each would come to at least
};

// The stays `attention` names (numbers among `stays`), with their texts
// read by `texts` (as stored without), which counts nothing meanwhile.
std::vector<NamedStay> named_stays(const std::vector<Attention>& attention,
                                   const std::vector<Stay>& stays, Texts* texts);

// Those of `students` who read alike (`identities`; shown as stored, their
// bytes) taken together into the first of them.
void merge_unbilled(std::vector<UnbilledStudent>& students, Identities& identities);

// The kTopStudents students of `students` who spent the most.
std::vector<const Group*> top_students(const std::vector<Group>& students);

// The stay number `stay` of those the attention names, as it reads.
const NamedStay& named_stay(const Account& account, std::size_t stay);

// What of the account a rendering needs beyond its stays.
enum Needs : unsigned {
  kStaysOnly = 0,
  kSums = 1,
  kHours = 2,
  kAttention = 4,
  kStudents = 8,  // the top students and those with no saved bill (with kSums)
  kOfEachStay = 16,  // each stay's class and student among the sums (with kSums)
  kStudentsCounted = 32,  // each stay's student, to count the students of each sum
  // (With kSums) no class summed, for an output that shows none; and no
  // student either, for one that shows the sums in all alone.
  kNoClasses = 64,
  kNoStudents = 128,
  // For an output that lists no stay: each file's stays summed (and what
  // needs attention in them found) as it is taken, and let go: the
  // account holds none of them.
  kFileByFile = 256,
  // (With kOfEachStay) each file's sums by student, for the students by period.
  kStudentSums = 512,
  // The first stays (Account::stays and first_unbilled), for a page that
  // lists the stays of a short run, and the first unbilled of any.
  kFirstStays = 1024,
  // (With kOfEachStay) each file's sums and students by class, for the
  // classes by period.
  kClassSums = 2048,
};

// What summarize is to keep of each stay, and which groups it sums, for
// what `needs` asks.
unsigned of_each_stay_for(unsigned needs);
unsigned groups_for(unsigned needs);

// The account of what `book` holds of `files` files; of the stays of the
// student number `only_student` alone, when one is given. A student and a
// class are what their texts read as with `texts` (as the run decodes them,
// each file's texts decided): the same student typed at a GBK desk and at a
// UTF-8 desk is one; without `texts`, texts of other bytes are other students.
Account account_of(StayBook& book, std::vector<FileProblem> problems, std::size_t files,
                   unsigned needs, Texts* texts = nullptr,
                   const std::optional<std::string>& only_student = std::nullopt);

}  // namespace labdesk::records_tool
