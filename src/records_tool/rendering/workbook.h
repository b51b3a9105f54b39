// The account as a workbook (--xlsx): the days, the stays, the classes, the
// students and what needs attention, a sheet each, each an Excel table. A
// number, a class or a name is a text cell (a spreadsheet keeps "007", "1e5"
// and "2024-01-02" as typed), minutes and money are number cells, money in
// yuan with its format, times are time cells, and no cell is a formula but
// the totals rows' SUBTOTALs. Texts are as the tables show them: a control
// byte, which a workbook cannot hold, is a '?'.
#pragma once

#include <string>
#include <vector>

#include "records_tool/reading/days.h"
#include "records_tool/account/account.h"
#include "records_tool/reading/texts.h"
#include "records_tool/rendering/workbook_place.h"

namespace labdesk::records_tool {

// Whether this build writes workbooks: the library it needs was there when
// it was built.
extern const bool kWorkbooksBuilt;
inline constexpr char kWorkbooksNotBuilt[] =
    "this labdesk-records was built without libxlsxwriter: it writes CSV only";

// Writes the workbook to `path`, whole or not at all, and only over what
// stood there when `place` was judged; false with the reason in `error`,
// one line of this tool's own, when it could not. `attention` are the lines
// of what needs a look, as the page lists them.
bool write_workbook(const std::string& path, const WorkbookPlace& place, Texts& texts, const Account& account,
                    const Files& files, const std::vector<std::string>& attention,
                    std::string& error);

}  // namespace labdesk::records_tool
