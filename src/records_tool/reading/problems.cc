/*
 * Words a FileProblem twice: said() for when it is met, listed() for the later list of what needs
 * attention. Both switch on kind, so a new kind needs a case in each.
 */
#include "records_tool/reading/problems.h"

#include "platform/files.h"

namespace labdesk::records_tool {

namespace {

std::string torn_piece(const FileProblem& p) {
  return "a torn piece of " + std::to_string(p.size) + " bytes at offset " +
         std::to_string(p.offset);
}

}  // namespace

std::string FileProblem::said(const char* left_as) const {
  switch (kind) {
    case unreadable:
      return platform::error_text(error);
    case not_a_data_file:
      return "not a data file of the desk (record " + std::to_string(record) + " at offset " +
             std::to_string(offset) + ")";
    case torn:
      return torn_piece(*this) + " " + left_as;
    case same_file:
      return "the same file as " + earlier + "; read once";
    // A copy reads the same in both places. Its wording runs straight on from the file's name,
    // which is why after_name() gives it a bare space and no colon.
    case copy:
      return listed();
  }
  return {};
}

std::string FileProblem::listed() const {
  switch (kind) {
    case unreadable:
      return std::string("could not be read: ") + platform::error_text(error);
    case not_a_data_file:
      return "not a data file of the desk: left out";
    case torn:
      return torn_piece(*this) + " was left out";
    case same_file:
      return "the same file as " + earlier + ": read once";
    case copy:
      return "holds the same records as " + earlier + " (a copy): counted once";
  }
  // Reached only if kind holds none of the enumerators.
  return {};
}

}  // namespace labdesk::records_tool
