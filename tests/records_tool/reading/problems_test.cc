// Tests of labdesk-records: what is said of a file's problems.

#include <gtest/gtest.h>

#include <string>

#include "records_tool/reading/problems.h"

namespace labdesk::records_tool {
namespace {

TEST(Reading, EachFileProblemInItsTwoWordings) {
  const FileProblem torn{FileProblem::torn, 0, 0, 0, 84, 30};
  EXPECT_EQ(torn.said(), "a torn piece of 30 bytes at offset 84 is left out");
  EXPECT_EQ(torn.said("is not listed"), "a torn piece of 30 bytes at offset 84 is not listed");
  EXPECT_EQ(torn.listed(), "a torn piece of 30 bytes at offset 84 was left out");
  EXPECT_EQ(torn.status(), kTorn);
  const FileProblem foreign{FileProblem::not_a_data_file, 1, 0, 3, 168};
  EXPECT_EQ(foreign.said(), "not a data file of the desk (record 3 at offset 168)");
  EXPECT_EQ(foreign.listed(), "not a data file of the desk: left out");
  EXPECT_EQ(foreign.status(), kTrouble);
  // On standard error after the file's name; in the attention list, said why.
  const FileProblem gone{FileProblem::unreadable, 2, ENOENT};
  EXPECT_EQ(gone.said(), "No such file or directory");
  EXPECT_EQ(gone.listed(), "could not be read: No such file or directory");
  EXPECT_EQ(gone.status(), kTrouble);
}

}  // namespace
}  // namespace labdesk::records_tool
