// labdesk-records' exit statuses (labdesk-records(1), EXIT STATUS), named
// once for the front end that ends the run, and the status a problem with
// one of its files gives the run.
#pragma once

#include "records_tool/reading/problems.h"

namespace labdesk::records_tool {

inline constexpr int kWhole = 0;
inline constexpr int kTorn = 1;
inline constexpr int kTrouble = 2;  // a usage error, or a file that cannot be read

// A torn tail makes the run's status kTorn; a file read once under two names,
// or a copy counted once, leaves it whole; any other problem is trouble.
inline int status_of(const FileProblem& problem) {
  switch (problem.kind) {
    case FileProblem::torn:
      return kTorn;
    case FileProblem::same_file:
    case FileProblem::copy:
      return kWhole;
    case FileProblem::unreadable:
    case FileProblem::not_a_data_file:
      break;
  }
  return kTrouble;
}

}  // namespace labdesk::records_tool
