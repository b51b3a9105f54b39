#include "records_tool/rendering/listing.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "records/charge.h"
#include "records/decimal.h"
#include "records_tool/account/periods.h"
#include "records_tool/reading/plain_texts.h"
#include "records_tool/rendering/layout.h"
#include "records_tool/rendering/page_limits.h"
#include "records_tool/rendering/rows.h"
#include "records_tool/rendering/tables.h"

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

// The digits of each number below 100, two a number, for the clocks.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// A text of a few bytes, one at a time.
char* put_text(char* at, std::string_view text) {
  for (char c : text) *at++ = c;
  return at;
}

// A time as Clock has it, a clock's own written in place (inlined: a row
// has two or three).
[[gnu::always_inline]] inline char* put_clock(char* at, std::int32_t hour, std::int32_t minute) {
  if (hour < 0 || hour > 99 || minute < 0 || minute > 59) {
    return put_text(at, Clock(hour, minute).text());
  }
  const char* hours = kPairs + 2 * hour;
  if (hour >= 10) *at++ = hours[0];
  *at++ = hours[1];
  *at++ = ':';
  *at++ = kPairs[2 * minute];
  *at++ = kPairs[2 * minute + 1];
  return at;
}

// Room for the three texts of a CSV row, each decoded and quoted with every
// byte doubled, and for the figures: a position or copies, two clocks,
// minutes, an amount and a status.
constexpr std::size_t kMostTextField = 2 * Texts::kMaxGrowth * sizeof(student::name) + 3;
constexpr std::size_t kMostCsvRow = 3 * kMostTextField + 160;

// A row's number, class and name, each after a comma, decoded as `texts`
// read the row's file, quoted as CSV needs and `guarded` against formulas.
char* put_csv_texts(char* at, Texts& texts, const std::string_view (&stored)[3], bool guarded) {
  char room[Texts::kMaxGrowth * sizeof(student::name)];
  for (std::string_view text : stored) {
    *at++ = ',';
    at = put_csv_text(at, texts.decode(text, room), guarded);
  }
  return at;
}

// A text of a record's field as a CSV field, decoded, quoted and guarded as
// put_csv_texts() has it. A plain text (ASCII from '-' up: nothing to
// decode, quote or guard, but for a formula's first byte) is copied a word
// at a time; it may be followed by up to seven bytes of the record, which
// the rest of the row writes over. `field` lies in a whole record.
template <std::size_t Width>
[[gnu::always_inline]] inline char* put_record_csv_text(char* at, Texts& texts,
                                                        const char (&field)[Width], bool guarded) {
  if (!guarded || !csv_in_place::starts_formula(field[0])) {
    const std::size_t length =
        plain_length<Width, '-'>(reinterpret_cast<const unsigned char*>(field), at);
    if (length != kNotPlain) return at + length;
  }
  char room[Texts::kMaxGrowth * Width];
  return put_csv_text(at, texts.decode(text(field), room), guarded);
}

// A row's begin and its bill, each after a comma: the end, minutes and
// amount, or three empty fields with no bill. (Inlined: every row has them.)
[[gnu::always_inline]] inline char* put_csv_times(char* at, std::int32_t begin_hour,
                                                  std::int32_t begin_minute, bool billed,
                                                  std::int32_t end_hour, std::int32_t end_minute) {
  *at++ = ',';
  at = put_clock(at, begin_hour, begin_minute);
  *at++ = ',';
  if (!billed) {
    *at++ = ',';
    *at++ = ',';
    return at;
  }
  at = put_clock(at, end_hour, end_minute);
  const std::int64_t minutes = minutes_between(begin_hour, begin_minute, end_hour, end_minute);
  *at++ = ',';
  at = put_count(at, minutes);
  *at++ = ',';
  return put_amount(at, minutes);
}

// Each status's name with room to be copied at one fixed size.
struct PaddedName {
  char text[16] = {};
  std::size_t size = 0;
};
const std::array<PaddedName, 5> kStatusNames = [] {
  std::array<PaddedName, 5> names;
  for (const Status status :
       {Status::billed, Status::unbilled, Status::rebilled, Status::inherited, Status::odd}) {
    const std::string_view name = status_name(status);
    PaddedName& padded = names[static_cast<std::size_t>(status)];
    name.copy(padded.text, std::min(name.size(), sizeof padded.text));
    padded.size = name.size();
  }
  return names;
}();

// A status's name, in one copy of a known size (the row has room for it).
char* put_status(char* at, Status status) {
  const PaddedName& name = kStatusNames[static_cast<std::size_t>(status)];
  std::memcpy(at, name.text, sizeof name.text);
  return at + name.size;
}

