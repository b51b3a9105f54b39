// The workbook, written with libxlsxwriter in its constant-memory mode: each
// sheet row by row, so that a long account takes little memory.
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "records/charge.h"
#include "records/decimal.h"
#include "records_tool/account/hours.h"
#include "records_tool/rendering/attention.h"
#include "records_tool/account/periods.h"
#include "records_tool/rendering/layout.h"
#include "records_tool/rendering/page_limits.h"
#include "records_tool/rendering/rows.h"
#include "records_tool/rendering/tables.h"
#include "records_tool/rendering/workbook.h"

namespace labdesk::records_tool {

const bool kWorkbooksBuilt = true;

namespace {

// The widest a column is made, in characters: a long path or list of ends
// wraps no further than this.
constexpr double kWidestColumn = 60;
// How many characters of columns a portrait A4 or Letter page prints at the
// sheet's own size, within its margins; a sheet wider is printed landscape.
constexpr double kPortraitWidth = 95;

// One sheet, an Excel table: its heads, its rows filled a row at a time
// from the left, and a totals row of the table's own (SUBTOTAL, which a
// filter and a pivot table know is no data) under each of this tool's
// figures; the first error is kept.
class Sheet {
 public:
  struct Formats {
    lxw_format *head, *count, *tenths, *money, *share, *date, *time;
  };
  Sheet(lxw_workbook* book, const char* name, const Formats& formats, Columns columns)
      : name_(name),
        sheet_(workbook_add_worksheet(book, name)),
        formats_(formats),
        columns_(columns),
        widths_(columns.size()),
        sums_(columns.size()) {
    if (sheet_ == nullptr) {
      error_ = LXW_ERROR_MEMORY_MALLOC_FAILED;
      return;
    }
    for (const Column* column : columns_) text(column->head, formats_.head);
    worksheet_freeze_panes(sheet_, 1, 0);
    next_row();
  }

  void text(std::string_view value, lxw_format* format = nullptr) {
    if (!ready()) return;
    widen(static_cast<double>(utf8_columns(value)));
    const std::string copy(value);  // the library takes a C string
    keep(worksheet_write_string(sheet_, row_, column_++, copy.c_str(), format));
  }
  void count(std::int64_t value) { number(static_cast<double>(value), formats_.count, 8); }
  void money(std::int64_t minutes) {
    number(static_cast<double>(minutes) / kMinutesPerYuan, formats_.money, 12);
  }
  void share(std::int64_t part, std::int64_t whole) {
    number(whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0, formats_.share,
           7);
  }
  // A time of day as a time cell (a fraction of a day, as spreadsheets keep
  // times), so that it sorts and subtracts; one that no clock shows as its text.
  void time(std::int32_t hour, std::int32_t minute) {
    if (!is_on_the_clock(hour, minute)) {
      text(Clock(hour, minute).text());
      return;
    }
    if (!ready()) return;
    widen(6);
    keep(worksheet_write_number(sheet_, row_, column_++, (hour * 60.0 + minute) / (24 * 60),
                                formats_.time));
  }
  // A day as a date cell, or an empty cell when it is not known.
  void day(const std::optional<Day>& day) {
    if (!ready()) return;
    if (!day) {
      ++column_;
      return;
    }
    widen(10);
    lxw_datetime date{day->year, day->month, day->day, 0, 0, 0};
    keep(worksheet_write_datetime(sheet_, row_, column_++, &date, formats_.date));
  }
  void skip() { ++column_; }
  // A cell of one of the account's tables, as its column's kind says; an
  // empty one is no cell.
  void value(const Row& row, const Value& value, const Column& column) {
    if (value.empty) return skip();
    if (value.size > 0 || column.kind == Kind::text) return text(row.masked(value));
    switch (column.kind) {
      case Kind::time:
        return time(static_cast<std::int32_t>(value.number), static_cast<std::int32_t>(value.whole));
      case Kind::date:
        return day(day_at(static_cast<long>(value.number)));
      default:
        return number(figure(value, column), format_of(column),
                      column.kind == Kind::money ? 12 : column.kind == Kind::share ? 7 : 8);
    }
  }
  void next_row() {
    ++row_;
    column_ = 0;
  }

