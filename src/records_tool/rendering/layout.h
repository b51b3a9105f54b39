// The pieces every table, CSV and page of labdesk-records is made of: the
// columns, each described once, and a row of cells rendered as a padded
// table line or a CSV row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "console/streams.h"
#include "records/charge.h"

namespace labdesk::records_tool {

// A time as H:MM ("9:05", "23:59"); minutes outside 0-9 are printed as they are.
class Clock {
 public:
  Clock(std::int32_t hour, std::int32_t minute) {
    if (hour >= 0 && hour <= 99 && minute >= 0 && minute <= 59) {
      // A clock's own times, the most of them: no division loop.
      char* next = text_;
      if (hour >= 10) *next++ = static_cast<char>('0' + hour / 10);
      *next++ = static_cast<char>('0' + hour % 10);
      *next++ = ':';
      *next++ = static_cast<char>('0' + minute / 10);
      *next++ = static_cast<char>('0' + minute % 10);
      size_ = static_cast<std::size_t>(next - text_);
    } else {
      any_time(hour, minute);
    }
  }
  std::string_view text() const { return {text_, size_}; }

 private:
  void any_time(std::int32_t hour, std::int32_t minute);
  void append(std::string_view part);
  char text_[24];
  std::size_t size_ = 0;
};

// A figure's digits written at `at`, as Decimal and Amount have them; each
// returns where it ends. Two digits a step, inline: the positions, minutes
// and amounts of a long listing are most of what its CSV holds.
inline char* put_digits(char* at, std::uint64_t value) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  // How many digits, by comparisons (a division for each would cost more),
  // so that they are written where they go, from the last.
  std::size_t size = 1;
  for (std::uint64_t above = 10; size < 20 && value >= above; above *= 10) ++size;
  char* const end = at + size;
  char* first = end;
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
  return end;
}

