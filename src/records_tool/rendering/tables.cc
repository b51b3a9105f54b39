/*
 * Builds the tables of sums and writes their cells. A SumTable holds its columns and a function
 * that fills row k through a RowMaker when asked, so a long table is not held as text. The cells
 * are Values: numbers, or texts either pointed at or copied into the row, and written() or
 * put_csv_row() turns them into text for a table, the page or CSV. Cells and columns are matched
 * by position alone, so each maker has to add its cells in the order of its column list, with an
 * empty cell where it has nothing to say. Most makers refer to the summary, files or texts they
 * were given, which therefore have to outlive the table.
 */
#include "records_tool/rendering/tables.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <utility>

#include "records/charge.h"
#include "records/decimal.h"
#include "records/student.h"
#include "records_tool/rendering/page.h"
#include "records_tool/rendering/rows.h"

namespace labdesk::records_tool {

// The same row_ is cleared and refilled at each call, so the returned row holds until the next
// one. A caller that needs two rows at once has to copy what it needs from the first.
const Row& SumTable::row(std::size_t k) const {
  row_.cells.clear();
  row_.texts.clear();
  RowMaker maker(row_);
  make_(k, maker);
  return row_;
}

RowMaker& RowMaker::count(std::int64_t value) {
  Value& cell = row_.cells.emplace_back();
  cell.empty = false;
  cell.number = value;
  return *this;
}

// The second number rides along in `whole`: what a share or a mean is divided by, the minute of a
// time, or a second count. The reference returned points into the row's cells and may not survive
// the adding of another cell.
Value& RowMaker::figures(std::int64_t number, std::int64_t whole) {
  count(number);
  row_.cells.back().whole = whole;
  return row_.cells.back();
}

RowMaker& RowMaker::share(std::int64_t part, std::int64_t whole) {
  figures(part, whole);
  return *this;
}

// The average is stored in tenths, 625 for 62.5 minutes, and written() puts the point back. With
// no billed stay there is nothing to divide by, so the cell is empty rather than 0.
RowMaker& RowMaker::average(const Totals& totals) {
  if (totals.billed <= 0) return empty();
  return count(AverageStay(totals).tenths());
}

RowMaker& RowMaker::date(const std::optional<Day>& day, Value::Unknown unknown) {
  if (!day) {
    // A cell fresh from emplace_back is still empty; `unknown` picks the words that a table or the
    // page shows in its place.
    row_.cells.emplace_back().unknown = unknown;
    return *this;
  }
  return count(day_number(*day));
}

RowMaker& RowMaker::totals(const Totals& totals) {
  // The five at once: the most of every table's cells.
  const std::size_t at = row_.cells.size();
  // The pointer is taken after the resize, which may move the cells.
  row_.cells.resize(at + 5);
  Value* cells = row_.cells.data() + at;
  // The minutes come twice: the fifth cell is the amount, which stays in minutes until the money
  // column prices it.
  for (const std::int64_t figure :
       {totals.stays, totals.billed, totals.unbilled, totals.minutes, totals.minutes}) {
    cells->empty = false;
    cells->number = figure;
    ++cells;
  }
  return *this;
}

RowMaker& RowMaker::time(std::int32_t hour, std::int32_t minute) {
  figures(hour, minute);
  return *this;
}

// The sum and its divisor are stored undivided, so that the rounding is done once, when the cell
// is written for its column's kind.
RowMaker& RowMaker::mean(std::int64_t sum, std::int64_t days) {
  figures(sum, days).form = Value::mean;
  return *this;
}

RowMaker& RowMaker::in_room(std::int64_t billed, std::int64_t came_unbilled) {
  figures(billed, came_unbilled);
  return *this;
}

// One cell carries both names: CSV writes the full name, the table and the page the label. The
// name is pointed at and has to outlive the row, while the label is copied into the row's texts,
// in the place a masked text would take. The width is the label's, since that is what a table
// pads.
RowMaker& RowMaker::file(std::string_view label, std::string_view name) {
  const std::size_t columns = is_ascii(label) ? label.size() : utf8_columns(label);
  Value& cell = text_cell(name, columns, true);
  cell.form = Value::file;
  cell.masked_at = static_cast<std::uint32_t>(row_.texts.size());
  cell.masked_size = static_cast<std::uint32_t>(label.size());
  row_.texts += label;
  return *this;
}

// A kept text is a pointer to the caller's bytes, which have to stay put as long as the row is
// read. Any other text is copied to the end of row_.texts and found by its offset, because a
// pointer would dangle once a later cell makes that string grow.
Value& RowMaker::text_cell(std::string_view text, std::size_t columns, bool kept) {
  Value& cell = row_.cells.emplace_back();
  cell.empty = false;
  cell.size = static_cast<std::uint32_t>(text.size());
  cell.columns = static_cast<std::uint32_t>(columns);
  if (kept) {
    cell.kept = text.data();
  } else {
    cell.at = static_cast<std::uint32_t>(row_.texts.size());
    row_.texts += text;
  }
  return cell;
}

namespace {

// Whether a text holds a control character, which a table shows as '?'.
bool has_control(std::string_view text) {
  // In ASCII each byte is a character and can be tested alone. Any other text is walked by whole
  // characters, so that a byte inside a longer one is not judged by itself.
  if (is_ascii(text)) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c < 0x20 || c == 0x7f; });
  }
  for (std::size_t at = 0; at < text.size();) {
    const Character c = character_at(text, at);
    if (c.control) return true;
    at += c.length;
  }
  return false;
}

}  // namespace