  // The totals row, and the table over the heads, the rows and it; the
  // columns as wide as what they hold.
  // With `total`, the totals row of one of the account's tables: its sums
  // are the cached values of the SUBTOTALs, and its figures that do not add
  // up (the students, each once; an average) are written as they are.
  lxw_error finish(const Row* total = nullptr) {
    if (!ready()) return error_;
    if (total != nullptr && total->cells.size() == columns_.size()) take_totals(*total);
    for (std::size_t k = 0; k < columns_.size(); ++k) {
      const double width = std::min(kWidestColumn, widths_[k] + 2);
      keep(worksheet_set_column(sheet_, static_cast<lxw_col_t>(k), static_cast<lxw_col_t>(k), width,
                                nullptr));
    }
    print_setup();
    if (row_ == 1) return error_;  // no rows: the heads alone, with no table
    add_table();
    return error_;
  }

 private:
  // The sums of a totals row are the cached values of its SUBTOTALs; what
  // does not add up is written as it is.
  void take_totals(const Row& total) {
    for (std::size_t k = 0; k < columns_.size(); ++k) {
      const Column& column = *columns_[k];
      const Value& value = total.cells[k];
      if (value.empty || value.size > 0 || !figured(column)) continue;
      sums_[k] = figure(value, column);
      if (!column.summed()) {
        keep(worksheet_write_number(sheet_, row_, static_cast<lxw_col_t>(k), sums_[k],
                                    format_of(column)));
      }
    }
  }

  // The table over the heads, the rows and the totals row (only under
  // figures: a sheet of texts has nothing to total).
  void add_table() {
    const bool totals = std::any_of(columns_.begin(), columns_.end(),
                                    [](const Column* column) { return column->summed(); });
    std::vector<lxw_table_column> described(columns_.size());
    std::vector<lxw_table_column*> listed;
    std::vector<std::string> formulas(columns_.size());
    for (std::size_t k = 0; k < columns_.size(); ++k) {
      lxw_table_column& column = described[k];
      column.header = const_cast<char*>(columns_[k]->head.data());  // the heads are literals
      if (totals && columns_[k]->summed()) {
        column.total_function = LXW_TABLE_FUNCTION_SUM;
        column.total_value = sums_[k];
        column.format = format_of(*columns_[k]);
        formulas[k] = subtotal_of(k);
        keep(worksheet_write_formula_num(sheet_, row_, static_cast<lxw_col_t>(k),
                                         formulas[k].c_str(), column.format, sums_[k]));
      } else if (totals && k == 0) {
        column.total_string = const_cast<char*>("Total");
        keep(worksheet_write_string(sheet_, row_, 0, "Total", formats_.head));
      }
      listed.push_back(&column);
    }
    listed.push_back(nullptr);
    lxw_table_options options{};
    // A table's name holds no blank: "Room weeks" is the table Room_weeks.
    std::string table_name(name_);
    std::replace(table_name.begin(), table_name.end(), ' ', '_');
    options.name = table_name.data();
    options.total_row = totals ? LXW_TRUE : LXW_FALSE;
    options.style_type = LXW_TABLE_STYLE_TYPE_LIGHT;
    options.style_type_number = 9;
    options.columns = listed.data();
    // The library makes tables only of sheets it holds whole in memory; this
    // one goes to disk row by row. Asked as for such a sheet, it describes
    // the table and writes the heads and totals into a memory this sheet
    // never shows: those written above, in their turn, are the ones it keeps.
    sheet_->optimize = LXW_FALSE;
    const lxw_row_t last = totals ? row_ : row_ - 1;
    keep(worksheet_add_table(sheet_, 0, 0, last, static_cast<lxw_col_t>(columns_.size() - 1),
                             &options));
    sheet_->optimize = LXW_TRUE;
  }

  // A plain range, not the table's name and head, and 9, not 109 (which
  // leaves out rows hidden by hand too): every spreadsheet computes that
  // alike, where Gnumeric shows a structured reference as text and gives 109
  // an error. A filter leaves its rows out of either.
  std::string subtotal_of(std::size_t k) const {
    char range[32];
    lxw_rowcol_to_range(range, 1, static_cast<lxw_col_t>(k), row_ - 1, static_cast<lxw_col_t>(k));
    return std::string("SUBTOTAL(9,") + range + ")";
  }