// A magnitude, as unsigned so that even the most negative value negates.
inline std::uint64_t magnitude(std::int64_t value) {
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

inline char* put_count(char* at, std::int64_t value) {
  if (value < 0) *at++ = '-';
  return put_digits(at, magnitude(value));
}

// The amount `minutes` cost, as Amount writes it (the rate is said once),
// its digits written where they go: every billed row has one.
inline char* put_amount(char* at, std::int64_t minutes) {
  const std::uint64_t size = magnitude(minutes);
  const std::uint64_t hundredths = size % kMinutesPerYuan * (100 / kMinutesPerYuan);
  if (minutes < 0) *at++ = '-';
  at = put_digits(at, size / kMinutesPerYuan);
  *at++ = '.';
  *at++ = static_cast<char>('0' + hundredths / 10);
  *at++ = static_cast<char>('0' + hundredths % 10);
  return at;
}

// "hour, minute, end before begin", as many as there are.
std::string odd_text(const Oddities& odd);

enum class Align { left, right };

// What a column's cells are: text (typed at the desk, a file's name, or a
// word of ours), or figures of ours: a count, an average to one decimal
// (tenths), money, a time of day, a date, a share. A table aligns text and
// dates on the left, the rest on the right; CSV quotes only text, since
// figures never hold a comma, a quote or a line end.
enum class Kind { text, count, tenths, money, time, date, share };

// One column: its head in a table, on the page and in the workbook, its
// name in a CSV header, and what its cells are.
struct Column {
  std::string_view head;
  std::string_view csv;
  Kind kind;
  // Outside input: typed at the desk, or a file's name. A spreadsheet runs a
  // cell that begins with = + - @, a tab or a CR as a formula (=HYPERLINK,
  // =WEBSERVICE), so CSV guards such a text.
  bool outside = false;
  // Whether the figures of its rows add up to their total, so that the
  // workbook's totals row sums them (SUBTOTAL): not the students, counted
  // once however many rows they are in, nor an average.
  bool adds_up = true;

  Align align() const { return kind == Kind::text || kind == Kind::date ? Align::left : Align::right; }
  bool summed() const {
    return adds_up && (kind == Kind::count || kind == Kind::money || kind == Kind::share);
  }
};

namespace column {
// A file's day; a table names the file by it (its label, see days.h).
inline constexpr Column day{"Day", "day", Kind::date, true};
inline constexpr Column file{"File", "file", Kind::text, true};
inline constexpr Column position{"#", "position", Kind::count};
inline constexpr Column no{"No", "no", Kind::text, true};
inline constexpr Column klass{"Class", "class", Kind::text, true};
inline constexpr Column name{"Name", "name", Kind::text, true};
inline constexpr Column begin{"Begin", "begin", Kind::time};
inline constexpr Column end{"End", "end", Kind::time};
inline constexpr Column minutes{"Minutes", "minutes", Kind::count};
inline constexpr Column amount{"Amount", "amount", Kind::money};
inline constexpr Column copies{"Copies", "copies", Kind::count};
inline constexpr Column status{"Status", "status", Kind::text};
// Every end the stay's copies carry, in file order.
inline constexpr Column ends{"Ends", "ends", Kind::text};
inline constexpr Column stays{"Stays", "stays", Kind::count};
inline constexpr Column billed{"Billed", "billed", Kind::count};
inline constexpr Column unbilled{"Unbilled", "unbilled", Kind::count};
// The students of a sum, each once, whoever typed her (identity.h).
inline constexpr Column students{"Students", "students", Kind::count, false, false};
// The minutes of a billed stay on average, to one decimal (empty with none).
inline constexpr Column average{"Average minutes", "average_minutes", Kind::tenths};
// A class's share of the money.
inline constexpr Column share{"Share", "share", Kind::share};
// Of the workbook's days: the weekday, and the hour with the most students.
inline constexpr Column weekday{"Weekday", "weekday", Kind::text};
inline constexpr Column busiest{"Busiest hour", "busiest_hour", Kind::time};
// Of the page's days: the latest time of the day's last whole save.
inline constexpr Column last_saved{"Last saved", "last_saved", Kind::time};
// Of the sums of several days: an ISO week ("2026-W53") and its Monday, a
// month ("2026-12"), the room (named by its folder or --room), and the days
// with a file.
inline constexpr Column week{"Week", "week", Kind::text};
inline constexpr Column monday{"From", "from", Kind::date};
inline constexpr Column month{"Month", "month", Kind::text};
inline constexpr Column room{"Room", "room", Kind::text, true};
inline constexpr Column days{"Days", "days", Kind::count};
// The files read of a week, a month or a room (a day may have several).
inline constexpr Column files{"Files", "files", Kind::count};
// Of a student with no saved bill: what her stays would come to at least,
// how many they are, and the days (the files' labels) they are of.
inline constexpr Column at_least{"At least", "at_least", Kind::money};
inline constexpr Column unbilled_stays{"Unbilled stays", "unbilled_stays", Kind::count};
inline constexpr Column on_days{"Days", "days", Kind::text};
// One line of what needs the owner's attention.
inline constexpr Column attention{"Attention", "attention", Kind::text};
}  // namespace column

// The columns of each output, in order, as CSV has them. A table leaves out
// the day (its file column shows the day instead) and, for one file, the file.
using Columns = std::span<const Column* const>;
inline constexpr const Column* kRecordColumns[] = {
    &column::day,  &column::file,  &column::position, &column::no,      &column::klass,
    &column::name, &column::begin, &column::end,      &column::minutes, &column::amount};
// A table of the stays leaves out the ends too, the last.
inline constexpr const Column* kStayColumns[] = {&column::day,    &column::file,    &column::no,
                                                 &column::klass,  &column::name,    &column::begin,
                                                 &column::end,    &column::minutes, &column::amount,
                                                 &column::copies, &column::status,  &column::ends};
// What a set of stays adds up to, behind what the set is in each scope.
inline constexpr const Column* kTotalsColumns[] = {
    &column::stays, &column::billed, &column::unbilled, &column::minutes, &column::amount};
// The sums in all, a day's, a week's, a month's, a room's and a class's have
// the average stay after them (and but for the sums in all, their students
// before that), last, so that CSV read by position keeps its earlier columns.
inline constexpr const Column* kInAllColumns[] = {&column::stays,   &column::billed,
                                                  &column::unbilled, &column::minutes,
                                                  &column::amount,  &column::average};
inline constexpr const Column* kDayTotalsColumns[] = {
    &column::day,      &column::file,    &column::stays,  &column::billed,
    &column::unbilled, &column::minutes, &column::amount, &column::students, &column::average};
inline constexpr const Column* kClassTotalsColumns[] = {
    &column::klass,   &column::stays,  &column::billed, &column::unbilled,
    &column::minutes, &column::amount, &column::share,  &column::students, &column::average};
// A week's, a month's and a room's count their dates (Days) and their files
// (Files) apart, as several rooms' files share a date; a room has its share
// of the money, as a class has.
inline constexpr const Column* kWeekTotalsColumns[] = {
    &column::week,     &column::monday,  &column::days,     &column::stays,   &column::billed,
    &column::unbilled, &column::minutes, &column::amount,   &column::students, &column::average,
    &column::files};
inline constexpr const Column* kMonthTotalsColumns[] = {
    &column::month,    &column::days,    &column::stays,    &column::billed,  &column::unbilled,
    &column::minutes,  &column::amount,  &column::students, &column::average, &column::files};
inline constexpr const Column* kRoomTotalsColumns[] = {
    &column::room,     &column::days,    &column::stays,    &column::billed,  &column::unbilled,
    &column::minutes,  &column::amount,  &column::students, &column::average, &column::files,
    &column::share};
// A date's sums, the rooms' files of that date together.
inline constexpr const Column* kDateTotalsColumns[] = {
    &column::day,     &column::stays,  &column::billed, &column::unbilled,
    &column::minutes, &column::amount, &column::students, &column::average};
// The students the page names: the most money first, then what the unbilled
// owe at least.
inline constexpr const Column* kTopStudentColumns[] = {&column::no,    &column::name,
                                                       &column::amount, &column::klass,
                                                       &column::stays, &column::minutes};
inline constexpr const Column* kUnbilledStudentColumns[] = {
    &column::no,    &column::name,           &column::at_least,
    &column::klass, &column::unbilled_stays, &column::on_days};
inline constexpr const Column* kStudentTotalsColumns[] = {
    &column::no,       &column::name,    &column::stays, &column::billed,
    &column::unbilled, &column::minutes, &column::amount};


// What a table shows of `csv` columns that begin with the day and the file.
inline Columns in_table(Columns csv, bool with_file) { return csv.subspan(with_file ? 1 : 2); }

// A cell's text, and the columns it takes on a terminal (for UTF-8 text not
// its size in bytes).
struct Cell {
  std::string_view text;
  std::size_t columns;
  Cell(std::string_view ascii = {}) : text(ascii), columns(ascii.size()) {}  // NOLINT: implicit
  Cell(std::string_view shown, std::size_t shown_columns) : text(shown), columns(shown_columns) {}
};

// A table for a terminal: each cell padded to its column's width, two
// blanks between columns, and no trailing blanks. A column is as wide as its
// head and the widest value of the rows given to fit().
class Table {
 public:
  static constexpr std::size_t kMostColumns = 16;
  explicit Table(Columns columns);
  // Widens the columns to these cells.
  void fit(std::span<const Cell> cells);
  void put_head(Output& out) const;
  // `after`, if any, goes behind the last cell.
  void put_row(Output& out, std::span<const Cell> cells, std::string_view after = {}) const;

 private:
  Columns columns_;
  std::size_t widths_[kMostColumns] = {};
};

// RFC 4180: a field with a comma, a quote or a line end goes in quotes, with
// each quote doubled; `apostrophe` puts a ' before the text.
void put_csv_field(Output& out, std::string_view field, bool apostrophe = false);
namespace csv_in_place {

// The bytes a field that runs as a formula in a spreadsheet begins with:
// = + - @, a tab or a CR (=HYPERLINK, =WEBSERVICE). One look-up a field.
inline constexpr std::array<bool, 256> kFormulaStarts = [] {
  std::array<bool, 256> starts{};
  for (unsigned char c : {'=', '+', '-', '@', '\t', '\r'}) starts[c] = true;
  return starts;
}();
inline bool starts_formula(char c) { return kFormulaStarts[static_cast<unsigned char>(c)]; }

// Whether a word holds a byte that puts a field in quotes, its eight bytes
// tested at once: first whether any lies below ',' (the highest of them),
// which the words of names, numbers and classes seldom hold, then against
// each of them.
[[gnu::always_inline]] inline bool any_quoted(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  // A byte below n, for an n of at most 128, exactly: a byte borrows only
  // at or above one that does.
  if (((word - kOnes * ',' - kOnes) & ~word & kHighs) == 0) return false;
  auto any_zero = [&](std::uint64_t x) { return (x - kOnes) & ~x & kHighs; };
  return (any_zero(word ^ (kOnes * ',')) | any_zero(word ^ (kOnes * '"')) |
          any_zero(word ^ (kOnes * '\r')) | any_zero(word ^ (kOnes * '\n'))) != 0;
}

// Copies `size` bytes from `from` to `to` a word at a time (overlapping
// words for a short text or the last of a long one, so that nothing is read
// or written past either), and says whether any of them puts a field in
// quotes. Each word looked at holds only the text's own bytes.
[[gnu::always_inline]] inline bool copy_and_look(char* to, const char* from, std::size_t size) {
  if (size >= 8) {
    std::uint64_t word;
    bool quoted = false;
    for (std::size_t k = 0; k + 8 < size; k += 8) {
      std::memcpy(&word, from + k, 8);
      std::memcpy(to + k, &word, 8);
      quoted |= any_quoted(word);
    }
    std::memcpy(&word, from + size - 8, 8);
    std::memcpy(to + size - 8, &word, 8);
    return quoted || any_quoted(word);
  }
  if (size >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, from, 4);
    std::memcpy(&last, from + size - 4, 4);
    std::memcpy(to, &first, 4);
    std::memcpy(to + size - 4, &last, 4);
    return any_quoted(first | std::uint64_t{last} << 32);
  }
  if (size == 0) return false;
  // One to three bytes: the first, the middle and the last, over and over.
  const auto byte = [&](std::size_t k) { return std::uint64_t{static_cast<unsigned char>(from[k])}; };
  to[0] = from[0];
  to[size / 2] = from[size / 2];
  to[size - 1] = from[size - 1];
  std::uint64_t word = byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16;
  word |= word << 24;
  return any_quoted(word | word << 48);
}

}  // namespace csv_in_place

