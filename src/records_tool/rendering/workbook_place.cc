#include "records_tool/rendering/workbook_place.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "records_tool/reading/texts.h"

namespace labdesk::records_tool {

namespace {

// Builds the value from the last byte down: the bytes 0x34 0x12 give 0x1234. The cast keeps a byte
// from 0x80 up from turning negative and setting the higher bits. The caller makes sure that at +
// size lies within `bytes`.
std::uint64_t little_endian(std::string_view bytes, std::size_t at, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t k = size; k-- > 0;) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
  }
  return value;
}

// Reads `size` bytes at `offset` into `bytes`; false when the file has not
// that many.
bool read_part(int fd, std::uint64_t offset, std::uint64_t size, std::string& bytes) {
  bytes.assign(size, '\0');
  return platform::read_at(fd, static_cast<std::int64_t>(offset), bytes.data(), bytes.size()) == 0;
}

constexpr std::size_t kEndSize = 22;          // the end of central directory record
// The comment's length is a two-byte field, so the end record starts within the last 22 + 65535
// bytes.
constexpr std::size_t kLongestComment = 65535;
constexpr std::uint64_t kLargestDirectory = std::uint64_t{16} << 20;  // a workbook's is a few KiB

// Whether the open file `fd`, `length` bytes long, is a zip whose central
// directory names a workbook's parts (zip64 too, as a long account makes).
bool holds_workbook(int fd, std::int64_t length) {
  const auto size = static_cast<std::uint64_t>(length);
  if (size < kEndSize) return false;
  const std::uint64_t tail_size = size < kEndSize + kLongestComment ? size : kEndSize + kLongestComment;
  std::string tail;
  if (!read_part(fd, size - tail_size, tail_size, tail)) return false;
  const std::size_t end = tail.rfind(std::string_view("PK\x05\x06", 4));
  if (end == std::string::npos || end + kEndSize > tail.size()) return false;
  std::uint64_t directory_size = little_endian(tail, end + 12, 4);
  std::uint64_t directory_at = little_endian(tail, end + 16, 4);
  // All ones in a field mean that the real value stands in the zip64 record.
  if (directory_at == 0xFFFFFFFF || directory_size == 0xFFFFFFFF) {
    // A zip64 end record, named by the locator just before the end record.
    const std::uint64_t end_at = size - tail_size + end;
    std::string locator;
    // The size test comes first, as end_at - 20 is unsigned and would wrap.
    if (end_at < 20 || !read_part(fd, end_at - 20, 20, locator) ||
        locator.compare(0, 4, "PK\x06\x07", 4) != 0) {
      return false;
    }
    std::string record;
    if (!read_part(fd, little_endian(locator, 8, 8), 56, record) ||
        record.compare(0, 4, "PK\x06\x06", 4) != 0) {
      return false;
    }
    directory_size = little_endian(record, 40, 8);
    directory_at = little_endian(record, 48, 8);
  }
  // Compared by subtraction, as a sum of two 64-bit values from the file could wrap. In a file of
  // 1000 bytes, a directory at 900 may take at most 100.
  if (directory_size > kLargestDirectory || directory_at > size || directory_size > size - directory_at) {
    return false;
  }
  std::string directory;
  return read_part(fd, directory_at, directory_size, directory) && names_workbook_parts(directory);
}

}  // namespace

bool names_workbook_parts(std::string_view directory) {
  bool types = false, book = false;
  std::size_t at = 0;
  constexpr std::size_t kHeadSize = 46;
  while (at + kHeadSize <= directory.size() && directory.compare(at, 4, "PK\x01\x02") == 0) {
    // An entry is 46 fixed bytes, then a name, an extra field and a comment, their lengths at 28,
    // 30 and 32; all three are stepped over to reach the next entry.
    const std::size_t name_size = little_endian(directory, at + 28, 2);
    const std::size_t rest = name_size + little_endian(directory, at + 30, 2) +
                             little_endian(directory, at + 32, 2);
    if (at + kHeadSize + rest > directory.size()) return false;
    const std::string_view name = directory.substr(at + kHeadSize, name_size);
    types = types || name == "[Content_Types].xml";
    book = book || name == "xl/workbook.xml";
    at += kHeadSize + rest;
  }
  return types && book;
}

