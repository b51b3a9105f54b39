#include "desk/saving.h"

#include <cstdint>
#include <string_view>

#include "platform/files.h"
#include "records/datafile.h"
#include "records/table.h"

namespace labdesk {

namespace {

// "jifang.txt <what> N bytes <rest>"
void put_about_bytes(Console& con, std::string_view what, std::int64_t bytes,
                     std::string_view rest) {
  con.out.put(kDataFile);
  con.out.put(what);
  con.out.put_int(bytes);
  con.out.put(rest);
}

// Up to ten seconds with nothing on the screen would look like a desk that hangs.
void say_waiting(void* console) {
  static_cast<Console*>(console)->tell(
      {"another desk is saving to ", kDataFile, "; this one waits for it to finish"});
}

AppendResult append_telling_waits(Console& con, const student* first, int count) {
  platform::LockWaitNotice waiting{kLockNoticeMs, say_waiting, &con};
  return append_records(first, count, &waiting);
}

}  // namespace

// A failed append leaves the records in memory, so the attendant can choose 7
// again once the reason is dealt with.
void report_append(Console& con, const AppendResult& result) {
  if (result.repaired > 0) {
    put_about_bytes(con, " ended in ", result.repaired,
                    " bytes of an append that never finished; they were removed\n");
  }
  if (!result.saved()) {
    con.out.put("Can not write ");
    con.out.put(kDataFile);
    con.out.put(": ");
    con.out.put(append_error_text(result.error));
    con.out.put('\n');
  }
  if (result.left_behind > 0) {
    put_about_bytes(con, " now ends in ", result.left_behind,
                    " bytes of this append; this desk's next append removes them, unless"
                    " another desk appends first\n");
  }
  con.out.put('\n');
}

AppendResult append_slot(Console& con, int slot) { return append_telling_waits(con, &stu[slot], 1); }

void addrecord(Console& con, int slot) { report_append(con, append_slot(con, slot)); }

Flow addfile(Console& con) {
  report_append(con, append_telling_waits(con, stu, i));
  return Flow::next;
}

}  // namespace labdesk
