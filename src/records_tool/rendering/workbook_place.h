// Where a workbook may go: a new name, or a file that is a workbook already.
// A data file named by mistake, an empty file (the desk's jifang.txt before
// its first record) or any other file is never written over.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace labdesk::records_tool {

// What stood at the workbook's place when it was judged: nothing, or a
// workbook, this very file.
struct WorkbookPlace {
  bool workbook = false;
  std::uint64_t device = 0, index = 0;
};

// Why the workbook may not go to `path`, or nothing, with what stands there
// in `place`. A link is refused, as replacing it would leave the file it
// names as it was: the file itself is to be named. None of `read`, the
// files read, is written over.
std::string workbook_place_problem(const std::string& path, const std::vector<std::string>& read,
                                   WorkbookPlace& place);

// Moves the workbook `name`, written in `folder`, to `path`, judging the
// place again in that very step: a new name is taken only while free, and
// an old workbook is replaced only if what is displaced is the one judged
// in `place`; anything else found there (a data file a desk began, a link,
// another file) is left as it was. Why it was not moved, or nothing;
// `keep` says that what stood there could not be put back, and is in the
// folder, which is then to be left as it is.
std::string place_workbook(const platform::OwnFolder& folder, const char* name,
                           const std::string& path, const WorkbookPlace& place, bool& keep);

// The same where no two names can be swapped (Windows, and file systems that
// cannot): what stands at `path` is moved into the folder, judged there, and
// put back unless it is the workbook judged, a moment with the name free.
std::string place_workbook_moving_aside(const platform::OwnFolder& folder, const char* name,
                                        const std::string& path, const WorkbookPlace& place,
                                        bool& keep);

// Whether a zip's central directory names the parts every workbook has.
bool names_workbook_parts(std::string_view central_directory);

}  // namespace labdesk::records_tool
