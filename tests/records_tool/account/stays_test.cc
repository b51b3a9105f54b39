// Tests of labdesk-records: From records to stays (copies, ends), and what they add up to per scope.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "records/datafile.h"
#include "records/session.h"
#include "records/stay_rule.h"
#include "records_tool/account/stays.h"
#include "records_tool/helpers.h"
#include "scratch_dir.h"

namespace labdesk::records_tool {
namespace {

// ---- The rule for stays ----------------------------------------------------------

struct Expected {
  // Position of the file in the row's files, the same number the loop hands to start_file, so a
  // stay of the second file expects 1.
  std::uint32_t file;
  std::string no;
  Status status;
  // Both zero stand for no end that counts. The loop then skips the end and the minutes, so the
  // minutes in such a row are not compared.
  std::int32_t end_hour, end_minute;
  // Minutes are signed, because an end before the begin counts backwards: 14:00 to 12:00 is -120.
  // Copies counts the records joined into the stay, whether they carry an end or not.
  std::int64_t copies, minutes;
};

// One inner vector stands for one file, in the order its records were saved. The expected stays
// run through all files of the row, in the order of their first copies.
struct StayCase {
  const char* what;
  std::vector<std::vector<Typed>> files;
  std::vector<Expected> stays;
};

// A stay is known by its file, number, class, name and begin, and its status comes from the ends
// its copies carry. An end may still be set aside: when it was left over from the first record's
// slot, or when it belongs to a later stay of the same student.
TEST(Stays, CopiesJoinIntoStays) {
  // In the row of the student's later stay, the 8:00 stay shows ends 9:00 and 16:00. The 14:00
  // stay also ends at 16:00, so the first keeps 9:00 and 60 minutes. In the row after it, 12:00
  // lies before 14:00 and the other 16:00 is Amy's, so both stay with the 8:00 stay, which becomes
  // rebilled with 480 minutes.
  const StayCase cases[] = {
      {"saved before the bill and after",
       {{{"A1", "CS1", "Zoe", 8, 30, 0, 0}, {"A1", "CS1", "Zoe", 8, 30, 10, 5}}},
       {{0, "A1", Status::billed, 10, 5, 2, 95}}},
      {"never billed",
       {{{"A1", "CS1", "Zoe", 8, 30, 0, 0}, {"A1", "CS1", "Zoe", 8, 30, 0, 0}}},
       {{0, "A1", Status::unbilled, 0, 0, 2, 0}}},
      {"the same end saved twice is one bill",
       {{{"A1", "CS1", "Zoe", 8, 30, 10, 5}, {"A1", "CS1", "Zoe", 8, 30, 10, 5}}},
       {{0, "A1", Status::billed, 10, 5, 2, 95}}},
      {"a second end is a second bill, and the last counts",
       {{{"A1", "CS1", "Zoe", 8, 30, 10, 5}, {"A1", "CS1", "Zoe", 8, 30, 11, 0}}},
       {{0, "A1", Status::rebilled, 11, 0, 2, 150}}},
      {"an unbilled copy after the bill takes nothing back",
       {{{"A1", "CS1", "Zoe", 8, 30, 10, 5}, {"A1", "CS1", "Zoe", 8, 30, 0, 0}}},
       {{0, "A1", Status::billed, 10, 5, 2, 95}}},
      {"another class, another begin minute: other stays",
       {{{"A1", "CS1", "Zoe", 8, 30, 0, 0},
         {"A1", "cs1", "Zoe", 8, 30, 0, 0},
         {"A1", "CS1", "Zoe", 8, 31, 9, 0}}},
       {{0, "A1", Status::unbilled, 0, 0, 1, 0},
        {0, "A1", Status::unbilled, 0, 0, 1, 0},
        {0, "A1", Status::billed, 9, 0, 1, 29}}},
      {"a first stay whose texts are all empty, then others",
       {{{"", "", "", 8, 0, 9, 0}, {"", "", "", 8, 0, 0, 0}, {"A1", "CS1", "Zoe", 8, 30, 0, 0}}},
       {{0, "", Status::billed, 9, 0, 2, 60}, {0, "A1", Status::unbilled, 0, 0, 1, 0}}},
      {"the same stay in two files is two stays",
       {{{"A1", "CS1", "Zoe", 8, 30, 9, 30}}, {{"A1", "CS1", "Zoe", 8, 30, 0, 0}}},
       {{0, "A1", Status::billed, 9, 30, 1, 60}, {1, "A1", Status::unbilled, 0, 0, 1, 0}}},
      {"an end taken over with the spare slot, before the begin, is no bill",
       {{{"A1", "CS1", "Ann", 8, 0, 9, 0},
         {"A1", "CS1", "Ann", 8, 0, 9, 0},
         {"B2", "CS1", "Bo", 10, 0, 9, 0}}},
       {{0, "A1", Status::billed, 9, 0, 2, 60}, {0, "B2", Status::inherited, 0, 0, 1, 0}}},
      {"one after the begin is no bill once a later bill follows, which is the bill",
       {{{"A1", "CS1", "Ann", 8, 0, 12, 0},
         {"B2", "CS1", "Bo", 10, 0, 12, 0},
         {"B2", "CS1", "Bo", 10, 0, 11, 0}}},
       {{0, "A1", Status::billed, 12, 0, 1, 240}, {0, "B2", Status::billed, 11, 0, 2, 60}}},
      {"one after the begin, its only end, counts",
       {{{"A1", "CS1", "Ann", 8, 0, 12, 0}, {"B2", "CS1", "Bo", 10, 0, 12, 0}}},
       {{0, "A1", Status::billed, 12, 0, 1, 240}, {0, "B2", Status::billed, 12, 0, 1, 120}}},
      {"one at the begin is no bill",
       {{{"A1", "CS1", "Ann", 8, 0, 10, 0}, {"B2", "CS1", "Bo", 10, 0, 10, 0}}},
       {{0, "A1", Status::billed, 10, 0, 1, 120}, {0, "B2", Status::inherited, 0, 0, 1, 0}}},
      {"an end a later stay of the student also ends at is that stay's",
       {{{"A1", "CS1", "Ann", 8, 0, 0, 0},
         {"A1", "CS1", "Ann", 8, 0, 9, 0},
         {"A1", "CS1", "Ann", 14, 0, 0, 0},
         {"A1", "CS1", "Ann", 8, 0, 16, 0},
         {"A1", "CS1", "Ann", 14, 0, 16, 0}}},
       {{0, "A1", Status::billed, 9, 0, 3, 60}, {0, "A1", Status::billed, 16, 0, 2, 120}}},
      {"but not one before the later stay began, nor another student's",
       {{{"A1", "CS1", "Ann", 8, 0, 0, 0},
         {"A1", "CS1", "Ann", 8, 0, 9, 0},
         {"A1", "CS1", "Ann", 14, 0, 0, 0},
         {"A1", "CS1", "Ann", 8, 0, 12, 0},
         {"A1", "CS1", "Ann", 14, 0, 12, 0},
         {"A1", "CS1", "Amy", 15, 0, 0, 0},
         {"A1", "CS1", "Amy", 15, 0, 16, 0},
         {"A1", "CS1", "Ann", 8, 0, 16, 0}}},
       {{0, "A1", Status::rebilled, 16, 0, 4, 480},
        {0, "A1", Status::odd, 12, 0, 2, -120},
        {0, "A1", Status::billed, 16, 0, 2, 60}}},
      {"one end again after a moved one is no second bill",
       {{{"A1", "CS1", "Ann", 8, 0, 9, 0},
         {"A1", "CS1", "Ann", 14, 0, 16, 0},
         {"A1", "CS1", "Ann", 8, 0, 16, 0},
         {"A1", "CS1", "Ann", 8, 0, 9, 0}}},
       {{0, "A1", Status::billed, 9, 0, 3, 60}, {0, "A1", Status::billed, 16, 0, 1, 120}}},
      {"times no clock shows make an odd stay",
       {{{"A1", "CS1", "Zoe", 25, 0, 0, 0}, {"B2", "CS1", "Bo", 9, 0, 8, 0}}},
       {{0, "A1", Status::odd, 0, 0, 1, 0}, {0, "B2", Status::odd, 8, 0, 1, -60}}},
      {"in the order of their first copies",
       {{{"B2", "EE2", "Bo", 9, 0, 0, 0},
         {"A1", "CS1", "Zoe", 8, 30, 0, 0},
         {"B2", "EE2", "Bo", 9, 0, 9, 10}}},
       {{0, "B2", Status::billed, 9, 10, 2, 10}, {0, "A1", Status::unbilled, 0, 0, 1, 0}}},
  };
  for (const StayCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh book for the row, since stays gather in it across calls and would otherwise add to
    // the next row's count.
    StayBook book;
    for (std::uint32_t f = 0; f < c.files.size(); ++f) {
      // Has to come before the file's records: it sets the file they belong to, and equal records
      // after it open a new stay instead of joining one from the file before.
      book.start_file(f);
      for (const Typed& t : c.files[f]) book.add(record_of(t));
    }
    // Stops the test here on a wrong count, because the loop below indexes the book's stays by the
    // expected ones.
    ASSERT_EQ(book.stays().size(), c.stays.size());
    for (std::size_t k = 0; k < c.stays.size(); ++k) {
      const Stay& got = book.stays()[k];
      const Expected& want = c.stays[k];
      EXPECT_EQ(got.file, want.file);
      EXPECT_EQ(got.no(), want.no);
      // Compared by name so that a failure shows words instead of enum values.
      EXPECT_EQ(status_name(got.status), status_name(want.status));
      if (want.end_hour != 0 || want.end_minute != 0) {  // a stay with an end that counts
        EXPECT_EQ(got.end_hour(), want.end_hour);
        EXPECT_EQ(got.end_minute(), want.end_minute);
        EXPECT_EQ(got.minutes(), want.minutes);
      }
      // Outside the condition above, so unbilled and inherited stays have their copies checked
      // too.
      EXPECT_EQ(got.copies, want.copies);
    }
  }
}

// Bo and Cy have the same times, 10:00 to 9:30, and differ in the bytes behind the name. Those
// bytes alone must turn odd into inherited.
TEST(Stays, TheBytesAfterTheFirstRecordsNulsShowAnInheritedEnd) {
  // The first record's name holds bytes after its NUL; Bo, entered over the
  // spare slot that held it (billed there at 9:30), carries them, and the
  // end, which lies before his begin, came with them.
  student first = record_of({"A1", "CS1", "Ann", 8, 0, 9, 0});
  // "Ann" and its NUL fill bytes 0 to 3, so the four bytes from 4 on change the record without
  // changing the name as text.
  std::memcpy(first.name + 4, "junk", 4);
  // Copies the whole record, bytes behind the NULs and end hour 9 included; the lines below
  // overwrite just what an entry would.
  student bo = first;
  std::memcpy(bo.no, "B2", 3);
  // Three bytes are "Bo" and its NUL. Bytes 4 to 7 keep "junk", which a copy that cleared the rest
  // of the field would lose.
  std::memcpy(bo.name, "Bo", 3);
  bo.begin_hour = 10;
  // Makes the end 9:30 where the first record has 9:00, so equal ends cannot be what gives the
  // inheritance away.
  bo.end_minute = 30;
  student plain = record_of({"C3", "CS1", "Cy", 10, 0, 9, 30});  // a fresh slot's bytes
  StayBook book;
  book.start_file(0);
  // The order matters: the record with the leftover bytes has to be the file's first, as the
  // others are judged against it.
  for (const student& s : {first, bo, plain}) book.add(s);
  ASSERT_EQ(book.stays().size(), 3u);
  EXPECT_EQ(status_name(book.stays()[1].status), "inherited");
  EXPECT_EQ(status_name(book.stays()[2].status), "odd");  // a bill before the begin
}

// The two records differ as raw memory but not as texts, so stays have to be matched by the text
// up to the NUL, not by comparing whole fields.
TEST(Stays, BytesAfterANulDoNotMakeAnotherStay) {
  student first = record_of({"A1", "CS1", "Zoe", 8, 30, 0, 0});
  student second = first;
  std::memcpy(second.name + 4, "junk", 4);  // behind "Zoe" and its NUL
  // "A1" and its NUL take bytes 0 to 2; the rest of the field is filled to its last byte, so a
  // reader that ran past the first NUL would find no second one.
  std::memset(second.no + 3, 'x', sizeof second.no - 3);
  StayBook book;
  book.start_file(0);
  book.add(first);
  book.add(second);
  ASSERT_EQ(book.stays().size(), 1u);
  EXPECT_EQ(book.stays()[0].copies, 2);
}

// ---- The summary -------------------------------------------------------------------

TEST(Summary, ScopesAndTheirKeys) {
  StayBook book;
  book.start_file(0);
  for (const Typed& t : std::vector<Typed>{
           {"A1", "CS1", "Zoe", 8, 0, 9, 0},     // 60
           {"B2", "EE2", "Bo", 8, 0, 0, 0},      // unbilled
           {"A1", "EE2", "Zoe", 14, 0, 14, 30},  // the same student in another class: 30
           {"A1", "CS1", "Ann", 15, 0, 15, 10},  // the same number, another name: 10
       }) {
    book.add(record_of(t));
  }
  // From here on records belong to file 1. Bo's bill there leaves his unbilled stay in file 0 as
  // it was, which is why the total still has one unbilled.
  book.start_file(1);
  book.add(record_of({"B2", "EE2", "Bo", 9, 0, 10, 0}));  // 60
  // The second argument is the number of files, and per_file gets one entry for each of the two.
  const Summary sum = summarize(book.stays(), 2);
  // Puts the four counts in one vector, in the order stays, billed, unbilled, minutes, so one
  // comparison covers them and a failure prints them together.
  auto figures = [](const Totals& t) {
    return std::vector<std::int64_t>{t.stays, t.billed, t.unbilled, t.minutes};
  };
  // 60 + 30 + 10 from the first file and 60 from the second make 160 minutes; the unbilled stay
  // counts as a stay but adds none.
  EXPECT_EQ(figures(sum.total), (std::vector<std::int64_t>{5, 4, 1, 160}));
  ASSERT_EQ(sum.per_file.size(), 2u);
  EXPECT_EQ(figures(sum.per_file[0]), (std::vector<std::int64_t>{4, 3, 1, 100}));
  EXPECT_EQ(figures(sum.per_file[1]), (std::vector<std::int64_t>{1, 1, 0, 60}));
  // The classes the most money first: EE2 though it came second.
  ASSERT_EQ(sum.classes.size(), 2u);
  EXPECT_EQ(sum.classes[0].head->klass(), "EE2");
  // EE2 gathers over both files: Bo unbilled, Zoe 30 and Bo 60, so 3 stays and 90 minutes against
  // 70 for CS1.
  EXPECT_EQ(figures(sum.classes[0].totals), (std::vector<std::int64_t>{3, 2, 1, 90}));
  EXPECT_EQ(sum.classes[1].head->klass(), "CS1");
  EXPECT_EQ(figures(sum.classes[1].totals), (std::vector<std::int64_t>{2, 2, 0, 70}));
  // A student is a number and a name, in the order they first came.
  ASSERT_EQ(sum.students.size(), 3u);
  const std::pair<std::string_view, std::string_view> students[] = {
      {"A1", "Zoe"}, {"B2", "Bo"}, {"A1", "Ann"}};
  // Zoe's 60 and 30 add up across two classes, and Bo's 0 and 60 across two files. Ann shares
  // number A1 with Zoe but keeps her own 10.
  const std::int64_t minutes[] = {90, 60, 10};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(sum.students[k].head->no(), students[k].first);
    EXPECT_EQ(sum.students[k].head->name(), students[k].second);
    EXPECT_EQ(sum.students[k].totals.minutes, minutes[k]);
  }
}

// All three classes come to 60 minutes. Y goes first with two billed stays although X was entered
// before it; X and Z tie on that as well, so first appearance puts X ahead.
TEST(Summary, ClassesOfEqualMoneyGoByBilledStaysThenFirstAppearance) {
  StayBook book;
  book.start_file(0);
  for (const Typed& t : std::vector<Typed>{
           {"A1", "X", "Zoe", 8, 0, 9, 0},  // X: 60 in one stay
           {"B1", "Y", "Bo", 8, 0, 8, 30},  // Y: 60 in two
           {"B2", "Y", "Al", 9, 0, 9, 30},
           {"C1", "Z", "Cy", 10, 0, 11, 0},  // Z: 60 in one, after X
       }) {
    book.add(record_of(t));
  }
  const Summary sum = summarize(book.stays(), 1);
  ASSERT_EQ(sum.classes.size(), 3u);
  EXPECT_EQ(sum.classes[0].head->klass(), "Y");
  EXPECT_EQ(sum.classes[1].head->klass(), "X");
  EXPECT_EQ(sum.classes[2].head->klass(), "Z");
}

// ---- Resume and the account ---------------------------------------------------------
// --resume and labdesk-records read one file alike: the stays the account
// calls unbilled (or inherited) are those the desk loads, the latest first,
// for generated files of the desk's habits (copies saved again, the spare
// slot's ends and bytes, students who came back, odd times, torn tails), some
// longer than one window of the desk's fixed memory.

class ResumeAsTheAccount : public InScratchDir {};

// Builds the records one at a time: either an earlier record again or a new entry, and then
// perhaps another end. The result depends on the generator's state and the size alone, so a
// failing file can be made again.
std::vector<student> desk_like_file(std::mt19937& rng, int size) {
  // Gives 0 to n - 1, so pick(4) == 0 is one chance in four. n must be above zero, which is why
  // the calls that use the file's size first check that it is not empty.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // Few numbers and names on purpose: with 12 pairs, students soon come back and stays of one
  // student overlap.
  const char* numbers[] = {"A1", "A2", "B7", "C3"};
  const char* names[] = {"Ann", "Bo", "Zoe"};
  std::vector<student> file;
  while (static_cast<int>(file.size()) < size) {
    student s{};
    if (!file.empty() && pick(3) == 0) {
      s = file[static_cast<std::size_t>(pick(static_cast<int>(file.size())))];  // a copy saved again
    } else {
      // Starts from the file's first record, so its end and the bytes behind its texts are there
      // to be carried into the new entry.
      if (!file.empty() && pick(4) == 0) s = file.front();  // entered over the spare slot
      made::Typed typed{numbers[pick(4)], pick(5) == 0 ? "EE2" : "CS1", names[pick(3)]};
      const bool tail = pick(8) == 0;  // bytes after the NUL
      typed.begin_hour = 8 + pick(8);
      // One in ten gets minute 75, which no clock shows; the others fall on a quarter of an hour,
      // so equal begins are common.
      typed.begin_minute = pick(10) == 0 ? 75 : 15 * pick(4);
      // Keeps the end of the slot: zero for a fresh one, the first record's end for a reused one.
      // This is how inherited ends get into the file.
      typed.end_hour = s.end_hour;
      typed.end_minute = s.end_minute;
      s = made::record_of(typed, s);
      // The longest name has three letters and its NUL at byte 3, so bytes 5 and 6 lie behind the
      // text and do not change it.
      if (tail) std::memcpy(s.name + 5, "\x01\x02", 2);
    }
    // Applies to copies and new entries alike: a quarter lose their end, a quarter get one from
    // 8:00 to 17:45, and half keep what they had. A new end may lie before the begin, such as 8:00
    // for a begin at 15:00.
    switch (pick(4)) {
      case 0:
        s.end_hour = s.end_minute = 0;
        break;
      case 1:
        s.end_hour = 8 + pick(10);
        s.end_minute = 15 * pick(4);
        break;
      default:
        break;  // as it stood
    }
    file.push_back(s);
  }
  return file;
}

TEST_F(ResumeAsTheAccount, TheDeskLoadsWhatTheAccountCallsUnbilled) {
  // A fixed seed, so the round and size in a failure's trace lead to the same file on the next
  // run.
  std::mt19937 rng(33);
  for (int round = 0; round < 400; ++round) {
    // Rounds 0, 50 and so on to 350, eight in all, are longer than two windows and make the loader
    // work across window edges; the others have 1 to 60 records.
    const int size = round % 50 == 0 ? 2 * UnbilledStays::kWindow + 300 : 1 + static_cast<int>(rng() % 60);
    const std::vector<student> file = desk_like_file(rng, size);
    SCOPED_TRACE("file " + std::to_string(round) + " of " + std::to_string(size) + " records");
    {
      // Replaces the last round's file. Binary mode keeps line-end bytes as they are, and the
      // enclosing block closes the stream, so the bytes are on file before the loader reads them.
      std::ofstream f(kDataFile, std::ios::binary | std::ios::trunc);
      for (const student& s : file) {
        unsigned char bytes[kRecordSize];
        encode(s, bytes);
        f.write(reinterpret_cast<const char*>(bytes), kRecordSize);
      }
      // Four bytes too short for a record. The book below is filled from memory without them, so
      // the loader must pass over the piece to agree with it.
      if (round % 7 == 0) f << "torn";
    }
    StayBook book;
    book.start_file(0);
    for (const student& s : file) book.add(s);
    // The account's unbilled stays, the latest first.
    std::vector<const Stay*> unbilled;
    for (const Stay& stay : book.stays()) {
      // Inserting at the front turns the order of first copies around. The pointers stay good
      // because nothing is added to the book after this.
      if (stay.status == Status::unbilled || stay.status == Status::inherited) unbilled.insert(unbilled.begin(), &stay);
    }
    // The small room makes the loader choose: with 5 unbilled stays and room for 2, the latest 2
    // are loaded and 3 are reported as left out.
    for (int room : {kMaxEntered, 2}) {
      // Loading fills the session's globals, so what the previous load put there has to go first.
      reset_session();
      const ResumeResult got = load_unbilled_stays(room);
      ASSERT_EQ(got.error, 0);
      const std::size_t fit = unbilled.size() < static_cast<std::size_t>(room) ? unbilled.size() : room;
      ASSERT_EQ(static_cast<std::size_t>(i), fit);
      // Loaded and left out together make up every unbilled stay, so none is dropped without being
      // told.
      EXPECT_EQ(static_cast<std::size_t>(got.left_out), unbilled.size() - fit);
      for (std::size_t k = 0; k < fit; ++k) {
        const Stay& want = *unbilled[k];
        // The desk's entry and the account's stay are matched by the fields that tell stays apart:
        // three texts and the begin. The end is not compared.
        EXPECT_TRUE(text(stu[k].no) == want.no() && text(stu[k].klass) == want.klass() &&
                    text(stu[k].name) == want.name() && stu[k].begin_hour == want.begin_hour() &&
                    stu[k].begin_minute == want.begin_minute())
            << k << ": " << stu[k].no << " " << stu[k].begin_hour;
      }
    }
  }
}

}  // namespace
}  // namespace labdesk::records_tool
