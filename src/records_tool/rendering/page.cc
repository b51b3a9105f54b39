#include "records_tool/rendering/page.h"

#include <algorithm>

#include "records/charge.h"
#include "records_tool/rendering/layout.h"

namespace labdesk::records_tool {

// The bytes of UTF-8 characters outside ASCII fall to the default and pass unchanged. Text that is
// already escaped must not come here, or its & would be escaped again.
void put_escaped(Output& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out.put("&amp;");
        break;
      case '<':
        out.put("&lt;");
        break;
      case '>':
        out.put("&gt;");
        break;
      case '"':
        out.put("&quot;");
        break;
      case '\'':
        out.put("&#39;");
        break;
      default:
        out.put(c);
    }
  }
}

// Counts in units of the last decimal: 7 over 2 to one decimal is 70 / 2 + 0.5, cut to 35, which
// splits into "3" and "5". A divisor of zero or less counts as 1, so an average over no days does
// not divide by zero.
std::string quotient_text(std::int64_t value, std::int64_t divisor, int decimals) {
  std::int64_t scale = 1;
  for (int k = 0; k < decimals; ++k) scale *= 10;
  if (divisor <= 0) divisor = 1;
  const auto scaled =
      static_cast<std::int64_t>(static_cast<long double>(value) * scale / divisor + 0.5L);
  std::string text(Decimal(scaled / scale).text());
  if (decimals > 0) {
    // Adding the scale keeps the leading zeros: a rest of 5 in 100 becomes 105, and so "05".
    std::string fraction(Decimal(scaled % scale + scale).text());  // "1" then the digits
    text += '.';
    text += fraction.substr(1);
  }
  return text;
}

std::string money_text(std::int64_t minutes) { return kYuan + std::string(Amount(minutes).text()); }

std::vector<PageColumn> with_totals(std::initializer_list<PageColumn> before,
                                    std::initializer_list<PageColumn> after) {
  std::vector<PageColumn> columns(before);
  // The money right after what the row is of, so that a phone shows both
  // before the box scrolls; then the counts.
  columns.push_back({column::amount.head, true});
  for (const Column* column : kTotalsColumns) {
    if (column != &column::amount) columns.push_back({column->head, true});
  }
  columns.insert(columns.end(), after);
  return columns;
}

// The id and the class are written raw and without quotes, so each must be a plain word. The body
// stays open for rows until close_table.
void Html::open_table(std::string_view id, std::span<const PageColumn> columns,
                      std::string_view css_class) {
  raw("<div class=wide><table");
  if (!id.empty()) {
    raw(" id=");
    raw(id);
  }
  if (!css_class.empty()) {
    raw(" class=");
    raw(css_class);
  }
  raw(">\n<thead><tr>");
  for (const PageColumn& column : columns) {
    raw(column.numeric ? "<th class=n>" : "<th>");
    text(column.head);
    raw("</th>");
  }
  raw("</tr></thead>\n<tbody>\n");
}

// Ten columns at 14px give 10 * 14 * 6 / 10 + 12 = 96, within the limits of 60 and 280.
std::int64_t label_width(std::size_t columns, int font_px) {
  // A column of text is about 0.6 of the font's size, and room.
  return std::clamp<std::int64_t>(static_cast<std::int64_t>(columns) * font_px * 6 / 10 + 12, 60,
                                  font_px * 20);
}

void bar_chart(Html& html, std::string_view title, const std::vector<Bar>& bars) {
  // As narrow as its labels allow, so that on a phone it shrinks the least:
  // at 390px a chart of ten-column labels keeps its 14px labels above 12px.
  constexpr int kWidth = 240, kRow = 24;
  std::int64_t most = 1;
  std::size_t widest = 0, widest_value = 0;
  for (const Bar& bar : bars) {
    most = std::max(most, bar.value);
    widest = std::max(widest, utf8_columns(bar.label));
    widest_value = std::max(widest_value, utf8_columns(bar.shown));
  }
  const std::int64_t kLabel = label_width(widest, kChartFontPx);
  // Room for the widest value beside the longest bar (6px from it), at 0.6 of
  // the font's size a column and 2px more: 80 unless a value needs more.
  const std::int64_t kValue = std::max<std::int64_t>(
      80, (static_cast<std::int64_t>(widest_value) * kChartFontPx * 6 + 9) / 10 + 8);
  const std::int64_t chart_width = kLabel + kWidth + kValue;
  html.raw("<figure><figcaption>");
  html.text(title);
  const std::int64_t height = static_cast<std::int64_t>(bars.size()) * kRow + 4;
  html.raw("</figcaption><svg role=img style=\"font-size:");
  html.number(kChartFontPx);
  html.raw("px\" width=");
  html.number(chart_width);
  html.raw(" height=");
  html.number(height);
  html.raw(" viewBox=\"0 0 ");
  html.number(chart_width);
  html.raw(" ");
  html.number(height);
  html.raw("\" xmlns=\"http://www.w3.org/2000/svg\">\n");
  std::int64_t y = 2;
  for (const Bar& bar : bars) {
    // In proportion to the greatest, without a product that could overflow.
    const std::int64_t width =
        bar.value <= 0 ? 0
        : most <= INT64_MAX / kWidth
            ? std::max<std::int64_t>(1, bar.value * kWidth / most)
            : std::clamp<std::int64_t>(bar.value / (most / kWidth), 1, kWidth);
    html.raw("<text x=0 y=");
    html.number(y + 17);
    html.raw(">");
    html.text(bar.label);
    html.raw("</text><rect x=");
    html.number(kLabel);
    html.raw(" y=");
    html.number(y + 3);
    html.raw(" width=");
    html.number(width);
    html.raw(" height=18 fill=\"#4a7ab5\"/><text x=");
    html.number(kLabel + width + 6);
    html.raw(" y=");
    html.number(y + 17);
    html.raw(">");
    html.text(bar.shown);
    html.raw("</text>\n");
    y += kRow;
  }
  html.raw("</svg></figure>\n");
}

}  // namespace labdesk::records_tool
