#include "records_tool/reading/folders.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "platform/files.h"
#include "records/datafile.h"
#include "records_tool/reading/days.h"
#include "records_tool/reading/texts.h"

namespace labdesk::records_tool {

// `path` without the separators it ends in ("days/" is "days", "/" stays).
std::string_view trimmed(std::string_view path) {
  while (path.size() > 1 && is_separator(path.back())) path.remove_suffix(1);
  return path;
}

// The folder a file named by itself is in, as its path says it.
std::string folder_of(std::string_view path) {
  std::size_t at = path.size();
  while (at > 0 && !is_separator(path[at - 1])) --at;
  if (at == 0) return ".";
  return std::string(trimmed(path.substr(0, at)));
}

std::string joined(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && !is_separator(path.back())) path += platform::path_separator();
  return path += name;
}

namespace {

bool same_without_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (ascii_lower(a[k]) != ascii_lower(b[k])) return false;
  }
  return true;
}

void add_name(void* names, const char* name) {
  static_cast<std::vector<std::string>*>(names)->emplace_back(name);
}

// A walk of one folder named and, with --recursive, the folders in it: each
// entered once, however many links lead to it, down to kDeepestFolder, so
// that it ends in any tree; of what it leaves out, the first kLeftOutNamed
// are named and the rest counted, so that its memory is that of the files
// it reads and the folders it enters.
class Walk {
 public:
  static constexpr int kDeepestFolder = 64;
  static constexpr std::size_t kLeftOutNamed = 1000;

  Walk(bool recursive, std::vector<std::string>& files, std::vector<LeftOut>& left_out)
      : recursive_(recursive), files_(files), left_out_(left_out), named_before_(left_out.size()) {}

  // Reads the folder named, then says how many more were left out than named.
  void walk(const std::string& folder) {
    platform::FileState state;
    if (platform::path_state(folder.c_str(), state) == 0) entered_.emplace(key(state), folder);
    read(folder, 0);
    if (unnamed_ > 0) {
      left_out_.push_back({folder, std::to_string(unnamed_) + " more in it " +
                                       (unnamed_ == 1 ? "is" : "are") + " left out, not named one by one",
                           unnamed_error_});
    }
  }

 private:
  using Key = std::pair<std::uint64_t, std::uint64_t>;
  static Key key(const platform::FileState& state) { return {state.device, state.index}; }

  void leave_out(LeftOut left) {
    if (left_out_.size() - named_before_ < kLeftOutNamed) {
      left_out_.push_back(std::move(left));
    } else {
      ++unnamed_;
      unnamed_error_ = unnamed_error_ || left.error;
    }
  }

  // Adds the day files of `folder`, `depth` below the one named, and says
  // what else it holds.
  void read(const std::string& folder, int depth) {
    std::vector<std::string> names;
    if (int error = platform::list_folder(folder.c_str(), add_name, &names); error != 0) {
      leave_out({folder, platform::error_text(error), true});
      return;
    }
    // The order of the names, so that a run reads the same files in the same
    // order wherever the folder is kept.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const std::string path = joined(folder, name);
      platform::FileState state;
      const int error = platform::path_state(path.c_str(), state);
      if (error != 0) {
        // A day's file, or what may be a folder of days, that cannot be
        // read leaves the account short: an error.
        leave_out({path, std::string("is left out: ") + platform::error_text(error),
                   recursive_ || is_day_file_name(name)});
      } else if (state.folder) {
        enter(path, state, depth + 1);
      } else if (!is_day_file_name(name)) {
        leave_out({path, std::string("is left out: not a day's file (a .txt whose name carries a date, or ") +
                             kDataFile + ")"});
      } else {
        files_.push_back(path);
      }
    }
  }

  void enter(const std::string& path, const platform::FileState& state, int depth) {
    if (!recursive_) {
      leave_out({path, "is left out: a folder in the folder (--recursive reads it)"});
      return;
    }
    if (depth > kDeepestFolder) {
      leave_out({path, "is left out: deeper than " + std::to_string(kDeepestFolder) +
                           " folders in the folder named, which --recursive reads no further",
                 true});
      return;
    }
    const auto [at, first] = entered_.emplace(key(state), path);
    if (first) {
      read(path, depth);
      return;
    }
    bool link = false;
    platform::is_link(path.c_str(), link);
    leave_out({path, (link ? "is left out: a link to the folder " : "is left out: the folder ") + at->second +
                         (link ? ", read once" : " again, read once")});
  }

  bool recursive_;
  std::vector<std::string>& files_;
  std::vector<LeftOut>& left_out_;
  std::size_t named_before_;
  std::map<Key, std::string> entered_;  // each folder entered, by its device and index
  std::size_t unnamed_ = 0;
  bool unnamed_error_ = false;
};


}  // namespace

