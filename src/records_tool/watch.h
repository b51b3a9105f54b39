// --watch: the --now list full screen on a terminal, drawn again when a
// file it reads changes (at most a few times a second) and, on the clock's
// time, each minute; q leaves.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "console/streams.h"
#include "records_tool/reading/open_day.h"

namespace labdesk::records_tool {

// Shows what `draw` renders on `out` (it adds what it would have said on
// standard error to the lines it is given, shown under the list) until q is
// pressed or the input ends; `clock`: the minutes go with the clock. The
// terminal is given back as it was on every way out. Its status.
using Draw = std::function<void(std::vector<std::string>& said)>;
int watch_now(const std::vector<OpenDayFile>& files, bool clock, Output& out, const Draw& draw);

}  // namespace labdesk::records_tool