// A CSV row of one stay, begun with `from` (its day and file as CsvRows
// writes them), written in place in the output: the fields of StayRow in the
// columns of kStayColumns, without its cells. The ends, which a stay may
// have any number of, go one at a time. Its texts are decoded as `texts`
// reads the file in use.
void put_stay_csv(Output& out, Texts& texts, bool guarded, std::string_view from, const Stay& stay) {
  const std::string_view stored[3] = {stay.no(), stay.klass(), stay.name()};
  char* at = nullptr;
  if (from.size() <= kMostCsvRow) {
    at = out.room(kMostCsvRow + from.size());
    std::memcpy(at, from.data(), from.size());
    at += from.size();
  } else {
    out.put(from);  // a name longer than the output's buffer can hold whole
    at = out.room(kMostCsvRow);
  }
  at = put_csv_texts(at, texts, stored, guarded);
  const End end = stay.counted_end();
  at = put_csv_times(at, stay.begin_hour(), stay.begin_minute(), stay.billed(), end.hour,
                     end.minute);
  *at++ = ',';
  at = put_count(at, stay.copies);
  *at++ = ',';
  at = put_status(at, stay.status);
  *at++ = ',';
  bool first = true;
  for (const End& each : stay.ends()) {
    out.wrote(at);
    at = out.room(32);  // a clock of any two figures, and a space
    if (!first) *at++ = ' ';
    first = false;
    at = put_clock(at, each.hour, each.minute);
  }
  *at++ = '\r';
  *at++ = '\n';
  out.wrote(at);
}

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

void Listing::table_row(std::size_t file, std::int64_t position, const student& s) {
  const RecordRow row(texts_, shown_in(format_), from_in(format_, files_, file), position, s);
  table_.put_row(out_, in_table(row.cells(), with_file_), odd_note(row.oddities()));
}

[[gnu::always_inline]] inline char* Listing::Position::put(char* at, std::int64_t position) {
  if (position == value_ + 1 && size_ > 0) {
    // One more: the last digits that are 9 become 0, the one before counts up.
    std::size_t k = size_;
    while (k > 0 && digits_[k - 1] == '9') digits_[--k] = '0';
    if (k > 0) {
      ++digits_[k - 1];
      value_ = position;
      std::memcpy(at, digits_, kRoom);
      return at + size_;
    }
  }
  // The first, one after a gap (rows not wanted), or one digit more.
  char* const end = put_count(digits_, position);
  // (Only a position is counted up from.)
  size_ = position > 0 ? static_cast<std::size_t>(end - digits_) : 0;
  value_ = position;
  const std::size_t written = static_cast<std::size_t>(end - digits_);
  std::memcpy(at, digits_, written);
  return at + written;
}

