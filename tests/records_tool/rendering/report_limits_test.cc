// Tests of labdesk-records: the page's lists and charts at their limit, just
// below it and just above it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "records_tool/account/account.h"
#include "records_tool/helpers.h"
#include "records_tool/rendering/report.h"

namespace labdesk::records_tool {
namespace {

// How often `what` is in the page's table `id`.
std::size_t in_table(const std::string& page, const std::string& id, const std::string& what) {
  const std::size_t begin = page.find("<table id=" + id + ">");
  if (begin == std::string::npos) return 0;
  const std::size_t end = page.find("</table>", begin);
  std::size_t found = 0;
  for (std::size_t at = page.find(what, begin); at < end; at = page.find(what, at + 1)) ++found;
  return found;
}

// The rows of the page's table `id`, but for its heads and its sums.
std::size_t rows_of(const std::string& page, const std::string& id) {
  return in_table(page, id, "<tr><td") + in_table(page, id, "<tr class=odd><td");
}

// The page of `count` students, each of a class of their own, each in the
// room with no bill saved, then another of the class with an end before
// the begin.
std::string page_of(std::size_t count) {
  GbkToUtf8 gbk;
  Texts texts(Encoding::automatic, gbk);
  StayBook book;
  book.start_file(0);
  for (std::size_t k = 0; k < count; ++k) {
    std::string no = "S", klass = "C", late = "L";
    no += std::to_string(k);
    klass += std::to_string(k);
    late += std::to_string(k);
    book.add(record_of({no.c_str(), klass.c_str(), "Ann", 8, 0, 0, 0}));
    book.add(record_of({late.c_str(), klass.c_str(), "Bo", 9, 0, 8, 30}));
  }
  return printed([&](Output& out) {
    write_report(out, texts, whole_account(book), files_of({"mon.txt"}, {std::nullopt}), {}, "now");
  });
}

TEST(ReportLimits, EachListStopsAt500AndSaysHowManyMore) {
  for (const std::size_t count : {kListMost - 1, kListMost, kListMost + 1}) {
    SCOPED_TRACE(count);
    const std::string page = page_of(count);
    const std::size_t listed = std::min(count, kListMost);
    EXPECT_EQ(rows_of(page, "classes"), listed);
    EXPECT_EQ(rows_of(page, "unbilled"), listed);
    EXPECT_EQ(rows_of(page, "unbilled-students"), listed);
    // Each of the three, past its limit, says how many more there are.
    std::size_t said = 0, one_more = 0;
    for (std::size_t at = page.find(" more are not shown here."); at != std::string::npos;
         at = page.find(" more are not shown here.", at + 1)) {
      ++said;
      one_more += page.compare(at - 4, 5, "<p>1 ") == 0 ? 1 : 0;
    }
    EXPECT_EQ(said, count > kListMost ? 3u : 0u);
    EXPECT_EQ(one_more, said);
    // Every stay is still listed one by one.
    EXPECT_EQ(rows_of(page, "every-stay"), 2 * count);
  }
}

TEST(ReportLimits, TheClassesChartDrawsTheFirst25) {
  for (const std::size_t count : {std::size_t{24}, std::size_t{25}, std::size_t{26}}) {
    SCOPED_TRACE(count);
    const std::string page = page_of(count);
    const bool past = count > 25;
    const std::string title = past
                                  ? "<figcaption>Money per class, the 25 with the most</figcaption>"
                                  : "<figcaption>Money per class</figcaption>";
    const std::size_t begin = page.find(title);
    ASSERT_NE(begin, std::string::npos);
    const std::size_t end = page.find("</figure>", begin);
    std::size_t bars = 0;
    for (std::size_t at = page.find("<rect x=", begin); at < end;
         at = page.find("<rect x=", at + 1))
      ++bars;
    EXPECT_EQ(bars, std::min<std::size_t>(count, 25));
  }
}

}  // namespace
}  // namespace labdesk::records_tool