// Two forms of one text may be needed: the decoded one, which CSV and the page show, and one with
// its control characters masked, which a table shows. `texts` must already be set to the file the
// text comes from. What was decoded into `room` is copied into the row, as `room` is gone on
// return.
RowMaker& RowMaker::typed(Texts& texts, std::string_view stored) {
  char room[Texts::kMaxGrowth * sizeof(student::name)];
  const std::string_view read = texts.decode(stored, room);
  // A text that needed no converting is the stay's own, kept as long as it.
  const bool kept = read.data() != room;
  // A row that is not measured gets neither width nor mask, which saves the work where no column
  // is padded.
  if (!row_.measured) {
    text_cell(read, 0, kept);
    return *this;
  }
  if (!has_control(read)) {
    text_cell(read, texts.columns(read), kept);
    return *this;
  }
  const std::string masked = without_controls(read);
  // The width is that of the masked text, the one a table prints, though the cell's own text is
  // the decoded one.
  Value& cell = text_cell(read, texts.columns(masked), kept);
  cell.masked = true;
  // The offset is read after text_cell, which may itself have added the decoded text to
  // row_.texts; read earlier, it would point at that text.
  cell.masked_at = static_cast<std::uint32_t>(row_.texts.size());
  cell.masked_size = static_cast<std::uint32_t>(masked.size());
  row_.texts += masked;
  return *this;
}

// For a text that dies before the row is read, such as a string built inside a row's maker.
RowMaker& RowMaker::copy(std::string_view text) {
  text_cell(text, is_ascii(text) ? text.size() : utf8_columns(text), false);
  return *this;
}

// The text is pointed at, not copied, so it has to outlive the row. An empty one becomes an empty
// cell with its reason if `unknown` gives one, and otherwise a text of no length.
RowMaker& RowMaker::word(std::string_view text, Value::Unknown unknown) {
  if (text.empty() && unknown != Value::unsaid) {
    row_.cells.emplace_back().unknown = unknown;
    return *this;
  }
  text_cell(text, is_ascii(text) ? text.size() : utf8_columns(text), true);
  return *this;
}

Period period_of(SummaryPeriod period) {
  return period == SummaryPeriod::day    ? Period::day
         : period == SummaryPeriod::week ? Period::week
                                         : Period::month;
}

namespace {

// `texts`, reading the texts of `stay`'s file.
Texts& reading(Texts& texts, const Stay& stay) {
  // Returning `texts` lets the file be set inside the call that decodes a row's first text; the
  // later texts of the same stay can then take `texts` as it is.
  texts.use_file(stay.file);
  return texts;
}

}  // namespace

SumTable in_all_table(const Summary& summary) {
  return SumTable(kInAllColumns, 1, [&summary](std::size_t, RowMaker& row) {
    row.totals(summary.total).average(summary.total);
  });
}

SumTable dates_table(const Summary& summary, const Files& files, const StudentsOfFiles& of) {
  // The sums are local to this call but read whenever a row is made, so the table's function
  // shares their ownership.
  auto sums = std::make_shared<const std::vector<PeriodSum>>(
      sums_by(Period::day, summary.per_file, files, &of));
  SumTable table(kDateTotalsColumns, sums->size(), [sums](std::size_t k, RowMaker& row) {
    const PeriodSum& sum = (*sums)[k];
    row.date(sum.first, Value::not_known).totals(sum.totals).count(sum.students).average(sum.totals);
  });
  // The total takes its students from `of` instead of adding up the rows, where one who came on
  // two days counts twice.
  table.total_maker()
      .word("Total")
      .totals(summary.total)
      .count(static_cast<std::int64_t>(of.students))
      .average(summary.total);
  return table;
}

