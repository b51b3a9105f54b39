// The owner's report: one self-contained HTML page (inline CSS and SVG, no
// script, nothing fetched) that opens with a double click and prints well.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/streams.h"
#include "records_tool/stays.h"
#include "records_tool/texts.h"

namespace labdesk::records_tool {

// `attention`: what needs the owner's attention, one line each (attention.h),
// shown first.
// `days`: each file's day as shown ("Mon 2025-03-10", or empty), which
// labels its bars and makes the title; `made`: when the page was made.
void write_report(Output& out, Texts& texts, const std::vector<Stay>& stays,
                  const std::vector<std::string>& files, const std::vector<std::string>& days,
                  const std::vector<std::string>& attention, std::string_view made);

}  // namespace labdesk::records_tool
