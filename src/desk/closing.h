// labdesk --close-day[=FOLDER]: the day's jifang.txt becomes FOLDER's
// YYYY-MM-DD.txt, without the menu (close_day in records/datafile.h says how).
#pragma once

namespace labdesk {

// Closes the day into `folder` (nullptr: the working folder) and says where
// it went on standard output. Returns the exit status (console/exit_status.h):
// kStatusDone, or kStatusNotDone with one line on standard error saying why
// nothing was moved.
int close_the_day(const char* folder);

}  // namespace labdesk