namespace {

// The cells of a week, a month or a room after its key (and a week's Monday).
void period_cells(RowMaker& row, Period period, const PeriodSum& sum, const StudentsOfFiles* of,
                  const Totals& whole) {
  row.count(sum.days).totals(sum.totals);
  if (of != nullptr) {
    row.count(sum.students);
  } else {
    // The cell is added even when the students were not counted; without it the average and all
    // after it would slide one column to the left.
    row.empty();
  }
  row.average(sum.totals).count(sum.files);
  if (period == Period::room) row.share(sum.totals.minutes, whole.minutes);
}

}  // namespace

SumTable periods_table(Period period, const Summary& summary, const Files& files,
                       const StudentsOfFiles* of) {
  const bool room = period == Period::room;
  // `of` may be null, and the students' cells are then empty. The row function keeps that pointer
  // and a reference to the summary, beside its share of the sums.
  auto sums = std::make_shared<const std::vector<PeriodSum>>(
      sums_by(period, summary.per_file, files, of));
  SumTable table(period == Period::week    ? Columns(kWeekTotalsColumns)
                 : period == Period::month ? Columns(kMonthTotalsColumns)
                                           : Columns(kRoomTotalsColumns),
                 sums->size(),
                 [sums, period, of, &summary](std::size_t k, RowMaker& row) {
                   const PeriodSum& sum = (*sums)[k];
                   // A room without a name is shown as none, while a period without a key is one
                   // whose day is not known.
                   row.word(sum.key, period == Period::room ? Value::none : Value::not_known);
                   if (period == Period::week) row.date(sum.first);
                   period_cells(row, period, sum, of, summary.total);
                 },
                 !room);
  // The total is built as one more PeriodSum, so that period_cells lays it out like the rows. Days
  // and files are added up from the rows; the totals come from the summary.
  PeriodSum all{{}, std::nullopt, 0, 0, 0, summary.total};
  for (const PeriodSum& sum : *sums) {
    all.days += sum.days;
    all.files += sum.files;
  }
  all.students = of != nullptr ? static_cast<std::int64_t>(of->students) : 0;
  RowMaker total = table.total_maker();
  total.word("Total");
  // Stands under the week's Monday, the one column between the key and the days.
  if (period == Period::week) total.empty();
  period_cells(total, period, all, of, summary.total);
  return table;
}

SumTable classes_table(Texts& texts, const Summary& summary) {
  SumTable table(kClassTotalsColumns, summary.classes.size(),
                 [&texts, &summary](std::size_t k, RowMaker& row) {
                   const Group& group = summary.classes[k];
                   row.typed(reading(texts, *group.head), group.head->klass())
                       .totals(group.totals)
                       .share(group.totals.minutes, summary.total.minutes)
                       .count(k < summary.students_per_class.size() ? summary.students_per_class[k]
                                                                    : 0)
                       .average(group.totals);
                 });
  // The minutes are shared against themselves, which gives 100.0%, or 0.0% when there are none.
  table.total_maker()
      .word("Total")
      .totals(summary.total)
      .share(summary.total.minutes, summary.total.minutes)
      .count(static_cast<std::int64_t>(summary.students.size()))
      .average(summary.total);
  return table;
}

SumTable students_table(Texts& texts, const Summary& summary) {
  SumTable table(kStudentTotalsColumns, summary.students.size(),
                 [&texts, &summary](std::size_t k, RowMaker& row) {
                   const Stay& head = *summary.students[k].head;
                   row.typed(reading(texts, head), head.no()).typed(texts, head.name());
                   row.totals(summary.students[k].totals);
                 });
  // The empty cell stands under the name, as the student's number and name are two columns.
  table.total_maker().word("Total").empty().totals(summary.total);
  return table;
}

namespace {

constexpr const Column* kFilesColumns[] = {
    &column::day,     &column::weekday, &column::file,    &column::stays,    &column::billed,
    &column::unbilled, &column::minutes, &column::amount, &column::busiest, &column::students,
    &column::average};
constexpr const Column* kRoomFilesColumns[] = {
    &column::room,     &column::day,     &column::weekday, &column::file,    &column::stays,
    &column::billed,   &column::unbilled, &column::minutes, &column::amount, &column::busiest,
    &column::students, &column::average};

}  // namespace

