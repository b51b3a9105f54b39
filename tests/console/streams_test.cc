// Output, the buffered writer every program prints through: what it tells of
// a failed write.

#include "console/streams.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "captured_output.h"
#include "faults.h"

namespace labdesk {
namespace {

TEST(Output, KeepsTheFirstWriteErrorWhateverLaterWritesDo) {
  // Standard output that failed once is told at the end, even when the
  // device takes later writes again.
  CapturedOutput captured;
  Output out(captured.fd());
  faults::fill_disk_after(0, ENOSPC);
  out.put("lost");
  out.flush();
  faults::clear();
  out.put("written");
  out.flush();
  EXPECT_EQ(out.error(), ENOSPC);
}

}  // namespace
}  // namespace labdesk
