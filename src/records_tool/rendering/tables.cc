#include "records_tool/rendering/tables.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

#include "records/charge.h"
#include "records/decimal.h"
#include "records/student.h"
#include "records_tool/rendering/rows.h"

namespace labdesk::records_tool {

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

RowMaker& RowMaker::share(std::int64_t part, std::int64_t whole) {
  count(part);
  row_.cells.back().whole = whole;
  return *this;
}

RowMaker& RowMaker::average(const Totals& totals) {
  if (totals.billed <= 0) return empty();
  return count(AverageStay(totals).tenths());
}

RowMaker& RowMaker::date(const std::optional<Day>& day, Value::Unknown unknown) {
  if (!day) {
    row_.cells.emplace_back().unknown = unknown;
    return *this;
  }
  return count(day_number(*day));
}

RowMaker& RowMaker::totals(const Totals& totals) {
  // The five at once: the most of every table's cells.
  const std::size_t at = row_.cells.size();
  row_.cells.resize(at + 5);
  Value* cells = row_.cells.data() + at;
  for (const std::int64_t figure :
       {totals.stays, totals.billed, totals.unbilled, totals.minutes, totals.minutes}) {
    cells->empty = false;
    cells->number = figure;
    ++cells;
  }
  return *this;
}

RowMaker& RowMaker::time(std::int32_t hour, std::int32_t minute) {
  count(hour);
  row_.cells.back().whole = minute;
  return *this;
}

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

RowMaker& RowMaker::typed(Texts& texts, std::string_view stored) {
  char room[Texts::kMaxGrowth * sizeof(student::name)];
  const std::string_view read = texts.decode(stored, room);
  // A text that needed no converting is the stay's own, kept as long as it.
  const bool kept = read.data() != room;
  if (!row_.measured) {
    text_cell(read, 0, kept);
    return *this;
  }
  if (!has_control(read)) {
    text_cell(read, texts.columns(read), kept);
    return *this;
  }
  const std::string masked = without_controls(read);
  Value& cell = text_cell(read, texts.columns(masked), kept);
  cell.masked = true;
  cell.masked_at = static_cast<std::uint32_t>(row_.texts.size());
  cell.masked_size = static_cast<std::uint32_t>(masked.size());
  row_.texts += masked;
  return *this;
}

RowMaker& RowMaker::copy(std::string_view text) {
  text_cell(text, is_ascii(text) ? text.size() : utf8_columns(text), false);
  return *this;
}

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
  texts.use_file(stay.file);
  return texts;
}

}  // namespace

SumTable in_all_table(const Summary& summary) {
  return SumTable(kInAllColumns, 1, [&summary](std::size_t, RowMaker& row) {
    row.totals(summary.total).average(summary.total);
  });
}

