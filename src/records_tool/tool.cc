#include "records_tool/tool.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "console/streams.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "platform/watch.h"
#include "records/charge.h"
#include "records/datafile.h"
#include "records/decimal.h"
#include "records/record_stream.h"
#include "records_tool/account/account.h"
#include "records_tool/exit_status.h"
#include "records_tool/messages.h"
#include "records_tool/options.h"
#include "records_tool/reading/data_file.h"
#include "records_tool/reading/days.h"
#include "records_tool/reading/folders.h"
#include "records_tool/reading/gbk.h"
#include "records_tool/reading/open_day.h"
#include "records_tool/reading/problems.h"
#include "records_tool/reading/room_files.h"
#include "records_tool/reading/texts.h"
#include "records_tool/rendering/attention.h"
#include "records_tool/rendering/check.h"
#include "records_tool/rendering/listing.h"
#include "records_tool/rendering/now.h"
#include "records_tool/rendering/problem_text.h"
#include "records_tool/rendering/report.h"
#include "records_tool/rendering/rows.h"
#include "records_tool/rendering/workbook.h"
#include "records_tool/rendering/workbook_place.h"
#include "records_tool/watch.h"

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

// What the renderings at the end are given: the files read, and for what
// needs attention, those and then the files left out, by label and by name.
struct Finish {
  Output& out;
  const Options& options;
  Texts& texts;
  const Files& files;
  const Account& account;
  const std::vector<std::string>& attention_labels;
  const std::vector<std::string>& attention_names;
  const WorkbookPlace& workbook_place;
};

// How a mode reads each file: into the listing, record by record (each file
// read twice through one block, as it cannot be shown before it is known to
// be a data file and how its texts are typed; standard input held whole);
// or into the stays, once, as it is read; the check also names each record
// no desk could write.
enum class Reads { listing, account, check };

// Each mode: how it reads, what of the account it needs, and what it
// renders after the last file (its status).
struct Way {
  Mode mode;
  Reads reads;
  unsigned needs;
  int (*render)(const Finish&);
};

int render_nothing(const Finish&) { return kWhole; }