void Listing::csv_row(std::size_t file, std::int64_t position, const student& s) {
  if (file != from_file_) {
    if (files_.of_rooms()) csv_.set_room(files_.rooms[file]);
    from_ = csv_.from(files_.dates[file], files_.shown[file]);
    from_ += ',';
    from_file_ = file;
  }
  char* at = nullptr;
  if (from_.size() <= kMostCsvRow) {
    at = out_.room(from_.size() + kMostCsvRow);
    std::memcpy(at, from_.data(), from_.size());
    at += from_.size();
  } else {
    out_.put(from_);  // a name longer than the output's buffer can hold whole
    at = out_.room(kMostCsvRow);
  }
  at = position_.put(at, position);
  const bool guarded = !csv_.raw();
  *at++ = ',';
  at = put_record_csv_text(at, texts_, s.no, guarded);
  *at++ = ',';
  at = put_record_csv_text(at, texts_, s.klass, guarded);
  *at++ = ',';
  at = put_record_csv_text(at, texts_, s.name, guarded);
  at = put_csv_times(at, s.begin_hour, s.begin_minute, is_billed(s.end_hour, s.end_minute),
                     s.end_hour, s.end_minute);
  *at++ = '\r';
  *at++ = '\n';
  out_.wrote(at);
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
  if (format != Format::table) {
    StaysCsv csv(out, format, files);
    csv.head();
    // A file's stays lie together.
    for (std::size_t at = 0, end = 0; at < stays.size(); at = end) {
      const std::uint32_t file = stays[at].file;
      for (end = at + 1; end < stays.size() && stays[end].file == file;) ++end;
      csv.put_file(texts, file, file, std::span<const Stay>(stays).subspan(at, end - at));
    }
    return;
  }
  // A table shows neither the day nor every end (the last column).
  const bool with_file = files.size() > 1;
  const Columns shown = in_table(kStayColumns, with_file);
  const Columns columns = shown.first(shown.size() - 1);
  RowOutput(out, format, columns).print([&](auto&& use) {
    for (const Stay& stay : stays) {
      const StayRow row(texts, shown_in(format), from_in(format, files, stay.file), stay);
      use(in_table(row.cells(), with_file).first(columns.size()), odd_note(row.oddities()));
    }
  });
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

StaysCsv::StaysCsv(Output& out, Format format, const Files& files)
    : out_(out), files_(files), csv_(out, kStayColumns, format == Format::csv_raw, files.of_rooms()) {}

void StaysCsv::head() { put_csv_head(out_, kStayColumns, files_.of_rooms()); }

void StaysCsv::put_file(Texts& texts, std::uint32_t texts_file, std::size_t file,
                        std::span<const Stay> stays, const std::optional<std::string>& only) {
  // Made in place, row by row: the stays' CSV is most of what a long day prints.
  csv_.set_room(room_of(files_, file));
  const std::string_view day = files_.dates[file], name = files_.shown[file];
  texts.use_file(texts_file);
  for (const Stay& stay : stays) {
    if (only && stay.no() != *only) continue;
    put_stay_csv(out_, texts, !csv_.raw(), csv_.from(day, name), stay);
  }
}

// ---- The sums ------------------------------------------------------------------

// The longest CSV row of a table written in the output's buffer itself.
constexpr std::size_t kMostInPlace = 8192;

bool print_table(Output& out, Format format, const SumTable& table) {
  const std::vector<const Column*>& columns = table.columns();
  std::vector<Cell> cells(columns.size());
  std::vector<std::array<char, kWrittenRoom>> rooms(columns.size());
  const Writes where = format == Format::table ? Writes::table : Writes::csv;
  // A day named by its file's label is not shown twice.
  const std::size_t from = table.dated_by_file();
  auto shown_of = [&](const Row& row) {
    for (std::size_t k = from; k < columns.size(); ++k) {
      cells[k] = written(row, row.cells[k], *columns[k], where, rooms[k].data());
    }
    return std::span<const Cell>(cells).subspan(from);
  };
  // A row short of a cell would shift every cell after it under another
  // head: the printer stops there. A text table meets it as it sizes its
  // columns, before it prints a line.
  table.measure(format == Format::table);
  if (format != Format::table) {
    put_csv_head(out, columns);
    std::vector<char> line;
    for (std::size_t k = 0; k < table.size(); ++k) {
      const Row& row = table.row(k);
      if (!table.fits(row)) return false;
      const std::size_t room = csv_row_room(row, columns.size());
      // Written in the output's buffer where it goes, unless it is too long
      // for a buffer of its own.
      if (room <= kMostInPlace) {
        out.wrote(put_csv_row(out.room(room), row, columns, format == Format::csv_raw));
        continue;
      }
      line.resize(std::max(line.size(), room));
      const char* end = put_csv_row(line.data(), row, columns, format == Format::csv_raw);
      out.put(std::string_view(line.data(), static_cast<std::size_t>(end - line.data())));
    }
    return true;
  }
  const bool total = table.total_shown() && table.fits(table.total());
  Table shown(Columns(columns).subspan(from));
  for (std::size_t k = 0; k < table.size(); ++k) {
    const Row& row = table.row(k);
    if (!table.fits(row)) return false;
    shown.fit(shown_of(row));
  }
  if (total) shown.fit(shown_of(table.total()));
  shown.put_head(out);
  for (std::size_t k = 0; k < table.size(); ++k) shown.put_row(out, shown_of(table.row(k)));
  if (total) shown.put_row(out, shown_of(table.total()));
  return true;
}

void print_summary_by(Output& out, Format format, SummaryScope scope, SummaryPeriod period,
                      Texts& texts, const Summary& summary, const Files& files) {
  print_table(out, format, scoped_table(scope, period, texts, summary, files));
}

void print_summary(Output& out, Format format, SummaryScope scope, Texts& texts,
                   const Summary& summary, const Files& files) {
  const bool table = format == Format::table;
  const StudentsOfFiles of{summary.of_files, summary.students.size()};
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
  if (title(SummaryScope::total, "In all")) print_table(out, format, in_all_table(summary));
  if (files.of_rooms() && title(SummaryScope::day, "Per day, the rooms together")) {
    print_table(out, format, dates_table(summary, files, of));
  } else if (!files.of_rooms() && title(SummaryScope::day, "Per day")) {
    print_table(out, format, file_sums_table(summary, files, of));
  }
  // A table of every scope has the weeks and months of a run too long to
  // read day by day, and the rooms of several.
  const bool long_run = days_spanned(files) > kDaysShownOneByOne;
  auto periods = [&](SummaryScope mine, bool in_all, std::string_view text, Period period) {
    if ((scope != SummaryScope::all || in_all) && title(mine, text)) {
      print_table(out, format, periods_table(period, summary, files, &of));
    }
  };
  periods(SummaryScope::week, long_run, "Per week, Monday to Sunday", Period::week);
  periods(SummaryScope::month, long_run, "Per month", Period::month);
  periods(SummaryScope::room, files.of_rooms(), "Per room", Period::room);
  if (title(SummaryScope::klass, "Per class, the most money first")) {
    print_table(out, format, classes_table(texts, summary));
  }
  if (title(SummaryScope::student, "Per student")) {
    print_table(out, format, students_table(texts, summary));
  }
}

}  // namespace labdesk::records_tool
