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
#include "records_tool/rendering/file_labels.h"
#include "records_tool/rendering/page.h"
#include "records_tool/rendering/report.h"

namespace labdesk::records_tool {
namespace {

// Each bar chart of `page` as drawn: its title, its size and its viewBox's,
// and each bar's place and size and the place of the figure printed beside
// it, with that figure read as a whole number (10.50 as 1050).
struct DrawnBar {
  std::int64_t x, y, width, height, figure_x, figure;
};
struct Chart {
  std::string title;
  std::int64_t width, height, view_width, view_height;
  std::vector<DrawnBar> bars;
};
// (Read by finding its pieces, not with <regex>, which g++ 12 with the
// sanitizers warns of inside std::function.)
std::vector<Chart> charts_of(const std::string& page) {
  std::vector<Chart> charts;
  const std::string caption = "<figure><figcaption>", bar = "<rect x=", fill = " fill=\"#4a7ab5\"/><text ";
  // The digits after the first `key` from `at` on, up to a blank, a quote or a tag.
  auto number = [&](std::size_t at, const std::string& key) {
    at = page.find(key, at);
    std::string digits;
    for (at = at == std::string::npos ? page.size() : at + key.size();
         at < page.size() && page[at] != '<' && page[at] != ' ' && page[at] != '"'; ++at) {
      if (page[at] >= '0' && page[at] <= '9') digits += page[at];
    }
    return digits.empty() ? std::int64_t{-1} : std::stoll(digits);
  };
  for (std::size_t at = page.find(caption); at != std::string::npos; at = page.find(caption, at + 1)) {
    const std::size_t title = at + caption.size(), svg = page.find("<svg", at);
    const std::size_t view = page.find("viewBox=\"0 0 ", svg);
    Chart chart{page.substr(title, page.find('<', title) - title), number(svg, " width="),
                number(svg, " height="), number(view, "0 0 "), number(view + 13, " "), {}};
    const std::size_t figure_end = page.find("</figure>", at);
    for (std::size_t b = page.find(bar, at); b < figure_end; b = page.find(bar, b + 1)) {
      const std::size_t text = page.find(fill, b) + fill.size();
      chart.bars.push_back({number(b, bar), number(b, " y="), number(b, " width="), number(b, " height="),
                            number(text, "x="), number(text, ">")});
    }
    charts.push_back(std::move(chart));
  }
  return charts;
}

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
                 labelled(files_of({"<b>mon&.txt", "tue'\".txt"}, {std::nullopt, std::nullopt})),
                 {}, "now");
  });
  EXPECT_NE(page.find("<p>From <code>&lt;b&gt;mon&amp;.txt</code>, <code>tue&#39;&quot;.txt"
                      "</code>."),
            std::string::npos);
  EXPECT_EQ(page.find("<b>mon"), std::string::npos);
  // The most money draws the full bar, as long as the longest of every
  // chart; the other is drawn in proportion: a quarter of it.
  const std::vector<Chart> charts = charts_of(page);
  ASSERT_EQ(charts.size(), 3u);
  const Chart& money = charts[0];
  ASSERT_EQ(money.title, "Money per day");
  ASSERT_EQ(money.bars.size(), 2u);
  const DrawnBar &mon = money.bars[0], &tue = money.bars[1];
  EXPECT_EQ(mon.figure, 1000);
  EXPECT_EQ(tue.figure, 250);
  EXPECT_GT(tue.width, 0);
  EXPECT_EQ(mon.width, 4 * tue.width);
  for (const Chart& chart : charts) {
    SCOPED_TRACE(chart.title);
    std::int64_t longest = 0;
    for (const DrawnBar& b : chart.bars) longest = std::max(longest, b.width);
    EXPECT_EQ(longest, mon.width);
  }
  // The bars begin at one x, past the longer label (11 columns, of more than
  // half the font's size each), each below the other, and each figure a like
  // few pixels right of its own bar.
  EXPECT_EQ(mon.x, tue.x);
  EXPECT_GT(2 * mon.x, 11 * kChartFontPx);
  EXPECT_GE(tue.y, mon.y + mon.height);
  const std::int64_t gap = mon.figure_x - (mon.x + mon.width);
  EXPECT_GT(gap, 0);
  EXPECT_LT(gap, kChartFontPx);
  EXPECT_EQ(tue.figure_x - (tue.x + tue.width), gap);
  EXPECT_NE(page.find("<td class=n id=total-money>\xC2\xA5"
                      "12.50</td>"),
            std::string::npos);
  // Charts drawn at 14px, so that shrunk to a phone's 390px their labels stay
  // above 11px, and scaled: their viewBox their own size, with room for the
  // rows and for the widest figure (six columns) beside the longest bar.
  EXPECT_NE(page.find("<svg role=img style=\"font-size:14px\" width="), std::string::npos);
  EXPECT_EQ(money.view_width, money.width);
  EXPECT_EQ(money.view_height, money.height);
  EXPECT_GE(money.height, tue.y + tue.height);
  EXPECT_GT(2 * (money.width - mon.figure_x), 6 * kChartFontPx);
  // Tables whose heads come again on every printed page, in a box of their
  // own that scrolls.
  EXPECT_NE(page.find("<div class=wide><table id=days>\n<thead><tr>"), std::string::npos);
  EXPECT_NE(page.find("thead{display:table-header-group}"), std::string::npos);
}

