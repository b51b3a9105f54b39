#include "records_tool/rendering/listing.h"

#include <cstdint>
#include <deque>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "records/charge.h"
#include "records/decimal.h"
#include "records_tool/account/periods.h"
#include "records_tool/rendering/layout.h"
#include "records_tool/rendering/page_limits.h"
#include "records_tool/rendering/rows.h"

namespace labdesk::records_tool {

namespace {

Shown shown_in(Format format) {
  return format == Format::table ? Shown::in_table : Shown::as_stored;
}

// Where a row is from, as a table names it (by its label) or as CSV does.
From from_in(Format format, const Files& files, std::size_t file) {
  if (format == Format::table) return {{}, files.labels[file]};
  return {files.dates[file], files.shown[file]};
}

// The cells a table shows of a CSV row that begins with the day and the file.
template <std::size_t N>
std::span<const Cell> in_table(const std::array<Cell, N>& cells, bool with_file) {
  return std::span<const Cell>(cells).subspan(with_file ? 1 : 2);
}

std::string odd_note(const Oddities& odd) { return odd.any() ? "odd: " + odd_text(odd) : ""; }

// The digits of `value` at `at`, as Decimal has them; returns where they end.
// Two digits a step: the positions, minutes and amounts of a long listing
// are most of what its CSV holds.
char* put_digits(char* at, std::uint64_t value) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char digits[20];
  char* first = digits + sizeof digits;
  while (value >= 100) {
    const std::size_t pair = 2 * static_cast<std::size_t>(value % 100);
    value /= 100;
    *--first = kPairs[pair + 1];
    *--first = kPairs[pair];
  }
  if (value >= 10) {
    *--first = kPairs[2 * value + 1];
    *--first = kPairs[2 * value];
  } else {
    *--first = static_cast<char>('0' + value);
  }
  // A byte at a time: a call to memcpy costs more than these few.
  while (first < digits + sizeof digits) *at++ = *first++;
  return at;
}

// A magnitude, as unsigned so that even the most negative value negates.
std::uint64_t magnitude(std::int64_t value) {
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

char* put_count(char* at, std::int64_t value) {
  if (value < 0) *at++ = '-';
  return put_digits(at, magnitude(value));
}

// A clock's few bytes, one at a time.
char* put_text(char* at, std::string_view text) {
  for (char c : text) *at++ = c;
  return at;
}

char* put_amount(char* at, std::int64_t minutes) { return put_text(at, Amount(minutes).text()); }

// A CSV row of one record, past its day and file, written whole at once: the
// fields of RecordRow in the columns of kRecordColumns, without its cells.
// Room for the three texts, each decoded and quoted with every byte doubled,
// and for the figures: a position, two clocks, minutes and an amount.
constexpr std::size_t kMostTextField = 2 * Texts::kMaxGrowth * sizeof(student::name) + 3;
constexpr std::size_t kMostRecordCsv = 3 * kMostTextField + 160;

}  // namespace

// ---- The records -------------------------------------------------------------

Listing::Listing(Output& out, Format format, Texts& texts, const Files& files)
    : out_(out),
      format_(format),
      texts_(texts),
      files_(files),
      with_file_(files.size() > 1),
      table_(in_table(kRecordColumns, with_file_)),
      csv_(out, kRecordColumns, format == Format::csv_raw, files.of_rooms()) {}

void Listing::fit(std::size_t file, std::int64_t position, const student& s) {
  const RecordRow row(texts_, Shown::in_table, from_in(format_, files_, file), position, s);
  table_.fit(in_table(row.cells(), with_file_));
}

void Listing::header() {
  if (format_ != Format::table) {
    put_csv_head(out_, kRecordColumns, files_.of_rooms());
  } else {
    table_.put_head(out_);
  }
}

void Listing::row(std::size_t file, std::int64_t position, const student& s) {
  if (format_ != Format::table) return csv_row(file, position, s);
  const RecordRow row(texts_, shown_in(format_), from_in(format_, files_, file), position, s);
  table_.put_row(out_, in_table(row.cells(), with_file_), odd_note(row.oddities()));
}

void Listing::csv_row(std::size_t file, std::int64_t position, const student& s) {
  if (files_.of_rooms()) csv_.set_room(files_.rooms[file]);
  csv_.put_from(files_.dates[file], files_.shown[file]);
  const bool guarded = !csv_.raw();
  char line[kMostRecordCsv];
  char room[Texts::kMaxGrowth * sizeof(student::name)];
  char* at = line;
  *at++ = ',';
  at = put_count(at, position);
  for (std::string_view stored : {text(s.no), text(s.klass), text(s.name)}) {
    *at++ = ',';
    at = put_csv_text(at, texts_.decode(stored, room), guarded);
  }
  *at++ = ',';
  at = put_text(at, Clock(s.begin_hour, s.begin_minute).text());
  *at++ = ',';
  if (is_billed(s.end_hour, s.end_minute)) {
    at = put_text(at, Clock(s.end_hour, s.end_minute).text());
    const std::int64_t minutes = minutes_used(s);
    *at++ = ',';
    at = put_count(at, minutes);
    *at++ = ',';
    at = put_amount(at, minutes);
  } else {
    *at++ = ',';  // no end, no minutes, no amount
    *at++ = ',';
  }
  *at++ = '\r';
  *at++ = '\n';
  out_.put(std::string_view(line, static_cast<std::size_t>(at - line)));
}

void Listing::footer(std::int64_t records) {
  if (format_ != Format::table) return;
  out_.put(Decimal(records).text());
  out_.put(records == 1 ? " record\n" : " records\n");
}

// ---- Rows known in advance -------------------------------------------------

namespace {

// Rows printed as a table sized to them, or as CSV. Each row is given twice
// in a table: to size the columns, then to print; `after` goes behind it
// there.
// A CSV of rows that begin with the day and the file begins them with the
// room too when `files` are of several rooms: each row's, `room_of(row)`.
class RowOutput {
 public:
  RowOutput(Output& out, Format format, Columns columns, bool with_room = false)
      : out_(out), format_(format), columns_(columns), table_(columns), with_room_(with_room) {}
  template <typename EachRow>
  void print(EachRow each_row) {
    if (format_ != Format::table) {
      put_csv_head(out_, columns_, with_room_);
      CsvRows csv(out_, columns_, format_ == Format::csv_raw, with_room_);
      each_row([&](std::span<const Cell> cells, std::string_view = {}, std::string_view room = {}) {
        csv.set_room(room);
        csv.row(cells);
      });
      return;
    }
    each_row([&](std::span<const Cell> cells, std::string_view = {}, std::string_view = {}) {
      table_.fit(cells);
    });
    table_.put_head(out_);
    each_row([&](std::span<const Cell> cells, std::string_view after = {}, std::string_view = {}) {
      table_.put_row(out_, cells, after);
    });
  }

