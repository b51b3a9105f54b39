/*
 * Words a FileProblem by its kind, each case reading just the fields that kind needs; the two
 * forms share the torn piece's opening and the whole sentence for a copy.
 */
#include "records_tool/rendering/problem_text.h"

#include "platform/files.h"

namespace labdesk::records_tool {

namespace {

// Has no verb, so that each caller ends it in its own tense: 12 bytes at offset 480 give "a torn
// piece of 12 bytes at offset 480", then " is left out" or " was left out".
std::string torn_piece(const FileProblem& p) {
  return "a torn piece of " + std::to_string(p.size) + " bytes at offset " +
         std::to_string(p.offset);
}

}  // namespace

// `left_as` matters for a torn piece alone, and must not be null there.
std::string said_of(const FileProblem& p, const char* left_as) {
  switch (p.kind) {
    case FileProblem::unreadable:
      return platform::error_text(p.error);
    case FileProblem::not_a_data_file:
      return "not a data file of the desk (record " + std::to_string(p.record) + " at offset " +
             std::to_string(p.offset) + ")";
    case FileProblem::torn:
      return torn_piece(p) + " " + left_as;
    case FileProblem::same_file:
      return "the same file as " + p.earlier + "; read once";
    case FileProblem::copy:
      return listed_of(p);
  }
  // Reached only by a kind outside the five above.
  return {};
}

std::string listed_of(const FileProblem& p) {
  switch (p.kind) {
    case FileProblem::unreadable:
      return std::string("could not be read: ") + platform::error_text(p.error);
    case FileProblem::not_a_data_file:
      return "not a data file of the desk: left out";
    case FileProblem::torn:
      return torn_piece(p) + " was left out";
    case FileProblem::same_file:
      return "the same file as " + p.earlier + ": read once";
    case FileProblem::copy:
      return "holds the same records as " + p.earlier + " (a copy): counted once";
  }
  return {};
}

}  // namespace labdesk::records_tool