SumTable files_table(const Account& account, const Files& files, const StudentsOfFiles& of) {
  // Only files of several rooms get the room column, and the column list, the rows and the total
  // all follow this one flag. Changing one of the three alone would shift the cells against their
  // headings.
  const bool rooms = files.of_rooms();
  auto students = std::make_shared<const std::vector<std::int64_t>>(
      students_per_file(of, files.size()));
  SumTable table(rooms ? Columns(kRoomFilesColumns) : Columns(kFilesColumns), files.size(),
                 [&account, &files, rooms, students](std::size_t k, RowMaker& row) {
                   if (rooms) row.word(files.rooms[k]);
                   row.date(files.days[k]);
                   row.word(files.days[k] ? weekday_text(*files.days[k]) : "");
                   row.word(files.shown[k]).totals(account.summary.per_file[k]);
                   // The busiest hour is below 0 when there is none. An hour is shown as a time on
                   // the hour, with 0 for its minute.
                   if (const int hour = account.hours[k].busiest(); hour >= 0) {
                     row.time(hour, 0);
                   } else {
                     row.empty();
                   }
                   row.count((*students)[k]).average(account.summary.per_file[k]);
                 });
  RowMaker total = table.total_maker();
  // Total takes the first column, and two empty cells fill the rest of day, weekday and file; with
  // rooms there is one column more to fill.
  total.word("Total").empty().empty();
  if (rooms) total.empty();
  total.totals(account.summary.total).empty();
  total.count(static_cast<std::int64_t>(of.students)).average(account.summary.total);
  return table;
}

SumTable file_sums_table(const Summary& summary, const Files& files, const StudentsOfFiles& of) {
  auto students = std::make_shared<const std::vector<std::int64_t>>(
      students_per_file(of, files.size()));
  return SumTable(
      kDayTotalsColumns, files.size(),
      [&summary, &files, students](std::size_t k, RowMaker& row) {
        // Unlike files_table, which shows one name everywhere, this cell gives CSV the full name
        // and the other outputs the label.
        row.date(files.days[k]).file(files.labels[k], files.shown[k]);
        row.totals(summary.per_file[k]).count((*students)[k]).average(summary.per_file[k]);
      },
      false, 1);
}

namespace {

constexpr const Column* kPageDaysColumns[] = {
    &column::file,       &column::weekday, &column::stays,  &column::billed, &column::unbilled,
    &column::last_saved, &column::minutes, &column::amount, &column::busiest};

// A time of day, or nothing where there is none (`minutes` or `hour` below 0).
void time_or_none(RowMaker& row, std::int32_t minutes) {
  if (minutes < 0) {
    row.empty();
  } else {
    // Minutes since midnight are split for the time cell: 570 gives hour 9 and minute 30.
    row.time(minutes / 60, minutes % 60);
  }
}

// The page's days' total, and their average day beneath it.
void page_day_total(SumTable& table, const Account& account, std::int64_t days) {
  const Totals& total = account.summary.total;
  RowMaker sum = table.total_maker();
  sum.word("Total").empty().count(total.stays).count(total.billed).count(total.unbilled);
  sum.empty().count(total.minutes).money(total.minutes);
  // With no busiest hour, -1 times 60 is -60, still below 0, so the cell stays empty.
  time_or_none(sum, 60 * account.all_hours.busiest());
  RowMaker average = table.average_maker();
  // Each mean keeps the sum and the number of days. The columns without a meaningful mean, the
  // weekday, the last save and the busiest hour, get empty cells to hold their places.
  average.word("Average day").empty().mean(total.stays, days).mean(total.billed, days);
  average.mean(total.unbilled, days).empty().mean(total.minutes, days);
  average.mean(total.minutes, days).empty();
}

}  // namespace

SumTable page_days_table(const Account& account, const Files& files) {
  SumTable table(
      kPageDaysColumns, files.size(),
      [&account, &files](std::size_t k, RowMaker& row) {
        const Totals& day = account.summary.per_file[k];
        row.file(files.labels[k], files.shown[k]);
        row.word(files.days[k] ? weekday_text(*files.days[k]) : "");
        row.count(day.stays).count(day.billed).count(day.unbilled);
        time_or_none(row, account.last_saves[k].at);
        row.count(day.minutes).money(day.minutes);
        time_or_none(row, 60 * account.hours[k].busiest());
      },
      true);
  // Each file counts as one day here, so the average day is the total over the number of files.
  page_day_total(table, account, static_cast<std::int64_t>(files.size()));
  return table;
}

