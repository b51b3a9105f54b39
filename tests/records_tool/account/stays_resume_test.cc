// --resume and labdesk-records read one file alike: the stays the account
// calls unbilled (or inherited) are those the desk loads, the latest first,
// for generated files of the desk's habits (copies saved again, the spare
// slot's ends and bytes, students who came back, odd times, torn tails),
// some longer than one window of the desk's fixed memory.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "records/datafile.h"
#include "records/session.h"
#include "records/stay_rule.h"
#include "records_tool/account/stays.h"
#include "scratch_dir.h"

namespace labdesk {
namespace {

using records_tool::Stay;
using records_tool::StayBook;
using records_tool::Status;

class ResumeAsTheAccount : public InScratchDir {};

std::vector<student> desk_like_file(std::mt19937& rng, int size) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char* numbers[] = {"A1", "A2", "B7", "C3"};
  const char* names[] = {"Ann", "Bo", "Zoe"};
  std::vector<student> file;
  while (static_cast<int>(file.size()) < size) {
    student s{};
    if (!file.empty() && pick(3) == 0) {
      s = file[static_cast<std::size_t>(pick(static_cast<int>(file.size())))];  // a copy saved again
    } else {
      if (!file.empty() && pick(4) == 0) s = file.front();  // entered over the spare slot
      std::snprintf(s.no, sizeof s.no, "%s", numbers[pick(4)]);
      std::snprintf(s.klass, sizeof s.klass, "%s", pick(5) == 0 ? "EE2" : "CS1");
      std::snprintf(s.name, sizeof s.name, "%s", names[pick(3)]);
      if (pick(8) == 0) std::memcpy(s.name + 5, "\x01\x02", 2);  // bytes after the NUL
      s.begin_hour = 8 + pick(8);
      s.begin_minute = pick(10) == 0 ? 75 : 15 * pick(4);
    }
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
  std::mt19937 rng(33);
  for (int round = 0; round < 400; ++round) {
    const int size = round % 50 == 0 ? 2 * UnbilledStays::kWindow + 300 : 1 + static_cast<int>(rng() % 60);
    const std::vector<student> file = desk_like_file(rng, size);
    SCOPED_TRACE("file " + std::to_string(round) + " of " + std::to_string(size) + " records");
    {
      std::ofstream f(kDataFile, std::ios::binary | std::ios::trunc);
      for (const student& s : file) {
        unsigned char bytes[kRecordSize];
        encode(s, bytes);
        f.write(reinterpret_cast<const char*>(bytes), kRecordSize);
      }
      if (round % 7 == 0) f << "torn";
    }
    StayBook book;
    book.start_file(0);
    for (const student& s : file) book.add(s);
    // The account's unbilled stays, the latest first.
    std::vector<const Stay*> unbilled;
    for (const Stay& stay : book.stays()) {
      if (stay.status == Status::unbilled || stay.status == Status::inherited) unbilled.insert(unbilled.begin(), &stay);
    }
    for (int room : {kMaxEntered, 2}) {
      reset_session();
      const ResumeResult got = load_unbilled_stays(room);
      ASSERT_EQ(got.error, 0);
      const std::size_t fit = unbilled.size() < static_cast<std::size_t>(room) ? unbilled.size() : room;
      ASSERT_EQ(static_cast<std::size_t>(i), fit);
      EXPECT_EQ(static_cast<std::size_t>(got.left_out), unbilled.size() - fit);
      for (std::size_t k = 0; k < fit; ++k) {
        const Stay& want = *unbilled[k];
        EXPECT_TRUE(text(stu[k].no) == want.no() && text(stu[k].klass) == want.klass() &&
                    text(stu[k].name) == want.name() && stu[k].begin_hour == want.begin_hour() &&
                    stu[k].begin_minute == want.begin_minute())
            << k << ": " << stu[k].no << " " << stu[k].begin_hour;
      }
    }
  }
}

}  // namespace
}  // namespace labdesk
