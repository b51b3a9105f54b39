// The files a run reads when none is named: the room's own, in the working
// folder. After labdesk --close-day=days the day's jifang.txt is gone, and the
// owner who double-clicks the program should still see the term so far.
#pragma once

#include <string>
#include <vector>

#include "records_tool/reading/folders.h"

namespace labdesk::records_tool {

// The one folder of closed days that counts, the name the desk's man page and
// the zip's README give --close-day.
inline constexpr char kDaysFolder[] = "days";

// The days' files of kDaysFolder, when it is a folder that holds any, then
// jifang.txt when it is there; jifang.txt alone when there are no days (as
// when the room keeps its days elsewhere); none when there is neither. Each
// of the room `room`.
std::vector<Named> room_files(const std::string& room);

// Whether `named`, as room_files gave it, takes the days in.
bool of_closed_days(const std::vector<Named>& named);

// After "labdesk-records: ": the files a run of the days reads, `names` as
// files_named found them (days\2027-01-04.txt ... and jifang.txt).
std::string room_files_said(const std::vector<std::string>& names);

// After "labdesk-records: ", when there is neither: what was looked for, and where.
std::string no_room_files_said();

}  // namespace labdesk::records_tool
