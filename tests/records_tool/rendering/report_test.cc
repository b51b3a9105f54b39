// Tests of labdesk-records: The report page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records_tool/account/account.h"
#include "records_tool/helpers.h"
#include "records_tool/rendering/report.h"

namespace labdesk::records_tool {
namespace {

TEST(Report, EscapesFileNamesAndDrawsBarsFromTheSums) {
  GbkToUtf8 gbk;
  Texts texts(Encoding::automatic, gbk);
  StayBook book;
  book.start_file(0);
  book.add(record_of({"A1", "CS1", "Zoe", 8, 0, 9, 40}));  // 100 minutes
  book.start_file(1);
  book.add(record_of({"B2", "EE2", "Bo", 10, 0, 10, 25}));  // 25 minutes
  const std::string page = printed([&](Output& out) {
    write_report(out, texts, whole_account(book),
                 files_of({"<b>mon&.txt", "tue'\".txt"}, {std::nullopt, std::nullopt}), {}, "now");
  });
  EXPECT_NE(page.find("<p>From <code>&lt;b&gt;mon&amp;.txt</code>, <code>tue&#39;&quot;.txt"
                      "</code>."),
            std::string::npos);
  EXPECT_EQ(page.find("<b>mon"), std::string::npos);
  // The labels take 0.6 of the 14px font a column and 12 (the longer name
  // has 11 columns: 104); the widest bar is 240 wide; the other is drawn in
  // proportion, with its figure beside it.
  EXPECT_NE(
      page.find("<rect x=104 y=5 width=240 height=18 fill=\"#4a7ab5\"/><text x=350 y=19>\xC2\xA5"
                "10.00</text>"),
      std::string::npos);
  EXPECT_NE(
      page.find("<rect x=104 y=29 width=60 height=18 fill=\"#4a7ab5\"/><text x=170 y=43>\xC2\xA5"
                "2.50</text>"),
      std::string::npos);
  EXPECT_NE(page.find("<td class=n id=total-money>\xC2\xA5"
                      "12.50</td>"),
            std::string::npos);
  // Charts that scale to a phone's width, and tables whose heads come again
  // on every printed page, in a box of their own that scrolls.
  EXPECT_NE(page.find("width=424 height=52 viewBox=\"0 0 424 52\""), std::string::npos);
  EXPECT_NE(page.find("<div class=wide><table id=days>\n<thead><tr>"), std::string::npos);
  EXPECT_NE(page.find("thead{display:table-header-group}"), std::string::npos);
}

TEST(Report, AnOddStayCountsInNoBar) {
  // The widest span two typed times make is an odd stay: it counts in no
  // sum, so its day draws no bar, and the other day's minute is the widest.
  GbkToUtf8 gbk;
  Texts texts(Encoding::automatic, gbk);
  StayBook book;
  book.start_file(0);
  book.add(record_of({"A1", "CS1", "Zoe", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}));
  book.start_file(1);
  book.add(record_of({"B2", "EE2", "Bo", 0, 0, 0, 1}));
  const std::string page = printed([&](Output& out) {
    write_report(out, texts, whole_account(book), files_of({"mon", "tue"}, {std::nullopt, std::nullopt}),
                 {}, "now");
  });
  // Short labels still get 60.
  EXPECT_NE(page.find("width=0 height=18 fill=\"#4a7ab5\"/><text x=66 y=19>\xC2\xA5"
                      "0.00</text>"),
            std::string::npos);
  EXPECT_NE(page.find("width=240 height=18 fill=\"#4a7ab5\"/><text x=306 y=43>\xC2\xA5"
                      "0.10</text>"),
            std::string::npos);
}

TEST(Report, AlongAccountListsNoStayOneByOneAndSaysWhereTheyAre) {
  GbkToUtf8 gbk;
  Texts texts(Encoding::automatic, gbk);
  auto page_of = [&](std::size_t stays) {
    StayBook book;
    book.start_file(0);
    for (std::size_t k = 0; k < stays; ++k) {
      // Appended rather than "S" + ...: g++ 12 at -O2 takes that operator+ for
      // an overlapping memcpy (-Wrestrict, a known false alarm).
      std::string no = "S";
      no += std::to_string(k);
      // The even ones billed, the odd ones with no saved bill.
      // A class each of the first 600, then one class for the rest.
      std::string klass = "C";
      klass += std::to_string(std::min<std::size_t>(k, 600));
      book.add(record_of({no.c_str(), klass.c_str(), "Ann", 8, 0, k % 2 == 0 ? 9 : 0, 0}));
    }
    return printed([&](Output& out) {
      write_report(out, texts, whole_account(book), files_of({"mon.txt"}, {std::nullopt}), {}, "now");
    });
  };
  const std::string listed = page_of(kEveryStayMost);
  EXPECT_NE(listed.find("<table id=every-stay>"), std::string::npos);
  EXPECT_NE(listed.find("<td>S1999</td>"), std::string::npos);
  const std::string light = page_of(kEveryStayMost + 1);
  EXPECT_EQ(light.find("<table id=every-stay>"), std::string::npos);
  EXPECT_NE(light.find("The 2001 stays are too many to list on one page"), std::string::npos);
  EXPECT_NE(light.find("<code>labdesk-records --stays</code> lists every stay"), std::string::npos);
  // Of the 1,000 with no saved bill, 500 are listed, and the rest are said.
  EXPECT_NE(light.find("<td>S999</td>"), std::string::npos);
  EXPECT_EQ(light.find("<td>S1001</td>"), std::string::npos);
  EXPECT_NE(light.find("<p>500 more are not shown here."), std::string::npos);
  // 601 classes: the 500 with the most money.
  EXPECT_NE(light.find("<p>101 more are not shown here. <code>labdesk-records --summary=class"),
            std::string::npos);
  EXPECT_NE(light.find("<td>C600</td>"), std::string::npos);  // the most money: 1,401 stays

  EXPECT_LT(light.size(), listed.size() / 2);
}

// Each bar chart of `page` as its title and its bars: each bar's width and
// the figure printed beside it, read as a whole number (10.50 as 1050).
struct Chart {
  std::string title;
  std::vector<std::pair<std::int64_t, std::int64_t>> bars;  // width, figure
};
// (Read by finding its pieces, not with <regex>, which g++ 12 with the
// sanitizers warns of inside std::function.)
std::vector<Chart> charts_of(const std::string& page) {
  std::vector<Chart> charts;
  const std::string caption = "<figure><figcaption>", bar = "<rect x=", fill = " fill=\"#4a7ab5\"/><text ";
  auto digits_at = [&](std::size_t at) {
    std::string digits;
    for (; at < page.size() && page[at] != '<' && page[at] != ' '; ++at) {
      if (page[at] >= '0' && page[at] <= '9') digits += page[at];
    }
    return digits.empty() ? std::int64_t{-1} : std::stoll(digits);
  };
  for (std::size_t at = page.find(caption); at != std::string::npos; at = page.find(caption, at + 1)) {
    const std::size_t title = at + caption.size();
    Chart chart{page.substr(title, page.find('<', title) - title), {}};
    const std::size_t figure_end = page.find("</figure>", at);
    for (std::size_t b = page.find(bar, at); b < figure_end; b = page.find(bar, b + 1)) {
      const std::size_t width = page.find(" width=", b) + 7;
      const std::size_t figure = page.find('>', page.find(fill, b) + fill.size()) + 1;
      chart.bars.emplace_back(digits_at(width), digits_at(figure));
    }
    charts.push_back(std::move(chart));
  }
  return charts;
}

TEST(Report, EachBarIsDrawnFromTheFigureBesideIt) {
  // Days and classes whose minutes, money, stays and bills all differ in
  // their order, so that a bar drawn from any other figure is drawn wrong.
  GbkToUtf8 gbk;
  Texts texts(Encoding::automatic, gbk);
  StayBook book;
  book.start_file(0);  // 120 minutes in one bill, and three stays with none
  book.add(record_of({"A1", "CS1", "Zoe", 8, 0, 10, 0}));
  for (const char* no : {"A2", "A3", "A4"}) book.add(record_of({no, "EE2", "Bo", 9, 0}));
  book.start_file(1);  // 30 minutes in three bills
  for (const char* no : {"B1", "B2", "B3"}) book.add(record_of({no, "EE2", "Cy", 9, 0, 9, 10}));
  book.start_file(2);  // 75 minutes in two bills
  book.add(record_of({"C1", "ME3", "Di", 9, 0, 10, 0}));
  book.add(record_of({"C2", "CS1", "Di", 9, 0, 9, 15}));
  const std::string page = printed([&](Output& out) {
    write_report(out, texts, whole_account(book),
                 files_of({"mon", "tue", "wed"}, {std::nullopt, std::nullopt, std::nullopt}), {}, "now");
  });
  const std::vector<Chart> charts = charts_of(page);
  std::vector<std::string> titles;
  for (const Chart& chart : charts) titles.push_back(chart.title);
  ASSERT_EQ(titles, (std::vector<std::string>{"Money per day", "Minutes per day", "Money per class"}));
  const std::vector<std::vector<std::int64_t>> figures = {
      {1200, 300, 750}, {120, 30, 75}, {1350, 600, 300}};  // CS1 135 minutes, ME3 60, EE2 30
  for (std::size_t c = 0; c < charts.size(); ++c) {
    SCOPED_TRACE(charts[c].title);
    std::vector<std::int64_t> shown, widths, expected;
    for (const auto& [width, figure] : charts[c].bars) {
      widths.push_back(width);
      shown.push_back(figure);
    }
    EXPECT_EQ(shown, figures[c]);
    // Each figure in proportion to its own, against the greatest one's bar.
    const std::int64_t most = *std::max_element(shown.begin(), shown.end());
    const std::int64_t widest = *std::max_element(widths.begin(), widths.end());
    for (std::int64_t figure : shown) expected.push_back(figure * widest / most);
    EXPECT_EQ(widths, expected);
  }
}

TEST(Report, AGridOfNoHoursSaysSo) {
  GbkToUtf8 gbk;
  Texts texts(Encoding::automatic, gbk);
  StayBook book;
  book.start_file(0);
  book.add(record_of({"A1", "CS1", "Zoe", 25, 0, 26, 0}));  // odd: its hours are not known
  const std::string page = printed([&](Output& out) {
    write_report(out, texts, whole_account(book), files_of({"mon.txt"}, {std::nullopt}), {}, "now");
  });
  EXPECT_NE(page.find("<p>No stay shows its hours.</p>"), std::string::npos);
  EXPECT_EQ(page.find("Average day</text>"), std::string::npos);
}

// ---- The limits ------------------------------------------------------------------
// The page's lists and charts at their limit, just below it and just above it.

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