  // Printed one page wide, as many long as it takes, the heads on every page;
  // turned to landscape when its columns are wider than a portrait page.
  void print_setup() {
    double width = 0;
    for (std::size_t k = 0; k < columns_.size(); ++k) width += std::min(kWidestColumn, widths_[k] + 2);
    if (width > kPortraitWidth) worksheet_set_landscape(sheet_);
    worksheet_fit_to_pages(sheet_, 1, 0);
    keep(worksheet_repeat_rows(sheet_, 0, 0));
  }
  static bool figured(const Column& column) {
    return column.kind == Kind::count || column.kind == Kind::tenths ||
           column.kind == Kind::money || column.kind == Kind::share;
  }
  // A figure as the sheet holds it: money in yuan, a share as a fraction.
  static double figure(const Value& value, const Column& column) {
    const auto number = static_cast<double>(value.number);
    switch (column.kind) {
      case Kind::money:
        return number / kMinutesPerYuan;
      case Kind::share:
        return value.whole > 0 ? number / static_cast<double>(value.whole) : 0;
      case Kind::tenths:
        return number / 10;
      default:
        return number;
    }
  }
  lxw_format* format_of(const Column& column) const {
    return column.kind == Kind::money    ? formats_.money
           : column.kind == Kind::share  ? formats_.share
           : column.kind == Kind::tenths ? formats_.tenths
                                         : formats_.count;
  }
  void number(double value, lxw_format* format, double width) {
    if (!ready()) return;
    widen(width);
    sums_[column_] += value;
    keep(worksheet_write_number(sheet_, row_, column_++, value, format));
  }
  void widen(double width) {
    if (column_ < widths_.size()) widths_[column_] = std::max(widths_[column_], width);
  }
  void keep(lxw_error error) {
    if (error_ == LXW_NO_ERROR) error_ = error;
  }
  // A sheet the library could not add takes nothing.
  bool ready() const { return sheet_ != nullptr; }

  const char* name_;
  lxw_worksheet* sheet_;
  const Formats& formats_;
  Columns columns_;
  std::vector<double> widths_;
  std::vector<double> sums_;
  lxw_row_t row_ = 0;
  lxw_col_t column_ = 0;
  lxw_error error_ = LXW_NO_ERROR;
};

constexpr const Column* kRoomStayColumns[] = {
    &column::room,    &column::day,     &column::file,   &column::no,     &column::klass,
    &column::name,    &column::begin,   &column::end,    &column::minutes, &column::amount,
    &column::copies,  &column::status,  &column::ends};
constexpr const Column* kAttentionColumns[] = {&column::attention};

// Makes a folder of this run's own beside `path`, where no one else can put
// a name: a run killed before its move leaves its own, which blocks no later
// run, and one found there is another run's, left as it is.
int make_scratch(const std::string& path, platform::OwnFolder& folder) {
  const std::string stem = path + ".labdesk-part-" + std::to_string(platform::process_id()) + "-";
  int failed = EEXIST;
  for (int n = 0; n < 100 && failed == EEXIST; ++n) {
    failed = platform::make_own_folder((stem + std::to_string(n)).c_str(), folder);
  }
  return failed;
}

// The workbook's name in that folder.
constexpr char kScratchName[] = "book.xlsx";

// While the workbook is filled, running out of memory (which ends the run
// where the new-handler says so) first removes the scratch folder and what
// it holds, and lets standard error be heard again. The library's own
// failures to allocate are returned as errors instead.
class ScratchLeftOnlyWhole {
 public:
  ScratchLeftOnlyWhole(platform::OwnFolder& folder, int muted) {
    folder_ = &folder;
    muted_ = muted;
    outer_ = std::set_new_handler(&remove_then_outer);
  }
  ~ScratchLeftOnlyWhole() {
    std::set_new_handler(outer_);
    folder_ = nullptr;
  }
  ScratchLeftOnlyWhole(const ScratchLeftOnlyWhole&) = delete;
  ScratchLeftOnlyWhole& operator=(const ScratchLeftOnlyWhole&) = delete;

