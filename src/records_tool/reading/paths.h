// The parts of a path, as both systems write them: what names a file by its
// folders (folders.h) and what labels a file by its path
// (rendering/file_labels.h) read alike.
#pragma once

#include <cstddef>
#include <string_view>

namespace labdesk::records_tool {

// Whether `c` parts a path's folders ('/' and, as Windows writes them, '\\').
inline bool is_separator(char c) { return c == '/' || c == '\\'; }

// The last `parts` parts of `path`, past the separators it ends in ("week/"
// in one part is "week"); `reaches_start` says whether they are all it has.
inline std::string_view last_parts(std::string_view path, std::size_t parts, bool& reaches_start) {
  std::size_t at = path.size();
  while (at > 0 && is_separator(path[at - 1])) --at;
  const std::size_t end = at;
  for (std::size_t seen = 0; at > 0; --at) {
    if (is_separator(path[at - 1]) && ++seen == parts) break;
  }
  reaches_start = at == 0;
  return path.substr(at, end - at);
}

}  // namespace labdesk::records_tool
