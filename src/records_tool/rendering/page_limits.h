// How long a run the outputs show day by day: a longer run is shown by weeks
// too (the summary, the page, the workbook), and past about a year the page
// shows it by months.
#pragma once

namespace labdesk::records_tool {

inline constexpr long kDaysShownOneByOne = 31;
inline constexpr long kWeeksShownOneByOne = 53 * 7;

}  // namespace labdesk::records_tool
