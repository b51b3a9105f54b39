// The stays with no saved bill that --resume loads: the rule's two kinds of
// end that are no bill, and the table they fill, read from a data file.

#include "records/stay_rule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "records/datafile.h"
#include "records/session.h"
#include "record_builder.h"
#include "scratch_dir.h"

namespace labdesk {
namespace {

using made::record_of;
using made::Typed;

void write_records(const std::vector<student>& records, const std::string& after = "") {
  std::ofstream f(kDataFile, std::ios::binary | std::ios::trunc);
  for (const student& s : records) f << made::stored(s);
  f << after;
}

std::vector<student> records_of(std::initializer_list<Typed> typed) {
  std::vector<student> records;
  for (const Typed& t : typed) records.push_back(record_of(t));
  return records;
}

// The numbers of the stays in the table, in slot order.
std::string table() {
  std::string numbers;
  for (int k = 0; k < i; ++k) numbers += std::string(numbers.empty() ? "" : " ") + stu[k].no;
  return numbers;
}

class Resume : public InScratchDir {
 protected:
  void SetUp() override {
    InScratchDir::SetUp();
    reset_session();
  }
};

TEST_F(Resume, LoadsTheStaysWithNoSavedBillTheLatestFirst) {
  struct Case {
    const char* what;
    std::vector<student> file;
    int room;
    const char* loaded;
    std::int64_t left_out;
  };
  const Case cases[] = {
      {"three seated students", records_of({{"A1", "CS1", "Zoe", 8, 30, 0, 0}, {"B2", "CS1", "Bo", 9, 0, 0, 0},
                                            {"C3", "CS1", "Ann", 9, 15, 0, 0}}),
       30, "C3 B2 A1", 0},
      {"only as many as the room takes, the latest",
       records_of({{"A1", "CS1", "Zoe", 8, 30, 0, 0}, {"B2", "CS1", "Bo", 9, 0, 0, 0}, {"C3", "CS1", "Ann", 9, 15, 0, 0}}), 2,
       "C3 B2", 1},
      {"a bill saved in a later copy, copies saved again",
       records_of({{"A1", "CS1", "Zoe", 8, 30, 0, 0}, {"B2", "CS1", "Bo", 9, 0, 0, 0}, {"A1", "CS1", "Zoe", 8, 30, 10, 5},
                   {"B2", "CS1", "Bo", 9, 0, 0, 0}, {"A1", "CS1", "Zoe", 8, 30, 10, 5}}),
       30, "B2", 0},
      {"an end that came with the spare slot: before the begin no bill, after it one",
       records_of({{"A1", "CS1", "Ann", 8, 0, 9, 0}, {"B2", "CS1", "Bo", 10, 0, 9, 0}, {"C3", "CS1", "Cy", 8, 30, 9, 0},
                   {"B2", "CS1", "Bo", 10, 0, 9, 0}}),
       30, "B2", 0},
      {"the file's first stay inherits from nobody",
       records_of({{"A1", "CS1", "Ann", 10, 0, 9, 0}}), 30, "", 0},
      {"an end typed for a later stay of the student is that stay's",
       records_of({{"A1", "CS1", "Ann", 8, 0, 0, 0}, {"A1", "CS1", "Ann", 14, 0, 0, 0}, {"A1", "CS1", "Ann", 8, 0, 16, 0},
                   {"A1", "CS1", "Ann", 14, 0, 16, 0}, {"A1", "CS1", "Amy", 9, 0, 0, 0}, {"A1", "CS1", "Amy", 9, 0, 16, 0}}),
       30, "A1", 0},
      {"a begin no clock shows is odd, not loaded",
       records_of({{"A1", "CS1", "Zoe", 25, 0, 0, 0}, {"B2", "CS1", "Bo", 9, 75, 0, 0}, {"C3", "CS1", "Cy", 9, 0, 0, 0}}), 30,
       "C3", 0},
      {"an empty file", {}, 30, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_session();
    write_records(c.file);
    const ResumeResult got = load_unbilled_stays(c.room);
    EXPECT_EQ(got.error, 0);
    EXPECT_EQ(table(), c.loaded);
    EXPECT_EQ(got.loaded, i);
    EXPECT_EQ(got.left_out, c.left_out);
  }
}

TEST_F(Resume, ALoadedStayIsItsFirstCopyWithNoEndAndTheSpareSlotStaysFree) {
  student first = record_of({"A1", "CS1", "Ann", 10, 0, 9, 0});
  std::memcpy(first.name + 4, "tail", 4);  // bytes after the NUL, kept as they stand
  write_records({record_of({"Z9", "CS1", "Old", 7, 0, 9, 0}), first, record_of({"A1", "CS1", "Ann", 10, 0, 9, 0})});
  ASSERT_EQ(load_unbilled_stays(30).loaded, 1);
  student want = first;
  want.end_hour = want.end_minute = 0;
  EXPECT_EQ(std::memcmp(&stu[0], &want, sizeof want), 0);
  const student empty{};
  EXPECT_EQ(std::memcmp(&stu[1], &empty, sizeof empty), 0);
}

TEST_F(Resume, ATornFileIsReadToItsLastWholeRecordAndOtherFilesNotAtAll) {
  write_records(records_of({{"A1", "CS1", "Zoe", 8, 30, 0, 0}}), std::string("B2\0\0", 4));
  EXPECT_EQ(load_unbilled_stays(30).loaded, 1);
  reset_session();
  // A CSV export named jifang.txt: no record of it is a desk's.
  std::string csv;
  while (csv.size() < 2 * kRecordSize) csv += "No,Class,Name,Begin\r\nA1,CS1,Zoe,8:30\r\n";
  write_records({}, csv.substr(0, 2 * kRecordSize));
  EXPECT_EQ(load_unbilled_stays(30).error, kNotADataFile);
  EXPECT_EQ(i, 0);
  // A good record, then one that is no desk's: nothing at all is loaded.
  write_records(records_of({{"A1", "CS1", "Zoe", 8, 30, 0, 0}}), csv.substr(0, kRecordSize));
  EXPECT_EQ(load_unbilled_stays(30).error, kNotADataFile);
  EXPECT_EQ(i, 0);
  std::vector<student> long_file(kMaxResumeRecords + 1, record_of({"A1", "CS1", "Zoe", 8, 30, 0, 0}));
  write_records(long_file);
  EXPECT_EQ(load_unbilled_stays(30).error, kTooLongToResume);
  EXPECT_EQ(i, 0);
}

TEST_F(Resume, StaysAreWeighedAcrossWindows) {
  // More records than one window: stays whose copies and bills lie in
  // other windows, and a student whose end was moved from a window away.
  std::vector<student> file;
  const int n = 3 * UnbilledStays::kWindow + 100;
  for (int k = 0; k < n; ++k) {
    char no[12];
    std::snprintf(no, sizeof no, "N%d", k);
    file.push_back(record_of({no, "CS1", "S", 8, 0, 0, 0}));
  }
  // Every stay but these is billed at the file's end, far from its first copy.
  const int unbilled[] = {3, 5, UnbilledStays::kWindow + 1, 2 * UnbilledStays::kWindow + 7, n - 1};
  for (int k = 0; k < n; ++k) {
    if (std::find(std::begin(unbilled), std::end(unbilled), k) != std::end(unbilled)) continue;
    student billed = file[static_cast<std::size_t>(k)];
    billed.end_hour = 9;
    file.push_back(billed);
  }
  // N3 came back at 12:00, and the desk typed the 13:00 of its bill on both
  // stays: the first has no bill of its own.
  file[3].end_hour = 13;
  file.push_back(record_of({"N3", "CS1", "S", 12, 0, 13, 0}));
  write_records(file);
  const ResumeResult got = load_unbilled_stays(30);
  EXPECT_EQ(got.error, 0);
  char want[64];
  std::snprintf(want, sizeof want, "N%d N%d N%d N5 N3", n - 1, 2 * UnbilledStays::kWindow + 7,
                UnbilledStays::kWindow + 1);
  EXPECT_EQ(table(), want);
}

TEST_F(Resume, EveryEndOfAWindowIsToldApartHoweverManyThereAre) {
  // The file's first student billed at 400 different minutes, each end left
  // in the spare slot and inherited, before the stay's begin, by the next
  // entry: no bill of that stay. Beside them, 200 stays billed at minutes of
  // their own. So many ends share slots of the window's index of ends
  // whatever the run's key: each must still be found as itself.
  const int inherited = 400, billed = 200;
  std::vector<student> file{record_of({"F0", "CS1", "Fay", 7, 0, 0, 0})};
  char no[12];
  for (int k = 1; k <= inherited; ++k) {
    file.push_back(record_of({"F0", "CS1", "Fay", 7, 0, k / 60, k % 60}));
    std::snprintf(no, sizeof no, "N%d", k);
    file.push_back(record_of({no, "CS1", "S", 12, 0, k / 60, k % 60}));
  }
  for (int k = inherited + 1; k <= inherited + billed; ++k) {
    std::snprintf(no, sizeof no, "D%d", k);
    file.push_back(record_of({no, "CS1", "S", 12, 0, k / 60, k % 60}));
  }
  ASSERT_LE(file.size(), static_cast<std::size_t>(UnbilledStays::kWindow));  // one window
  write_records(file);
  const ResumeResult got = load_unbilled_stays(30);
  EXPECT_EQ(got.error, 0);
  EXPECT_EQ(got.loaded + got.left_out, inherited);
  std::string want;
  for (int k = inherited; k > inherited - 30; --k) want += (want.empty() ? "N" : " N") + std::to_string(k);
  EXPECT_EQ(table(), want);
}

TEST(StayRule, EndsThatAreNoBill) {
  const student first = record_of({"A1", "CS1", "Ann", 8, 0, 9, 0});
  EXPECT_TRUE(end_came_with_spare_slot(record_of({"B2", "CS1", "Bo", 10, 0, 9, 0}), first));
  EXPECT_FALSE(end_came_with_spare_slot(record_of({"B2", "CS1", "Bo", 10, 0, 9, 1}), first));
  // An unbilled first record leaves no end to inherit but by its bytes.
  student unbilled_first = record_of({"A1", "CS1", "Ann", 8, 0, 0, 0});
  EXPECT_FALSE(end_came_with_spare_slot(record_of({"B2", "CS1", "Bo", 10, 0, 9, 0}), unbilled_first));
  std::memcpy(unbilled_first.name + 4, "xyz", 3);
  student over = record_of({"B2", "CS1", "Bo", 10, 0, 9, 0});
  std::memcpy(over.name + 4, "xyz", 3);
  EXPECT_TRUE(end_came_with_spare_slot(over, unbilled_first));

  // A bill of the first record's stay leaves its end in the spare slot, for
  // a later entry's first copy to take, but for the stay's own bill typed on
  // that record too (the same student, come back by then).
  // (The ids view the records' texts, which must outlive them.)
  const student ann_record = record_of({"A1", "CS1", "Ann", 8, 0, 0, 0});
  const student bo_record = record_of({"B2", "CS1", "Bo", 9, 30, 0, 0});
  const student ann_back_record = record_of({"A1", "CS1", "Ann", 14, 0, 0, 0});
  const StayId ann = stay_id(ann_record);
  const StayId bo = stay_id(bo_record);
  const StayId ann_back = stay_id(ann_back_record);
  EXPECT_TRUE(end_came_with_bill_of_first_stay(bo, ann, 9, 0, true));
  EXPECT_TRUE(end_came_with_bill_of_first_stay(bo, ann, 15, 30, true));
  EXPECT_FALSE(end_came_with_bill_of_first_stay(bo, ann, 9, 0, false));  // not an end of that stay
  EXPECT_TRUE(end_came_with_bill_of_first_stay(ann_back, ann, 9, 0, true));     // before she came back
  EXPECT_FALSE(end_came_with_bill_of_first_stay(ann_back, ann, 16, 0, true));   // her own bill
  EXPECT_FALSE(end_came_with_bill_of_first_stay(ann_back, ann, 14, 0, true));

  // Such an end is no bill before or at the begin, or once billed after it.
  struct Kept {
    std::int32_t hour, minute;
    bool billed_later, no_bill;
  } kept[] = {
      {9, 0, false, true},    // before Bo's 9:30
      {9, 30, false, true},   // at it: a bill of no minutes
      {15, 30, false, false}, // after it, his only end: maybe his bill
      {15, 30, true, true},   // after it, and billed again later: the entry's
  };
  for (const Kept& k : kept) {
    SCOPED_TRACE(std::to_string(k.hour) + ":" + std::to_string(k.minute));
    EXPECT_EQ(inherited_end_is_no_bill(bo, k.hour, k.minute, k.billed_later), k.no_bill);
  }

  const student morning = record_of({"A1", "CS1", "Ann", 8, 0, 16, 0});
  struct Case {
    Typed later;
    bool moved;
  } cases[] = {
      {{"A1", "CS1", "Ann", 14, 0, 16, 0}, true},   // came back at 14:00 and left at 16:00
      {{"A1", "CS1", "Ann", 16, 0, 16, 0}, true},   // began at the end itself
      {{"A1", "CS1", "Ann", 16, 1, 16, 0}, false},  // began after the end
      {{"A1", "CS1", "Ann", 8, 0, 16, 0}, false},   // the same begin: not later
      {{"A1", "CS1", "Ann", 7, 0, 16, 0}, false},   // earlier
      {{"A1", "CS1", "Amy", 14, 0, 16, 0}, false},  // another student with the number
      {{"A2", "CS1", "Ann", 14, 0, 16, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.later.no) + c.later.name + std::to_string(c.later.begin_hour));
    EXPECT_EQ(end_belongs_to_later_stay(morning, record_of(c.later), 16, 0), c.moved);
  }
}

}  // namespace
}  // namespace labdesk
