// Tests of labdesk-records: the account gathered file by file, each file's
// book read into again for the next, as a run of many files does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records_tool/account/fold.h"
#include "records_tool/account/periods.h"
#include "records_tool/rendering/file_labels.h"
#include "records_tool/helpers.h"
#include "records_tool/reading/gbk.h"
#include "records_tool/reading/texts.h"

namespace labdesk::records_tool {
namespace {

// `fold` takes each day in turn from one book, cleared and read into again.
void take_days(AccountFold& fold, Texts& texts, const std::vector<std::vector<Typed>>& days) {
  StayBook book;
  for (std::uint32_t k = 0; k < days.size(); ++k) {
    book.clear();
    book.start_file(0);
    for (const Typed& t : days[k]) book.add(record_of(t));
    texts.decide(k, Encoding::automatic, false);
    fold.take(book, k);
  }
}

TEST(AccountFold, WhatItNamesOutlivesTheStaysOfItsFile) {
  GbkToUtf8 gbk;
  Texts texts(Encoding::automatic, gbk);
  AccountFold fold(&texts, kSums | kAttention | kStudents | kOfEachStay);
  // The second day's stays are written where the first day's were.
  take_days(fold, texts,
            {{{"A1", "CS1", "Ann", 8, 0, 0, 0}, {"A1", "CS1", "Ann", 8, 0, 9, 0}, {"B2", "EE2", "Bo", 9, 0, 0, 0}},
             {{"C3", "ME3", "Cy", 8, 0, 0, 0}, {"C3", "ME3", "Cy", 8, 0, 8, 30},
              {"D4", "XX4", "Di", 26, 0, 0, 0}, {"A1", "CS1", "Ann", 10, 0, 0, 0}}});
  const Account account = fold.finish({}, 2);
  // The groups' first stays, each of the file it came first in.
  ASSERT_EQ(account.summary.students.size(), 4u);
  const std::vector<std::string> students = {
      std::string(account.summary.students[0].head->name()), std::string(account.summary.students[1].head->name()),
      std::string(account.summary.students[2].head->name()), std::string(account.summary.students[3].head->name())};
  EXPECT_EQ(students, (std::vector<std::string>{"Ann", "Bo", "Cy", "Di"}));
  EXPECT_EQ(account.summary.students[0].head->file, 0u);
  EXPECT_EQ(account.summary.students[0].totals.stays, 2);
  EXPECT_EQ(account.summary.students[2].head->file, 1u);
  // Those with no saved bill, their first stays' texts kept, and their days.
  // (The odd stay counts in no sum, nor among them.)
  ASSERT_EQ(account.unbilled.size(), 2u);
  EXPECT_EQ(account.unbilled[0].head->name(), "Bo");
  EXPECT_EQ(account.unbilled[1].head->name(), "Ann");
  EXPECT_EQ(account.unbilled[1].files, (std::vector<std::uint32_t>{1}));
  // The odd stay of the second day, numbered among the run's stays (two
  // stays before it), its copy as it was.
  ASSERT_EQ(account.attention.size(), 1u);
  EXPECT_EQ(account.attention[0].kind, Attention::odd);
  EXPECT_EQ(account.attention[0].stay, 3u);
  const NamedStay& odd = named_stay(account, 3);
  EXPECT_EQ(odd.name, "Di");
  EXPECT_EQ(odd.kept.name(), "Di");
  EXPECT_EQ(odd.kept.file, 1u);
  EXPECT_EQ(odd.kept.begin_hour(), 26);
  EXPECT_EQ(account.summary.total.stays, 5);
}

TEST(AccountFold, AStudentOfTwoFilesOfOneWeekCountsOnceInIt) {
  GbkToUtf8 gbk;
  Texts texts(Encoding::automatic, gbk);
  AccountFold fold(&texts, kSums | kOfEachStay | kClassSums);
  take_days(fold, texts,
            {{{"A1", "CS1", "Ann", 8, 0, 9, 0}, {"B2", "CS1", "Bo", 8, 0, 9, 0}},
             {{"A1", "CS1", "Ann", 8, 0, 9, 0}, {"A1", "CS1", "Ann", 10, 0, 11, 0}},
             {{"A1", "CS1", "Ann", 8, 0, 9, 0}}});
  const Account account = fold.finish({}, 3);
  // Mon 2026-11-02 and Tue 11-03 are one week, Mon 11-09 the next.
  const Files files =
      labelled(files_of({"a", "b", "c"}, {Day{2026, 11, 2}, Day{2026, 11, 3}, Day{2026, 11, 9}}));
  const StudentsOfFiles of{account.summary.of_files, account.summary.students.size()};
  const std::vector<PeriodSum> weeks = sums_by(Period::week, account.summary.per_file, files, &of);
  ASSERT_EQ(weeks.size(), 2u);
  EXPECT_EQ(weeks[0].students, 2);
  EXPECT_EQ(weeks[0].totals.stays, 4);
  EXPECT_EQ(weeks[1].students, 1);
  EXPECT_EQ(students_per_file(of, 3), (std::vector<std::int64_t>{2, 1, 1}));
  std::vector<ScopedSum> class_weeks = sums_by_scope(Period::week, account.summary.of_files, true, files);
  count_class_students(class_weeks, Period::week, account.summary.of_files, files);
  ASSERT_EQ(class_weeks.size(), 2u);
  EXPECT_EQ(class_weeks[0].students, 2);
  EXPECT_EQ(class_weeks[0].totals.minutes, 240);
  EXPECT_EQ(account.summary.students_per_class, (std::vector<std::int64_t>{2}));
}

}  // namespace
}  // namespace labdesk::records_tool
