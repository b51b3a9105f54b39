#include "records_tool/rendering/tables.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "records/charge.h"
#include "records/decimal.h"
#include "records/student.h"
#include "records_tool/rendering/rows.h"

namespace labdesk::records_tool {

bool SumTable::whole() const {
  const auto fits = [&](const std::vector<Value>& row) { return row.size() == columns.size(); };
  return std::all_of(rows.begin(), rows.end(), fits) && (total.empty() || fits(total));
}

RowMaker& RowMaker::count(std::int64_t value) {
  Value& cell = row_.emplace_back();
  cell.empty = false;
  cell.number = value;
  return *this;
}

RowMaker& RowMaker::money(std::int64_t minutes) { return count(minutes); }

RowMaker& RowMaker::share(std::int64_t part, std::int64_t whole) {
  count(part);
  row_.back().whole = whole;
  return *this;
}

RowMaker& RowMaker::average(const Totals& totals) {
  if (totals.billed <= 0) return empty();
  return count(AverageStay(totals).tenths());
}

RowMaker& RowMaker::date(const std::optional<Day>& day, std::string_view unknown) {
  if (!day) {
    row_.emplace_back().unknown = unknown;
    return *this;
  }
  return count(day_number(*day));
}

RowMaker& RowMaker::totals(const Totals& totals) {
  return count(totals.stays).count(totals.billed).count(totals.unbilled).count(totals.minutes).money(
      totals.minutes);
}

Value& RowMaker::text_cell(std::string_view text, std::size_t columns) {
  Value& cell = row_.emplace_back();
  cell.empty = false;
  cell.at = static_cast<std::uint32_t>(table_.texts.size());
  cell.size = static_cast<std::uint32_t>(text.size());
  cell.columns = static_cast<std::uint32_t>(columns);
  table_.texts += text;
  return cell;
}

RowMaker& RowMaker::typed(Texts& texts, std::string_view stored) {
  char room[Texts::kMaxGrowth * sizeof(student::name)];
  const std::string_view read = texts.decode(stored, room);
  bool control = false;
  for (std::size_t at = 0; at < read.size() && !control;) {
    const Character c = character_at(read, at);
    control = c.control;
    at += c.length;
  }
  if (!control) {
    text_cell(read, texts.columns(read));
    return *this;
  }
  const std::string masked = without_controls(read);
  Value& cell = text_cell(read, texts.columns(masked));
  cell.masked = true;
  cell.masked_size = static_cast<std::uint32_t>(masked.size());
  table_.texts += masked;
  return *this;
}

RowMaker& RowMaker::word(std::string_view text, std::string_view unknown) {
  if (text.empty() && !unknown.empty()) {
    row_.emplace_back().unknown = unknown;
    return *this;
  }
  text_cell(text, is_ascii(text) ? text.size() : utf8_columns(text));
  return *this;
}

Period period_of(SummaryPeriod period) {
  return period == SummaryPeriod::day    ? Period::day
         : period == SummaryPeriod::week ? Period::week
                                         : Period::month;
}

namespace {

SumTable table_of(Columns columns, bool total_shown = false) {
  SumTable table;
  table.columns.assign(columns.begin(), columns.end());
  table.total_shown = total_shown;
  return table;
}

// What a table says of a period (or a room) whose files' day is not known.
constexpr std::string_view kNotKnown = "not known";

}  // namespace

SumTable in_all_table(const Summary& summary) {
  SumTable table = table_of(kInAllColumns);
  RowMaker(table).totals(summary.total).average(summary.total).add();
  return table;
}

SumTable dates_table(const Summary& summary, const Files& files, const StudentsOfStays& of) {
  SumTable table = table_of(kDateTotalsColumns);
  for (const PeriodSum& sum : sums_by(Period::day, summary.per_file, files, &of)) {
    RowMaker(table)
        .date(sum.first, kNotKnown)
        .totals(sum.totals)
        .count(sum.students)
        .average(sum.totals)
        .add();
  }
  RowMaker(table)
      .word("Total")
      .totals(summary.total)
      .count(static_cast<std::int64_t>(of.students))
      .average(summary.total)
      .add_total();
  return table;
}

namespace {

// The cells of a week, a month or a room after its key (and a week's Monday).
void period_cells(RowMaker& row, Period period, const PeriodSum& sum, const StudentsOfStays* of,
                  const Totals& whole) {
  row.count(sum.days).totals(sum.totals);
  if (of != nullptr) {
    row.count(sum.students);
  } else {
    row.empty();
  }
  row.average(sum.totals).count(sum.files);
  if (period == Period::room) row.share(sum.totals.minutes, whole.minutes);
}

}  // namespace

SumTable periods_table(Period period, const Summary& summary, const Files& files,
                       const StudentsOfStays* of) {
  const bool room = period == Period::room;
  SumTable table = table_of(period == Period::week    ? Columns(kWeekTotalsColumns)
                            : period == Period::month ? Columns(kMonthTotalsColumns)
                                                      : Columns(kRoomTotalsColumns),
                            !room);
  PeriodSum all{"Total", std::nullopt, 0, 0, 0, summary.total};
  for (const PeriodSum& sum : sums_by(period, summary.per_file, files, of)) {
    RowMaker row(table);
    row.word(sum.key, room ? "none" : kNotKnown);
    if (period == Period::week) row.date(sum.first);
    period_cells(row, period, sum, of, summary.total);
    row.add();
    all.days += sum.days;
    all.files += sum.files;
  }
  all.students = of != nullptr ? static_cast<std::int64_t>(of->students) : 0;
  RowMaker row(table);
  row.word(all.key);
  if (period == Period::week) row.empty();
  period_cells(row, period, all, of, summary.total);
  row.add_total();
  return table;
}

SumTable classes_table(Texts& texts, const Summary& summary) {
  SumTable table = table_of(kClassTotalsColumns);
  for (std::size_t k = 0; k < summary.classes.size(); ++k) {
    const Group& group = summary.classes[k];
    texts.use_file(group.head->file);
    RowMaker(table)
        .typed(texts, group.head->klass())
        .totals(group.totals)
        .share(group.totals.minutes, summary.total.minutes)
        .count(k < summary.students_per_class.size() ? summary.students_per_class[k] : 0)
        .average(group.totals)
        .add();
  }
  RowMaker(table)
      .word("Total")
      .totals(summary.total)
      .share(summary.total.minutes, summary.total.minutes)
      .count(static_cast<std::int64_t>(summary.students.size()))
      .average(summary.total)
      .add_total();
  return table;
}

SumTable students_table(Texts& texts, const Summary& summary) {
  SumTable table = table_of(kStudentTotalsColumns);
  table.rows.reserve(summary.students.size());
  for (const Group& group : summary.students) {
    texts.use_file(group.head->file);
    RowMaker(table).typed(texts, group.head->no()).typed(texts, group.head->name()).totals(
        group.totals).add();
  }
  RowMaker(table).word("Total").empty().totals(summary.total).add_total();
  return table;
}

namespace {

// The columns of a scope by a period: the scope's, the period's, the sums,
// and but for a student's (one, always), the students and the average stay.
std::vector<const Column*> scoped_columns(SummaryScope scope, SummaryPeriod period) {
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
                                   const std::vector<Stay>& stays, const Summary& summary,
                                   const Files& files, const RoomPlaces& rooms) {
  if (scope != SummaryScope::room) {
    const std::vector<std::uint32_t>& scope_of =
        scope == SummaryScope::klass ? summary.class_of : summary.student_of;
    std::vector<ScopedSum> sums = sums_by_scope(period_of(period), stays, scope_of, files);
    if (scope == SummaryScope::klass) {
      count_scoped_students(sums, period_of(period), stays, scope_of, summary.student_of, files);
    }
    return sums;
  }
  std::vector<ScopedSum> sums = room_sums_by(period_of(period), summary.per_file, files);
  std::vector<std::uint32_t> room_of;
  room_of.reserve(stays.size());
  for (const Stay& stay : stays) room_of.push_back(files.of_rooms() ? rooms.of_file[stay.file] : 0);
  count_scoped_students(sums, period_of(period), stays, room_of, summary.student_of, files);
  return sums;
}

// A row's scope: its room, class, or student's number and name.
void scope_cells(RowMaker& row, SummaryScope scope, Texts& texts, const ScopedSum& sum,
                 const Summary& summary, const RoomPlaces& rooms) {
  if (scope == SummaryScope::room) {
    row.word(sum.scope < rooms.names.size() ? std::string_view(rooms.names[sum.scope]) : "");
    return;
  }
  const Group& group = scope == SummaryScope::klass ? summary.classes[sum.scope]
                                                    : summary.students[sum.scope];
  texts.use_file(group.head->file);
  if (scope == SummaryScope::klass) {
    row.typed(texts, group.head->klass());
  } else {
    row.typed(texts, group.head->no()).typed(texts, group.head->name());
  }
}

}  // namespace

SumTable scoped_table(SummaryScope scope, SummaryPeriod period, Texts& texts,
                      const std::vector<Stay>& stays, const Summary& summary, const Files& files) {
  SumTable table = table_of(scoped_columns(scope, period), true);
  // A run of one room is that room, unnamed.
  const RoomPlaces rooms = files.of_rooms() ? room_places(files) : RoomPlaces{{std::string()}, {}};
  const bool averaged = scope != SummaryScope::student;
  for (const ScopedSum& sum : scoped_sums(scope, period, stays, summary, files, rooms)) {
    RowMaker row(table);
    scope_cells(row, scope, texts, sum, summary, rooms);
    if (period == SummaryPeriod::day) row.date(sum.first, kNotKnown);
    if (period != SummaryPeriod::day) row.word(sum.key, kNotKnown);
    if (period == SummaryPeriod::week) row.date(sum.first);
    row.totals(sum.totals);
    if (averaged) row.count(sum.students).average(sum.totals);
    row.add();
  }
  RowMaker total(table);
  total.word("Total");
  const std::size_t keys = table.columns.size() - std::size(kTotalsColumns) - (averaged ? 2 : 0);
  for (std::size_t k = 1; k < keys; ++k) total.empty();
  total.totals(summary.total);
  if (averaged) total.count(static_cast<std::int64_t>(summary.students.size())).average(summary.total);
  total.add_total();
  return table;
}

namespace {

Cell copied(std::string_view text, char* room) {
  std::copy(text.begin(), text.end(), room);
  return Cell(std::string_view(room, text.size()));
}

}  // namespace

Cell written(const SumTable& table, const Value& value, const Column& column, Writes where,
             char* room) {
  if (value.empty) return where != Writes::csv ? Cell(value.unknown) : Cell();
  if (value.size > 0 || column.kind == Kind::text) {
    return where == Writes::table ? Cell(table.masked(value), value.columns)
                                  : Cell(table.text(value), 0);
  }
  switch (column.kind) {
    case Kind::tenths: {
      Totals tenths;  // an average of `number` tenths, as AverageStay writes it
      tenths.billed = 10;
      tenths.minutes = value.number;
      return copied(AverageStay(tenths).cell().text, room);
    }
    case Kind::money:
      if (where == Writes::page) {
        const std::string_view yuan = kYuanSign;
        std::copy(yuan.begin(), yuan.end(), room);
        const Cell amount = copied(Amount(value.number).text(), room + yuan.size());
        return Cell(std::string_view(room, yuan.size() + amount.text.size()));
      }
      return copied(Amount(value.number).text(), room);
    case Kind::share:
      return copied(Share(value.number, value.whole).text(), room);
    case Kind::time:
      return copied(Clock(static_cast<std::int32_t>(value.number),
                          static_cast<std::int32_t>(value.whole))
                        .text(),
                    room);
    case Kind::date:
      return copied(date_text(day_at(static_cast<long>(value.number))), room);
    case Kind::count:
    case Kind::text:
      break;
  }
  return copied(Decimal(value.number).text(), room);
}

}  // namespace labdesk::records_tool
