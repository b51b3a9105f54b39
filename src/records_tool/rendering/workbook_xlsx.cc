// The workbook, written with libxlsxwriter in its constant-memory mode: each
// sheet row by row, so that a long account takes little memory.
#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "records/charge.h"
#include "records_tool/account/hours.h"
#include "records_tool/rendering/layout.h"
#include "records_tool/rendering/rows.h"
#include "records_tool/rendering/workbook.h"

namespace labdesk::records_tool {

const bool kWorkbooksBuilt = true;

namespace {

// One sheet, filled a row at a time from the left; the first error is kept.
class Sheet {
 public:
  struct Formats {
    lxw_format *head, *count, *money, *share, *date;
  };
  Sheet(lxw_workbook* book, const char* name, const Formats& formats,
        const std::vector<std::string_view>& heads)
      : sheet_(workbook_add_worksheet(book, name)), formats_(formats) {
    if (sheet_ == nullptr) {
      error_ = LXW_ERROR_MEMORY_MALLOC_FAILED;
      return;
    }
    lxw_col_t at = 0;
    for (std::string_view head : heads) {
      worksheet_set_column(sheet_, at, at, head.size() < 10 ? 12 : 24, nullptr);
      ++at;
    }
    for (std::string_view head : heads) text(head, formats_.head);
    worksheet_freeze_panes(sheet_, 1, 0);
    next_row();
  }

  void text(std::string_view value, lxw_format* format = nullptr) {
    if (!ready()) return;
    const std::string copy(value);  // the library takes a C string
    keep(worksheet_write_string(sheet_, row_, column_++, copy.c_str(), format));
  }
  void count(std::int64_t value) {
    if (!ready()) return;
    keep(worksheet_write_number(sheet_, row_, column_++, static_cast<double>(value),
                                formats_.count));
  }
  void money(std::int64_t minutes) {
    if (!ready()) return;
    keep(worksheet_write_number(sheet_, row_, column_++,
                                static_cast<double>(minutes) / kMinutesPerYuan,
                                formats_.money));
  }
  void share(std::int64_t part, std::int64_t whole) {
    if (!ready()) return;
    const double value = whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0;
    keep(worksheet_write_number(sheet_, row_, column_++, value, formats_.share));
  }
  // A day as a date cell, or an empty cell when it is not known.
  void day(const std::optional<Day>& day) {
    if (!ready()) return;
    if (!day) {
      ++column_;
      return;
    }
    lxw_datetime date{day->year, day->month, day->day, 0, 0, 0};
    keep(worksheet_write_datetime(sheet_, row_, column_++, &date, formats_.date));
  }
  void skip() { ++column_; }
  void next_row() {
    ++row_;
    column_ = 0;
  }
  void totals(const Totals& totals) {
    count(totals.stays);
    count(totals.billed);
    count(totals.unbilled);
    count(totals.minutes);
    money(totals.minutes);
  }
  lxw_error error() const { return error_; }

 private:
  void keep(lxw_error error) {
    if (error_ == LXW_NO_ERROR) error_ = error;
  }
  // A sheet the library could not add takes nothing.
  bool ready() const { return sheet_ != nullptr; }

  lxw_worksheet* sheet_;
  const Formats& formats_;
  lxw_row_t row_ = 0;
  lxw_col_t column_ = 0;
  lxw_error error_ = LXW_NO_ERROR;
};

// `before`, the heads of a set of stays' totals, then `after`.
std::vector<std::string_view> with_totals(std::initializer_list<std::string_view> before,
                                          std::initializer_list<std::string_view> after = {}) {
  std::vector<std::string_view> heads(before);
  for (const Column* column : kTotalsColumns) heads.push_back(column->page_head());
  heads.insert(heads.end(), after);
  return heads;
}

// Makes a scratch file of this run's own beside `path`: a run killed before
// its move leaves its own, which blocks no later run, and one found there is
// another run's, left as it is.
int make_scratch(const std::string& path, std::string& part) {
  const std::string stem = path + ".labdesk-part-" + std::to_string(platform::process_id()) + "-";
  int failed = EEXIST;
  for (int n = 0; n < 100 && failed == EEXIST; ++n) {
    part = stem + std::to_string(n);
    int fd = -1;
    failed = platform::create_new_file(part.c_str(), fd);
    if (failed == 0) platform::close_file(fd);
  }
  return failed;
}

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
                        const Files& files);

}  // namespace

