// Tests of labdesk-records: what is said of a file's problems, and the
// status each gives the run.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "records_tool/exit_status.h"
#include "records_tool/rendering/problem_text.h"

namespace labdesk::records_tool {
namespace {

TEST(ProblemText, EachFileProblemInItsTwoWordings) {
  const FileProblem torn{FileProblem::torn, 0, 0, 0, 84, 30};
  EXPECT_EQ(said_of(torn), "a torn piece of 30 bytes at offset 84 is left out");
  EXPECT_EQ(said_of(torn, "is not listed"), "a torn piece of 30 bytes at offset 84 is not listed");
  EXPECT_EQ(listed_of(torn), "a torn piece of 30 bytes at offset 84 was left out");
  EXPECT_EQ(status_of(torn), kTorn);
  const FileProblem foreign{FileProblem::not_a_data_file, 1, 0, 3, 168};
  EXPECT_EQ(said_of(foreign), "not a data file of the desk (record 3 at offset 168)");
  EXPECT_EQ(listed_of(foreign), "not a data file of the desk: left out");
  EXPECT_EQ(status_of(foreign), kTrouble);
  // On standard error after the file's name; in the attention list, said why.
  const FileProblem gone{FileProblem::unreadable, 2, ENOENT};
  EXPECT_EQ(said_of(gone), "No such file or directory");
  EXPECT_EQ(listed_of(gone), "could not be read: No such file or directory");
  EXPECT_EQ(status_of(gone), kTrouble);
}

}  // namespace
}  // namespace labdesk::records_tool
