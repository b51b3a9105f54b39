// What needs the owner's attention, said in words: the files that could not
// be read whole, and the stays the file cannot tell for certain (odd and
// inherited ends, ends taken for a later stay, stays billed twice, likely
// one visit). --check prints it as text, the report at its top.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "records_tool/account/stays.h"
#include "records_tool/reading/texts.h"

namespace labdesk::records_tool {

// A file read in part or not at all, in words: "a torn piece of 30 bytes at
// offset 84 was left out".
struct FileProblem {
  std::size_t file;  // its number among the files
  std::string what;
};

// One line each, UTF-8, with the student and the times named; the files'
// problems first. `files` names each file, as given or by its label.
std::vector<std::string> attention_lines(const std::vector<FileProblem>& problems,
                                         const std::vector<Stay>& stays, Texts& texts,
                                         const std::vector<std::string>& files);

}  // namespace labdesk::records_tool