TEST(Report, AnOddStayCountsInNoBar) {
  // The widest span two typed times make is an odd stay: it counts in no
  // sum, so its day draws no bar, and the other day's minute is the widest.
  GbkToUtf8 gbk;
  Texts texts(Encoding::automatic, gbk);
  // The money per day of two days named `mon` and `tue`: the odd stay, and
  // Bo's `minutes`.
  auto money_per_day = [&](std::int32_t minutes, std::vector<std::string> names) {
    StayBook book;
    book.start_file(0);
    book.add(record_of({"A1", "CS1", "Zoe", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}));
    book.start_file(1);
    book.add(record_of({"B2", "EE2", "Bo", 0, 0, 0, minutes}));
    const std::vector<Chart> charts = charts_of(printed([&](Output& out) {
      write_report(out, texts, whole_account(book),
                   labelled(files_of(std::move(names), {std::nullopt, std::nullopt})), {}, "now");
    }));
    return charts.empty() ? Chart{} : charts[0];
  };
  const Chart money = money_per_day(1, {"mon", "tue"});
  ASSERT_EQ(money.title, "Money per day");
  ASSERT_EQ(money.bars.size(), 2u);
  EXPECT_EQ(money.bars[0].figure, 0);
  EXPECT_EQ(money.bars[0].width, 0);
  EXPECT_EQ(money.bars[1].figure, 10);
  EXPECT_GT(money.bars[1].width, 0);
  EXPECT_EQ(money.bars[1].figure_x - (money.bars[1].x + money.bars[1].width),
            money.bars[0].figure_x - money.bars[0].x);  // each figure as far from its bar's end
  // The longest bar is as long whatever its figure: that of ten times more.
  const Chart more = money_per_day(10, {"mon", "tue"});
  ASSERT_EQ(more.bars.size(), 2u);
  EXPECT_EQ(more.bars[1].figure, 100);
  EXPECT_EQ(more.bars[1].width, money.bars[1].width);
  // Short labels still get room: shorter ones still do not move the bars.
  const Chart shorter = money_per_day(1, {"mo", "tu"});
  ASSERT_EQ(shorter.bars.size(), 2u);
  EXPECT_EQ(shorter.bars[0].x, money.bars[0].x);
  EXPECT_GT(2 * money.bars[0].x, 3 * kChartFontPx);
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
      write_report(out, texts, whole_account(book), labelled(files_of({"mon.txt"}, {std::nullopt})),
                   {}, "now");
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
    write_report(
        out, texts, whole_account(book),
        labelled(files_of({"mon", "tue", "wed"}, {std::nullopt, std::nullopt, std::nullopt})), {},
        "now");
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
    for (const DrawnBar& bar : charts[c].bars) {
      widths.push_back(bar.width);
      shown.push_back(bar.figure);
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
    write_report(out, texts, whole_account(book), labelled(files_of({"mon.txt"}, {std::nullopt})),
                 {}, "now");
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
    write_report(out, texts, whole_account(book), labelled(files_of({"mon.txt"}, {std::nullopt})),
                 {}, "now");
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
