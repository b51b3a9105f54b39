// How the owner's page is written: every text escaped, tables in boxes of
// their own that scroll on a narrow screen, and bar charts in SVG that scale
// to the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/streams.h"
#include "records/charge.h"
#include "records/decimal.h"
#include "records_tool/reading/texts.h"

namespace labdesk::records_tool {

inline constexpr const char* kYuan = kYuanSign;

// Writes `text` with & < > " and ' as HTML's entities.
void put_escaped(Output& out, std::string_view text);

// `value / divisor` to `decimals` places, rounded half up; "0" of nothing.
std::string quotient_text(std::int64_t value, std::int64_t divisor, int decimals);

// A charge for `minutes` with its unit: "¥12.50".
std::string money_text(std::int64_t minutes);

// A column of a table on the page: its head, and whether it holds numbers.
struct PageColumn {
  std::string_view head;
  bool numeric = false;
};

// `before`, the columns of a set of stays' totals, then `after`.
std::vector<PageColumn> with_totals(std::initializer_list<PageColumn> before,
                                    std::initializer_list<PageColumn> after = {});

// The page as it is written: markup as given, every other text escaped.
class Html {
 public:
  Html(Output& out, Texts& texts) : out_(out), texts_(texts) {}

  void raw(std::string_view markup) { out_.put(markup); }
  void text(std::string_view utf8) { put_escaped(out_, utf8); }
  void number(std::int64_t value) { out_.put(Decimal(value).text()); }
  void cell(std::string_view utf8, bool numeric = false) {
    raw(numeric ? "<td class=n>" : "<td>");
    text(utf8);
    raw("</td>");
  }
  // A table in a box of its own that scrolls on a narrow screen.
  void open_table(std::string_view id, std::span<const PageColumn> columns,
                  std::string_view css_class = {});
  void close_table() { raw("</tbody></table></div>\n"); }
  Texts& texts() { return texts_; }

 private:
  Output& out_;
  Texts& texts_;
};

// A bar for each label, as wide as its value is of the greatest.
struct Bar {
  std::string label;  // UTF-8
  std::int64_t value;
  std::string shown;  // the value as written beside the bar
};

// The size of a bar chart's texts, before the chart is scaled to the page.
inline constexpr int kChartFontPx = 14;

// The width of a chart's labels for `columns` of text at `font_px`.
std::int64_t label_width(std::size_t columns, int font_px);

// A figure captioned `title`: a row for each bar, its label, the bar and its
// figure.
void bar_chart(Html& html, std::string_view title, const std::vector<Bar>& bars);

}  // namespace labdesk::records_tool