std::string workbook_place_problem(const std::string& path, const std::vector<std::string>& read,
                                   WorkbookPlace& place) {
  place = WorkbookPlace{};
  if (bool link = false; platform::is_link(path.c_str(), link) == 0 && link) {
    return "a link, not the workbook itself: nothing was written";
  }
  platform::FileState standing;
  if (platform::path_state(path.c_str(), standing) != 0) return {};  // a new file
  if (!standing.regular) return "not a file: nothing was written";
  for (const std::string& name : read) {
    platform::FileState file;
    if (name != "-" && platform::path_state(name.c_str(), file) == 0 &&
        file.device == standing.device && file.index == standing.index) {
      return "one of the files read: nothing was written";
    }
  }
  int fd = -1;
  if (int error = platform::open_for_reading(path.c_str(), fd); error != 0) {
    return std::string(platform::error_text(error)) + ": nothing was written";
  }
  // The file judged is the one open, whatever the name names by now.
  platform::FileState judged;
  const bool workbook = platform::file_state(fd, judged) == 0 && judged.regular &&
                        holds_workbook(fd, judged.length);
  platform::close_file(fd);
  if (!workbook) return "not a workbook: nothing was written";
  place = {true, judged.device, judged.index};
  return {};
}

namespace {

constexpr char kTaken[] = "its place was taken while the account was made: nothing was written";

std::string failed(int error) {
  return std::string(platform::error_text(error)) + ": nothing was written";
}

// Said when what stood at the place could not be put back: it is kept in
// the run's folder, and named.
std::string kept(const platform::OwnFolder& folder, const char* name, const char* what, bool& keep) {
  keep = true;
  return std::string("its place was taken while the account was made, and ") + what +
         " is kept as " + without_controls(folder.path) + "/" + name + ": nothing was written";
}

// Whether `name` in the folder is the very workbook judged: the same file,
// not a link, and still a workbook.
bool is_judged(const platform::OwnFolder& folder, const char* name, const WorkbookPlace& place) {
  platform::FileState entry;
  if (platform::own_folder_entry_state(folder, name, entry) != 0 || entry.link || !entry.regular ||
      entry.device != place.device || entry.index != place.index) {
    return false;
  }
  int fd = -1;
  if (platform::open_in_own_folder(folder, name, fd) != 0) return false;
  platform::FileState opened;
  const bool same = platform::file_state(fd, opened) == 0 && opened.device == place.device &&
                    opened.index == place.index && holds_workbook(fd, opened.length);
  platform::close_file(fd);
  return same;
}

std::string place_new(const platform::OwnFolder& folder, const char* name, const std::string& path) {
  const int error = platform::place_from_own_folder(folder, name, path.c_str());
  return error == 0 ? std::string() : error == EEXIST ? kTaken : failed(error);
}

}  // namespace

std::string place_workbook_moving_aside(const platform::OwnFolder& folder, const char* name,
                                        const std::string& path, const WorkbookPlace& place,
                                        bool& keep) {
  keep = false;
  if (!place.workbook) return place_new(folder, name, path);
  constexpr char kOld[] = "old";
  const int error = platform::take_into_own_folder(folder, path.c_str(), kOld);
  if (error == ENOENT) return place_new(folder, name, path);
  if (error != 0) return failed(error);
  if (!is_judged(folder, kOld, place)) {
    if (platform::place_from_own_folder(folder, kOld, path.c_str()) != 0) {
      return kept(folder, kOld, "what stood there", keep);
    }
    return kTaken;
  }
  if (const std::string problem = place_new(folder, name, path); !problem.empty()) {
    if (platform::place_from_own_folder(folder, kOld, path.c_str()) != 0) {
      return kept(folder, kOld, "the old workbook", keep);
    }
    return problem;
  }
  platform::remove_from_own_folder(folder, kOld);
  return {};
}

std::string place_workbook(const platform::OwnFolder& folder, const char* name,
                           const std::string& path, const WorkbookPlace& place, bool& keep) {
  keep = false;
  if (!place.workbook) return place_new(folder, name, path);
  const int error = platform::exchange_with_own_folder(folder, name, path.c_str());
  if (error == platform::kNotSupported) return place_workbook_moving_aside(folder, name, path, place, keep);
  if (error == ENOENT) return place_new(folder, name, path);  // the old one was removed meanwhile
  if (error != 0) return failed(error);
  // What was displaced now has `name` in the folder, to go with it if it is
  // the workbook judged, else to be swapped back.
  if (is_judged(folder, name, place)) return {};
  if (platform::exchange_with_own_folder(folder, name, path.c_str()) != 0) {
    return kept(folder, name, "what stood there", keep);
  }
  return kTaken;
}

}  // namespace labdesk::records_tool
