/*
 * Closes the day and turns the outcome into messages and an exit status. close_day does the work
 * and fills one result, which close_the_day reads in a fixed order: repaired bytes, then success,
 * then the cause of a failure. Success and repairs are told on standard output; the wait for the
 * lock, late records and failures go to standard error.
 */
#include "desk/closing.h"

#include <cerrno>
#include <string_view>

#include "console/console.h"
#include "console/exit_status.h"
#include "platform/files.h"
#include "records/datafile.h"
#include "records/day_range.h"
#include "records/decimal.h"

namespace labdesk {

namespace {

void say_waiting(void*) {
  say_as_the_desk(2,
                  {"another desk is saving to ", kDataFile, "; this one waits for it to finish"});
}

}  // namespace

int close_the_day(const char* folder) {
  platform::LockWaitNotice waiting{kLockNoticeMs, say_waiting, nullptr};
  const CloseResult closed = close_day(folder, &waiting);
  // Told before the error is looked at, so a repair is reported even when the close itself failed.
  if (closed.repaired > 0) {
    write_line(1, {kDataFile, " ended in ", Decimal(closed.repaired).text(),
                   " bytes of an append that never finished; they were removed"});
  }
  if (closed.error == 0) {
    write_line(1, {kDataFile, " is now ", closed.name});
    // Counts whole records: a remainder shorter than one record rounds down to zero and prints
    // nothing. Late records do not change the status.
    const std::int64_t late = closed.appended_after / static_cast<std::int64_t>(kRecordSize);
    if (late > 0) {
      say_as_the_desk(
          2, {closed.name, " grew by ", Decimal(late).text(), late == 1 ? " record" : " records",
              " after the close: a desk older than 0.3.0 that waited for the lock saved them"
              " there, not in a new ",
              kDataFile});
    }
    return kStatusDone;
  }
  // Used in the messages alone; close_day was given the pointer as it came.
  const std::string_view into = folder == nullptr ? "." : folder;
  const Decimal first(kFirstDayYear), last(kLastDayYear), names(kMaxDayFiles);
  if (closed.error == kNotADayOfDayFiles) {
    // An empty day adds nothing to the sentence, so this wording has to say that there is no date.
    const std::string_view when =
        closed.day[0] != '\0' ? " on " : " at a time the system gives no date for";
    say_as_the_desk(2, {kDataFile, " was not closed: its last change,", when, closed.day,
                        ", is outside the days a day's file is named for (", first.text(),
                        "-01-01 to ", last.text(), "-12-31)"});
  } else if (closed.error == kAllDayNamesTaken) {
    say_as_the_desk(2, {kDataFile, " was not closed into ", into, ": the day's ", names.text(),
                        " names are all taken (", closed.day, ".txt to ", closed.day, "-",
                        names.text(), ".txt)"});
  } else {
    const char* why = closed.error == EXDEV
                          ? "it is on another file system, and the day's file is only ever moved,"
                            " never copied"
                          : append_error_text(closed.error);
    // Tested before the folder flag, so the working folder is the one blamed when both are set.
    if (closed.working_folder) {
      say_as_the_desk(2,
                      {kDataFile, " was not closed: the working folder may not be written: ", why});
    } else if (closed.folder) {
      say_as_the_desk(2, {kDataFile, " was not closed into ", into, ": ", why});
    } else {
      say_as_the_desk(2, {kDataFile, " was not closed: ", why});
    }
  }
  return kStatusNotDone;
}

}  // namespace labdesk