namespace {

// A column's place in this array is its hour: hour_of works the hour out from the address, so the
// entries have to stay in order, one an hour.
constexpr Column kHourColumns[24] = {
    {"0", "hour_0", Kind::count},
    {"1", "hour_1", Kind::count},
    {"2", "hour_2", Kind::count},
    {"3", "hour_3", Kind::count},
    {"4", "hour_4", Kind::count},
    {"5", "hour_5", Kind::count},
    {"6", "hour_6", Kind::count},
    {"7", "hour_7", Kind::count},
    {"8", "hour_8", Kind::count},
    {"9", "hour_9", Kind::count},
    {"10", "hour_10", Kind::count},
    {"11", "hour_11", Kind::count},
    {"12", "hour_12", Kind::count},
    {"13", "hour_13", Kind::count},
    {"14", "hour_14", Kind::count},
    {"15", "hour_15", Kind::count},
    {"16", "hour_16", Kind::count},
    {"17", "hour_17", Kind::count},
    {"18", "hour_18", Kind::count},
    {"19", "hour_19", Kind::count},
    {"20", "hour_20", Kind::count},
    {"21", "hour_21", Kind::count},
    {"22", "hour_22", Kind::count},
    {"23", "hour_23", Kind::count}};

// The key column, then the hours from the first with anyone to the last.
std::vector<const Column*> hour_columns(const Column& key, const std::vector<Hours>& hours) {
  // These starting values leave the loop over the hours nothing to do when no one came, and only
  // the key column remains. With people at 9 and at 14, the columns run from 9 to 14, quiet hours
  // included.
  int first = 24, last = -1;
  for (const Hours& day : hours) {
    for (int hour = 0; hour < 24; ++hour) {
      if (day.at(hour) == 0) continue;
      first = std::min(first, hour);
      last = std::max(last, hour);
    }
  }
  std::vector<const Column*> columns{&key};
  for (int hour = first; hour <= last; ++hour) columns.push_back(&kHourColumns[hour]);
  return columns;
}

// Each hour's sum of `hours` over `days`, in `columns`' hours.
void hour_means(RowMaker& row, const std::vector<const Column*>& columns,
                const std::vector<const Hours*>& hours, std::int64_t days) {
  // Column 0 is the key, already filled by the caller; each of the others has to be an entry of
  // kHourColumns, as its hour is used as an index.
  for (std::size_t k = 1; k < columns.size(); ++k) {
    std::int64_t sum = 0;
    for (const Hours* day : hours) sum += day->at(hour_of(*columns[k]));
    row.mean(sum, days);
  }
}

}  // namespace

int hour_of(const Column& column) {
  // The column is known by its address, not its title: the address of entry 9 gives 9, and a
  // column from elsewhere, such as the key, gives -1.
  const Column* at = &column;
  return at >= std::begin(kHourColumns) && at < std::end(kHourColumns)
             ? static_cast<int>(at - std::begin(kHourColumns))
             : -1;
}

SumTable day_hours_table(const Files& files, const std::vector<Hours>& hours) {
  const std::vector<const Column*> columns = hour_columns(column::file, hours);
  // The columns are copied into the function, since the local list ends with this call; files and
  // hours are only referred to.
  SumTable table(columns, hours.size(), [&files, &hours, columns](std::size_t k, RowMaker& row) {
    row.file(files.labels[k], files.shown[k]);
    for (std::size_t c = 1; c < columns.size(); ++c) {
      const auto hour = static_cast<std::size_t>(hour_of(*columns[c]));
      // Billed and unbilled stay apart, as the two numbers of one cell.
      row.in_room(hours[k].billed[hour], hours[k].unbilled[hour]);
    }
  });
  std::vector<const Hours*> all;
  for (const Hours& day : hours) all.push_back(&day);
  RowMaker average = table.average_maker();
  average.word("Average day");
  hour_means(average, columns, all, static_cast<std::int64_t>(hours.size()));
  return table;
}

