/*
 * Turns the command line's arguments into the files of the open day in two passes: the first
 * settles each one's path, folder and name, the second fills in rooms, since whether a room is
 * needed, and how much of a path tells it apart, depends on all the folders together.
 */
#include "records_tool/reading/open_day.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "platform/files.h"
#include "records/datafile.h"
#include "records_tool/reading/folders.h"

namespace labdesk::records_tool {

std::vector<OpenDayFile> open_day_files(const std::vector<Named>& named) {
  std::vector<OpenDayFile> files;
  std::vector<std::string> folders;
  bool room_given = false;
  for (const Named& one : named) {
    room_given = room_given || !one.room.empty();
    const bool folder = names_a_folder(one);
    OpenDayFile file;
    file.room = one.room;
    file.in_folder = folder;
    if (folder) {
      file.folder = std::string(trimmed(one.path));
      file.name = kDataFile;
      file.path = joined(file.folder, kDataFile);
    } else {
      file.path = one.path;
      file.folder = folder_of(one.path);
      std::size_t at = one.path.size();
      while (at > 0 && !is_separator(one.path[at - 1])) --at;
      file.name = one.path.substr(at);
    }
    // Copied before the move below takes the string out of `file`.
    folders.push_back(file.folder);
    files.push_back(std::move(file));
  }
  // One folder, or files of one folder, are one room: the desks that share
  // its jifang.txt, or its days named one by one.
  std::vector<std::string> distinct;
  // Folders are compared as spelled: "days/" and "days/a.txt" both give "days", but "./days"
  // counts as another.
  for (const std::string& folder : folders) {
    if (std::find(distinct.begin(), distinct.end(), folder) == distinct.end()) distinct.push_back(folder);
  }
  if (!room_given && distinct.size() <= 1) {
    for (OpenDayFile& file : files) file.room.clear();
    return files;
  }
  for (OpenDayFile& file : files) {
    // Standard input without a --room stays unnamed, though its folder "." was counted above.
    if (file.room.empty() && file.path != "-") file.room = room_name(file.folder, folders);
  }
  return files;
}

}  // namespace labdesk::records_tool