 private:
  static void remove_then_outer() {
    if (folder_ != nullptr) {
      platform::remove_from_own_folder(*folder_, kScratchName);
      platform::remove_own_folder(*folder_);
    }
    folder_ = nullptr;
    platform::unmute_standard_error(muted_);
    // Without a handler of its own the allocation fails as it would have.
    std::set_new_handler(outer_);
    if (outer_ != nullptr) outer_();
  }
  static inline platform::OwnFolder* folder_ = nullptr;
  static inline int muted_ = -1;
  static inline std::new_handler outer_ = nullptr;
};

// What went wrong, as this tool says it.
const char* what_failed(lxw_error error) {
  switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
      return "out of memory";
    case LXW_ERROR_CREATING_TMPFILE:
      return "no temporary file could be made for it";
    default:
      return "it could not be written whole (is the disk full?)";
  }
}

lxw_error fill_workbook(const std::string& part, Texts& texts, const Account& account,
                        const Files& files, const std::vector<std::string>& attention);

// The most rows a sheet holds, its heads and totals row among them.
constexpr std::size_t kSheetRows = 1048576;

// Why the account would not fit the workbook's sheets, one of them passing
// kSheetRows; nothing when it fits.
std::string sheet_past_rows(const Account& account, const Files& files,
                            std::size_t attention_lines) {
  // Each sheet holds its heads and its rows, and all but Attention a totals
  // row under them; the Weeks, Months and Rooms hold fewer rows than Days.
  struct Rows {
    const char* sheet;
    std::size_t rows;
  };
  const Rows sheets[] = {{"Days", files.size() + 2},
                         {"Stays", account.stays.size() + 2},
                         {"Classes", account.summary.classes.size() + 2},
                         {"Students", account.summary.students.size() + 2},
                         {"Attention", attention_lines + 1}};
  for (const Rows& sheet : sheets) {
    if (sheet.rows > kSheetRows) {
      std::string said = std::string("its ") + sheet.sheet + " sheet would need ";
      said += Decimal(static_cast<std::int64_t>(sheet.rows)).text();
      said += " rows, past the ";
      said += Decimal(static_cast<std::int64_t>(kSheetRows)).text();
      said += " a sheet holds: nothing was written";
      return said;
    }
  }
  return "";
}

}  // namespace

bool write_workbook(const std::string& path, const WorkbookPlace& place, Texts& texts,
                    const Account& account, const Files& files,
                    const std::vector<std::string>& attention, std::string& error) {
  // Said before anything is written: found by the library, it would be a
  // failure to write after most of the work.
  if (error = sheet_past_rows(account, files, attention.size()); !error.empty()) return false;
  // Written beside its place and moved there whole, so that a failure leaves
  // the old workbook, if any, as it was.
  platform::OwnFolder folder;
  if (int failed = make_scratch(path, folder); failed != 0) {
    error = std::string(platform::error_text(failed)) + ": nothing was written";
    return false;
  }
  // The library opens its file by name: named in the folder as the working
  // one, it is reached through the folder made, whatever is renamed meanwhile.
  platform::WorkingFolder back;
  if (int entered = platform::enter_own_folder(folder, back); entered != 0) {
    platform::remove_own_folder(folder);
    error = std::string(platform::error_text(entered)) + ": nothing was written";
    return false;
  }
  // The library says its errors on standard error, in its own words: this
  // tool says them once, in its own.
  const int muted = platform::mute_standard_error();
  lxw_error failed = LXW_NO_ERROR;
  {
    const ScratchLeftOnlyWhole scratch(folder, muted);
    failed = fill_workbook(kScratchName, texts, account, files, attention);
  }
  platform::unmute_standard_error(muted);
  const int left = platform::leave_own_folder(back);
  bool keep = false;
  if (failed != LXW_NO_ERROR) {
    error = std::string(what_failed(failed)) + ": nothing was written";
  } else if (left != 0) {
    error = std::string(platform::error_text(left)) + ": nothing was written";
  } else {
    error = place_workbook(folder, kScratchName, path, place, keep);
  }
  if (!keep) platform::remove_from_own_folder(folder, kScratchName);
  platform::remove_own_folder(folder);
  return error.empty();
}

