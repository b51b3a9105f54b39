// What can go wrong with a file labdesk-records reads, each worded here
// once: as standard error says it when it happens, and as the list of what
// needs the owner's attention names it afterwards; and the exit statuses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace labdesk::records_tool {

// The exit statuses.
inline constexpr int kWhole = 0;
inline constexpr int kTorn = 1;
inline constexpr int kTrouble = 2;  // a usage error, or a file that cannot be read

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

  int status() const {
    return kind == torn ? kTorn : kind == same_file || kind == copy ? kWhole : kTrouble;
  }
  // What follows the file's name: ": " or, for a copy, " ".
  const char* after_name() const { return kind == copy ? " " : ": "; }
  // Whether the file's records are left out of the account.
  bool left_out() const { return kind != torn; }
  // After "labdesk-records: FILE: " on standard error; a torn piece is
  // `left_as` ("is not listed", "is left out").
  std::string said(const char* left_as = "is left out") const;
  // After "FILE: " in the list of what needs attention.
  std::string listed() const;
};

}  // namespace labdesk::records_tool
