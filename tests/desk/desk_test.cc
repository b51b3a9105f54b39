// The real menu loop driven in process, as a fuzzer drives it: a scripted
// session in, the transcript out, the exit status back.

#include <gtest/gtest.h>

#include <string>

#include "captured_output.h"
#include "console/console.h"
#include "desk/desk.h"
#include "records/table.h"
#include "scratch_dir.h"

namespace labdesk {
namespace {

class MenuLoop : public InScratchDir {
 protected:
  struct Run {
    int status;
    std::string out;
    std::string err;
  };

  static Run run(std::string_view script) {
    CapturedOutput out, err;
    Console con(script, out.fd(), err.fd());
    int status = run_desk(con);
    return {status, out.text(), err.text()};
  }
};

TEST_F(MenuLoop, ReturnsZeroWhenTheSystemIsClosed) {
  Run r = run("8\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(
      r.out.ends_with("\fYou are going to exit the system\nPress any key to continue . . .\n\f"));
  EXPECT_EQ(r.err, "");
}

TEST_F(MenuLoop, ReturnsOneWhenTheInputEndsInsideAnOperation) {
  Run r = run("1\nA1 CS1");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.ends_with("please type stu NAME:\n"));
  EXPECT_NE(r.err.find("input ended"), std::string::npos);
  EXPECT_EQ(i, 0);  // the half-entered student was not counted
}

TEST_F(MenuLoop, StartsEachSessionWithAnEmptyTable) {
  Run first = run("1 A1 CS1 Zoe 8:30\n2 A1\n");
  ASSERT_EQ(first.status, 0);
  ASSERT_NE(first.out.find("The NO IS:A1\n"), std::string::npos);

  Run second = run("2 A1\n");
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out.find("The NO IS:A1"), std::string::npos);
  EXPECT_NE(second.out.find("please inpu No:Can not find this person\n"), std::string::npos);
}

}  // namespace
}  // namespace labdesk