namespace {

// The workbook being filled: its formats, and the first error of its sheets.
struct Book {
  lxw_workbook* book;
  Sheet::Formats formats{};
  lxw_error failed = LXW_NO_ERROR;
  void finish(Sheet& sheet, const Row* total = nullptr) {
    const lxw_error finished = sheet.finish(total);
    if (failed == LXW_NO_ERROR) failed = finished;
  }
};

Sheet::Formats formats_of(lxw_workbook* book) {
  Sheet::Formats formats{};
  formats.head = workbook_add_format(book);
  format_set_bold(formats.head);
  formats.count = workbook_add_format(book);
  format_set_num_format(formats.count, "0");
  formats.tenths = workbook_add_format(book);
  format_set_num_format(formats.tenths, "0.0");
  formats.money = workbook_add_format(book);
  const std::string money_format = std::string("\"") + kYuanSign + "\"#,##0.00";
  format_set_num_format(formats.money, money_format.c_str());
  formats.share = workbook_add_format(book);
  format_set_num_format(formats.share, "0.0%");
  formats.date = workbook_add_format(book);
  format_set_num_format(formats.date, "yyyy-mm-dd");
  formats.time = workbook_add_format(book);
  format_set_num_format(formats.time, "h:mm");
  return formats;
}

// One of the account's tables as the sheet `name`, with its totals row; it
// stops at a row short of a cell.
void add_table(Book& book, const char* name, const SumTable& table) {
  const std::vector<const Column*>& columns = table.columns();
  Sheet sheet(book.book, name, book.formats, table.columns());
  for (std::size_t r = 0; r < table.size(); ++r) {
    const Row& row = table.row(r);
    if (!table.fits(row)) break;
    for (std::size_t k = 0; k < columns.size(); ++k) sheet.value(row, row.cells[k], *columns[k]);
    sheet.next_row();
  }
  book.finish(sheet, &table.total());
}

// The weeks and months of a run too long to read day by day, and the rooms
// of several; past 31 days, each room's, each class's and each student's
// weeks (as --summary=room,week has them).
void add_periods(Book& book, Texts& texts, const Account& account, const Files& files) {
  const Summary& summary = account.summary;
  const StudentsOfFiles of{summary.of_files, summary.students.size()};
  const bool long_run = days_spanned(files) > kDaysShownOneByOne;
  if (long_run) {
    add_table(book, "Weeks", periods_table(Period::week, summary, files, &of));
    add_table(book, "Months", periods_table(Period::month, summary, files, &of));
  }
  if (files.of_rooms()) add_table(book, "Rooms", periods_table(Period::room, summary, files, &of));
  if (!long_run) return;
  auto weeks = [&](SummaryScope scope) {
    return scoped_table(scope, SummaryPeriod::week, texts, summary, files);
  };
  if (files.of_rooms()) add_table(book, "Room weeks", weeks(SummaryScope::room));
  add_table(book, "Class weeks", weeks(SummaryScope::klass));
  add_table(book, "Student weeks", weeks(SummaryScope::student));
}

void add_stays(Book& book, Texts& texts, const Account& account, const Files& files) {
  const bool rooms = files.of_rooms();
  Sheet sheet(book.book, "Stays", book.formats,
              rooms ? Columns(kRoomStayColumns) : Columns(kStayColumns));
  for (const Stay& stay : account.stays) {
    const StayRow row(texts, Shown::in_table, {files.dates[stay.file], files.shown[stay.file]},
                      stay);
    auto cell = [&](const Column& column) { return row.cell(column).text; };
    if (rooms) sheet.text(files.rooms[stay.file]);
    sheet.day(files.days[stay.file]);
    sheet.text(files.shown[stay.file]);
    sheet.text(cell(column::no));
    sheet.text(cell(column::klass));
    sheet.text(cell(column::name));
    sheet.time(stay.begin_hour(), stay.begin_minute());
    if (stay.billed()) {
      sheet.time(stay.end_hour(), stay.end_minute());
      sheet.count(stay.minutes());
      sheet.money(stay.minutes());
    } else {
      sheet.text(cell(column::end));
      sheet.skip();
      sheet.skip();
    }
    sheet.count(stay.copies);
    sheet.text(cell(column::status));
    sheet.text(cell(column::ends));
    sheet.next_row();
  }
  book.finish(sheet);
}

void add_groups(Book& book, Texts& texts, const Summary& summary) {
  add_table(book, "Classes", classes_table(texts, summary));
  add_table(book, "Students", students_table(texts, summary));
}

void add_attention(Book& book, const std::vector<std::string>& attention) {
  Sheet sheet(book.book, "Attention", book.formats, kAttentionColumns);
  for (const std::string& line : attention) {
    sheet.text(without_controls(line));
    sheet.next_row();
  }
  if (attention.empty()) sheet.text(kNothingNeedsAttention);
  book.finish(sheet);
}

lxw_error fill_workbook(const std::string& part, Texts& texts, const Account& account,
                        const Files& files, const std::vector<std::string>& attention) {
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.use_zip64 = LXW_TRUE;  // a sheet of 600,000 stays passes 4 GiB unpacked
  Book book{workbook_new_opt(part.c_str(), &options)};
  if (book.book == nullptr) return LXW_ERROR_MEMORY_MALLOC_FAILED;
  book.formats = formats_of(book.book);
  const StudentsOfFiles of{account.summary.of_files,
                          account.summary.students.size()};
  add_table(book, "Days", files_table(account, files, of));
  add_periods(book, texts, account, files);
  add_stays(book, texts, account, files);
  add_groups(book, texts, account.summary);
  add_attention(book, attention);
  const lxw_error closed = workbook_close(book.book);
  return book.failed != LXW_NO_ERROR ? book.failed : closed;
}

}  // namespace

}  // namespace labdesk::records_tool
