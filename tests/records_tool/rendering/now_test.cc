// Tests of --now: which stays are seated at a time, and the times and
// options the command line takes for it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records_tool/helpers.h"
#include "records_tool/options.h"
#include "records_tool/rendering/now.h"

namespace labdesk::records_tool {
namespace {

// Checks --now in two halves: what the command line accepts, and which stays count as seated at a
// given minute of the day. The first half goes through this helper, which puts the program's name
// in front as argv has it; a result whose status is empty means the arguments were taken, and only
// then are its options looked at. The second half builds a StayBook, turns it into an account and
// hands that account's stays to seated_at.
Parsed parsed(std::vector<const char*> args) {
  args.insert(args.begin(), "labdesk-records");
  return parse_arguments(static_cast<int>(args.size()), args.data());
}

// Hours take one or two digits, minutes exactly two, and the range is 0:00 to 23:59, held as
// minutes since midnight: 9:05 is 545. An empty value after the equals sign means the same as a
// plain --now.
TEST(Now, TheTimeItCountsAt) {
  struct Case {
    const char* arg;
    int minute;  // -1: the clock's; -2: refused
  };
  const Case cases[] = {
      {"--now", Options::kClockMinute}, {"--now=0:00", 0},   {"--now=9:05", 9 * 60 + 5},
      {"--now=09:05", 9 * 60 + 5},      {"--now=23:59", 1439}, {"--now=24:00", -2},
      {"--now=9:60", -2},               {"--now=9:5", -2},   {"--now=905", -2},
      {"--now=:05", -2},                {"--now=123:00", -2}, {"--now=9:05x", -2},
      {"--now=-1:00", -2},              {"--now=", Options::kClockMinute},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    const Parsed p = parsed({c.arg});
    if (c.minute == -2) {
      EXPECT_EQ(p.status, 2);
      // A refused argument leaves no options worth checking.
      continue;
    }
    ASSERT_FALSE(p.status.has_value());
    EXPECT_EQ(p.options.mode, Mode::now);
    EXPECT_EQ(p.options.now_minute, c.minute);
  }
}

TEST(Now, WhatWatchAndStudentGoWith) {
  struct Case {
    std::vector<const char*> args;
    bool taken;
  };
  const Case cases[] = {
      {{"--now", "--watch"}, true},         {{"--watch"}, false},
      {{"--stays", "--watch"}, false},      {{"--now", "--watch", "--csv"}, false},
      {{"--now", "--csv", "--bom"}, true},  {{"--now", "--to=2027-01-01"}, false},
      {{"--now", "--recursive"}, false},    {{"--now", "--stays"}, false},
      {{"--student=A1", "--summary"}, true}, {{"--student=A1", "--from=2027-01-01"}, true},
      {{"--student="}, false},              {{"--now", "--watch", "-"}, false},
      {{"--now", "-"}, true},              {{"--student", "A1", "--now"}, true},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const char* arg : c.args) (shown += arg) += ' ';
    SCOPED_TRACE(shown);
    // Only taken or refused is compared here, not which status a refusal gives.
    EXPECT_EQ(!parsed(c.args).status.has_value(), c.taken);
  }
  // The table shows only that the two-word form is accepted; this shows that A1 is kept as its
  // value and not read as a file.
  const Parsed p = parsed({"--student", "A1", "--now"});
  EXPECT_EQ(p.options.student, std::optional<std::string>("A1"));
}

TEST(Now, TheSeatedAreTheStaysWithNoSavedBillBegunByThen) {
  StayBook book;
  book.start_file(0);
  book.add(record_of({"B7", "EE2", "Ann", 8, 0, 9, 0}));  // billed: not seated
  book.add(record_of({"A1", "CS1", "Zoe", 9, 30}));       // seated
  book.add(record_of({"A2", "CS1", "Bo", 8, 45}));        // seated, begun earlier
  book.add(record_of({"A3", "CS1", "Cy", 10, 31}));       // after 10:30: not counted
  book.add(record_of({"A4", "CS1", "Di", 10, 30}));       // at 10:30: counted, 0 minutes
  book.add(record_of({"A5", "CS1", "Ed", 25, 0}));        // odd: not counted anywhere
  const Account account = whole_account(book);
  const Seated seated = seated_at(account.stays, 10 * 60 + 30);
  std::vector<std::string> names;
  for (const Stay* stay : seated.stays) names.emplace_back(stay->name());
  // The order is by begin, not by place in the file: Bo, begun at 8:45, comes before Zoe, who was
  // added first.
  EXPECT_EQ(names, (std::vector<std::string>{"Bo", "Zoe", "Di"}));
  // Minutes run from each begin to 10:30: 105 from 8:45, 60 from 9:30 and 0 from 10:30.
  EXPECT_EQ(seated.minutes, 105 + 60 + 0);
  // Only Cy at 10:31 is later. Ed's 25:00 would also be past 10:30 as a plain number, but an odd
  // stay is left out of this count too.
  EXPECT_EQ(seated.later, 1u);
}

TEST(Now, TheSeatedOfOneStudentKeepTheirStatusInTheWholeFile) {
  // The first record's stay is billed; an entry over the spare slot keeps
  // its end, before its own begin: inherited, and seated. Weighed alone,
  // the entry would look billed.
  StayBook book;
  book.start_file(0);
  book.add(record_of({"A1", "CS1", "Ann", 8, 50}));
  book.add(record_of({"A1", "CS1", "Ann", 8, 50, 9, 20}));
  // Bob's end of 9:20 is the one in Ann's record just before, and lies ahead of his begin at 9:42.
  book.add(record_of({"B2", "CS1", "Bob", 9, 42, 9, 20}));
  // The book holds all three records and the student is given as a filter, so the status is
  // weighed against the neighbours though only Bob's stay comes back.
  const Account account = account_of(book, {}, 1, kStaysOnly, nullptr, std::string("B2"));
  ASSERT_EQ(account.stays.size(), 1u);
  EXPECT_EQ(account.stays[0].status, Status::inherited);
  const Seated seated = seated_at(account.stays, 10 * 60);
  ASSERT_EQ(seated.stays.size(), 1u);
  // From 9:42 to 10:00; the inherited end plays no part.
  EXPECT_EQ(seated.minutes, 18);
}

}  // namespace
}  // namespace labdesk::records_tool