int render_stays(const Finish& f) {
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

// The minute of the day --now counts at: the one given, or the clock's.
std::int32_t minute_of(const Options& options) {
  if (options.now_minute != Options::kClockMinute) return options.now_minute;
  platform::Date date;
  if (platform::local_date(static_cast<std::int64_t>(std::time(nullptr)), date) != 0) return 0;
  return static_cast<std::int32_t>(minute_of_day(date.hour, date.minute));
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

constexpr Way kWays[] = {
    {Mode::list, Reads::listing, kStaysOnly, render_nothing},
    {Mode::stays, Reads::account, kStaysOnly, render_stays},
    {Mode::summary, Reads::account, kSums, render_summary},
    {Mode::report, Reads::account, kSums | kHours | kAttention | kStudents | kOfEachStay, render_report},
    {Mode::workbook, Reads::account, kSums | kHours | kAttention | kOfEachStay, render_workbook},
    {Mode::check, Reads::check, kAttention, render_attention},
    {Mode::now, Reads::account, kStaysOnly, render_now},
};

const Way& way_of(Mode mode) {
  for (const Way& way : kWays) {
    if (way.mode == mode) return way;
  }
  return kWays[0];
}

// A line said of the files: on standard error after the program's name, or
// kept in `kept` for a screen to show.
void say(std::vector<std::string>* kept, const std::string& line) {
  if (kept != nullptr) {
    kept->push_back(line);
  } else {
    Complaint() << line;
  }
}

// What is done with the records of each file in turn.
class Run {
 public:
  // What is said of the files goes to standard error, or, given `kept`, there.
  Run(const Options& options, const WorkbookPlace& place, const Files& files, Output& out,
      Texts& texts, std::vector<std::string>* kept = nullptr)
      : options_(options),
        kept_(kept),
        workbook_place_(place),
        way_(way_of(options.mode)),
        files_(files),
        out_(out),
        texts_(texts),
        listing_(out, options.format, texts, files) {
    if (way_.reads != Reads::listing) {
      book_.expect(records_in(files.names));
      copy_of_ = copies_among(files.names);
    }
  }

  // A table of the records is sized to them all before its first row: each
  // file is read once more, ahead, with what is said of it left to the
  // listing.
  void fit_listing() {
    texts_.count(false);
    for (std::size_t k = 0; k < files_.size(); ++k) fit(k);
    texts_.count(true);
  }

  // Reads one file; returns its status.
  int file(std::size_t k) {
    const std::string& file = files_.names[k];
    const bool from_stdin = file == "-";
    int fd = 0;
    if (!from_stdin) {
      if (int error = open_data_file(file, fd); error != 0) {
        return complain({FileProblem::unreadable, k, error});
      }
      if (std::optional<std::string> earlier = seen_.seen_before(fd, file)) {
        platform::close_file(fd);
        FileProblem same{FileProblem::same_file, k};
        same.earlier = without_controls(*earlier);
        return complain(same);
      }
      if (way_.reads != Reads::listing && copy_of_[k]) {
        platform::close_file(fd);
        FileProblem copy{FileProblem::copy, k};
        copy.earlier = name_of(files_.shown[*copy_of_[k]]);
        return complain(copy);
      }
    }
    const int status = way_.reads == Reads::listing ? list_file(k, fd, from_stdin)
                                                    : account_file(k, fd, from_stdin);
    if (!from_stdin) platform::close_file(fd);
    return status;
  }

  // Renders what comes after the last file; its status.
  int finish() {
    if (way_.reads == Reads::listing) {
      if (started_) listing_.footer(records_);
      return kWhole;
    }
    // A file left out is no day: the account is of the files read, and a
    // run that read none renders nothing.
    if (read_.empty() && way_.reads != Reads::check && way_.mode != Mode::now) return kWhole;
    std::vector<std::string> names, rooms;
    std::vector<std::optional<Day>> days;
    constexpr std::size_t kNotRead = SIZE_MAX;
    std::vector<std::size_t> number_of(files_.size(), kNotRead);
    for (std::size_t k : read_) {
      number_of[k] = names.size();
      names.push_back(files_.names[k]);
      days.push_back(files_.days[k]);
      if (files_.of_rooms()) rooms.push_back(files_.rooms[k]);
    }
    const Files read = files_of(std::move(names), std::move(days), std::move(rooms));
    std::vector<std::string> labels = read.labels, shown_names = read.shown;
    for (FileProblem& problem : problems_) {
      if (number_of[problem.file] != kNotRead && !problem.left_out()) {
        problem.file = number_of[problem.file];
      } else {
        labels.emplace_back(name_of(files_.shown[problem.file]));
        shown_names.push_back(files_.shown[problem.file]);
        problem.file = labels.size() - 1;
      }
    }
    const Account account =
        account_of(book_, std::move(problems_), read.size(), way_.needs | of_each_stay(), &texts_,
                   options_.student);
    count_unconverted(texts_, account.stays);
    return way_.render({out_, options_, texts_, read, account, labels, shown_names, workbook_place_});
  }

  // What the summary keeps of each stay: the class and the student of
  // each, to sum them by periods and to count a class's students; the
  // student alone, to count those of a day, a week, a month or a room. And
  // the groups it need not sum.
  unsigned of_each_stay() const {
    if (options_.mode != Mode::summary) return 0;
    const SummaryScope scope = options_.summary;
    // (A room's periods are summed from its files', its students counted
    // from each stay's.)
    if (options_.summary_by != SummaryPeriod::none && scope == SummaryScope::room) {
      return kStudentsCounted;
    }
    if (options_.summary_by != SummaryPeriod::none || scope == SummaryScope::all ||
        scope == SummaryScope::klass) {
      return kOfEachStay;
    }
    // A scope of no class sums none, and the sums in all no student either.
    if (scope == SummaryScope::total) return kNoClasses | kNoStudents;
    if (scope == SummaryScope::student) return kNoClasses;
    return kStudentsCounted | kNoClasses;
  }

  // The names of the files as the texts number them.
  std::vector<std::string> texts_files() const {
    if (way_.reads == Reads::listing) return files_.shown;
    std::vector<std::string> names;
    for (std::size_t k : read_) names.push_back(files_.shown[k]);
    return names;
  }

 private:
  // Says a file's problem on standard error, and keeps it for the account.
  int complain(const FileProblem& problem, const char* torn_left_as = "is left out") {
    std::string line(name_of(files_.shown[problem.file]));
    ((line += after_name(problem)) += said_of(problem, torn_left_as)) += '\n';
    say(kept_, line);
    problems_.push_back(problem);
    return status_of(problem);
  }

  // Refused as no desk's data file, in every mode, unless --force says otherwise.
  bool refused(const FirstReading& reading) const {
    return reading.foreign() && !options_.force;
  }
  int refuse(std::size_t k, const FirstReading& reading) {
    const std::int64_t offset =
        (reading.first_foreign - 1) * static_cast<std::int64_t>(kRecordSize);
    return complain({FileProblem::not_a_data_file, k, 0, reading.first_foreign, offset});
  }

  void decide_texts(std::size_t k, const FirstReading& reading) {
    texts_.decide(static_cast<std::uint32_t>(k), reading.lean(), reading.any_not_ascii);
    texts_.use_file(static_cast<std::uint32_t>(k));
  }

  // The first reading of a file for the listing, which decides whether it
  // is listed and how its texts are read before its first row. A named file
  // is read through the stream's block up to the length it has when
  // measured, and put back at its start to be read again for its rows;
  // standard input, which can be read only once, is held in `held` (or
  // taken from the table's sizing, which held it first). Returns an errno code.
  int read_first(int fd, bool from_stdin, FileBytes& held, std::int64_t& length,
                 FirstReading& reading) {
    if (from_stdin) {
      int error = 0;
      if (stdin_kept_) {
        held = std::move(stdin_bytes_);
        stdin_kept_ = false;
      } else {
        error = held.read(fd);
      }
      if (error == 0) reading.take_all(held.view());
      return error;
    }
    if (int error = measure_for_reading(fd, length); error != 0) return error;
    RecordStream records(fd, length);
    RecordStream::Next next;
    while ((next = records.skip()) == RecordStream::Next::record) reading.take(records.stored());
    if (next == RecordStream::Next::failed) return records.error();
    if (next == RecordStream::Next::torn) reading.take_torn(records.torn_piece(), records.torn_size());
    return platform::rewind_file(fd);
  }

  // Gives `each` the records of a file the first reading has read: from
  // what it held, or read again.
  template <typename EachRecords>
  int read_again(int fd, bool from_stdin, const FileBytes& held, std::int64_t length,
                 EachRecords each) {
    if (from_stdin) {
      RecordStream records(held.view());
      return each(records);
    }
    RecordStream records(fd, length);
    return each(records);
  }

  void fit(std::size_t k) {
    const bool from_stdin = files_.names[k] == "-";
    int fd = 0;
    if (from_stdin ? stdin_kept_ : open_data_file(files_.names[k], fd) != 0) return;
    FileBytes held;
    std::int64_t length = -1;
    FirstReading reading;
    const int error = read_first(fd, from_stdin, held, length, reading);
    if (error == 0 && !refused(reading)) {
      decide_texts(k, reading);
      read_again(fd, from_stdin, held, length, [&](RecordStream& records) {
        student s;
        std::int64_t position = 0;
        while (records.next(s) == RecordStream::Next::record) {
          ++position;
          if (wanted(s)) listing_.fit(k, position, s);
        }
        return 0;
      });
    }
    if (!from_stdin) {
      platform::close_file(fd);
    } else if (error == 0) {
      // Standard input can be read only once: what was read is kept for the listing.
      stdin_bytes_ = std::move(held);
      stdin_kept_ = true;
    }
  }

  int list_file(std::size_t k, int fd, bool from_stdin) {
    FileBytes held;
    std::int64_t length = -1;
    FirstReading reading;
    if (int error = read_first(fd, from_stdin, held, length, reading); error != 0) {
      return complain({FileProblem::unreadable, k, error});
    }
    if (refused(reading)) return refuse(k, reading);
    decide_texts(k, reading);
    if (!started_) listing_.header();
    started_ = true;
    return read_again(fd, from_stdin, held, length, [&](RecordStream& records) {
      student s;
      std::int64_t position = 0;
      RecordStream::Next next;
      while ((next = records.next(s)) == RecordStream::Next::record) {
        ++position;
        if (!wanted(s)) continue;
        ++records_;
        listing_.row(k, position, s);
      }
      if (next == RecordStream::Next::failed) {
        out_.flush();
        return complain({FileProblem::unreadable, k, records.error()});
      }
      if (next == RecordStream::Next::torn) {
        out_.flush();
        return complain(torn(k, records), "is not listed");
      }
      return kWhole;
    });
  }

  // Whether a record is of the student asked for, if one is.
  bool wanted(const student& s) const { return !options_.student || text(s.no) == *options_.student; }

  static FileProblem torn(std::size_t k, const RecordStream& records) {
    return {FileProblem::torn, k, 0, 0, records.offset(),
            static_cast<std::int64_t>(records.torn_size())};
  }

  // Adds the records to the stays, and checks them for --check, in one reading.
  int account_file(std::size_t k, int fd, bool from_stdin) {
    std::int64_t length = RecordStream::kNoLimit;
    if (!from_stdin) {
      if (int error = measure_for_reading(fd, length); error != 0) {
        return complain({FileProblem::unreadable, k, error});
      }
    }
    const bool check = way_.reads == Reads::check;
    const std::string_view name = name_of(files_.shown[k]);
    // Numbered among the files read, as the account and the texts know them.
    const auto number = static_cast<std::uint32_t>(read_.size());
    book_.start_file(number, from_stdin ? 0 : length / static_cast<std::int64_t>(kRecordSize));
    RecordStream records(fd, length);
    FirstReading reading;
    student s;
    RecordStream::Next next;
    while ((next = records.next(s)) == RecordStream::Next::record) {
      std::string_view texts[3];
      const bool desks = reading.take(records.stored(), texts);
      if (refused(reading)) break;  // the rest of a file that is refused tells nothing
      book_.add(s, texts);
      if (check && !desks) warn_of_foreign_record(out_, name, reading.records);
    }
    if (next == RecordStream::Next::torn) reading.take_torn(records.torn_piece(), records.torn_size());
    if (next == RecordStream::Next::failed) {
      book_.drop_file();
      out_.flush();
      return complain({FileProblem::unreadable, k, records.error()});
    }
    if (refused(reading)) {
      book_.drop_file();
      return refuse(k, reading);
    }
    read_.push_back(k);
    decide_texts(number, reading);
    const bool is_torn = next == RecordStream::Next::torn;
    if (check) {
      // Said with what needs attention.
      if (is_torn) problems_.push_back(torn(k, records));
      return is_torn ? kTorn : kWhole;
    }
    if (is_torn) {
      out_.flush();
      return complain(torn(k, records));
    }
    return kWhole;
  }

  const Options& options_;
  std::vector<std::string>* kept_;
  const WorkbookPlace& workbook_place_;
  const Way& way_;
  const Files& files_;
  Output& out_;
  Texts& texts_;
  Listing listing_;
  StayBook book_;
  std::vector<FileProblem> problems_;
  std::vector<std::size_t> read_;  // the files whose stays the account holds
  std::vector<std::optional<std::size_t>> copy_of_;  // of each file, the file it is a copy of
  FilesSeen seen_;
  bool started_ = false;
  std::int64_t records_ = 0;
  FileBytes stdin_bytes_;  // read ahead to size the listing's table
  bool stdin_kept_ = false;
};

// Each file's day, from its path or else from when it was last written
// (none for standard input, or a file that cannot be asked).
std::optional<Day> day_of(const std::string& file) {
  if (file == "-") return std::nullopt;
  if (auto day = day_in_path(file)) return day;
  platform::FileState state;
  platform::Date date;
  if (platform::path_state(file.c_str(), state) != 0 ||
      platform::local_date(state.modified, date) != 0) {
    return std::nullopt;
  }
  return Day{date.year, date.month, date.day};
}

// The days of the files --from and --to left out.
struct OutsideRange {
  std::size_t files = 0;
  Day first{}, last{};
  void add(const Day& day) {
    first = files == 0 || day < first ? day : first;
    last = files == 0 || last < day ? day : last;
    ++files;
  }
};

// "no day's file up to 2026-12-31: the 3 named are of 2027-01-04 to 2027-01-06"
std::string said_of_empty_range(const Options& options, const OutsideRange& outside) {
  std::string said = "no day's file";
  if (options.from) said += " from " + date_text(*options.from);
  if (options.to) said += (options.from ? " to " : " up to ") + date_text(*options.to);
  if (!options.to) said += " on";
  said += ": the " + std::to_string(outside.files) + (outside.files == 1 ? " named is of " : " named are of ");
  said += date_text(outside.first);
  if (outside.last != outside.first) said += " to " + date_text(outside.last);
  return said;
}

// The files in the order of their days (those with none last), a day's in
// the order they were closed, else as given, with their rooms if any; those
// --from and --to leave out are left out here.
Files order_by_day(NamedFiles named, const Options& options, OutsideRange& outside) {
  struct File {
    std::string name;
    std::optional<Day> day;
    std::string room;
    std::ptrdiff_t room_order = 0;  // of the rooms, in the order first named
    long close = 0;                 // close_rank()
  };
  const bool ranged = options.from || options.to;
  std::vector<File> files;
  for (std::size_t k = 0; k < named.names.size(); ++k) {
    std::string& name = named.names[k];
    std::optional<Day> day = day_of(name);
    if (ranged && !day) {
      // One that cannot be asked is kept, to be named with the reason it cannot be read.
      platform::FileState state;
      if (name == "-" || platform::path_state(name.c_str(), state) == 0) {
        Complaint() << name_of(without_controls(name))
                    << ": is left out: its day is not known, and --from or --to ask for days\n";
        continue;
      }
    }
    if (day && ((options.from && *day < *options.from) || (options.to && *day > *options.to))) {
      outside.add(*day);
      continue;
    }
    files.push_back({std::move(name), day, named.rooms.empty() ? std::string() : named.rooms[k]});
  }
  // A day's files room by room, each room's in the order they were closed
  // (2025-03-10.txt, then 2025-03-10-2.txt), its jifang.txt after them.
  std::vector<std::string_view> rooms_seen;
  for (File& file : files) {
    auto seen = std::find(rooms_seen.begin(), rooms_seen.end(), file.room);
    file.room_order = seen - rooms_seen.begin();
    if (seen == rooms_seen.end()) rooms_seen.push_back(file.room);
    file.close = close_rank(file.name);
  }
  std::stable_sort(files.begin(), files.end(), [](const File& a, const File& b) {
    if (!a.day.has_value() || !b.day.has_value()) return a.day.has_value() && !b.day.has_value();
    return std::tie(*a.day, a.room_order, a.close) < std::tie(*b.day, b.room_order, b.close);
  });
  std::vector<std::string> names, rooms;
  std::vector<std::optional<Day>> days;
  for (File& file : files) {
    names.push_back(std::move(file.name));
    days.push_back(file.day);
    if (!named.rooms.empty()) rooms.push_back(std::move(file.room));
  }
  return files_of(std::move(names), std::move(days), std::move(rooms));
}

// The files the command line names, having said what the folders hold
// besides; `status` is kTrouble for a folder that gave none.
NamedFiles files_on_command_line(const Options& options, int& status) {
  std::vector<Named> named;
  if (options.none_named) {
    named = room_files(options.room);
    if (named.empty()) {
      Complaint() << no_room_files_said() << "\n";
      status = kTrouble;
      return {};
    }
  } else {
    for (std::size_t k = 0; k < options.files.size(); ++k) {
      named.push_back({options.files[k], options.rooms[k]});
    }
  }
  NamedFiles files = files_named(named, options.recursive);
  for (const LeftOut& left : files.left_out) {
    Complaint() << without_controls(left.path) << ": " << left.said << "\n";
    if (left.error) status = kTrouble;
  }
  if (options.none_named && of_closed_days(named)) {
    Complaint() << room_files_said(files.names) << "\n";
  }
  return files;
}

// Running out of memory ends the run with a line of this tool's own: what
// is printed but not yet written out stays unwritten, and a workbook is
// not written (its writer removes its scratch file first). Nothing here
// may allocate.
[[noreturn]] void ran_out_of_memory() {
  constexpr std::string_view kSaid = "labdesk-records: out of memory: the run was stopped\n";
  platform::write_all(2, kSaid.data(), kSaid.size());
  std::_Exit(kTrouble);
}

// One reading of `files` and its rendering on `out`, then what is said of
// the texts; what is said goes to standard error, or into `kept`. Its status.
int read_and_render(const Options& options, const WorkbookPlace& place, const Files& files,
                    Output& out, Texts& texts, int status, std::vector<std::string>* kept = nullptr) {
  Run work(options, place, files, out, texts, kept);
  if (options.mode == Mode::list && options.format == Format::table) work.fit_listing();
  for (std::size_t k = 0; k < files.size(); ++k) {
    int file_status = work.file(k);
    if (file_status > status) status = file_status;
  }
  if (options.mode == Mode::workbook && status == kTrouble) {
    // A workbook of some of the files would pass for the account of them all.
    Complaint() << without_controls(options.workbook) << ": not every file was read: nothing was written"
                << (place.workbook ? ", and the old workbook is kept as it was\n" : "\n");
  } else {
    status = std::max(status, work.finish());
  }
  out.flush();
  const std::vector<std::string> texts_files = work.texts_files();
  for (std::size_t k = 0; k < texts_files.size(); ++k) {
    const auto replaced = static_cast<std::int64_t>(texts.replaced(static_cast<std::uint32_t>(k)));
    if (replaced == 0) continue;
    say(kept, std::string(name_of(texts_files[k])) + ": " + std::string(Decimal(replaced).text()) +
                  (replaced == 1 ? " byte" : " bytes") +
                  " of text did not convert and show as U+FFFD\n");
  }
  // The check lists the guesses with what else needs attention.
  for (std::size_t k = 0; k < texts_files.size() && options.mode != Mode::check; ++k) {
    const auto file = static_cast<std::uint32_t>(k);
    if (const std::size_t guessed = texts.guessed(file); guessed != 0) {
      say(kept, std::string(name_of(texts_files[k])) + guessed_said(guessed, texts.lean(file)) + "\n");
    }
  }
  return status;
}

// --now's files: the open day's of each folder and file named, in the order
// of the command line; a folder whose jifang.txt is not there has no day
// open, which is said (into `kept`, if given) and is no error.
Files now_files(const std::vector<OpenDayFile>& open, std::vector<std::string>* kept) {
  std::vector<std::string> names, rooms;
  std::vector<std::optional<Day>> days;
  bool of_rooms = false;
  for (const OpenDayFile& file : open) {
    of_rooms = of_rooms || !file.room.empty();
    platform::FileState state;
    if (file.in_folder && platform::path_state(file.path.c_str(), state) != 0) {
      say(kept, without_controls(file.folder) + ": no day is open (no " + kDataFile + ")\n");
      continue;
    }
    names.push_back(file.path);
    days.push_back(std::nullopt);
    rooms.push_back(file.room);
  }
  if (!of_rooms) rooms.clear();
  return files_of(std::move(names), std::move(days), std::move(rooms));
}

// The open day's named files, as --now and --watch read them.
std::vector<OpenDayFile> open_day_of(const Options& options) {
  std::vector<Named> named;
  for (std::size_t k = 0; k < options.files.size(); ++k) {
    named.push_back({options.files[k], options.rooms[k]});
  }
  return open_day_files(named);
}

// Whether the run can read its files, said when not: a range that keeps
// none of them (a mistyped year would pass for an empty term), or a
// workbook that cannot be written where asked.
bool can_start(const Options& options, const Files& files, const OutsideRange& outside,
               WorkbookPlace& place) {
  if (files.size() == 0 && outside.files != 0) {
    Complaint() << said_of_empty_range(options, outside) << "\n";
    return false;
  }
  if (options.mode == Mode::workbook) {
    std::string problem = kWorkbooksBuilt ? workbook_place_problem(options.workbook, files.names, place)
                                          : kWorkbooksNotBuilt;
    if (!problem.empty()) {
      Complaint() << without_controls(options.workbook) << ": " << problem << "\n";
      return false;
    }
  }
  return true;
}

}  // namespace

int run(int argc, const char* const* argv) {
  std::set_new_handler(ran_out_of_memory);
  Parsed parsed = parse_arguments(argc, argv);
  if (parsed.status) return *parsed.status;
  const Options& options = parsed.options;
  if (options.watch && !(platform::is_terminal(0) && platform::is_terminal(1))) {
    Complaint() << "--watch shows the list on a terminal: standard input and output must be one\n"
                << usage_text();
    return kTrouble;
  }
  int named_status = kWhole;
  OutsideRange outside;
  const std::vector<OpenDayFile> open = options.mode == Mode::now ? open_day_of(options)
                                                                  : std::vector<OpenDayFile>();
  const Files files = options.mode == Mode::now
                          ? now_files(open, nullptr)
                          : order_by_day(files_on_command_line(options, named_status), options, outside);
  WorkbookPlace place;
  if (!can_start(options, files, outside, place)) return kTrouble;

  GbkToUtf8 gbk;
  if ((options.encoding == Encoding::gbk || options.encoding == Encoding::automatic) &&
      !gbk.ready()) {
    Complaint() << "this system cannot convert from GBK\n";
    return kTrouble;
  }
  platform::use_binary_output(1);
  Texts texts(options.encoding, gbk);
  // One fixed buffer of 64 KiB for what is printed; the listing and the check
  // read through another, so their memory stays the same however long the file.
  Output out(1);
  // On a console that shows GBK, what was converted to UTF-8 goes back to GBK;
  // on another Windows console, it is written wide, to read right whatever
  // its code page.
  if (options.encoding != Encoding::bytes && platform::console_shows_gbk(1)) {
    out.recode_with(write_utf8_as_gbk);
  } else if (options.encoding != Encoding::bytes && platform::console_wants_wide(1)) {
    out.recode_with(platform::write_wide_to_console);
  }
  if (options.watch) {
    return watch_now(open, options.now_minute == Options::kClockMinute, out, [&](std::vector<std::string>& said) {
      const Files now = now_files(open, &said);
      Texts fresh(options.encoding, gbk);
      read_and_render(options, place, now, out, fresh, kWhole, &said);
    });
  }
  if (options.bom) out.put("\xEF\xBB\xBF");
  const int status = read_and_render(options, place, files, out, texts, named_status);
  if (out.error() != 0) {
    Complaint() << "standard output: " << platform::error_text(out.error())
                << "\n";
    return kTrouble;
  }
  return status;
}

void hold_own_window() {
  if (!platform::console_is_own()) return;
  constexpr std::string_view kPrompt = "Press any key to close this window . . .";
  char room[64];
  platform::TypedAhead typed_ahead{room, sizeof room, 0};
  if (!platform::begin_key_wait(0, typed_ahead, -1, kPrompt)) return;
  platform::write_all(1, kPrompt.data(), kPrompt.size());
  platform::await_key(0, typed_ahead, platform::terminal_uses_utf8());
  platform::end_key_wait();
  platform::write_all(1, "\n", 1);
}

}  // namespace labdesk::records_tool
