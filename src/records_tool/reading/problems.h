// What can go wrong with a file labdesk-records reads. How each is worded is
// the rendering's (rendering/problem_text.h); the status it gives the run is
// the front end's (exit_status.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace labdesk::records_tool {

struct FileProblem {
  enum Kind {
    unreadable,       // `error` says why
    not_a_data_file,  // `record` is the first no desk could write, counted from 1
    torn,             // a piece of `size` bytes at `offset` ended it
    same_file,        // the file `earlier` names, read under that name
    copy,             // its bytes begin the file `earlier` names: counted there
  } kind;
  std::size_t file;  // its number among the files
  int error = 0;
  std::int64_t record = 0, offset = 0, size = 0;
  std::string earlier = {};

  // Whether the file's records are left out of the account.
  bool left_out() const { return kind != torn; }
};

}  // namespace labdesk::records_tool
