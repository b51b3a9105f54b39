// A build without the workbook library: --xlsx says so.
#include "records_tool/rendering/workbook.h"

namespace labdesk::records_tool {

const bool kWorkbooksBuilt = false;

bool write_workbook(const std::string&, const WorkbookPlace&, Texts&, const Account&, const Files&,
                    const std::vector<std::string>&, std::string& error) {
  error = kWorkbooksNotBuilt;
  return false;
}

}  // namespace labdesk::records_tool