bool write_workbook(const std::string& path, Texts& texts, const Account& account,
                    const Files& files, std::string& error) {
  // Written beside its place and moved there whole, so that a failure leaves
  // the old workbook, if any, as it was.
  std::string part;
  if (int failed = make_scratch(path, part); failed != 0) {
    error = std::string(platform::error_text(failed)) + ": nothing was written";
    return false;
  }
  // The library says its errors on standard error, in its own words: this
  // tool says them once, in its own.
  const int muted = platform::mute_standard_error();
  const lxw_error failed = fill_workbook(part, texts, account, files);
  platform::unmute_standard_error(muted);
  if (failed != LXW_NO_ERROR) {
    std::remove(part.c_str());
    error = std::string(what_failed(failed)) + ": nothing was written";
    return false;
  }
  if (int moved = platform::replace_file(part.c_str(), path.c_str()); moved != 0) {
    std::remove(part.c_str());
    error = std::string(platform::error_text(moved)) + ": nothing was written";
    return false;
  }
  return true;
}

namespace {

lxw_error fill_workbook(const std::string& part, Texts& texts, const Account& account,
                        const Files& files) {
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.use_zip64 = LXW_TRUE;  // a sheet of 600,000 stays passes 4 GiB unpacked
  lxw_workbook* book = workbook_new_opt(part.c_str(), &options);
  if (book == nullptr) return LXW_ERROR_MEMORY_MALLOC_FAILED;
  Sheet::Formats formats{};
  formats.head = workbook_add_format(book);
  format_set_bold(formats.head);
  formats.count = workbook_add_format(book);
  format_set_num_format(formats.count, "0");
  formats.money = workbook_add_format(book);
  const std::string money_format = std::string("\"") + kYuanSign + "\"#,##0.00";
  format_set_num_format(formats.money, money_format.c_str());
  formats.share = workbook_add_format(book);
  format_set_num_format(formats.share, "0.0%");
  formats.date = workbook_add_format(book);
  format_set_num_format(formats.date, "yyyy-mm-dd");

  const std::vector<Stay>& stays = account.stays;
  const Summary& summary = account.summary;
  const std::vector<Hours>& hours = account.hours;
  lxw_error failed = LXW_NO_ERROR;
  auto keep = [&](const Sheet& sheet) {
    if (failed == LXW_NO_ERROR) failed = sheet.error();
  };
  {
    Sheet days(book, "Days", formats, with_totals({"Day", "Weekday", "File"}, {"Busiest hour"}));
    for (std::size_t k = 0; k < files.size(); ++k) {
      days.day(files.days[k]);
      days.text(files.days[k] ? weekday_text(*files.days[k]) : "");
      days.text(files.shown[k]);
      days.totals(summary.per_file[k]);
      days.text(hour_text(hours[k].busiest()));
      days.next_row();
    }
    days.text("Total", formats.head);
    days.skip();
    days.skip();
    days.totals(summary.total);
    keep(days);
  }
  {
    Sheet sheet(book, "Stays", formats,
                {"Day", "File", "No", "Class", "Name", "Begin", "End", "Minutes", "Money", "Copies",
                 "Status", "Ends"});
    for (const Stay& stay : stays) {
      const StayRow row(texts, Shown::in_table, {files.dates[stay.file], files.shown[stay.file]},
                        stay);
      auto cell = [&](const Column& column) { return row.cell(column).text; };
      sheet.day(files.days[stay.file]);
      sheet.text(files.shown[stay.file]);
      sheet.text(cell(column::no));
      sheet.text(cell(column::klass));
      sheet.text(cell(column::name));
      sheet.text(cell(column::begin));
      sheet.text(cell(column::end));
      if (stay.billed()) {
        sheet.count(stay.minutes());
        sheet.money(stay.minutes());
      } else {
        sheet.skip();
        sheet.skip();
      }
      sheet.count(stay.copies);
      sheet.text(cell(column::status));
      sheet.text(cell(column::ends));
      sheet.next_row();
    }
    keep(sheet);
  }
  {
    Sheet sheet(book, "Classes", formats, with_totals({"Class"}, {"Share"}));
    for (const Group& group : summary.classes) {
      texts.use_file(group.head->file);
      const ShownText klass(texts, group.head->klass(), Shown::in_table);
      sheet.text(klass.cell().text);
      sheet.totals(group.totals);
      sheet.share(group.totals.minutes, summary.total.minutes);
      sheet.next_row();
    }
    keep(sheet);
  }
  {
    Sheet sheet(book, "Students", formats, with_totals({"No", "Name"}));
    for (const Group& group : summary.students) {
      texts.use_file(group.head->file);
      const ShownText no(texts, group.head->no(), Shown::in_table);
      const ShownText name(texts, group.head->name(), Shown::in_table);
      sheet.text(no.cell().text);
      sheet.text(name.cell().text);
      sheet.totals(group.totals);
      sheet.next_row();
    }
    keep(sheet);
  }
  const lxw_error closed = workbook_close(book);
  return failed != LXW_NO_ERROR ? failed : closed;
}

}  // namespace

}  // namespace labdesk::records_tool
