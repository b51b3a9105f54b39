// Tests of labdesk-records: the lines --check writes of each file.

#include <gtest/gtest.h>

#include <string>

#include "records_tool/helpers.h"
#include "records_tool/rendering/check.h"

namespace labdesk::records_tool {
namespace {

TEST(Check, ARecordsWarningsAndAFilesLastLine) {
  EXPECT_EQ(printed([](Output& out) {
              check_record(out, "mon", 1, true, record_of({"A1", "CS1", "Zoe", 8, 0, 9, 0}));
              check_record(out, "mon", 2, false, record_of({"A1", "CS1", "Zoe", 8, 0}));
              check_record(out, "mon", 3, true, record_of({"A1", "CS1", "Zoe", 24, 60, 1, 0}));
              check_end(out, "mon", 3, 10, 252);
              check_end(out, "tue", 1, 0, 84);
            }),
            "mon: warning: record 2 at offset 84 is not one a desk could write (each text is one "
            "word, ended by a NUL)\n"
            "mon: warning: record 3 at offset 168 has an odd hour, minute, end before begin\n"
            "mon: 3 whole records, then a torn piece of 10 bytes at offset 252\n"
            "tue: 1 whole record\n");
}

}  // namespace
}  // namespace labdesk::records_tool
