#include "desk/closing.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "platform/files.h"
#include "records/datafile.h"
#include "records/day_range.h"
#include "records/decimal.h"

namespace labdesk {

namespace {

void say(int fd, std::initializer_list<std::string_view> parts) {
  // One line, one write: lines of several desks never mix.
  char line[kDayFileNameSize + 256];
  std::size_t size = 0;
  for (std::string_view part : parts) {
    const std::size_t n = part.size() < sizeof line - size ? part.size() : sizeof line - size;
    std::memcpy(line + size, part.data(), n);
    size += n;
  }
  platform::write_all(fd, line, size);
}

void say_waiting(void*) {
  say(2, {"labdesk: another desk is saving to ", kDataFile, "; this one waits for it to finish\n"});
}

}  // namespace

int close_the_day(const char* folder) {
  platform::LockWaitNotice waiting{kLockNoticeMs, say_waiting, nullptr};
  const CloseResult closed = close_day(folder, &waiting);
  if (closed.repaired > 0) {
    say(1, {kDataFile, " ended in ", Decimal(closed.repaired).text(),
            " bytes of an append that never finished; they were removed\n"});
  }
  if (closed.error == 0) {
    say(1, {kDataFile, " is now ", closed.name, "\n"});
    const std::int64_t late = closed.appended_after / static_cast<std::int64_t>(kRecordSize);
    if (late > 0) {
      say(2, {"labdesk: ", closed.name, " grew by ", Decimal(late).text(),
              late == 1 ? " record" : " records",
              " after the close: a desk older than 0.3.0 that waited for the lock saved them"
              " there, not in a new ", kDataFile, "\n"});
    }
    return 0;
  }
  const std::string_view into = folder == nullptr ? "." : folder;
  const Decimal first(kFirstDayYear), last(kLastDayYear), names(kMaxDayFiles);
  if (closed.error == kNotADayOfDayFiles) {
    const std::string_view when =
        closed.day[0] != '\0' ? " on " : " at a time the system gives no date for";
    say(2, {"labdesk: ", kDataFile, " was not closed: its last change,", when, closed.day,
            ", is outside the days a day's file is named for (", first.text(), "-01-01 to ",
            last.text(), "-12-31)\n"});
  } else if (closed.error == kAllDayNamesTaken) {
    say(2, {"labdesk: ", kDataFile, " was not closed into ", into, ": the day's ", names.text(),
            " names are all taken (", closed.day, ".txt to ", closed.day, "-", names.text(),
            ".txt)\n"});
  } else {
    const char* why = closed.error == EXDEV
                          ? "it is on another file system, and the day's file is only ever moved,"
                            " never copied"
                          : append_error_text(closed.error);
    if (closed.working_folder) {
      say(2, {"labdesk: ", kDataFile,
              " was not closed: the working folder may not be written: ", why, "\n"});
    } else if (closed.folder) {
      say(2, {"labdesk: ", kDataFile, " was not closed into ", into, ": ", why, "\n"});
    } else {
      say(2, {"labdesk: ", kDataFile, " was not closed: ", why, "\n"});
    }
  }
  return 2;
}

}  // namespace labdesk
