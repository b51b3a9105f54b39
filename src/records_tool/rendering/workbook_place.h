// Where a workbook may go: a new name, or a file that is a workbook already.
// A data file named by mistake, an empty file (the desk's jifang.txt before
// its first record) or any other file is never written over.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace labdesk::records_tool {

// Why the workbook may not go to `path`, or nothing. A link is refused, as
// replacing it would leave the file it names as it was: the file itself is
// to be named. None of `read`, the files read, is written over.
std::string workbook_place_problem(const std::string& path, const std::vector<std::string>& read);

// Whether a zip's central directory names the parts every workbook has.
bool names_workbook_parts(std::string_view central_directory);

}  // namespace labdesk::records_tool