 private:
  Output& out_;
  Format format_;
  Columns columns_;
  Table table_;
  bool with_room_;
};

// A file's room, or nothing in a run of one room.
std::string_view room_of(const Files& files, std::size_t file) {
  return files.of_rooms() ? std::string_view(files.rooms[file]) : std::string_view();
}

}  // namespace

// ---- The stays ---------------------------------------------------------------

void print_stays(Output& out, Format format, Texts& texts, const std::vector<Stay>& stays,
                 const Files& files) {
  // A table shows neither the day nor every end (the last column).
  const bool table = format == Format::table;
  const bool with_file = files.size() > 1;
  const Columns shown = in_table(kStayColumns, with_file);
  const Columns columns = table ? shown.first(shown.size() - 1) : Columns(kStayColumns);
  RowOutput(out, format, columns, files.of_rooms()).print([&](auto&& use) {
    for (const Stay& stay : stays) {
      const StayRow row(texts, shown_in(format), from_in(format, files, stay.file), stay);
      const auto cells = row.cells();
      if (table) {
        use(in_table(cells, with_file).first(columns.size()), odd_note(row.oddities()));
      } else {
        use(std::span<const Cell>(cells), {}, room_of(files, stay.file));
      }
    }
  });
  if (!table) return;
  Totals total;
  for (const Stay& stay : stays) total.add(stay);
  out.put(Decimal(total.stays).text());
  out.put(total.stays == 1 ? " stay: " : " stays: ");
  out.put(Decimal(total.billed).text());
  out.put(" billed, ");
  out.put(Decimal(total.unbilled).text());
  out.put(" unbilled, ");
  out.put(Decimal(total.minutes).text());
  out.put(" minutes, ");
  out.put(Amount(total.minutes).text());
  out.put("\n");
}

// ---- The sums ------------------------------------------------------------------

namespace {

// What a period's key shows: of no known day, empty in CSV, said in a table.
Cell period_key(const std::string& key, bool table) {
  return key.empty() && table ? Cell("not known") : Cell(key);
}

// A run of several rooms' days: a row a date, its rooms' files together.
void print_dates(Output& out, Format format, const Summary& summary, const Files& files,
                 const StudentsOfStays& of) {
  const bool table = format == Format::table;
  const std::vector<PeriodSum> sums = sums_by(Period::day, summary.per_file, files, &of);
  RowOutput(out, format, kDateTotalsColumns).print([&](auto&& use) {
    for (const PeriodSum& sum : sums) {
      const Decimal students(sum.students);
      use(joined(joined(std::array{period_key(sum.key, table)}, TotalsRow(sum.totals).cells()),
                 std::array{Cell(students.text()), AverageStay(sum.totals).cell()}));
    }
  });
}

Period period_of(SummaryPeriod period) {
  return period == SummaryPeriod::day    ? Period::day
         : period == SummaryPeriod::week ? Period::week
                                         : Period::month;
}

// The columns of a scope by a period: the scope's, the period's, the sums.
std::vector<const Column*> scoped_columns(SummaryScope scope, SummaryPeriod period) {
  std::vector<const Column*> columns;
  if (scope == SummaryScope::room) columns = {&column::room};
  if (scope == SummaryScope::klass) columns = {&column::klass};
  if (scope == SummaryScope::student) columns = {&column::no, &column::name};
  if (period == SummaryPeriod::day) columns.push_back(&column::day);
  if (period == SummaryPeriod::week) columns.insert(columns.end(), {&column::week, &column::monday});
  if (period == SummaryPeriod::month) columns.push_back(&column::month);
  columns.insert(columns.end(), std::begin(kTotalsColumns), std::end(kTotalsColumns));
  if (scope != SummaryScope::student) columns.push_back(&column::average);
  return columns;
}

// One row of a scope by a period, its cells laid out from the left.
class ScopedRow {
 public:
  ScopedRow(Texts& texts, Shown shown, bool table, SummaryScope scope, SummaryPeriod period,
            const ScopedSum& sum, const Summary& summary, const RoomPlaces& rooms)
      : totals_(sum.totals), average_(sum.totals) {
    const Group* group = scope == SummaryScope::klass     ? &summary.classes[sum.scope]
                         : scope == SummaryScope::student ? &summary.students[sum.scope]
                                                          : nullptr;
    if (group != nullptr) texts.use_file(group->head->file);
    if (scope == SummaryScope::room) cells_.push_back(file_cell(rooms.names[sum.scope], shown));
    if (group != nullptr && scope == SummaryScope::klass) {
      cells_.push_back(shown_.emplace_back(texts, group->head->klass(), shown).cell());
    }
    if (group != nullptr && scope == SummaryScope::student) {
      cells_.push_back(shown_.emplace_back(texts, group->head->no(), shown).cell());
      cells_.push_back(shown_.emplace_back(texts, group->head->name(), shown).cell());
    }
    cells_.push_back(period_key(sum.key, table));
    if (period == SummaryPeriod::week) {
      monday_ = sum.first ? date_text(*sum.first) : std::string();
      cells_.push_back(Cell(monday_));
    }
    for (const Cell& cell : totals_.cells()) cells_.push_back(cell);
    if (scope != SummaryScope::student) cells_.push_back(average_.cell());
  }
  std::span<const Cell> cells() const { return cells_; }

