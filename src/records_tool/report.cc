/*
 * Writes the account as one HTML page that needs no other file: the style stands in its head and
 * the charts are inline SVG. Before any markup goes out, write_report takes the sums from
 * summarize, which fill the totals and four lists of bars, and works out the days covered. The
 * page is then put out from top to bottom: sources, attention, totals, charts, and the stays in
 * two tables. The helpers share one Html, which sends fixed markup out as it is and escapes other
 * text.
 */
#include "records_tool/report.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "records/charge.h"
#include "records/decimal.h"
#include "records_tool/layout.h"
#include "records_tool/rows.h"

namespace labdesk::records_tool {

namespace {

constexpr char kYuan[] = "\xC2\xA5";  // U+00A5, the yuan sign

// The class names n, odd, totals and wide are the ones the markup below uses, so a rename has to
// be made in both. It goes out unescaped inside the style element.
constexpr std::string_view kStyle =
    // Chinese names need a CJK font where the system's own has none.
    "body{font:14px/1.4 system-ui,'Noto Sans CJK SC','Source Han Sans SC','WenQuanYi Micro Hei',"
    "'Microsoft YaHei','PingFang SC',SimSun,sans-serif;margin:2em;color:#222}"
    "h1{font-size:1.5em}h2{font-size:1.15em;margin-top:2em;border-bottom:1px solid #ccc}"
    "table{border-collapse:collapse;margin:.5em 0}"
    "th,td{padding:.2em .7em;border-bottom:1px solid #e4e4e4;text-align:left}"
    "td.n,th.n{text-align:right;font-variant-numeric:tabular-nums}"
    ".totals td{font-size:1.2em}.odd{color:#a40}"
    // Charts scale down to a phone; wide tables scroll in their own box.
    "svg{display:block;margin:.5em 0;max-width:100%;height:auto}"
    "svg text{font:12px system-ui,'Noto Sans CJK SC','Microsoft YaHei',sans-serif}"
    ".wide{overflow-x:auto}"
    "@media (max-width:600px){body{margin:.7em}}"
    // On paper: a caption stays with its chart, a table's heads come again on
    // every page, and no row is split.
    "@media print{body{margin:0}h2{break-after:avoid}figure{break-inside:avoid}"
    "thead{display:table-header-group}tr{break-inside:avoid}.wide{overflow:visible}}";

// Every text taken from a file goes through here.
void put_escaped(Output& out, std::string_view text) {
  // Works byte by byte, which is right for UTF-8: the bytes of a character beyond ASCII are all
  // 0x80 or more and match no case. One pass means that an & put out here is not escaped again:
  // "a<b" becomes "a&lt;b".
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

// Holds references only, so the output and the texts must outlive it. The split to keep is raw()
// for markup written in this code and text() for everything else; a file's text given to raw()
// could break the page.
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
  // The heads of a table; a column aligned right is one of numbers.
  void heads(Columns columns) {
    raw("<tr>");
    for (const Column* column : columns) {
      raw(column->align == Align::right ? "<th class=n>" : "<th>");
      text(column->head);
      raw("</th>");
    }
    raw("</tr>\n");
  }
  // Writes the cells without their tr, as the caller opens the row and may give it a class. It
  // stops at the shorter of the two lists, and takes alignment from the column, as heads() does,
  // so that figures stand under their heads.
  void row(Columns columns, std::span<const Cell> cells) {
    for (std::size_t k = 0; k < columns.size() && k < cells.size(); ++k) {
      cell(cells[k].text, columns[k]->align == Align::right);
    }
  }
  Texts& texts() { return texts_; }

 private:
  Output& out_;
  Texts& texts_;
};

// A bar for each label, as wide as its value is of the greatest.
struct Bar {
  std::string label;  // UTF-8
  // Sets only the bar's length; what the reader sees as the figure is `shown`, so the two may be
  // in different units.
  std::int64_t value;
  std::string shown;  // the value as written beside the bar
};

void bar_chart(Html& html, std::string_view title, const std::vector<Bar>& bars) {
  // The label has 170 units and the longest bar 400, so its figure starts at 170 + 400 + 6 = 576,
  // which leaves 104 of the 680 for it.
  constexpr int kLabel = 170, kWidth = 400, kRow = 22;
  // Starts at 1, not 0, so that a chart of zeros does not divide by zero below.
  std::int64_t most = 1;
  for (const Bar& bar : bars) most = std::max(most, bar.value);
  html.raw("<figure><figcaption>");
  html.text(title);
  // A row of 22 for each bar, and 2 above and below them all: three bars make 70.
  const std::int64_t height = static_cast<std::int64_t>(bars.size()) * kRow + 4;
  html.raw("</figcaption><svg role=img width=680 height=");
  html.number(height);
  html.raw(" viewBox=\"0 0 680 ");
  html.number(height);
  html.raw("\" xmlns=\"http://www.w3.org/2000/svg\">\n");
  std::int64_t y = 2;
  // With a greatest value of 120, a value of 30 gets 30 * 400 / 120 = 100 units. A small value
  // above zero still gets 1, so that it can be seen. For huge values the divisor is rounded down,
  // which could give more than 400; the clamp stops that.
  for (const Bar& bar : bars) {
    // In proportion to the greatest, without a product that could overflow.
    const std::int64_t width =
        bar.value <= 0 ? 0
        : most <= INT64_MAX / kWidth
            ? std::max<std::int64_t>(1, bar.value * kWidth / most)
            : std::clamp<std::int64_t>(bar.value / (most / kWidth), 1, kWidth);
    html.raw("<text x=0 y=");
    html.number(y + 15);
    html.raw(">");
    html.text(bar.label);
    html.raw("</text><rect x=");
    html.number(kLabel);
    html.raw(" y=");
    html.number(y + 3);
    html.raw(" width=");
    html.number(width);
    html.raw(" height=16 fill=\"#4a7ab5\"/><text x=");
    html.number(kLabel + width + 6);
    html.raw(" y=");
    html.number(y + 15);
    html.raw(">");
    html.text(bar.shown);
    html.raw("</text>\n");
    y += kRow;
  }
  html.raw("</svg></figure>\n");
}

// How many billed stays were in the room at some time in each hour of the
// day. Stays whose times no clock shows are left out.
std::vector<std::int64_t> students_per_hour(const std::vector<Stay>& stays) {
  std::vector<std::int64_t> per_hour(24, 0);
  for (const Stay& stay : stays) {
    // Only a billed stay has an end to count up to.
    if (!stay.billed() || stay.oddities().any()) continue;
    const std::int64_t begin = std::int64_t{stay.begin_hour()} * 60 + stay.begin_minute();
    const std::int64_t end = std::int64_t{stay.end_hour} * 60 + stay.end_minute;
    // A stay from 9:50 to 11:00 counts in hours 9 and 10 but not in 11, as its end has to lie
    // after the hour's start. One that begins and ends at 9:00 counts in hour 9 alone.
    for (int hour = 0; hour < 24; ++hour) {
      // In the room during [hour:00, hour+1:00): a stay of no minutes counts
      // in the hour it began.
      if (begin < (hour + 1) * 60 && (end > hour * 60 || (end == begin && begin >= hour * 60))) {
        ++per_hour[static_cast<std::size_t>(hour)];
      }
    }
  }
  return per_hour;
}

void hour_chart(Html& html, const std::vector<std::int64_t>& per_hour) {
  // 24 columns of 26 take 624 of the 640 units. The bars stand on the line at 20 + 140 = 160, with
  // the hours written below it.
  constexpr int kColumn = 26, kHeight = 140, kTop = 20;  // room above for the counts
  std::int64_t most = 1;
  for (std::int64_t n : per_hour) most = std::max(most, n);
  html.raw(
      "<figure><figcaption>Students in the room, by hour of the day (billed stays)"
      "</figcaption><svg role=img width=640 height=190 viewBox=\"0 0 640 190\" "
      "xmlns=\"http://www.w3.org/2000/svg\">\n");
  for (int hour = 0; hour < 24; ++hour) {
    const std::int64_t n = per_hour[static_cast<std::size_t>(hour)];
    // SVG's y grows downwards, so a bar starts at the base line less its height: 3 of a greatest 4
    // gives 105, drawn from y 55. A small count may round down to no height, but its number is
    // still written.
    const std::int64_t height = n * kHeight / most;
    html.raw("<rect x=");
    html.number(hour * kColumn + 2);
    html.raw(" y=");
    html.number(kTop + kHeight - height);
    html.raw(" width=22 height=");
    html.number(height);
    html.raw(" fill=\"#4a7ab5\"><title>");
    html.number(hour);
    html.raw(":00 ");
    html.number(n);
    html.raw("</title></rect><text x=");
    html.number(hour * kColumn + 4);
    html.raw(" y=182>");
    html.number(hour);
    html.raw("</text>");
    if (n > 0) {
      html.raw("<text x=");
      html.number(hour * kColumn + 6);
      html.raw(" y=");
      html.number(kTop + kHeight - height - 4);
      html.raw(">");
      html.number(n);
      html.raw("</text>");
    }
    html.raw("\n");
  }
  html.raw("</svg></figure>\n");
}

void stay_table(Html& html, const std::vector<Stay>& stays, const std::vector<std::string>& files,
                bool unbilled_only) {
  html.raw("<div class=wide><table>\n<thead>");
  html.heads(kStayColumns);
  html.raw("</thead>\n");
  for (const Stay& stay : stays) {
    // The short table leaves out billed stays and those that are not counted; the full table shows
    // them all.
    if (unbilled_only && (stay.billed() || !stay.counted())) continue;
    // The stay's file number picks its name, so `files` must be in the order the stays were
    // numbered by.
    const StayRow row(html.texts(), Shown::as_stored, files[stay.file], stay);
    auto cells = row.cells();
    const Oddities& odd = row.oddities();
    Cell& status_cell = cells[std::size(kStayColumns) - 1];  // the status, the table's last
    std::string status(status_cell.text);
    if (odd.any()) status += " (odd: " + odd_text(odd) + ")";
    status_cell = Cell(status, 0);
    html.raw(odd.any() ? "<tr class=odd>" : "<tr>");
    html.row(kStayColumns, std::span<const Cell>(cells).first(std::size(kStayColumns)));
    html.raw("</tr>\n");
  }
  html.raw("</table></div>\n");
}

}  // namespace

// `files` and `days` go by the same index, and `days` may be shorter or hold empty texts where a
// day is not known. The texts are looked up while the page is written, so `texts` has to serve the
// stays until the end.
void write_report(Output& out, Texts& texts, const std::vector<Stay>& stays,
                  const std::vector<std::string>& files, const std::vector<std::string>& days,
                  const std::vector<std::string>& attention, std::string_view made) {
  // A day labels its file's bars, the file's name when its day is not known
  // or is another file's too.
  std::vector<std::string> labels(files);
  // If two files are both of one day, each keeps its file name, as two bars with the same label
  // could not be told apart.
  for (std::size_t k = 0; k < files.size() && k < days.size(); ++k) {
    if (!days[k].empty() && std::count(days.begin(), days.end(), days[k]) == 1) labels[k] = days[k];
  }
  Html html(out, texts);
  // The charts take the sums of the files and the classes; the students are
  // in the table of every stay.
  Totals total;
  std::vector<Bar> money_by_day, minutes_by_day, money_by_class, minutes_by_class;
  // The total is kept and gets no bar; sums of other scopes than file and class are dropped. The
  // bars stand in the order the sums come in.
  summarize(stays, labels, [&](const SummaryLine& sum) {
    if (sum.scope == Scope::total) total = sum.totals;
    if (sum.scope != Scope::file && sum.scope != Scope::klass) return;
    std::string label(SummaryRow(texts, Shown::as_stored, sum).subject().text);
    // Both bars are measured in minutes, so a money bar is as long as its minutes bar and only the
    // written figure differs. Amount turns the minutes into money.
    Bar money{label, sum.totals.minutes, kYuan + std::string(Amount(sum.totals.minutes).text())};
    Bar minutes{label, sum.totals.minutes, std::string(Decimal(sum.totals.minutes).text())};
    (sum.scope == Scope::file ? money_by_day : money_by_class).push_back(money);
    (sum.scope == Scope::file ? minutes_by_day : minutes_by_class).push_back(minutes);
  });

  // The days the account covers, as its title says them.
  std::string covered;
  std::vector<std::string> known;
  for (const std::string& day : days) {
    if (!day.empty()) known.push_back(day);
  }
  if (!known.empty()) {
    std::sort(known.begin(), known.end(), [](const std::string& a, const std::string& b) {
      // Compared whole, "Mon 2024-01-08" would come before "Tue 2024-01-02". Each known day must
      // have at least four characters, as substr throws on a shorter one.
      return a.substr(4) < b.substr(4);  // by the date after the weekday
    });
    // Several files of a single day give that day once, not a span from it to itself. With no day
    // known this stays empty, and the title and heading leave it out.
    covered = known.front() == known.back() ? known.front() : known.front() + " to " + known.back();
  }
  html.raw(
      "<!DOCTYPE html>\n<html lang=en><head><meta charset=utf-8>"
      "<meta name=viewport content=\"width=device-width\"><title>labdesk: the room's account");
  if (!covered.empty()) {
    html.raw(", ");
    html.text(covered);
  }
  html.raw("</title><style>");
  html.raw(kStyle);
  html.raw("</style></head><body>\n<h1 id=title>The room's account");
  if (!covered.empty()) {
    html.raw(", ");
    html.text(covered);
  }
  html.raw("</h1>\n<p id=made>Made ");
  html.text(made);
  html.raw(". Money is in yuan (");
  html.text(kYuan);
  html.raw(").</p>\n<p>From ");
  for (std::size_t k = 0; k < files.size(); ++k) {
    if (k > 0) html.raw(", ");
    html.raw("<code>");
    html.text(files[k]);
    html.raw("</code>");
    // The index is tested first, as there may be fewer days than files.
    if (k < days.size() && !days[k].empty()) {
      html.raw(" (");
      html.text(days[k]);
      html.raw(")");
    }
  }
  html.raw(". A stay is one student's visit; the desk may have saved it several times.</p>\n");

  html.raw("<h2>What needs your attention</h2>\n");
  if (attention.empty()) {
    html.raw("<p id=attention>Nothing: every file was read whole, and every stay is plain.</p>\n");
  } else {
    html.raw("<ul id=attention>\n");
    for (const std::string& line : attention) {
      html.raw("<li>");
      html.text(line);
      html.raw("</li>\n");
    }
    html.raw("</ul>\n");
  }

  html.raw("<h2>Totals</h2>\n<table class=totals id=totals>\n");
  // Static, because the constexpr list below holds its address, which must be a constant. The
  // cells after the heads are written by hand, so their order has to follow that list.
  static constexpr Column kMoney{"Money", "money", Align::right, 0};
  static constexpr const Column* kTotalColumns[] = {&column::stays, &column::billed,
                                                    &column::unbilled, &column::minutes, &kMoney};
  html.heads(kTotalColumns);
  html.raw("<tr>");
  html.raw("<td class=n id=total-stays>");
  html.number(total.stays);
  html.raw("</td><td class=n id=total-billed>");
  html.number(total.billed);
  html.raw("</td><td class=n id=total-unbilled>");
  html.number(total.unbilled);
  html.raw("</td><td class=n id=total-minutes>");
  html.number(total.minutes);
  html.raw("</td><td class=n id=total-money>");
  html.text(kYuan);
  html.text(Amount(total.minutes).text());
  html.raw("</td></tr>\n</table>\n");

  html.raw("<h2>Per day</h2>\n");
  bar_chart(html, "Money per day (one file a day)", money_by_day);
  bar_chart(html, "Minutes per day", minutes_by_day);
  html.raw("<h2>Per class</h2>\n");
  bar_chart(html, "Money per class", money_by_class);
  bar_chart(html, "Minutes per class", minutes_by_class);
  html.raw("<h2>Hours of the day</h2>\n");
  // Counts from the stays themselves, not from the sums above, which hold no times of day.
  hour_chart(html, students_per_hour(stays));

  html.raw(
      "<h2>Stays with no saved bill</h2>\n<p>No bill was saved for these: the student left "
      "without one, is still in the room, or was billed after the records were last saved "
      "(choice 7), which leaves no trace in the file. ");
  html.number(total.unbilled);
  html.raw(" in all.</p>\n");
  stay_table(html, stays, files, true);
  html.raw("<h2>Every stay</h2>\n");
  stay_table(html, stays, files, false);
  html.raw("</body></html>\n");
}

}  // namespace labdesk::records_tool
