// The owner's report: one self-contained HTML page (inline CSS and SVG, no
// script, nothing fetched) that opens with a double click, reads on a phone
// and prints well. However many the stays, the page stays light: past a
// bound it lists the stays that need a look and says where the rest are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/streams.h"
#include "records_tool/reading/days.h"
#include "records_tool/account/account.h"
#include "records_tool/reading/texts.h"

namespace labdesk::records_tool {

// The most stays the page lists one by one, and the most rows of each list
// of stays or students that need a look.
inline constexpr std::size_t kEveryStayMost = 2000;
inline constexpr std::size_t kListMost = 500;
// A term's page lists fewer of what needs attention, so that its sums are
// not pages below a list that --check gives whole.
inline constexpr std::size_t kTermAttentionMost = 50;

// `attention`: what needs the owner's attention, one line each (attention.h),
// shown first; `made`: when the page was made ("2026-12-24 10:30").
void write_report(Output& out, Texts& texts, const Account& account, const Files& files,
                  const std::vector<std::string>& attention, std::string_view made);

}  // namespace labdesk::records_tool
