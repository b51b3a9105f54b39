// What a table or the page names each file of a run by.
#pragma once

#include "records_tool/reading/days.h"

namespace labdesk::records_tool {

// `files` with their labels: each file's date, or, when its day is not known
// or is another file's too, the shortest tail of its path that no other
// file's path ends in, without its control bytes.
Files labelled(Files files);

}  // namespace labdesk::records_tool
