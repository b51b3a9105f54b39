// The data file: which first records load, and appends that land whole or not
// at all, with faults put under the writes and syncs.

#include "records/datafile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "console/streams.h"
#include "faults.h"
#include "record_builder.h"
#include "records/session.h"
#include "scratch_dir.h"

namespace labdesk {
namespace {

student make(const char* no, std::int32_t begin_hour, std::int32_t end_minute) {
  return made::record_of({no, "CS1", "Zoe", begin_hour, 30, 0, end_minute});
}

using made::stored;

void write_data_file(const std::string& bytes) {
  std::ofstream(kDataFile, std::ios::binary | std::ios::trunc) << bytes;
}

std::string read_data_file() {
  std::ifstream f(kDataFile, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class DataFile : public InScratchDir {
 protected:
  void SetUp() override {
    InScratchDir::SetUp();
    reset_session();
  }
  void TearDown() override {
    faults::clear();
    InScratchDir::TearDown();
  }
};

TEST_F(DataFile, LoadsTheFirstRecordOnlyWhenTheFileHoldsItWhole) {
  const std::string two = stored(make("A1", 8, 1)) + stored(make("B7", 9, 2));
  const student marker = make("spare", 7, 3);
  for (std::size_t length = 0; length <= two.size(); ++length) {
    SCOPED_TRACE(length);
    write_data_file(two.substr(0, length));
    stu[i] = marker;
    loadspare();
    EXPECT_EQ(stored(stu[i]), length >= kRecordSize ? two.substr(0, kRecordSize) : stored(marker));
  }
}

TEST_F(DataFile, WithNoFileTheSpareSlotKeepsWhatItHeld) {
  stu[i] = make("spare", 7, 3);
  loadspare();
  EXPECT_EQ(stored(stu[i]), stored(make("spare", 7, 3)));
}

TEST_F(DataFile, AnAppendLandsWholeBehindWhatTheFileHeld) {
  const std::string old = stored(make("B7", 9, 2));
  write_data_file(old);
  const student records[] = {make("A1", 8, 0), make("A2", 9, 0), make("A3", 10, 0)};
  EXPECT_TRUE(append_records(records, 3).saved());
  EXPECT_EQ(read_data_file(), old + stored(records[0]) + stored(records[1]) + stored(records[2]));
}

struct AppendFault {
  const char* what;
  void (*set)();
  int error;
};

TEST_F(DataFile, AnAppendThatFailsMidwayLeavesTheFileAsItWas) {
  const AppendFault cases[] = {
      {"the disk is full at once", [] { faults::fill_disk_after(0, ENOSPC); }, ENOSPC},
      {"the disk fills inside the second record", [] { faults::fill_disk_after(100, ENOSPC); },
       ENOSPC},
      {"the disk fills one byte short",
       [] { faults::fill_disk_after(3 * kRecordSize - 1, EDQUOT); }, EDQUOT},
      {"the sync fails after a whole write", [] { faults::fail_next_sync(EIO); }, EIO},
  };
  const std::string old = stored(make("B7", 9, 2));
  const student records[] = {make("A1", 8, 0), make("A2", 9, 0), make("A3", 10, 0)};
  for (const AppendFault& fault : cases) {
    SCOPED_TRACE(fault.what);
    write_data_file(old);
    fault.set();
    EXPECT_EQ(append_records(records, 3).error, fault.error);
    faults::clear();
    EXPECT_EQ(read_data_file(), old);
    // The next append starts where a record ends, not inside a torn one.
    EXPECT_TRUE(append_records(records, 1).saved());
    EXPECT_EQ(read_data_file(), old + stored(records[0]));
  }
}

TEST_F(DataFile, AFailedAppendAfterARepairCutsBackToTheRepairedLength) {
  // The torn piece of an earlier append is cut off first; this append then
  // fails inside its second record, and is cut back to where it began,
  // which is the repaired length, not the length the file was found with.
  const std::string whole = stored(make("B7", 9, 2));
  write_data_file(whole + whole.substr(0, 30));
  faults::fill_disk_after(100, ENOSPC);
  const student records[] = {make("A1", 8, 0), make("A2", 9, 0)};
  const AppendResult result = append_records(records, 2);
  faults::clear();
  EXPECT_EQ(result.error, ENOSPC);
  EXPECT_EQ(result.repaired, 30);
  EXPECT_EQ(read_data_file(), whole);
}

TEST_F(DataFile, AFreshSessionForgetsWhatAnEarlierOneLeftBehind) {
  // An earlier session's append failed, and its cut-back too, leaving one
  // record at the end of the file; a new session in the same process must
  // not take the file's last record for it and cut it off.
  const std::string two = stored(make("B7", 9, 2)) + stored(make("A1", 8, 0));
  write_data_file(two);
  struct stat st;
  ASSERT_EQ(::stat(kDataFile, &st), 0);
  left_behind = {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                 static_cast<std::int64_t>(kRecordSize), static_cast<std::int64_t>(two.size())};
  reset_session();
  const student next = make("A2", 10, 0);
  EXPECT_TRUE(append_records(&next, 1).saved());
  EXPECT_EQ(read_data_file(), two + stored(next));
}

}  // namespace
}  // namespace labdesk
