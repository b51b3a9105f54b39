// Tests of labdesk-records: the lines --check writes besides the attention
// list's (a record no desk could write, and the closing count).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "records_tool/helpers.h"
#include "records_tool/rendering/check.h"

namespace labdesk::records_tool {
namespace {

// Records are numbered from 1 and lie end to end, so the offset is the number less one, times the
// record's size: at 84 bytes a record, record 3 stands at 2 * 84 = 168 and record 1 at 0.
TEST(Check, AForeignRecordIsNamedByItsNumberAndOffset) {
  EXPECT_EQ(printed([](Output& out) {
              warn_of_foreign_record(out, "mon", 1);
              warn_of_foreign_record(out, "mon", 3);
            }),
            "mon: record 1 at offset 0 is not one a desk could write (each text is one word, "
            "ended by a NUL)\n"
            "mon: record 3 at offset 168 is not one a desk could write (each text is one word, "
            "ended by a NUL)\n");
}

TEST(Check, TheClosingLineCountsWhatWasChecked) {
  struct Case {
    // Filled by position: files, records, stays, unbilled stays, attention lines. Exactly one
    // takes the singular, zero the plural, and no attention lines turn the last clause into
    // "nothing needs attention".
    Checked checked;
    const char* said;
  } cases[] = {
      {{2, 14, 5, 2, 3}, "2 files: 14 records, 5 stays, 2 unbilled; 3 lines above need attention\n"},
      {{1, 1, 1, 0, 0}, "1 file: 1 record, 1 stay, 0 unbilled; nothing needs attention\n"},
      {{0, 0, 0, 0, 1}, "0 files: 0 records, 0 stays, 0 unbilled; 1 line above needs attention\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printed([&](Output& out) { check_end(out, c.checked); }), c.said);
  }
}

}  // namespace
}  // namespace labdesk::records_tool
