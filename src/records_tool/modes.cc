#include "records_tool/modes.h"

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "platform/files.h"
#include "platform/terminal.h"
#include "platform/watch.h"
#include "records/charge.h"
#include "records_tool/exit_status.h"
#include "records_tool/messages.h"
#include "records_tool/rendering/attention.h"
#include "records_tool/rendering/check.h"
#include "records_tool/rendering/listing.h"
#include "records_tool/rendering/now.h"
#include "records_tool/rendering/report.h"
#include "records_tool/rendering/rows.h"
#include "records_tool/rendering/workbook.h"

namespace labdesk::records_tool {

namespace {

// Now, as the report's "made" says it: "2026-12-24 08:57".
std::string now() {
  platform::Date date;
  if (platform::local_date(static_cast<std::int64_t>(std::time(nullptr)), date) != 0) return "";
  char text[24];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", date.year, date.month, date.day,
                date.hour, date.minute);
  return text;
}

// The minute of the day --now counts at: the one given, or the clock's.
std::int32_t minute_of(const Options& options) {
  if (options.now_minute != Options::kClockMinute) return options.now_minute;
  platform::Date date;
  if (platform::local_date(static_cast<std::int64_t>(std::time(nullptr)), date) != 0) return 0;
  return static_cast<std::int32_t>(minute_of_day(date.hour, date.minute));
}

}  // namespace

int render_nothing(const Finish&) { return kWhole; }

bool stays_printed_as_read(const Options& options) {
  return options.mode == Mode::stays && options.format != Format::table;
}

int render_stays(const Finish& f) {
  if (stays_printed_as_read(f.options)) return kWhole;
  print_stays(f.out, f.options.format, f.texts, f.account.stays, f.files);
  return kWhole;
}

int render_summary(const Finish& f) {
  if (f.options.summary_by != SummaryPeriod::none) {
    print_summary_by(f.out, f.options.format, f.options.summary, f.options.summary_by, f.texts,
                     f.account.stays, f.account.summary, f.files);
    return kWhole;
  }
  print_summary(f.out, f.options.format, f.options.summary, f.texts, f.account.stays,
                f.account.summary, f.files);
  return kWhole;
}

int render_report(const Finish& f) {
  // The page names each file by its label, as its tables do.
  write_report(f.out, f.texts, f.account, f.files,
               attention_lines(f.account.problems, f.account, f.texts, f.attention_labels), now());
  return kWhole;
}

int render_workbook(const Finish& f) {
  // The workbook names each file as given, as its Days and Stays do.
  const std::vector<std::string> attention =
      attention_lines(f.account.problems, f.account, f.texts, f.attention_names);
  if (std::string error;
      !write_workbook(f.options.workbook, f.workbook_place, f.texts, f.account, f.files, attention, error)) {
    Complaint() << without_controls(f.options.workbook) << ": " << error << "\n";
    return kTrouble;
  }
  return kWhole;
}

int render_attention(const Finish& f) {
  // A run that read no file has said why on standard error, and checked nothing.
  if (f.files.size() == 0) return kWhole;
  const std::vector<std::string> lines =
      attention_lines(f.account.problems, f.account, f.texts, f.attention_names);
  for (const std::string& line : lines) {
    f.out.put(line);
    f.out.put('\n');
  }
  check_end(f.out, {f.files.size(), f.account.records,
                    static_cast<std::int64_t>(f.account.stays.size()), f.account.summary.total.unbilled,
                    lines.size()});
  return kWhole;
}

int render_now(const Finish& f) {
  const std::int32_t minute = minute_of(f.options);
  const Seated seated = seated_at(f.account.stays, minute, f.account.unsaved_bills);
  if (!f.options.watch) {
    print_now(f.out, f.options.format, f.texts, seated, f.files, minute);
    return kWhole;
  }
  // A screen's rows, less the lines around the list.
  int rows = 0, columns = 0;
  platform::screen_size(f.out.fd(), rows, columns);
  // The head and a blank line, the table's head, the line of how many more,
  // the closing line and the notes' three, and a line free at the bottom, so
  // that the last line end scrolls nothing away; the rooms' counts twice.
  const int around_the_list = 9 + (f.files.of_rooms() ? 2 : 0);
  std::size_t most = SIZE_MAX;  // a terminal that does not say: all of them
  if (rows > 0) most = static_cast<std::size_t>(rows > around_the_list + 1 ? rows - around_the_list : 1);
  print_now_head(f.out, minute, seated, f.files);
  print_now(f.out, f.options.format, f.texts, seated, f.files, minute, most);
  return kWhole;
}

}  // namespace labdesk::records_tool