SumTable weekday_hours_table(const Files& files, const std::vector<Hours>& hours) {
  // For each weekday, pointers to the hours of its files, so `hours` has to outlive the table and
  // must not be resized meanwhile.
  auto of = std::make_shared<std::array<std::vector<const Hours*>, 7>>();
  std::array<std::int64_t, 7> days{};
  std::optional<Day> counted;  // the files are in the order of their days: one day's are together
  for (std::size_t k = 0; k < files.size(); ++k) {
    // A file without a known day belongs to no weekday, and so is left out of the rows and of the
    // average alike.
    if (!files.days[k]) continue;
    const auto weekday = static_cast<std::size_t>(weekday_index(*files.days[k]));
    (*of)[weekday].push_back(&hours[k]);
    // Two files of the same Monday add both their hours but count one day, so the mean is for the
    // day as a whole. This compares with the previous dated file only, which is why the order of
    // the files matters.
    if (counted != files.days[k]) ++days[weekday];
    counted = files.days[k];
  }
  auto shown = std::make_shared<std::vector<std::size_t>>();
  for (std::size_t w = 0; w < 7; ++w) {
    // A weekday without files gets no row, which also keeps its means from being divided by 0
    // days. `shown` maps row k back to the weekday.
    if (days[w] > 0) shown->push_back(w);
  }
  const std::vector<const Column*> columns = hour_columns(column::weekday, hours);
  SumTable table(columns, shown->size(), [of, shown, days, columns](std::size_t k, RowMaker& row) {
    const std::size_t w = (*shown)[k];
    row.word(weekday_name(static_cast<int>(w)));
    hour_means(row, columns, (*of)[w], days[w]);
  });
  std::vector<const Hours*> all;
  for (const auto& weekday : *of) all.insert(all.end(), weekday.begin(), weekday.end());
  std::int64_t all_days = 0;
  for (const std::int64_t count : days) all_days += count;
  RowMaker average = table.average_maker();
  average.word("Average day");
  // The divisor is at least 1, for the case that no file has a known day.
  hour_means(average, columns, all, std::max<std::int64_t>(all_days, 1));
  return table;
}

SumTable top_students_table(Texts& texts, const Account& account) {
  const std::vector<const Group*>& top = account.top_students;
  return SumTable(kTopStudentColumns, top.size(), [&texts, &top](std::size_t k, RowMaker& row) {
    const Stay& head = *top[k]->head;
    row.typed(reading(texts, head), head.no()).typed(texts, head.name());
    // The money cell takes minutes and is priced when written; it stands before the class because
    // the columns do.
    row.money(top[k]->totals.minutes).typed(texts, head.klass());
    row.count(top[k]->totals.stays).count(top[k]->totals.minutes);
  });
}

SumTable unbilled_students_table(Texts& texts, const Account& account, const Files& files) {
  const std::vector<UnbilledStudent>& unbilled = account.unbilled;
  return SumTable(kUnbilledStudentColumns, unbilled.size(),
                  [&texts, &unbilled, &files](std::size_t k, RowMaker& row) {
                    const UnbilledStudent& student = unbilled[k];
                    std::string days;
                    // The labels of the student's files are joined as one text with a comma and a
                    // space between them.
                    for (std::uint32_t file : student.files) {
                      if (!days.empty()) days += ", ";
                      days += files.labels[file];
                    }
                    const Stay& head = *student.head;
                    row.typed(reading(texts, head), head.no()).typed(texts, head.name());
                    row.money(student.at_least_minutes).typed(texts, head.klass());
                    // `days` ends with this call while the row is read after it, so it goes
                    // through copy and not word.
                    row.count(student.stays).copy(days);
                  });
}

namespace {

// The columns of a scope by a period: the scope's, the period's, the sums,
// and but for a student's (one, always), the students and the average stay.
std::vector<const Column*> scoped_columns(SummaryScope scope, SummaryPeriod period) {
  // scoped_table relies on this order: first the keys of the scope and the period, then the five
  // sums, then the students and the average if the scope has them.
  std::vector<const Column*> columns;
  if (scope == SummaryScope::room) columns = {&column::room};
  if (scope == SummaryScope::klass) columns = {&column::klass};
  if (scope == SummaryScope::student) columns = {&column::no, &column::name};
  if (period == SummaryPeriod::day) columns.push_back(&column::day);
  if (period == SummaryPeriod::week) columns.insert(columns.end(), {&column::week, &column::monday});
  if (period == SummaryPeriod::month) columns.push_back(&column::month);
  columns.insert(columns.end(), std::begin(kTotalsColumns), std::end(kTotalsColumns));
  if (scope != SummaryScope::student) columns.insert(columns.end(), {&column::students, &column::average});
  return columns;
}

// The rows of a scope by a period, with their students counted.
std::vector<ScopedSum> scoped_sums(SummaryScope scope, SummaryPeriod period,
                                   const Summary& summary, const Files& files, const RoomPlaces& rooms) {
  // Classes and students are summed from of_files, rooms from per_file. Students are then counted
  // for classes and for rooms; a student's own rows go without, as they have no such column.
  if (scope != SummaryScope::room) {
    const bool classes = scope == SummaryScope::klass;
    std::vector<ScopedSum> sums = sums_by_scope(period_of(period), summary.of_files, classes, files);
    if (classes) count_class_students(sums, period_of(period), summary.of_files, files);
    return sums;
  }
  std::vector<ScopedSum> sums = room_sums_by(period_of(period), summary.per_file, files);
  // Without named rooms there is no list of which room each file is in, and null is passed for it.
  count_room_students(sums, period_of(period), summary.of_files,
                      files.of_rooms() ? &rooms.of_file : nullptr, files);
  return sums;
}

// A row's scope: its room, class, or student's number and name.
void scope_cells(RowMaker& row, SummaryScope scope, Texts& texts, const ScopedSum& sum,
                 const Summary& summary, const RoomPlaces& rooms) {
  if (scope == SummaryScope::room) {
    // sum.scope is an index into the rooms' names, or into the summary's classes or students
    // below. An index past the names shows an empty room.
    row.word(sum.scope < rooms.names.size() ? std::string_view(rooms.names[sum.scope]) : "");
    return;
  }
  const Group& group = scope == SummaryScope::klass ? summary.classes[sum.scope]
                                                    : summary.students[sum.scope];
  // Both of a student's texts come from the head stay, so setting its file once is enough.
  texts.use_file(group.head->file);
  if (scope == SummaryScope::klass) {
    row.typed(texts, group.head->klass());
  } else {
    row.typed(texts, group.head->no()).typed(texts, group.head->name());
  }
}

}  // namespace

