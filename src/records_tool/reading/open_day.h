// The files of the open day that --now reads: each folder's jifang.txt, or a
// file named by itself, with the folder each is in (what --watch watches)
// and its room when the run is of several.
#pragma once

#include <string>
#include <vector>

#include "records_tool/reading/folders.h"

namespace labdesk::records_tool {

struct OpenDayFile {
  std::string path;    // what is opened: FOLDER/jifang.txt, or the file named
  std::string folder;  // the folder it is in, as the path says it
  std::string name;    // its name in that folder
  std::string room;    // empty in a run of one room
  bool in_folder;      // stands for a folder named, whose jifang.txt may not be there yet
};

// What `named` stands for, in its order. The rooms are --room's, or each
// file's folder's name when the files are of more than one folder (as much
// of its path as tells two of one name apart).
std::vector<OpenDayFile> open_day_files(const std::vector<Named>& named);

}  // namespace labdesk::records_tool