// The field at `at` in quotes, a ' first when `apostrophe`: what
// put_csv_text writes of a text that needs them.
char* put_csv_quoted(char* at, std::string_view field, bool apostrophe);

// The same field written at `at`, with a ' before a text that a spreadsheet
// would run as a formula when `guarded`; returns where it ends. `at` has room
// for 2 * field.size() + 3 bytes. (Inline: a long CSV is mostly such texts,
// nearly all of which need no quotes.)
[[gnu::always_inline]] inline char* put_csv_text(char* at, std::string_view field, bool guarded) {
  const bool apostrophe = guarded && !field.empty() && csv_in_place::starts_formula(field[0]);
  // Copied as it is looked at, which nearly every text needs alone; one that
  // must be quoted is written again.
  char* next = at;
  if (apostrophe) *next++ = '\'';
  if (!csv_in_place::copy_and_look(next, field.data(), field.size())) return next + field.size();
  return put_csv_quoted(at, field, apostrophe);
}
// The CSV names of `columns`, then CR LF; after "room," for the rows of a
// run of several rooms.
void put_csv_head(Output& out, Columns columns, bool with_room = false);

// CSV rows: fields in the order of `columns`, then CR LF; a text from
// outside that a spreadsheet would run as a formula gets a ' before it,
// unless `raw`. Rows that begin with the day and the file of the row before
// (all of one file's rows) get those two fields as they were written then.
// `with_room`: a run of several rooms, whose rows of a file begin with its
// room (from set_room) before its day.
class CsvRows {
 public:
  CsvRows(Output& out, Columns columns, bool raw, bool with_room = false);
  void row(std::span<const Cell> cells);
  // The room of the rows that follow.
  void set_room(std::string_view room) { room_ = room; }
  // The day and the file that begin a row, for a row whose other fields are
  // written by other means; the columns begin with those two.
  // (Inline when they are the last row's, as for every row of a file but
  // its first.)
  void put_from(std::string_view day, std::string_view file) { out_.put(from(day, file)); }
  // Those fields as written (with the room before them, if any), for a
  // caller that copies them into a row it writes itself.
  std::string_view from(std::string_view day, std::string_view file) {
    if (!same_view(day, day_) || !same_view(file, file_) || !same_view(room_, room_written_) ||
        from_.empty()) {
      make_from(day, file);
    }
    return from_;
  }
  bool raw() const { return raw_; }

 private:
  // The same texts: the same bytes where they lie.
  static bool same_view(std::string_view a, std::string_view b) {
    return a.data() == b.data() && a.size() == b.size();
  }
  void make_from(std::string_view day, std::string_view file);
  void put_fields(std::span<const Cell> cells, std::size_t from);
  Output& out_;
  Columns columns_;
  bool raw_;
  bool from_first_;                   // the columns begin with the day and the file
  bool with_room_;
  std::string_view room_;
  std::string_view day_, file_, room_written_;  // the last row's, as given
  std::string from_;                  // and as written
};

}  // namespace labdesk::records_tool