SumTable scoped_table(SummaryScope scope, SummaryPeriod period, Texts& texts,
                      const Summary& summary, const Files& files) {
  // A run of one room is that room, unnamed.
  auto rooms = std::make_shared<const RoomPlaces>(
      files.of_rooms() ? room_places(files) : RoomPlaces{{std::string()}, {}});
  auto sums = std::make_shared<const std::vector<ScopedSum>>(
      scoped_sums(scope, period, summary, files, *rooms));
  const bool averaged = scope != SummaryScope::student;
  SumTable table(
      scoped_columns(scope, period), sums->size(),
      [=, &texts, &summary](std::size_t k, RowMaker& row) {
        const ScopedSum& sum = (*sums)[k];
        scope_cells(row, scope, texts, sum, summary, *rooms);
        if (period == SummaryPeriod::day) row.date(sum.first, Value::not_known);
        if (period != SummaryPeriod::day) row.word(sum.key, Value::not_known);
        if (period == SummaryPeriod::week) row.date(sum.first);
        row.totals(sum.totals);
        if (averaged) row.count(sum.students).average(sum.totals);
      },
      true);
  RowMaker total = table.total_maker();
  total.word("Total");
  // What is left of the columns after the sums, and after students and average, are the keys. A
  // student by week has 9 columns, 9 - 5 = 4 keys, so Total is followed by 3 empty cells; a class
  // by month has 9 - 5 - 2 = 2 keys and 1 empty cell.
  const std::size_t keys = table.columns().size() - std::size(kTotalsColumns) - (averaged ? 2 : 0);
  for (std::size_t k = 1; k < keys; ++k) total.empty();
  total.totals(summary.total);
  if (averaged) total.count(static_cast<std::int64_t>(summary.students.size())).average(summary.total);
  return table;
}

namespace {

// What a table says of a period (or a room) whose files' day is not known.
constexpr std::string_view kNotKnown = "not known";

Cell copied(std::string_view text, char* room) {
  // Many callers pass the text of a temporary, so the bytes are moved into the caller's room
  // before that temporary ends. The cell is a view of `room` and holds until the room is used
  // again.
  std::copy(text.begin(), text.end(), room);
  return Cell(std::string_view(room, text.size()));
}

// A date as date_text writes it, "2026-11-02": a year of four digits
// digit by digit, as a long listing of days writes many (any other by
// date_text).
Cell date_written(long number, char* room) {
  const Day day = day_at(number);
  if (day.year < 1000 || day.year > 9999) return copied(date_text(day), room);
  // put_digits gives back the place after the year. Month and day then take two digits each by
  // division and remainder: day 2 gives 0 and 2.
  char* at = put_digits(room, static_cast<std::uint64_t>(day.year));
  for (const int part : {day.month, day.day}) {
    *at++ = '-';
    *at++ = static_cast<char>('0' + part / 10);
    *at++ = static_cast<char>('0' + part % 10);
  }
  return Cell(std::string_view(room, static_cast<std::size_t>(at - room)));
}

// A mean: to one decimal, or money to the fen (with its unit on the page).
Cell mean_written(const Value& value, const Column& column, Writes where, char* room) {
  if (column.kind != Kind::money) return copied(quotient_text(value.number, value.whole, 1), room);
  // The divisor takes in both the days and the minutes a yuan buys, so the money is rounded once,
  // to the fen, and not first as a mean of minutes.
  const std::string yuan =
      quotient_text(value.number, value.whole * kMinutesPerYuan, 2);
  return copied(where == Writes::page ? kYuanSign + yuan : yuan, room);
}

}  // namespace

