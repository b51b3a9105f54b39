// Reading a whole data file record by record, whatever sizes its reads return.

#include "records/record_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "record_builder.h"

namespace labdesk {
namespace {

// A pipe hands each read only what has been written so far, so the test
// decides where every read ends, including in the middle of a record.
class Pipe {
 public:
  Pipe() { EXPECT_EQ(pipe(fds_), 0); }
  ~Pipe() {
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  void write_bytes(const std::string& bytes) {
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void close_writer() {
    close(fds_[1]);
    fds_[1] = -1;
  }
  int reader() const { return fds_[0]; }

 private:
  int fds_[2];
};

std::string stored(const char* no, std::int32_t begin_hour) {
  return made::stored(made::record_of({no, "", "", begin_hour}));
}

TEST(RecordStream, JoinsRecordsSplitAcrossReadsAndNamesATornTail) {
  const std::string first = stored("A1", 8), second = stored("B7", 9);
  Pipe pipe;
  RecordStream records(pipe.reader());
  student s;

  pipe.write_bytes(first + second.substr(0, 16));  // the second record cut after 16 bytes
  ASSERT_EQ(records.next(s), RecordStream::Next::record);
  EXPECT_EQ(text(s.no), "A1");
  pipe.write_bytes(second.substr(16) + "torn");
  ASSERT_EQ(records.next(s), RecordStream::Next::record);
  EXPECT_EQ(text(s.no), "B7");
  EXPECT_EQ(s.begin_hour, 9);
  pipe.close_writer();
  ASSERT_EQ(records.next(s), RecordStream::Next::torn);
  EXPECT_EQ(records.torn_size(), 4u);
  EXPECT_EQ(records.offset(), 168);
}

TEST(RecordStream, EndsCleanlyAfterTheLastWholeRecordOrOnAnEmptyFile) {
  Pipe empty;
  empty.close_writer();
  RecordStream none(empty.reader());
  student s;
  EXPECT_EQ(none.next(s), RecordStream::Next::end);

  Pipe one;
  one.write_bytes(stored("A1", 8));
  one.close_writer();
  RecordStream records(one.reader());
  EXPECT_EQ(records.next(s), RecordStream::Next::record);
  EXPECT_EQ(records.next(s), RecordStream::Next::end);
}

TEST(RecordStream, ReadsNoFurtherThanTheLengthMeasured) {
  // Bytes an append added after the file was measured are not read: neither
  // whole records nor the start of one, which would pass for a torn tail.
  struct Case {
    std::int64_t limit;
    int records;
    RecordStream::Next then;
  };
  const Case cases[] = {{168, 2, RecordStream::Next::end},
                        {100, 1, RecordStream::Next::torn},
                        {0, 0, RecordStream::Next::end}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    Pipe pipe;
    pipe.write_bytes(stored("A1", 8) + stored("B7", 9) + stored("C3", 10) + "more");
    pipe.close_writer();
    RecordStream records(pipe.reader(), c.limit);
    student s;
    for (int k = 0; k < c.records; ++k) ASSERT_EQ(records.next(s), RecordStream::Next::record);
    EXPECT_EQ(records.next(s), c.then);
  }
}

TEST(RecordStream, ReportsAReadThatFails) {
  RecordStream records(-1);
  student s;
  EXPECT_EQ(records.next(s), RecordStream::Next::failed);
  EXPECT_NE(records.error(), 0);
}

}  // namespace
}  // namespace labdesk
