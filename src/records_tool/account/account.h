// The account of one run: the stays of every file read, the problems of
// each file, and what the renderings show of them (the sums per scope, the
// busy hours, what needs the owner's attention), each worked out once.
#pragma once

#include <cstddef>
#include <vector>

#include "records_tool/account/hours.h"
#include "records_tool/account/stays.h"
#include "records_tool/reading/problems.h"

namespace labdesk::records_tool {

struct Account {
  std::vector<Stay> stays;
  std::vector<FileProblem> problems;
  // Those a rendering asks for; left empty otherwise.
  Summary summary;
  std::vector<Hours> hours;
  std::vector<Attention> attention;
};

// What of the account a rendering needs beyond its stays.
enum Needs : unsigned {
  kStaysOnly = 0,
  kSums = 1,
  kHours = 2,
  kAttention = 4,
};

// The account of what `book` holds of `files` files.
Account account_of(StayBook& book, std::vector<FileProblem> problems, std::size_t files,
                   unsigned needs);

}  // namespace labdesk::records_tool