SumTable dates_table(const Summary& summary, const Files& files, const StudentsOfStays& of) {
  auto sums = std::make_shared<const std::vector<PeriodSum>>(
      sums_by(Period::day, summary.per_file, files, &of));
  SumTable table(kDateTotalsColumns, sums->size(), [sums](std::size_t k, RowMaker& row) {
    const PeriodSum& sum = (*sums)[k];
    row.date(sum.first, Value::not_known).totals(sum.totals).count(sum.students).average(sum.totals);
  });
  table.total_maker()
      .word("Total")
      .totals(summary.total)
      .count(static_cast<std::int64_t>(of.students))
      .average(summary.total);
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
  auto sums = std::make_shared<const std::vector<PeriodSum>>(
      sums_by(period, summary.per_file, files, of));
  SumTable table(period == Period::week    ? Columns(kWeekTotalsColumns)
                 : period == Period::month ? Columns(kMonthTotalsColumns)
                                           : Columns(kRoomTotalsColumns),
                 sums->size(),
                 [sums, period, of, &summary](std::size_t k, RowMaker& row) {
                   const PeriodSum& sum = (*sums)[k];
                   row.word(sum.key, period == Period::room ? Value::none : Value::not_known);
                   if (period == Period::week) row.date(sum.first);
                   period_cells(row, period, sum, of, summary.total);
                 },
                 !room);
  PeriodSum all{{}, std::nullopt, 0, 0, 0, summary.total};
  for (const PeriodSum& sum : *sums) {
    all.days += sum.days;
    all.files += sum.files;
  }
  all.students = of != nullptr ? static_cast<std::int64_t>(of->students) : 0;
  RowMaker total = table.total_maker();
  total.word("Total");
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

SumTable files_table(const Account& account, const Files& files, const StudentsOfStays& of) {
  const bool rooms = files.of_rooms();
  auto students = std::make_shared<const std::vector<std::int64_t>>(
      students_per_file(of, files.size()));
  SumTable table(rooms ? Columns(kRoomFilesColumns) : Columns(kFilesColumns), files.size(),
                 [&account, &files, rooms, students](std::size_t k, RowMaker& row) {
                   if (rooms) row.word(files.rooms[k]);
                   row.date(files.days[k]);
                   row.word(files.days[k] ? weekday_text(*files.days[k]) : "");
                   row.word(files.shown[k]).totals(account.summary.per_file[k]);
                   if (const int hour = account.hours[k].busiest(); hour >= 0) {
                     row.time(hour, 0);
                   } else {
                     row.empty();
                   }
                   row.count((*students)[k]).average(account.summary.per_file[k]);
                 });
  RowMaker total = table.total_maker();
  total.word("Total").empty().empty();
  if (rooms) total.empty();
  total.totals(account.summary.total).empty();
  total.count(static_cast<std::int64_t>(of.students)).average(account.summary.total);
  return table;
}

SumTable top_students_table(Texts& texts, const Account& account) {
  const std::vector<const Group*>& top = account.top_students;
  return SumTable(kTopStudentColumns, top.size(), [&texts, &top](std::size_t k, RowMaker& row) {
    const Stay& head = *top[k]->head;
    row.typed(reading(texts, head), head.no()).typed(texts, head.name());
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
                    for (std::uint32_t file : student.files) {
                      if (!days.empty()) days += ", ";
                      days += files.labels[file];
                    }
                    const Stay& head = *student.head;
                    row.typed(reading(texts, head), head.no()).typed(texts, head.name());
                    row.money(student.at_least_minutes).typed(texts, head.klass());
                    row.count(student.stays).copy(days);
                  });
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
  // A run of one room is that room, unnamed.
  auto rooms = std::make_shared<const RoomPlaces>(
      files.of_rooms() ? room_places(files) : RoomPlaces{{std::string()}, {}});
  auto sums = std::make_shared<const std::vector<ScopedSum>>(
      scoped_sums(scope, period, stays, summary, files, *rooms));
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
  std::copy(text.begin(), text.end(), room);
  return Cell(std::string_view(room, text.size()));
}

}  // namespace

Cell written(const Row& row, const Value& value, const Column& column, Writes where, char* room) {
  if (value.empty) {
    if (where == Writes::csv) return Cell();
    return Cell(value.unknown == Value::not_known ? kNotKnown
                : value.unknown == Value::none    ? std::string_view("none")
                                                  : std::string_view());
  }
  if (value.size > 0 || column.kind == Kind::text) {
    return where == Writes::table ? Cell(row.masked(value), value.columns)
                                  : Cell(row.text(value), 0);
  }
  switch (column.kind) {
    case Kind::tenths: {
      Totals tenths;  // an average of `number` tenths, as AverageStay writes it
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
  return Cell(std::string_view(room, static_cast<std::size_t>(put_count(room, value.number) - room)));
}

char* put_csv_row(char* at, const Row& row, const std::vector<const Column*>& columns, bool raw) {
  for (std::size_t k = 0; k < columns.size(); ++k) {
    if (k > 0) *at++ = ',';
    const Value& value = row.cells[k];
    const Column& column = *columns[k];
    if (value.empty) continue;
    if (value.size > 0 || column.kind == Kind::text) {
      at = put_csv_text(at, row.text(value), !raw && column.outside);
    } else if (column.kind == Kind::count) {
      at = put_count(at, value.number);
    } else if (column.kind == Kind::money) {
      at = put_amount(at, value.number);
    } else {
      // A figure of ours: nothing to quote.
      const Cell cell = written(row, value, column, Writes::csv, at);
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
