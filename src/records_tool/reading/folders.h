// The files a command line names: a file as given, a folder by the days'
// files in it (those labdesk --close-day makes, and the room's jifang.txt),
// and each file's room when the run is of several.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records_tool/reading/paths.h"

namespace labdesk::records_tool {

// Whether a file of this name in a folder is a day's file of the desk: the
// room's jifang.txt, or a .txt whose name carries a date (2025-03-10.txt,
// 2025-03-10-2.txt as a second close of a day names it). Neither has a case
// on Windows, so neither has one here.
bool is_day_file_name(std::string_view name);

// One argument of the command line: a file or a folder, and the room
// --room gave what follows it (empty when none did).
struct Named {
  std::string path;
  std::string room;
};

// What was left out of a folder, and why, for standard error: after
// "PATH: "; `error` when the run cannot be the account asked for (a folder
// that cannot be read, or holds no day's file).
struct LeftOut {
  std::string path;
  std::string said;
  bool error = false;
};

struct NamedFiles {
  std::vector<std::string> names;
  // Each file's room, when --room was given or more than one folder was
  // named: --room's, or else its folder's name (the folder named, for the
  // files in it); empty otherwise, and the run is of one room.
  std::vector<std::string> rooms;
  std::vector<LeftOut> left_out;
};

// Whether `one` names a folder ("-", standard input, never does).
bool names_a_folder(const Named& one);

// The files `named` stands for: each folder's day files, in the order of
// their names, with its folders' too when `recursive`.
NamedFiles files_named(const std::vector<Named>& named, bool recursive);

// The last part of a folder's path ("rooms/east/" is "east"); the working
// folder's own name for ".".
std::string folder_name(std::string_view folder);

// `path` without the separators it ends in ("days/" is "days", "/" stays).
std::string_view trimmed(std::string_view path);
// The folder a file named by itself is in, as its path says it ("." for none).
std::string folder_of(std::string_view path);
// `name` in `folder`, joined with the system's separator.
std::string joined(std::string_view folder, std::string_view name);

// A folder's room among `folders`: its name, or the shortest tail of its
// path that no other of them ends in ("east/days" beside "west/days").
std::string room_name(const std::string& folder, const std::vector<std::string>& folders);

}  // namespace labdesk::records_tool
