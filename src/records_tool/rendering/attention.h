// What needs the owner's attention, said in words: the files that could not
// be read whole, and the stays the file cannot tell for certain (odd and
// inherited ends, ends taken for a later stay, stays billed twice, likely
// one visit). --check prints it as text, the report at its top.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "records_tool/account/account.h"
#include "records_tool/reading/texts.h"

namespace labdesk::records_tool {

// What the page and the workbook say when no line needs attention.
inline constexpr char kNothingNeedsAttention[] =
    "Nothing: every file was read whole, and every stay is plain.";

// One line each, UTF-8, with the student and the times named; the files'
// problems first. `files` names each file, as given or by its label.
std::vector<std::string> attention_lines(const std::vector<FileProblem>& problems,
                                         const Account& account, Texts& texts,
                                         const std::vector<std::string>& files);

// What is said of a file whose texts' encoding was a guess `guessed` times,
// after its name: read the way `lean` says (automatic: by default, UTF-8).
std::string guessed_said(std::size_t guessed, Encoding lean);

}  // namespace labdesk::records_tool
