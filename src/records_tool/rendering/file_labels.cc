#include "records_tool/rendering/file_labels.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records_tool/reading/paths.h"
#include "records_tool/reading/texts.h"

namespace labdesk::records_tool {

namespace {

// The last `parts` parts of `path` (the whole path when it has fewer).
std::string_view tail(std::string_view path, std::size_t parts) {
  bool reaches_start = false;
  return last_parts(path, parts, reaches_start);
}

// Each file's label where its day tells it from the others' (a day no other
// file has); else the shortest tail of its path, from one part on, that no
// other file's path has of as many parts, or the whole path. Two paths alike
// in their last `parts` parts are alike in fewer, so only the paths alike
// so far are weighed again at the next part: the time grows with the files
// and their parts, not with the files' pairs.
std::vector<std::string_view> labels_of(const Files& files) {
  std::vector<std::string_view> labels(files.size());
  std::vector<bool> labelled(files.size(), false);
  std::map<Day, std::size_t> of_day;
  for (const std::optional<Day>& day : files.days) {
    if (day) ++of_day[*day];
  }
  std::vector<std::size_t> alike;  // the files whose tails met another's so far
  for (std::size_t k = 0; k < files.size(); ++k) {
    labels[k] = files.names[k];
    labelled[k] = files.days[k] && of_day[*files.days[k]] == 1;
    if (labelled[k]) labels[k] = {};
    alike.push_back(k);
  }
  std::unordered_map<std::string_view, std::size_t> count;
  for (std::size_t parts = 1; !alike.empty(); ++parts) {
    count.clear();
    for (std::size_t k : alike) ++count[tail(files.names[k], parts)];
    std::vector<std::size_t> still;
    for (std::size_t k : alike) {
      const std::string_view name = files.names[k];
      const std::string_view mine = tail(name, parts);
      // The whole path, or no longer than at one part fewer: nothing shorter tells it.
      const bool whole = mine.size() >= name.size() ||
                         (parts > 1 && mine.size() == tail(name, parts - 1).size());
      if (!labelled[k] && !whole && count[mine] == 1) {
        labels[k] = mine;
        labelled[k] = true;
      }
      if (count[mine] > 1 && !whole) still.push_back(k);
    }
    alike.swap(still);
  }
  return labels;
}

}  // namespace

Files labelled(Files files) {
  const std::vector<std::string_view> labels = labels_of(files);
  files.labels.clear();
  for (std::size_t k = 0; k < files.size(); ++k) {
    const std::optional<Day>& day = files.days[k];
    files.labels.push_back(labels[k].empty() && day ? date_text(*day) : without_controls(labels[k]));
  }
  return files;
}

}  // namespace labdesk::records_tool