// The order of the tests matters: an empty cell, a file and a mean are settled before the column's
// kind is looked at. The result may be a view of `room`, of the row's own texts or of a fixed
// word, so it is to be used before either the room or the row is filled again.
Cell written(const Row& row, const Value& value, const Column& column, Writes where, char* room) {
  if (value.empty) {
    // CSV leaves the field blank, without the words that people read in a table or on the page.
    if (where == Writes::csv) return Cell();
    return Cell(value.unknown == Value::not_known ? kNotKnown
                : value.unknown == Value::none    ? std::string_view("none")
                                                  : std::string_view());
  }
  if (value.form == Value::file && where != Writes::csv) return Cell(row.label(value), value.columns);
  if (value.form == Value::mean) return mean_written(value, column, where, room);
  // A text wins over the column's kind, which lets the word Total stand in a column of dates. A
  // text of no length is recognized by a text column alone.
  if (value.size > 0 || column.kind == Kind::text) {
    // Only a table gets the masked text and its width; the others get the text as decoded and a
    // width of 0.
    return where == Writes::table ? Cell(row.masked(value), value.columns)
                                  : Cell(row.text(value), 0);
  }
  switch (column.kind) {
    case Kind::tenths: {
      Totals tenths;  // an average of `number` tenths, as AverageStay writes it
      // Ten stays with `number` minutes average exactly `number` tenths: for 625, (6250 + 5) / 10
      // is 625 again, written as 62.5. The rounding changes nothing, and a negative average keeps
      // its sign.
      tenths.billed = 10;
      tenths.minutes = value.number;
      return copied(AverageStay(tenths).cell().text, room);
    }
    case Kind::money: {
      char* at = room;
      if (where == Writes::page) {
        const std::string_view yuan = kYuanSign;
        at = std::copy(yuan.begin(), yuan.end(), at);
      }
      at = put_amount(at, value.number);
      return Cell(std::string_view(room, static_cast<std::size_t>(at - room)));
    }
    case Kind::share:
      return copied(Share(value.number, value.whole).text(), room);
    case Kind::time:
      // The hour is in `number` and the minute in `whole`, as RowMaker::time stored them.
      return copied(Clock(static_cast<std::int32_t>(value.number),
                          static_cast<std::int32_t>(value.whole))
                        .text(),
                    room);
    case Kind::date:
      return date_written(static_cast<long>(value.number), room);
    case Kind::count:
    case Kind::text:
      break;
  }
  // Counts end up here and show `number` alone; a second count set by in_room is not written.
  return Cell(std::string_view(room, static_cast<std::size_t>(put_count(room, value.number) - room)));
}

// Writes straight into the caller's buffer and returns the place after the line end, where a next
// row can go on. The row needs at least as many cells as there are columns.
char* put_csv_row(char* at, const Row& row, const std::vector<const Column*>& columns, bool raw) {
  for (std::size_t k = 0; k < columns.size(); ++k) {
    if (k > 0) *at++ = ',';
    const Value& value = row.cells[k];
    const Column& column = *columns[k];
    // The comma is already written, so an empty cell still keeps its field and the later ones stay
    // in their columns.
    if (value.empty) continue;
    if (value.form == Value::mean) {
      // `at` serves as the room of written(), so the digits are already in place and only the
      // pointer has to move on.
      at += written(row, value, column, Writes::csv, at).text.size();
    } else if (value.size > 0 || column.kind == Kind::text) {
      at = put_csv_text(at, row.text(value), !raw && column.outside);
    } else if (column.kind == Kind::count) {
      at = put_count(at, value.number);
    } else if (column.kind == Kind::money) {
      at = put_amount(at, value.number);
    } else {
      // A figure of ours: nothing to quote.
      const Cell cell = written(row, value, column, Writes::csv, at);
      // This too relies on written() having put its text at `at`, which holds for tenths, shares,
      // times and dates. A new kind that returned a view of something else would leave these bytes
      // unfilled.
      at += cell.text.size();
    }
  }
  *at++ = '\r';
  *at++ = '\n';
  return at;
}

std::size_t csv_row_room(const Row& row, std::size_t columns) {
  // Each text quoted with every byte doubled and a ' before it; each figure
  // in a written cell's room.
  return 2 * row.texts.size() + columns * (kWrittenRoom + 4) + 2;
}

}  // namespace labdesk::records_tool