 private:
  std::deque<ShownText> shown_;  // which never move, as the cells point into them
  std::string monday_;
  TotalsRow totals_;
  AverageStay average_;
  std::vector<Cell> cells_;
};

}  // namespace

void print_summary_by(Output& out, Format format, SummaryScope scope, SummaryPeriod period,
                      Texts& texts, const std::vector<Stay>& stays, const Summary& summary,
                      const Files& files) {
  const bool table = format == Format::table;
  const RoomPlaces rooms = room_places(files);
  const std::vector<ScopedSum> sums =
      scope == SummaryScope::room
          ? room_sums_by(period_of(period), summary.per_file, files)
          : sums_by_scope(period_of(period), stays,
                          scope == SummaryScope::klass ? summary.class_of : summary.student_of, files);
  // A run of one room is that room, unnamed.
  const RoomPlaces one_room{{std::string()}, {}};
  const std::vector<const Column*> columns = scoped_columns(scope, period);
  RowOutput(out, format, columns).print([&](auto&& use) {
    for (const ScopedSum& sum : sums) {
      use(ScopedRow(texts, shown_in(format), table, scope, period, sum, summary,
                    files.of_rooms() ? rooms : one_room)
              .cells());
    }
    // A table ends with what they add up to.
    if (!table) return;
    const bool averaged = scope != SummaryScope::student;
    std::vector<Cell> cells(columns.size() - std::size(kTotalsColumns) - (averaged ? 1 : 0));
    cells[0] = Cell("Total");
    const TotalsRow total(summary.total);
    const AverageStay average(summary.total);
    for (const Cell& cell : total.cells()) cells.push_back(cell);
    if (averaged) cells.push_back(average.cell());
    use(std::span<const Cell>(cells));
  });
}

namespace {

// Each file's sums, in a run of one room.
void print_files(Output& out, Format format, const Summary& summary, const Files& files,
                 const StudentsOfStays& of) {
  const bool table = format == Format::table;
  const std::vector<std::int64_t> students = students_per_file(of, files.size());
  RowOutput(out, format, table ? in_table(kDayTotalsColumns, true) : Columns(kDayTotalsColumns))
      .print([&](auto&& use) {
        for (std::size_t k = 0; k < files.size(); ++k) {
          const From from = from_in(format, files, k);
          const TotalsRow totals(summary.per_file[k]);
          const AverageStay average(summary.per_file[k]);
          const Decimal count(students[k]);
          const auto cells =
              joined(joined(std::array<Cell, 2>{from.day, file_cell(from.file)}, totals.cells()),
                     std::array{Cell(count.text()), average.cell()});
          use(table ? in_table(cells, true) : std::span<const Cell>(cells));
        }
      });
}

// The weeks', months' or rooms' sums, in `columns`.
void print_periods(Output& out, Format format, Period period, Columns columns,
                   const Summary& summary, const Files& files, const StudentsOfStays& of) {
  const bool table = format == Format::table;
  const std::vector<PeriodSum> sums = sums_by(period, summary.per_file, files, &of);
  RowOutput(out, format, columns).print([&](auto&& use) {
    for (const PeriodSum& sum : sums) {
      const std::string monday = sum.first ? date_text(*sum.first) : std::string();
      const Decimal days(sum.days);
      const TotalsRow row(sum.totals);
      const AverageStay average(sum.totals);
      const Decimal students(sum.students);
      const auto totals = joined(row.cells(), std::array{Cell(students.text()), average.cell()});
      // Of no known day (or room): empty in CSV, said in a table.
      const Cell key = sum.key.empty() && table ? Cell(period == Period::room ? "none" : "not known")
                                                : file_cell(sum.key, shown_in(format));
      if (period == Period::week) {
        use(joined(std::array<Cell, 3>{key, Cell(monday), days.text()}, totals));
      } else {
        use(joined(std::array<Cell, 2>{key, days.text()}, totals));
      }
    }
  });
}

void print_classes(Output& out, Format format, Texts& texts, const Summary& summary) {
  RowOutput(out, format, kClassTotalsColumns).print([&](auto&& use) {
    for (std::size_t k = 0; k < summary.classes.size(); ++k) {
      const Group& group = summary.classes[k];
      texts.use_file(group.head->file);
      const ShownText klass(texts, group.head->klass(), shown_in(format));
      const Share share(group.totals.minutes, summary.total.minutes);
      const Decimal students(k < summary.students_per_class.size() ? summary.students_per_class[k]
                                                                   : 0);
      use(joined(joined(std::array{klass.cell()}, TotalsRow(group.totals).cells()),
                 std::array{Cell(share.text()), Cell(students.text()),
                            AverageStay(group.totals).cell()}));
    }
  });
}

void print_students(Output& out, Format format, Texts& texts, const Summary& summary) {
  RowOutput(out, format, kStudentTotalsColumns).print([&](auto&& use) {
    for (const Group& group : summary.students) {
      texts.use_file(group.head->file);
      const ShownText no(texts, group.head->no(), shown_in(format));
      const ShownText name(texts, group.head->name(), shown_in(format));
      use(joined(std::array{no.cell(), name.cell()}, TotalsRow(group.totals).cells()));
    }
  });
}

}  // namespace

void print_summary(Output& out, Format format, SummaryScope scope, Texts& texts,
                   const std::vector<Stay>& stays, const Summary& summary, const Files& files) {
  const bool table = format == Format::table;
  const StudentsOfStays of{stays, summary.student_of, summary.students.size()};
  // In a table each scope is titled, with a blank line between.
  bool first = true;
  auto title = [&](SummaryScope mine, std::string_view text) {
    if (scope != SummaryScope::all && scope != mine) return false;
    if (table && scope == SummaryScope::all) {
      if (!first) out.put('\n');
      out.put(text);
      out.put('\n');
    }
    first = false;
    return true;
  };
  if (title(SummaryScope::total, "In all")) {
    RowOutput(out, format, kInAllColumns).print([&](auto&& use) {
      use(joined(TotalsRow(summary.total).cells(), std::array{AverageStay(summary.total).cell()}));
    });
  }
  if (files.of_rooms() && title(SummaryScope::day, "Per day, the rooms together")) {
    print_dates(out, format, summary, files, of);
  } else if (!files.of_rooms() && title(SummaryScope::day, "Per day")) {
    print_files(out, format, summary, files, of);
  }
  // A table of every scope has the weeks and months of a run too long to
  // read day by day, and the rooms of several.
  const bool long_run = days_spanned(files) > kDaysShownOneByOne;
  auto periods = [&](SummaryScope mine, bool in_all, std::string_view text, Period period,
                     Columns columns) {
    if ((scope != SummaryScope::all || in_all) && title(mine, text)) {
      print_periods(out, format, period, columns, summary, files, of);
    }
  };
  periods(SummaryScope::week, long_run, "Per week, Monday to Sunday", Period::week,
          kWeekTotalsColumns);
  periods(SummaryScope::month, long_run, "Per month", Period::month, kMonthTotalsColumns);
  periods(SummaryScope::room, files.of_rooms(), "Per room", Period::room, kRoomTotalsColumns);
  if (title(SummaryScope::klass, "Per class, the most money first")) {
    print_classes(out, format, texts, summary);
  }
  if (title(SummaryScope::student, "Per student")) print_students(out, format, texts, summary);
}

}  // namespace labdesk::records_tool
