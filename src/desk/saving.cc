#include "desk/saving.h"

#include "platform/platform.h"
#include "records/datafile.h"
#include "records/table.h"

namespace labdesk {

namespace {

// A failed append leaves the records in memory, so the attendant can choose 7
// again once the reason is dealt with.
void report(Console& con, AppendResult result) {
  if (!result.saved()) {
    con.out.put("Can not write ");
    con.out.put(kDataFile);
    con.out.put(": ");
    con.out.put(platform::error_text(result.error));
    con.out.put('\n');
  }
  con.out.put('\n');
}

}  // namespace

void addrecord(Console& con, int slot) { report(con, append_records(&stu[slot], 1)); }

Flow addfile(Console& con) {
  report(con, append_records(stu, i));
  return Flow::next;
}

}  // namespace labdesk
