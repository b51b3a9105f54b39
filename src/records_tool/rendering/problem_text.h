// What is said of a problem with a file labdesk-records reads, each worded
// here once: as standard error says it when it happens, and as the list of
// what needs the owner's attention names it afterwards.
#pragma once

#include <string>

#include "records_tool/reading/problems.h"

namespace labdesk::records_tool {

// What follows the file's name: ": " or, for a copy, " ".
inline const char* after_name(const FileProblem& problem) {
  return problem.kind == FileProblem::copy ? " " : ": ";
}
// After "labdesk-records: FILE: " on standard error; a torn piece is
// `left_as` ("is not listed", "is left out").
std::string said_of(const FileProblem& problem, const char* left_as = "is left out");
// After "FILE: " in the list of what needs attention.
std::string listed_of(const FileProblem& problem);

}  // namespace labdesk::records_tool