std::string room_name(const std::string& folder, const std::vector<std::string>& folders) {
  if (folder == "." || folder.empty()) return folder_name(folder);
  for (std::size_t parts = 1;; ++parts) {
    bool whole = false;
    const std::string_view mine = last_parts(folder, parts, whole);
    bool apart = true;
    for (const std::string& other : folders) {
      bool other_whole = false;
      if (other != folder && last_parts(other, parts, other_whole) == mine) apart = false;
    }
    if (apart || whole) return parts == 1 ? folder_name(folder) : std::string(mine);
  }
}

bool is_day_file_name(std::string_view name) {
  if (same_without_case(name, kDataFile)) return true;
  constexpr std::string_view kTxt = ".txt";
  if (name.size() <= kTxt.size() || !same_without_case(name.substr(name.size() - kTxt.size()), kTxt)) {
    return false;
  }
  return day_in_path(name).has_value();
}

std::string folder_name(std::string_view folder) {
  std::string_view path = trimmed(folder);
  if (path == "." || path.empty()) {
    char here[4096];
    if (platform::current_folder(here, sizeof here) != 0) return ".";
    path = trimmed(here);
    return folder_name(path == "." ? std::string_view("/") : path);
  }
  std::size_t at = path.size();
  while (at > 0 && !is_separator(path[at - 1])) --at;
  return std::string(at == path.size() ? path : path.substr(at));
}

bool names_a_folder(const Named& one) {
  platform::FileState state;
  return one.path != "-" && platform::path_state(one.path.c_str(), state) == 0 && state.folder;
}

NamedFiles files_named(const std::vector<Named>& named, bool recursive) {
  NamedFiles files;
  std::vector<std::string> folders;  // each file's, for its room
  std::vector<std::string> named_folders;
  bool room_given = false;
  for (const Named& one : named) {
    room_given = room_given || !one.room.empty();
    const bool folder = names_a_folder(one);
    if (!folder) {
      files.names.push_back(one.path);
      folders.push_back(one.path == "-" ? std::string() : folder_of(one.path));
      files.rooms.push_back(one.room);
      continue;
    }
    if (std::find(named_folders.begin(), named_folders.end(), trimmed(one.path)) ==
        named_folders.end()) {
      named_folders.emplace_back(trimmed(one.path));
    }
    const std::size_t first = files.names.size();
    const std::size_t left_before = files.left_out.size();
    Walk(recursive, files.names, files.left_out).walk(std::string(trimmed(one.path)));
    if (files.names.size() == first && files.left_out.size() == left_before) {
      files.left_out.push_back({one.path, "holds no day's file of the desk", true});
    }
    for (std::size_t k = first; k < files.names.size(); ++k) {
      folders.emplace_back(trimmed(one.path));
      files.rooms.push_back(one.room);
    }
  }
  // One folder, or files named one by one (a room's days and its jifang.txt
  // beside them), are one room.
  if (!room_given && named_folders.size() <= 1) {
    files.rooms.clear();
    return files;
  }
  // Folders of one name (east/days, west/days) are told apart by as much of
  // their paths as it takes.
  std::vector<std::string> all(named_folders);
  for (const std::string& folder : folders) {
    if (!folder.empty() && std::find(all.begin(), all.end(), folder) == all.end()) all.push_back(folder);
  }
  for (std::size_t k = 0; k < files.names.size(); ++k) {
    if (files.rooms[k].empty() && !folders[k].empty()) files.rooms[k] = room_name(folders[k], all);
  }
  return files;
}

}  // namespace labdesk::records_tool
