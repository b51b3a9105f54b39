#include "records_tool/rendering/report.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "records/charge.h"
#include "records/decimal.h"
#include "records_tool/account/hours.h"
#include "records_tool/account/periods.h"
#include "records_tool/rendering/attention.h"
#include "records_tool/rendering/file_labels.h"
#include "records_tool/rendering/layout.h"
#include "records_tool/rendering/page.h"
#include "records_tool/rendering/page_limits.h"
#include "records_tool/rendering/rows.h"
#include "records_tool/rendering/tables.h"

namespace labdesk::records_tool {

namespace {

// The most bars in the chart of classes. The chart's title in class_section spells out 25, so the
// two must change together.
constexpr std::size_t kBarsMost = 25;

// The class names here are those the functions below write: odd, sum, totals, wide, hours-across
// and hours-down. The media rules come after the plain ones because, at equal weight, the later
// rule wins: that is how a narrow screen turns hours-down on again. hour_grid reckons its label
// width with the 12px that svg text gets here, while bar_chart sets its own size.
constexpr std::string_view kStyle =
    // Chinese names need a CJK font where the system's own has none.
    "body{font:14px/1.4 system-ui,'Noto Sans CJK SC','Source Han Sans SC','WenQuanYi Micro Hei',"
    "'Microsoft YaHei','PingFang SC',SimSun,sans-serif;margin:2em;color:#222}"
    "h1{font-size:1.5em}h2{font-size:1.15em;margin-top:2em;border-bottom:1px solid #ccc}"
    "table{border-collapse:collapse;margin:.5em 0}"
    "th,td{padding:.2em .7em;border-bottom:1px solid #e4e4e4;text-align:left}"
    "td.n,th.n{text-align:right;font-variant-numeric:tabular-nums}"
    "td,th{white-space:nowrap}"
    ".odd{color:#a40}.sum td{font-weight:bold;background:#f4f4f4}"
    "figure{margin:1em 0}figcaption{font-weight:bold;margin-bottom:.3em}"
    // Charts scale down to a phone; wide tables scroll in their own box.
    "svg{display:block;margin:.5em 0;max-width:100%;height:auto}"
    "svg{font:12px system-ui,'Noto Sans CJK SC','Microsoft YaHei',sans-serif}"
    ".wide{overflow-x:auto;max-width:100%}"
    // A narrow screen gets the hours' grid with the hours down.
    ".hours-down{display:none}"
    "@media (max-width:600px){body{margin:.7em}th,td{padding:.2em .4em}"
    ".hours-across{display:none}.hours-down{display:block}}"
    "@media (min-width:601px){.totals td{font-size:1.2em}}"
    // On paper: a caption stays with its chart, a table's heads come again on
    // every page, and no row is split.
    "@media print{body{margin:0;font-size:11px}h2,h3,figcaption{break-after:avoid}"
    "figure{break-inside:avoid}thead{display:table-header-group}tr{break-inside:avoid}"
    // A table's heads keep with its first two rows.
    "tbody tr:nth-child(-n+2){break-before:avoid}"
    ".wide{overflow:visible}}";

// ---- The days ----------------------------------------------------------------

// One cell of the hours' grid: a day's (or the average day's) hour.
struct HourCell {
  // hour_grid turns the two into a percentage. For a day `of` is the greatest hour of all the
  // days, so that the shades of different days can be compared.
  std::int64_t shade, of;  // shaded by `shade` of `of`
  std::string shown;       // the count written in it, or nothing
  // Written in orange behind `shown`, not added to it.
  std::int64_t apart;      // stays with no saved bill that came then
  // Becomes the cell's SVG title, which browsers show when the pointer rests on it.
  std::string title;
};

// The grid drawn one way: the days down and the hours across (`across`), or
// the hours down and the days across, for a narrow screen.
// One cell of the grid at (x, y): shaded from white to a blue light enough
// for dark figures on it, its count in it, and its title.
void hour_cell(Html& html, const HourCell& cell, std::int64_t x, std::int64_t y, int size) {
  const std::int64_t level = cell.of > 0 ? cell.shade * 100 / cell.of : 0;  // 0 to 100
  html.raw("<rect x=");
  html.number(x);
  html.raw(" y=");
  html.number(y);
  html.raw(" width=");
  html.number(size);
  html.raw(" height=22 fill=\"rgb(");
  html.number(255 - (255 - 120) * level / 100);
  html.raw(",");
  html.number(255 - (255 - 165) * level / 100);
  html.raw(",");
  html.number(255 - (255 - 220) * level / 100);
  html.raw(")\" stroke=\"#ddd\"><title>");
  html.text(cell.title);
  html.raw("</title></rect>");
  if (cell.shown.empty()) return;
  html.raw("<text x=");
  html.number(x + size / 2);
  html.raw(" y=");
  html.number(y + 16);
  html.raw(" text-anchor=middle style=\"font-size:11px\">");
  html.text(cell.shown);
  if (cell.apart > 0) {
    html.raw("<tspan fill=\"#a03c00\">+");
    html.number(cell.apart);
    html.raw("</tspan>");
  }
  html.raw("</text>");
}

// Where the grid's parts go: the hours across (`across`) or down.
struct GridPlaces {
  static constexpr int kCell = 38, kRow = 24, kGap = 8;
  bool across;
  std::int64_t days, hours, left, top, width, height;
  GridPlaces(const std::vector<std::string>& labels, std::int64_t hour_count, bool is_across)
      : across(is_across), days(static_cast<std::int64_t>(labels.size())), hours(hour_count) {
    std::size_t widest = 0;
    for (const std::string& label : labels) widest = std::max(widest, utf8_columns(label));
    const std::int64_t label = label_width(widest, 12);
    // Across: a column of labels, then the hours; down: a column of hours, then the days.
    left = across ? label : 44;
    top = across ? 20 : label;
    width = across ? left + hours * kCell + 4 : left + days * kCell + kGap + 4;
    height = across ? top + days * kRow + kGap + 8 : top + hours * kRow + 8;
  }
  // The average day, the last, stands apart by a gap.
  std::int64_t day_at(std::int64_t k) const {
    return k * (across ? kRow : kCell) + (k + 1 == days ? kGap : 0);
  }
};

// A day's label: across, at the start of its row; down, upwards above its column.
void day_label(Html& html, const GridPlaces& at, std::int64_t k, const std::string& label) {
  if (at.across) {
    html.raw("<text x=0 y=");
    html.number(at.top + at.day_at(k) + 16);
  } else {
    html.raw("<text transform=\"translate(");
    html.number(at.left + at.day_at(k) + GridPlaces::kCell / 2 + 4);
    html.raw(" ");
    html.number(at.top - 6);
    html.raw(") rotate(-90)\"");
  }
  html.raw(k + 1 == at.days ? " font-weight=bold" : "");
  html.raw(">");
  html.text(label);
  html.raw("</text>");
}

void hour_grid(Html& html, const std::vector<std::string>& labels,
               const std::vector<std::vector<HourCell>>& cells, int first, bool across) {
  const GridPlaces at(labels, static_cast<std::int64_t>(cells.front().size()), across);
  constexpr int kCell = GridPlaces::kCell, kRow = GridPlaces::kRow;
  // On a narrow screen the grid shrinks to two thirds at most, then scrolls in its box.
  html.raw(across ? "<div class=\"wide hours-across\">" : "<div class=\"wide hours-down\">");
  html.raw("<svg role=img width=");
  html.number(at.width);
  html.raw(" height=");
  html.number(at.height);
  html.raw(" style=\"min-width:");
  html.number(at.width * 2 / 3);
  html.raw("px\" viewBox=\"0 0 ");
  html.number(at.width);
  html.raw(" ");
  html.number(at.height);
  html.raw("\" xmlns=\"http://www.w3.org/2000/svg\">\n<text x=0 y=14>Hour</text>");
  for (std::int64_t h = 0; h < at.hours; ++h) {
    html.raw("<text x=");
    html.number(across ? at.left + h * kCell + kCell / 2 : 0);
    html.raw(" y=");
    html.number(across ? 14 : at.top + h * kRow + 16);
    html.raw(across ? " text-anchor=middle>" : ">");
    html.number(first + h);
    html.raw("</text>");
  }
  html.raw("\n");
  for (std::int64_t k = 0; k < at.days; ++k) {
    day_label(html, at, k, labels[static_cast<std::size_t>(k)]);
    for (std::int64_t h = 0; h < at.hours; ++h) {
      hour_cell(html, cells[static_cast<std::size_t>(k)][static_cast<std::size_t>(h)],
                across ? at.left + h * kCell : at.left + at.day_at(k),
                across ? at.top + at.day_at(k) : at.top + h * kRow, kCell - 2);
    }
    html.raw("\n");
  }
  html.raw("</svg></div>\n");
}

// A grid's cells, drawn from a table of the busy hours: its rows' labels
// (the average day's last) and each row's hours.
struct GridCells {
  std::vector<std::string> labels;
  std::vector<std::vector<HourCell>> cells;
};

// The cell of a day's hour: shaded by the students in the room in that
// hour from billed stays and those of unbilled stays that came then, of `most`.
HourCell day_hour(const Value& value, std::string_view label, int hour, std::int64_t most) {
  const std::int64_t billed = value.number, apart = value.whole;
  std::string title = std::string(label) + ", " + hour_text(hour) + ": " +
                      std::string(Decimal(billed).text()) + " billed in the room";
  if (apart > 0) title += ", " + std::string(Decimal(apart).text()) + " unbilled came";
  return {billed + apart, most,
          billed > 0 || apart > 0 ? std::string(Decimal(billed).text()) : "", apart, title};
}

// The cell of an hour on an average day, over `value.whole` days, shaded
// by its tenths of `most` (`by_tenths`) or by its sum of `most` a day; a
// weekday's says over how many days.
HourCell mean_hour(const Value& value, std::string_view label, int hour, std::int64_t most,
                   bool by_tenths, bool of_weekday) {
  const std::int64_t sum = value.number, days = std::max<std::int64_t>(value.whole, 1);
  const std::string shown = quotient_text(sum, days, 1);
  std::string title = std::string(label) + ", " + hour_text(hour) + ": " + shown;
  if (of_weekday) {
    title += " on average over " + std::string(Decimal(days).text()) + (days == 1 ? " day" : " days");
  }
  return {by_tenths ? sum * 10 / days : sum, by_tenths ? most : most * value.whole,
          sum > 0 ? shown : "", 0, title};
}

// What a grid shades by: the most students in a day's hour, or in tenths
// the most on a weekday's average day (at least 1).
std::int64_t grid_most(const SumTable& table, bool by_weekday) {
  std::int64_t most = 1;
  for (std::size_t k = 0; k < table.size(); ++k) {
    const Row& row = table.row(k);
    for (std::size_t c = 1; c < row.cells.size(); ++c) {
      const Value& value = row.cells[c];
      most = std::max(most, by_weekday ? value.number * 10 / std::max<std::int64_t>(value.whole, 1)
                                       : value.number + value.whole);
    }
  }
  return most;
}

GridCells grid_cells(const SumTable& table, bool by_weekday) {
  const std::int64_t most = grid_most(table, by_weekday);
  table.measure(false);
  GridCells grid;
  char room[kWrittenRoom];
  for (std::size_t k = 0; k <= table.size(); ++k) {
    const Row& row = k < table.size() ? table.row(k) : table.average();
    if (!table.fits(row)) break;
    const std::string label(written(row, row.cells[0], *table.columns()[0], Writes::page, room).text);
    std::vector<HourCell>& cells = grid.cells.emplace_back();
    for (std::size_t c = 1; c < row.cells.size(); ++c) {
      const int hour = hour_of(*table.columns()[c]);
      cells.push_back(row.cells[c].form == Value::mean
                          ? mean_hour(row.cells[c], label, hour, most, by_weekday,
                                      by_weekday && k < table.size())
                          : day_hour(row.cells[c], label, hour, most));
    }
    grid.labels.push_back(label);
  }
  return grid;
}

// The grid of `files` (a run's, or one room's of several), in a figure of
// its own: `id` names it, `room` (when given) says whose it is. Each cell
// the students in the room in that hour of that day from billed stays, with
// those whose stay has no saved bill counted apart in the hour they came;
// the hours from the first with anyone to the last; and the average day
// beneath. A run too long for a row a day has each weekday's average day
// instead. The page holds it twice, the hours across and the hours down,
// and the screen's width picks one.
void heat_map(Html& html, const Files& files, const std::vector<Hours>& hours,
              std::string_view id = "hours", std::string_view room = {}) {
  const bool by_weekday = days_spanned(files) > kDaysShownOneByOne;
  const SumTable table = by_weekday ? weekday_hours_table(files, hours) : day_hours_table(files, hours);
  html.raw("<figure id=");
  html.raw(id);
  html.raw("><figcaption>Students in ");
  if (room.empty()) {
    html.raw("the room");
  } else {
    html.text(room);
  }
  html.raw(by_weekday ? ", by weekday and hour, on average</figcaption>\n"
                      : ", by day and hour</figcaption>\n");
  if (table.columns().size() < 2) {
    html.raw("<p>No stay shows its hours.</p></figure>\n");
    return;
  }
  const GridCells grid = grid_cells(table, by_weekday);
  const int first = hour_of(*table.columns()[1]);
  hour_grid(html, grid.labels, grid.cells, first, true);
  hour_grid(html, grid.labels, grid.cells, first, false);
  html.raw(by_weekday
               ? "<p>Each cell: students in the room in that hour on an average day of that weekday "
                 "over the days read, from billed stays; students with no saved bill count in the "
                 "hour they came.</p></figure>\n"
               : "<p>Each cell: students in the room in that hour, from billed stays. In "
                 "<span style=\"color:#a03c00\">orange after a +</span>: students of unbilled stays "
                 "who came in that hour; when they left is not known.</p></figure>\n");
}

// ---- The account's tables --------------------------------------------------------

// Where the page puts a table's columns: the money no later than the stays
// (right after what a row is of), so that a phone shows both before the box
// scrolls; the rest in the table's order.
std::vector<std::size_t> page_order(const SumTable& table) {
  std::vector<std::size_t> order;
  const auto& columns = table.columns();
  const auto money = std::find(columns.begin(), columns.end(), &column::amount);
  const auto stays = std::find(columns.begin(), columns.end(), &column::stays);
  for (std::size_t k = 0; k < columns.size(); ++k) {
    const auto at = columns.begin() + static_cast<std::ptrdiff_t>(k);
    if (at == stays && money != columns.end() && money > stays) {
      order.push_back(static_cast<std::size_t>(money - columns.begin()));
    }
    if (at != money || money < stays) order.push_back(k);
  }
  return order;
}

// One row of a table on the page, in the page's order of its columns.
// A row's empty cell is a figure's column's, but for the average day's,
// which are blanks (`blanks`).
void page_row(Html& html, const SumTable& table, const Row& row,
              const std::vector<std::size_t>& order, bool blanks = false) {
  char room[kWrittenRoom];
  for (std::size_t k : order) {
    const Column& column = *table.columns()[k];
    html.cell(written(row, row.cells[k], column, Writes::page, room).text,
              column.align() == Align::right && !(blanks && row.cells[k].empty));
  }
}

// A table's row of sums (its total, or its average day), the row `id`.
void page_sum_row(Html& html, const SumTable& table, const Row& row,
                  const std::vector<std::size_t>& order, std::string_view id) {
  html.raw("<tr class=sum id=");
  html.raw(id);
  html.raw(">");
  page_row(html, table, row, order, &row == &table.average());
  html.raw("</tr>\n");
}

// One of the account's tables: its heads, its first `most` rows, and its
// total when it shows one, the row `total_id` (and its average day, if any,
// the row `average_id`); it stops at a row short of a cell.
void page_table(Html& html, std::string_view id, const SumTable& table,
                std::size_t most = SIZE_MAX, std::string_view total_id = {},
                std::string_view average_id = {}) {
  table.measure(false);
  const std::vector<std::size_t> order = page_order(table);
  std::vector<PageColumn> heads;
  for (std::size_t k : order) {
    heads.push_back({table.columns()[k]->head, table.columns()[k]->align() == Align::right});
  }
  html.open_table(id, heads);
  bool fits = true;
  for (std::size_t k = 0; k < table.size() && k < most && fits; ++k) {
    const Row& row = table.row(k);
    fits = table.fits(row);
    if (!fits) break;
    html.raw("<tr>");
    page_row(html, table, row, order);
    html.raw("</tr>\n");
  }
  if (fits && table.total_shown() && table.fits(table.total())) {
    page_sum_row(html, table, table.total(), order, total_id);
    if (table.fits(table.average())) page_sum_row(html, table, table.average(), order, average_id);
  }
  html.close_table();
}

// A bar for each of the first `most` rows of `table`: its key (the first
// column) and its cell of `of`.
std::vector<Bar> bars_of(const SumTable& table, const Column& of, std::size_t most = SIZE_MAX) {
  std::vector<Bar> bars;
  const auto& columns = table.columns();
  const auto at = std::find(columns.begin(), columns.end(), &of);
  if (at == columns.end()) return bars;
  const auto k = static_cast<std::size_t>(at - columns.begin());
  table.measure(false);
  char room[kWrittenRoom];
  for (std::size_t r = 0; r < table.size() && r < most; ++r) {
    const Row& row = table.row(r);
    if (!table.fits(row)) break;
    std::string label(written(row, row.cells[0], *columns[0], Writes::page, room).text);
    const std::string shown(written(row, row.cells[k], of, Writes::page, room).text);
    bars.push_back({std::move(label), row.cells[k].number, shown});
  }
  return bars;
}

// ---- The stays -----------------------------------------------------------------

// The page's columns of a stay, each found in kStayColumns.
// What a row is of (its day and its student) first, then its money, so that a
// phone shows both unscrolled; the rest after.
constexpr const Column* kPageStayColumns[] = {&column::file,  &column::no,    &column::name,
                                              &column::amount, &column::klass, &column::begin,
                                              &column::end,   &column::minutes, &column::status};
constexpr const Column* kPageUnbilledColumns[] = {&column::file,  &column::no,    &column::name,
                                                  &column::klass, &column::begin, &column::status};

std::vector<PageColumn> page_columns(Columns columns) {
  std::vector<PageColumn> page;
  for (const Column* column : columns) {
    page.push_back({column->head, column->align() == Align::right});
  }
  return page;
}

// Writes the cells that `columns` names, in that order, so the table must have been opened with
// page_columns of the same list. The file's label stands in for its name, as in a terminal table.
// Columns are told apart by address, so the list must point at the objects in namespace column,
// not at copies of them.
void stay_row(Html& html, const Files& files, const Stay& stay, Columns columns) {
  const StayRow row(html.texts(), Shown::as_stored,
                    {files.dates[stay.file], files.labels[stay.file]}, stay);
  const Oddities& odd = row.oddities();
  html.raw(odd.any() ? "<tr class=odd>" : "<tr>");
  for (const Column* column : columns) {
    // Copied to a string because the yuan sign and the note on oddities may be added to it.
    std::string text(row.cell(*column).text);
    // A stay without an amount keeps an empty cell instead of a yuan sign on its own.
    if (column == &column::amount && !text.empty()) text = kYuan + text;
    if (column == &column::status && odd.any()) text += " (odd: " + odd_text(odd) + ")";
    html.cell(text, column->align() == Align::right);
  }
  html.raw("</tr>\n");
}

// One file's sums beneath its stays, in the columns of the page's stays:
// what it is across the day, number and name, its money under theirs, its
// minutes under theirs.
void subtotal_row(Html& html, std::string_view label, const Totals& day) {
  html.raw("<tr class=sum><td colspan=3>");
  html.text(label);
  html.raw(": ");
  html.number(day.stays);
  html.raw(day.stays == 1 ? " stay, " : " stays, ");
  html.number(day.billed);
  html.raw(" billed</td>");
  html.cell(money_text(day.minutes), true);
  html.raw("<td colspan=3></td>");
  html.cell(Decimal(day.minutes).text(), true);
  html.raw("<td></td></tr>\n");
}

// Where every stay can be seen when the page does not list them all.
constexpr std::string_view kWhereEveryStayIs =
    "<code>labdesk-records --stays</code> lists every stay, <code>--stays --csv</code> "
    "gives them to a spreadsheet, and <code>--xlsx FILE</code> writes them to a workbook's "
    "Stays sheet.";

// ---- The students ----------------------------------------------------------------

// Says how many of a list were left out, and `where` they all are.
void more_than_shown(Html& html, std::size_t all, std::size_t shown,
                     std::string_view where = kWhereEveryStayIs) {
  // Also keeps the unsigned subtraction below from wrapping round. `where` is written as markup,
  // so it must be a text of the program's own.
  if (all <= shown) return;
  html.raw("<p>");
  html.number(static_cast<std::int64_t>(all - shown));
  html.raw(" more are not shown here. ");
  html.raw(where);
  html.raw("</p>\n");
}

// What the page is made of: the account and the files it is of.
struct Page {
  const std::vector<Stay>& stays;
  const Files& files;
  const Summary& summary;
  const std::vector<Hours>& hours;
  const Account& whole;
  const StudentsOfFiles of;  // to count the students of each sum
};

// The days the account covers, as its title says them ("2026-11-02 to
// 2026-11-06"); nothing when no day is known.
std::string covered_days(const Files& files) {
  std::optional<Day> earliest, latest;
  for (const std::optional<Day>& day : files.days) {
    if (!day) continue;
    if (!earliest || *day < *earliest) earliest = day;
    if (!latest || *day > *latest) latest = day;
  }
  if (!earliest) return {};
  std::string covered = day_text(*earliest);
  if (*latest != *earliest) covered += " to " + day_text(*latest);
  return covered;
}

// What the page is made from: each file, or a term's many by their count,
// days and rooms.
void sources_said(Html& html, const Files& files, const std::string& covered) {
  html.raw("<p>From ");
  if (files.size() > kDaysShownOneByOne) {
    // A term's files are too many to name: how many, of which days and rooms.
    html.number(static_cast<std::int64_t>(files.size()));
    html.raw(" files");
    if (!covered.empty()) {
      html.raw(" of the days from ");
      html.text(covered);
    }
    std::vector<std::string> rooms(files.rooms);
    std::sort(rooms.begin(), rooms.end());  // as the rooms' table has them
    rooms.erase(std::unique(rooms.begin(), rooms.end()), rooms.end());
    for (std::size_t k = 0; k < rooms.size(); ++k) {
      html.raw(k == 0 ? ", of the rooms " : k + 1 == rooms.size() ? " and " : ", ");
      html.raw("<code>");
      html.text(rooms[k]);
      html.raw("</code>");
    }
    html.raw(" (<code>labdesk-records --summary=day</code> names each)");
  }
  for (std::size_t k = 0; k < files.size() && files.size() <= kDaysShownOneByOne; ++k) {
    if (k > 0) html.raw(", ");
    html.raw("<code>");
    html.text(files.shown[k]);
    html.raw("</code>");
    if (files.days[k]) {
      html.raw(" (");
      html.text(day_text(*files.days[k]));
      html.raw(")");
    }
  }
  html.raw(". A stay is one student's visit; the desk may have saved it several times.</p>\n");
}

// The page's head, its title and what it is made from.
void title_section(Html& html, const Files& files, std::string_view made) {
  const std::string covered = covered_days(files);
  html.raw(
      "<!DOCTYPE html>\n<html lang=en><head><meta charset=utf-8>"
      "<meta name=viewport content=\"width=device-width\"><title>labdesk: the room's account");
  if (!covered.empty()) {
    html.raw(", ");
    html.text(covered);
  }
  // A saved page, or its printout, says when it was made.
  html.raw(" (made ");
  html.text(made);
  html.raw(")</title><style>");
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
  html.raw("), at ");
  html.raw(kRateText);
  html.raw(" a minute.</p>\n");
  sources_said(html, files, covered);
}

void attention_section(Html& html, const std::vector<std::string>& attention, std::size_t most) {
  html.raw("<h2>What needs your attention</h2>\n");
  if (attention.empty()) {
    html.raw("<p id=attention>");
    html.text(kNothingNeedsAttention);
    html.raw("</p>\n");
  } else {
    html.raw("<ul id=attention>\n");
    const std::size_t shown = std::min(attention.size(), most);
    for (std::size_t k = 0; k < shown; ++k) {
      html.raw("<li>");
      html.text(attention[k]);
      html.raw("</li>\n");
    }
    html.raw("</ul>\n");
    if (attention.size() > shown) {
      html.raw("<p>");
      html.number(static_cast<std::int64_t>(attention.size() - shown));
      html.raw(" more: <code>labdesk-records --check</code> says every one.</p>\n");
    }
  }
}

// Writes its cells by hand instead of through totals_cells, because each has an id of its own.
// They must keep to the order of with_totals: money, stays, billed, unbilled, minutes.
void totals_section(Html& html, const Totals& total) {
  html.raw("<h2>Totals</h2>\n");
  html.open_table("totals", with_totals({}), "totals");
  html.raw("<tr><td class=n id=total-money>");
  html.text(money_text(total.minutes));
  html.raw("</td><td class=n id=total-stays>");
  html.number(total.stays);
  html.raw("</td><td class=n id=total-billed>");
  html.number(total.billed);
  html.raw("</td><td class=n id=total-unbilled>");
  html.number(total.unbilled);
  html.raw("</td><td class=n id=total-minutes>");
  html.number(total.minutes);
  html.raw("</td></tr>\n");
  html.close_table();
}

// The weeks (or months) of a run too long to read day by day: a table and
// their bars, in place of the days'.
void period_section(Html& html, const Page& account, Period period) {
  const bool weeks = period == Period::week;
  const SumTable table = periods_table(period, account.summary, account.files, &account.of);
  html.raw(weeks ? "<h2>Per week</h2>\n" : "<h2>Per month</h2>\n");
  page_table(html, weeks ? "weeks" : "months", table, SIZE_MAX,
             weeks ? "weeks-total" : "months-total");
  html.raw(
      "<p>The days one by one: <code>labdesk-records --summary=day</code>, or the Days sheet "
      "of <code>--xlsx FILE</code>.</p>\n");
  bar_chart(html, weeks ? "Money per week" : "Money per month", bars_of(table, column::amount));
  bar_chart(html, weeks ? "Minutes per week" : "Minutes per month",
            bars_of(table, column::minutes));
}

// Beside the rooms' grid, each room's own, as a page of that room alone draws it.
void room_heat_maps(Html& html, const Page& account) {
  const Files& files = account.files;
  if (!files.of_rooms()) return;
  const RoomPlaces rooms = room_places(files);
  for (std::uint32_t r = 0; r < rooms.names.size(); ++r) {
    std::vector<std::string> names;
    std::vector<std::optional<Day>> days;
    std::vector<Hours> hours;
    for (std::size_t k = 0; k < files.size(); ++k) {
      if (rooms.of_file[k] != r) continue;
      names.push_back(files.names[k]);
      days.push_back(files.days[k]);
      hours.push_back(account.hours[k]);
    }
    heat_map(html, labelled(files_of(std::move(names), std::move(days))), hours,
             "hours-" + std::to_string(r + 1), rooms.names[r]);
  }
}

void day_section(Html& html, const Page& account) {
  const Files& files = account.files;
  const long spanned = days_spanned(files);
  if (spanned > kDaysShownOneByOne) {
    period_section(html, account, spanned > kWeeksShownOneByOne ? Period::month : Period::week);
    html.raw("<h2>Busy hours</h2>\n");
    heat_map(html, files, account.hours);
    room_heat_maps(html, account);
    return;
  }
  html.raw("<h2>Per day</h2>\n");
  const SumTable days = page_days_table(account.whole, files);
  page_table(html, "days", days, SIZE_MAX, "days-total", "days-average");
  html.raw(
      "<p>Last saved: when the desk last saved its table whole (choice 7), as far as the day's "
      "file tells: the latest time that save holds. An arrival saved alone (choice 6) saves no "
      "bill.</p>\n");
  bar_chart(html, "Money per day", bars_of(days, column::amount));
  bar_chart(html, "Minutes per day", bars_of(days, column::minutes));

  html.raw("<h2>Busy hours</h2>\n");
  heat_map(html, files, account.hours);
  room_heat_maps(html, account);
}

// A term of several rooms: each room's weeks, room by room (as
// --summary=room,week has them).
void room_weeks(Html& html, const Page& account) {
  html.raw("<h3>Each room by week</h3>\n");
  page_table(html, "room-weeks",
             scoped_table(SummaryScope::room, SummaryPeriod::week, html.texts(), account.summary,
                          account.files),
             SIZE_MAX, "room-weeks-total");
}

// A run of several rooms: what each took.
void room_section(Html& html, const Page& account) {
  if (!account.files.of_rooms()) return;
  html.raw("<h2>Per room</h2>\n");
  const SumTable table = periods_table(Period::room, account.summary, account.files, &account.of);
  page_table(html, "rooms", table);
  bar_chart(html, "Money per room", bars_of(table, column::amount));
  if (days_spanned(account.files) > kDaysShownOneByOne) room_weeks(html, account);
}

void class_section(Html& html, const Page& account) {
  const SumTable table = classes_table(html.texts(), account.summary);
  html.raw("<h2>Per class</h2>\n");
  page_table(html, "classes", table, kListMost);
  more_than_shown(html, table.size(), std::min(table.size(), kListMost),
                  "<code>labdesk-records --summary=class</code> lists every class, and "
                  "<code>--xlsx FILE</code> writes them to a workbook's Classes sheet.");
  bar_chart(html,
            table.size() > kBarsMost ? "Money per class, the 25 with the most"
                                          : "Money per class",
            bars_of(table, column::amount, kBarsMost));
}

void student_section(Html& html, const Page& account) {
  html.raw("<h2>Per student</h2>\n");
  html.raw("<h3>The most minutes, and so the most money</h3>\n");
  page_table(html, "top-students", top_students_table(html.texts(), account.whole));
  html.raw("<h3>Everyone with an unbilled stay</h3>\n");
  const SumTable unbilled = unbilled_students_table(html.texts(), account.whole, account.files);
  page_table(html, "unbilled-students", unbilled, kListMost);
  more_than_shown(html, unbilled.size(), std::min(unbilled.size(), kListMost));
  html.raw(
      "<p>At least: what a student's unbilled stays would come to, each billed at its day's "
      "last save (the latest time that save holds); the file cannot tell when the student "
      "left, only that it was no earlier.</p>\n");
}

void unbilled_section(Html& html, const Page& account) {
  html.raw(
      "<h2>Unbilled stays</h2>\n<p>No bill was saved for these (unbilled or inherited): the "
      "student left without one, is still in the room, or was billed after the records were "
      "last saved (choice 7; the day's Last saved above, or later), which leaves no trace in "
      "the file unless the desks run with <code>labdesk --save-bills</code>. ");
  html.number(account.summary.total.unbilled);
  html.raw(" in all.</p>\n");
  html.open_table("unbilled", page_columns(kPageUnbilledColumns));
  static_assert(kUnbilledKept >= kListMost);
  std::size_t listed = 0;
  for (const Stay& stay : account.whole.first_unbilled) {
    if (listed == kListMost) break;
    stay_row(html, account.files, stay, kPageUnbilledColumns);
    ++listed;
  }
  html.close_table();
  more_than_shown(html, static_cast<std::size_t>(account.summary.total.unbilled), listed);
}

void every_stay_section(Html& html, const Page& account) {
  const std::vector<Stay>& stays = account.stays;
  const Files& files = account.files;
  html.raw("<h2>Every stay</h2>\n");
  // (The account keeps every stay of a run of no more.)
  static_assert(kEveryStayKept >= kEveryStayMost);
  if (account.summary.total.stays > static_cast<std::int64_t>(kEveryStayMost)) {
    html.raw("<p id=every-stay>The ");
    html.number(account.summary.total.stays);
    html.raw(" stays are too many to list on one page: the tables above sum them all. ");
    html.raw(kWhereEveryStayIs);
    html.raw("</p>\n");
  } else {
    html.open_table("every-stay", page_columns(kPageStayColumns));
    for (std::size_t k = 0; k < stays.size(); ++k) {
      stay_row(html, files, stays[k], kPageStayColumns);
      const bool file_ends = k + 1 == stays.size() || stays[k + 1].file != stays[k].file;
      if (file_ends && files.size() > 1) {
        subtotal_row(html, files.labels[stays[k].file], account.summary.per_file[stays[k].file]);
      }
    }
    html.close_table();
  }
}

}  // namespace

void write_report(Output& out, Texts& texts, const Account& whole, const Files& files,
                  const std::vector<std::string>& attention, std::string_view made) {
  Html html(out, texts);
  const Summary& summary = whole.summary;
  const Page account{whole.stays, files, summary, whole.hours, whole,
                     {summary.of_files, summary.students.size()}};
  title_section(html, files, made);
  attention_section(html, attention,
                    days_spanned(files) > kDaysShownOneByOne ? kTermAttentionMost : kListMost);
  totals_section(html, summary.total);
  room_section(html, account);
  day_section(html, account);
  class_section(html, account);
  student_section(html, account);
  unbilled_section(html, account);
  every_stay_section(html, account);
  html.raw("</body></html>\n");
}

}  // namespace labdesk::records_tool
