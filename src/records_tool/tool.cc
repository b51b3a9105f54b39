#include "records_tool/tool.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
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
#include "records_tool/modes.h"
#include "records_tool/options.h"
#include "records_tool/reading/data_file.h"
#include "records_tool/reading/day_order.h"
#include "records_tool/reading/days.h"
#include "records_tool/reading/file_reading.h"
#include "records_tool/reading/folders.h"
#include "records_tool/reading/in_order.h"
#include "records_tool/reading/gbk.h"
#include "records_tool/reading/open_day.h"
#include "records_tool/reading/problems.h"
#include "records_tool/reading/room_files.h"
#include "records_tool/reading/texts.h"
#include "records_tool/rendering/attention.h"
#include "records_tool/rendering/check.h"
#include "records_tool/rendering/file_labels.h"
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

// A line said of the files: on standard error after the program's name, or
// kept in `kept` for a screen to show.
void say(std::vector<std::string>* kept, const std::string& line) {
  if (kept != nullptr) {
    kept->push_back(line);
  } else {
    Complaint() << line;
  }
}

// An Output::Keeper: what is written kept at the end of a string.
void keep_in_string(void* into, const char* data, std::size_t size) {
  static_cast<std::string*>(into)->append(data, size);
}

// What is done with the records of each file in turn.
class Run {
 public:
  // What is said of the files goes to standard error, or, given `kept`, there.
  Run(const Options& options, const WorkbookPlace& place, const std::vector<RunFile>& run_files,
      const Files& files, Output& out, Texts& texts, std::vector<std::string>* kept = nullptr)
      : options_(options),
        kept_(kept),
        workbook_place_(place),
        way_(*options.way),
        run_files_(run_files),
        files_(files),
        out_(out),
        texts_(texts),
        reader_(files, way_.reads != Reads::listing, options.force),
        listing_(out, options.format, texts, files),
        streams_stays_(stays_printed_as_read(options)),
        stays_csv_(out, options.format, files) {
    if (way_.reads != Reads::listing && !streams_stays_) book_.expect(records_in(files.names));
  }

  // A table of the records is sized to them all before its first row: each
  // file is read once more, ahead, with what is said of it left to the
  // listing.
  void fit_listing() {
    texts_.count(false);
    for (std::size_t k = 0; k < files_.size(); ++k) {
      reader_.read_ahead(
          k, [&](const FirstReading& reading) { decide_texts(k, reading); },
          [&](std::int64_t position, const student& s) {
            if (wanted(s)) listing_.fit(k, position, s);
          });
    }
    texts_.count(true);
  }

  // Lists one file; returns its status.
  int list(std::size_t k) {
    OpenFile file;
    if (int error = reader_.open(k, file); error != 0) {
      return complain({FileProblem::unreadable, k, error});
    }
    if (std::optional<FileProblem> other = reader_.same_or_copy(file)) {
      reader_.close(file);
      return complain(*other);
    }
    const int status = list_file(file);
    reader_.close(file);
    return status;
  }

  // Reads the files into the account, `jobs` at a time, each into a book of
  // its own, taken into the run's in the files' order with what is said of
  // it; the run's status. Standard input is read in its turn, as it is read
  // once.
  int account(unsigned jobs, int status) {
    // Files read ahead of the one taken, for each job: a file read slowly
    // (its thread put aside by a busy machine) holds up the rest only once
    // this many are waiting behind it. Each holds its stays meanwhile.
    constexpr std::size_t kAhead = 4;
    made_apart_ = streams_stays_ && reads_apart(jobs);
    std::vector<Apart> read(files_.size());
    read_in_order(
        files_.size(), jobs, (made_apart_ ? kAheadMade : kAhead) * std::size_t{jobs},
        [&](std::size_t k) {
          if (files_.names[k] != "-") read_apart(k, read[k]);
        },
        [&](std::size_t k) {
          // Moved out, to be let go once taken: a string assigned an empty
          // one would keep its room.
          Apart taken = std::move(read[k]);
          if (files_.names[k] == "-") read_apart(k, taken);
          status = std::max(status, take(taken));
          give_back(std::move(taken.made.bytes));
        });
    return status;
  }

  // Whether the files are read on more than one thread: on one, what is
  // made of each is written as it is made, not held.
  bool reads_apart(unsigned jobs) const { return std::min<std::size_t>(jobs, files_.size()) > 1; }

  // Lists the files as CSV, `jobs` at a time (more than one): each file's
  // rows made on the thread that reads it, written out here in the files'
  // order with what is said of it; the run's status. Standard input is read
  // in its turn.
  int list_in_order(unsigned jobs, int status) {
    std::vector<Listed> read(files_.size());
    read_in_order(
        files_.size(), jobs, kAheadMade * std::size_t{jobs},
        [&](std::size_t k) {
          if (files_.names[k] != "-") list_apart(k, read[k]);
        },
        [&](std::size_t k) {
          Listed taken = std::move(read[k]);  // let go once taken, as account()'s
          if (files_.names[k] == "-") list_apart(k, taken);
          status = std::max(status, take_listed(taken));
          give_back(std::move(taken.made.bytes));
        });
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
    std::vector<RunFile> read_files;
    for (std::size_t k : read_) read_files.push_back(run_files_[k]);
    const Files read = labelled(files_of(std::move(read_files), files_.of_rooms()));
    std::vector<std::string> labels = read.labels, shown_names = read.shown;
    number_problems(labels, shown_names);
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

  // The problems numbered as the account knows the files: a file read by
  // its number among those read; one left out after them, labelled and
  // named in `labels` and `names`.
  void number_problems(std::vector<std::string>& labels, std::vector<std::string>& names) {
    constexpr std::size_t kNotRead = SIZE_MAX;
    std::vector<std::size_t> number_of(files_.size(), kNotRead);
    for (std::size_t n = 0; n < read_.size(); ++n) number_of[read_[n]] = n;
    for (FileProblem& problem : problems_) {
      if (number_of[problem.file] != kNotRead && !problem.left_out()) {
        problem.file = number_of[problem.file];
      } else {
        labels.emplace_back(name_of(files_.shown[problem.file]));
        names.push_back(files_.shown[problem.file]);
        problem.file = labels.size() - 1;
      }
    }
  }

  void decide_texts(std::size_t k, const FirstReading& reading) {
    texts_.decide(static_cast<std::uint32_t>(k), reading.lean(), reading.any_not_ascii);
    texts_.use_file(static_cast<std::uint32_t>(k));
  }

  // Lists a file's records, once its first reading has found it one to list.
  int list_file(const OpenFile& file) {
    const std::size_t k = file.number;
    bool listed = false;
    const std::optional<FileProblem> problem = reader_.read_twice(
        file,
        [&](const FirstReading& reading) {
          if (reader_.refused(reading)) return false;
          decide_texts(k, reading);
          if (!started_) listing_.header();
          started_ = listed = true;
          return true;
        },
        [&](std::int64_t position, const student& s) {
          if (!wanted(s)) return;
          ++records_;
          listing_.row(k, position, s);
        });
    if (!problem) return kWhole;
    if (listed) out_.flush();
    return complain(*problem, problem->kind == FileProblem::torn ? "is not listed" : "is left out");
  }

  // Whether a record is of the student asked for, if one is.
  bool wanted(const student& s) const { return !options_.student || text(s.no) == *options_.student; }

  // Files made apart held for each job, their bytes waiting to be written.
  static constexpr std::size_t kAheadMade = 2;
  // A file of more records is shown in its turn, on the taking thread,
  // rather than held whole as bytes: a long day's output is not held twice.
  static constexpr std::int64_t kMostRecordsMade = 16384;

  // What the thread that read a file made of it for the output: its bytes,
  // and what its texts counted as they were decoded.
  struct Made {
    bool made = false;
    std::string bytes;
    std::size_t replaced = 0, guessed = 0;
  };

  // A file's texts decoded on a thread of its own, with a converter of its
  // own (taken from those given back, and given back), as its own first
  // reading decides them: as the run's texts would have.
  class OwnTexts {
   public:
    explicit OwnTexts(const Run& run)
        : run_(run), gbk_(run.spare_converter()), texts(run.options_.encoding, *gbk_) {}
    ~OwnTexts() { run_.give_back(std::move(gbk_)); }
    OwnTexts(const OwnTexts&) = delete;
    OwnTexts& operator=(const OwnTexts&) = delete;
    void decide(const FirstReading& reading) {
      texts.decide(0, reading.lean(), reading.any_not_ascii);
      texts.use_file(0);
    }
    void counted(Made& made) const {
      made.replaced = texts.replaced(0);
      made.guessed = texts.guessed(0);
      made.made = true;
    }

   private:
    const Run& run_;
    std::unique_ptr<GbkToUtf8> gbk_;

   public:
    Texts texts;
  };

  std::unique_ptr<GbkToUtf8> spare_converter() const {
    {
      std::lock_guard<std::mutex> held(spare_lock_);
      if (!spare_converters_.empty()) {
        std::unique_ptr<GbkToUtf8> gbk = std::move(spare_converters_.back());
        spare_converters_.pop_back();
        return gbk;
      }
    }
    return std::make_unique<GbkToUtf8>();
  }
  void give_back(std::unique_ptr<GbkToUtf8> gbk) const {
    std::lock_guard<std::mutex> held(spare_lock_);
    spare_converters_.push_back(std::move(gbk));
  }

  // Room for a file's bytes: that of one written out before (a term's days
  // are alike, and room used again costs no new pages), or none yet.
  std::string spare_bytes() const {
    std::lock_guard<std::mutex> held(spare_lock_);
    if (spare_bytes_.empty()) return {};
    std::string bytes = std::move(spare_bytes_.back());
    spare_bytes_.pop_back();
    return bytes;
  }
  void give_back(std::string bytes) const {
    if (bytes.capacity() == 0) return;
    bytes.clear();
    std::lock_guard<std::mutex> held(spare_lock_);
    spare_bytes_.push_back(std::move(bytes));
  }

  // Writes out what a thread made of a file, and counts its texts as
  // decoded as the run's file number `texts_file`.
  void write_made(const Made& made, std::uint32_t texts_file) {
    texts_.add_counts(texts_file, made.replaced, made.guessed);
    out_.put(made.bytes);
  }

  // A file of the listing read apart: open, or why not; its first reading,
  // whether it is listed, what ended it, and its rows made; or, a file too
  // long to hold as bytes, left open to be listed in its turn.
  struct Listed {
    OpenFile file;
    int open_error = 0;
    bool in_turn = false;
    bool listed = false;
    FirstReading first;
    std::optional<FileProblem> problem;
    std::int64_t records = 0;
    Made made;
  };

  // Reads file `k` of the listing and makes its CSV rows, on whichever
  // thread: the reader's state is touched only for standard input, which
  // is read on the taking thread.
  void list_apart(std::size_t k, Listed& apart) {
    if ((apart.open_error = reader_.open(k, apart.file)) != 0) return;
    platform::FileState state;
    if (!apart.file.from_stdin && platform::file_state(apart.file.fd, state) == 0 &&
        state.length > kMostRecordsMade * static_cast<std::int64_t>(kRecordSize)) {
      apart.in_turn = true;
      return;
    }
    OwnTexts own(*this);
    apart.made.bytes = spare_bytes();
    Output out(keep_in_string, &apart.made.bytes);
    Listing listing(out, options_.format, own.texts, files_);
    apart.problem = reader_.read_twice(
        apart.file,
        [&](const FirstReading& reading) {
          if (reader_.refused(reading)) return false;
          own.decide(reading);
          apart.first = reading;
          return apart.listed = true;
        },
        [&](std::int64_t position, const student& s) {
          if (!wanted(s)) return;
          ++apart.records;
          listing.row(k, position, s);
        });
    out.flush();
    own.counted(apart.made);
    if (!apart.file.from_stdin) reader_.close(apart.file);
  }

  // Writes out a file of the listing read apart, in its turn, with what is
  // said of it, as list() would have; its status.
  int take_listed(Listed& apart) {
    const std::size_t k = apart.file.number;
    if (apart.open_error != 0) return complain({FileProblem::unreadable, k, apart.open_error});
    if (apart.in_turn) {
      const std::optional<FileProblem> other = reader_.same_or_copy(apart.file);
      const int status = other ? complain(*other) : list_file(apart.file);
      reader_.close(apart.file);
      return status;
    }
    if (std::optional<FileProblem> other = reader_.same_or_copy(apart.file)) return complain(*other);
    if (apart.listed) {
      decide_texts(k, apart.first);
      if (!started_) listing_.header();
      started_ = true;
      records_ += apart.records;
      write_made(apart.made, static_cast<std::uint32_t>(k));
    }
    if (!apart.problem) return kWhole;
    if (apart.listed) out_.flush();
    const bool torn = apart.problem->kind == FileProblem::torn;
    return complain(*apart.problem, torn ? "is not listed" : "is left out");
  }

  // A file read apart from the others: open, or why not, and what its
  // reading found, its stays in a book of its own; with --stays --csv, its
  // rows made too.
  struct Apart {
    OpenFile file;
    int open_error = 0;
    AccountReading found;
    std::unique_ptr<StayBook> book;
    Made made;
  };

  // Adds the records to the stays, and checks them for --check, in one
  // reading, on whichever thread; a copy is not read, and one named before
  // is found out when it is taken.
  void read_apart(std::size_t k, Apart& apart) const {
    if ((apart.open_error = reader_.open(k, apart.file)) != 0 || reader_.is_copy(k)) return;
    apart.book = spare_book();
    StayBook& book = *apart.book;
    apart.found = reader_.read_once(
        apart.file, way_.reads == Reads::check, [&](std::int64_t records) { book.start_file(0, records); },
        [&](const student& s, const std::string_view (&texts)[3]) { book.add(s, texts); });
    book.finish_file();  // on this thread too
    if (made_apart_ && !apart.found.left_out() && apart.found.first.records <= kMostRecordsMade) {
      make_file_stays(k, apart);
    }
    if (!apart.file.from_stdin) reader_.close(apart.file);  // so that few are open at once
  }

  // A book to read a file into: one read into before, and taken, whose
  // room is taken again (a term's files are alike), or a new one.
  std::unique_ptr<StayBook> spare_book() const {
    {
      std::lock_guard<std::mutex> held(spare_lock_);
      if (!spare_.empty()) {
        std::unique_ptr<StayBook> book = std::move(spare_.back());
        spare_.pop_back();
        return book;
      }
    }
    return std::make_unique<StayBook>();
  }
  void give_back(std::unique_ptr<StayBook> book) {
    if (book == nullptr) return;
    book->clear();
    std::lock_guard<std::mutex> held(spare_lock_);
    spare_.push_back(std::move(book));
  }

  // What the account keeps of a file read apart, and says of it; its status.
  int take(Apart& apart) {
    const std::size_t k = apart.file.number;
    if (apart.open_error != 0) return complain({FileProblem::unreadable, k, apart.open_error});
    const std::optional<FileProblem> other = reader_.same_or_copy(apart.file);
    if (!apart.book) reader_.close(apart.file);  // a copy, not read
    if (other) return complain(*other);
    const AccountReading& found = apart.found;
    const std::string_view name = name_of(files_.shown[k]);
    for (std::int64_t record : found.foreign) warn_of_foreign_record(out_, name, record);
    if (found.left_out()) {
      if (found.problem->kind == FileProblem::unreadable) out_.flush();
      return complain(*found.problem);
    }
    // Numbered among the files read, as the account and the texts know them.
    const auto number = static_cast<std::uint32_t>(read_.size());
    read_.push_back(k);
    decide_texts(number, found.first);
    if (streams_stays_) {
      print_file_stays(number, apart);
    } else {
      book_.append(std::move(*apart.book), number);
    }
    give_back(std::move(apart.book));
    if (!found.problem) return kWhole;
    if (way_.reads == Reads::check) {
      // Said with what needs attention.
      problems_.push_back(*found.problem);
      return kTorn;
    }
    out_.flush();
    return complain(*found.problem);
  }

  // Makes the CSV rows of file `k`'s stays, on the thread that read it.
  void make_file_stays(std::size_t k, Apart& apart) const {
    OwnTexts own(*this);
    own.decide(apart.found.first);
    apart.made.bytes = spare_bytes();
    Output out(keep_in_string, &apart.made.bytes);
    StaysCsv csv(out, options_.format, files_);
    csv.put_file(own.texts, 0, k, apart.book->stays(), options_.student);
    out.flush();
    own.counted(apart.made);
  }

  // Prints the stays of the file taken as number `number` among those read,
  // the head before the first's, with the texts decided for it: as made on
  // the thread that read it, or made now.
  void print_file_stays(std::uint32_t number, const Apart& apart) {
    if (number == 0) stays_csv_.head();
    if (apart.made.made) return write_made(apart.made, number);
    stays_csv_.put_file(texts_, number, read_[number], apart.book->stays(), options_.student);
  }

  const Options& options_;
  std::vector<std::string>* kept_;
  const WorkbookPlace& workbook_place_;
  const ModeRow& way_;
  const std::vector<RunFile>& run_files_;
  const Files& files_;
  Output& out_;
  Texts& texts_;
  FileReader reader_;
  Listing listing_;
  // The stays as CSV are printed as each file is taken, and not kept.
  bool streams_stays_;
  bool made_apart_ = false;  // and made on the threads that read the files
  StaysCsv stays_csv_;
  StayBook book_;
  std::vector<FileProblem> problems_;
  std::vector<std::size_t> read_;  // the files whose stays the account holds
  mutable std::mutex spare_lock_;
  mutable std::vector<std::unique_ptr<StayBook>> spare_;  // books taken, to read into again
  mutable std::vector<std::unique_ptr<GbkToUtf8>> spare_converters_;  // of threads done with them
  mutable std::vector<std::string> spare_bytes_;  // files' bytes written out, their room kept
  bool started_ = false;
  std::int64_t records_ = 0;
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

// The files in the order of their days, having said those left out as
// their days are not known.
std::vector<RunFile> in_day_order(NamedFiles named, const Options& options, OutsideRange& outside) {
  std::vector<RunFile> files;
  for (std::size_t k = 0; k < named.names.size(); ++k) {
    files.push_back({std::move(named.names[k]), std::nullopt,
                     named.rooms.empty() ? std::string() : std::move(named.rooms[k])});
  }
  DayOrder order = order_by_day(std::move(files), options.from, options.to);
  for (const std::string& name : order.day_unknown) {
    Complaint() << name_of(without_controls(name))
                << ": is left out: its day is not known, and --from or --to ask for days\n";
  }
  outside = order.outside;
  return std::move(order.files);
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

// What is said of the files' texts after the rendering: the bytes that did
// not convert, and how many ties were guessed.
void say_of_texts(const Options& options, const Texts& texts, const std::vector<std::string>& files,
                  std::vector<std::string>* kept) {
  for (std::size_t k = 0; k < files.size(); ++k) {
    const auto replaced = static_cast<std::int64_t>(texts.replaced(static_cast<std::uint32_t>(k)));
    if (replaced == 0) continue;
    say(kept, std::string(name_of(files[k])) + ": " + std::string(Decimal(replaced).text()) +
                  (replaced == 1 ? " byte" : " bytes") +
                  " of text did not convert and show as U+FFFD\n");
  }
  // The check lists the guesses with what else needs attention.
  for (std::size_t k = 0; k < files.size() && options.mode != Mode::check; ++k) {
    const auto file = static_cast<std::uint32_t>(k);
    if (const std::size_t guessed = texts.guessed(file); guessed != 0) {
      say(kept, std::string(name_of(files[k])) + guessed_said(guessed, texts.lean(file)) + "\n");
    }
  }
}

// The files of a run, as read and as the renderings name them.
struct RunFiles {
  std::vector<RunFile> list;
  Files files;
};

// One reading of `files` and its rendering on `out`, then what is said of
// the texts; what is said goes to standard error, or into `kept`. Its status.
int read_and_render(const Options& options, const WorkbookPlace& place, const RunFiles& run_files,
                    Output& out, Texts& texts, int status, std::vector<std::string>* kept = nullptr) {
  const Files& files = run_files.files;
  Run work(options, place, run_files.list, files, out, texts, kept);
  if (options.way->reads != Reads::listing) {
    status = work.account(options.jobs != 0 ? options.jobs : cores(), status);
  } else {
    // The listing prints as it reads, file by file: a table sized to them
    // all first, on this thread; CSV made on the reading threads, if several.
    const unsigned jobs = options.jobs != 0 ? options.jobs : cores();
    if (options.format != Format::table && work.reads_apart(jobs)) {
      status = work.list_in_order(jobs, status);
    } else {
      if (options.format == Format::table) work.fit_listing();
      for (std::size_t k = 0; k < files.size(); ++k) status = std::max(status, work.list(k));
    }
  }
  if (options.mode == Mode::workbook && status == kTrouble) {
    // A workbook of some of the files would pass for the account of them all.
    Complaint() << without_controls(options.workbook) << ": not every file was read: nothing was written"
                << (place.workbook ? ", and the old workbook is kept as it was\n" : "\n");
  } else {
    status = std::max(status, work.finish());
  }
  out.flush();
  say_of_texts(options, texts, work.texts_files(), kept);
  return status;
}

// --now's files: the open day's of each folder and file named, in the order
// of the command line; a folder whose jifang.txt is not there has no day
// open, which is said (into `kept`, if given) and is no error.
RunFiles now_files(const std::vector<OpenDayFile>& open, std::vector<std::string>* kept) {
  RunFiles now;
  bool of_rooms = false;
  for (const OpenDayFile& file : open) {
    of_rooms = of_rooms || !file.room.empty();
    platform::FileState state;
    if (file.in_folder && platform::path_state(file.path.c_str(), state) != 0) {
      say(kept, without_controls(file.folder) + ": no day is open (no " + kDataFile + ")\n");
      continue;
    }
    now.list.push_back({file.path, std::nullopt, file.room});
  }
  now.files = labelled(files_of(now.list, of_rooms));
  return now;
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

// The run's files: the open day's for --now, else those named in the order
// of their days, having said what is left out.
RunFiles files_of_run(const Options& options, const std::vector<OpenDayFile>& open,
                      int& named_status, OutsideRange& outside) {
  if (options.mode == Mode::now) return now_files(open, nullptr);
  NamedFiles named = files_on_command_line(options, named_status);
  const bool of_rooms = !named.rooms.empty();
  RunFiles run;
  run.list = in_day_order(std::move(named), options, outside);
  run.files = labelled(files_of(run.list, of_rooms));
  return run;
}

// Standard output as the run writes it. On a console that shows GBK, what
// was converted to UTF-8 goes back to GBK; on another Windows console, it
// is written wide, to read right whatever its code page.
void set_up_output(const Options& options, Output& out) {
  platform::use_binary_output(1);
  if (options.encoding != Encoding::bytes && platform::console_shows_gbk(1)) {
    out.recode_with(write_utf8_as_gbk);
  } else if (options.encoding != Encoding::bytes && platform::console_wants_wide(1)) {
    out.recode_with(platform::write_wide_to_console);
  }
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
  const RunFiles files = files_of_run(options, open, named_status, outside);
  WorkbookPlace place;
  if (!can_start(options, files.files, outside, place)) return kTrouble;

  GbkToUtf8 gbk;
  if ((options.encoding == Encoding::gbk || options.encoding == Encoding::automatic) &&
      !gbk.ready()) {
    Complaint() << "this system cannot convert from GBK\n";
    return kTrouble;
  }
  Texts texts(options.encoding, gbk);
  // One fixed buffer of 64 KiB for what is printed; the listing and the check
  // read through another, so their memory stays the same however long the file.
  Output out(1);
  set_up_output(options, out);
  if (options.watch) {
    return watch_now(open, options.now_minute == Options::kClockMinute, out, [&](std::vector<std::string>& said) {
      const RunFiles now = now_files(open, &said);
      Texts fresh(options.encoding, gbk);
      read_and_render(options, place, now, out, fresh, kWhole, &said);
    });
  }
  if (options.bom) out.put("\xEF\xBB\xBF");
  const int status = read_and_render(options, place, files, out, texts, named_status);
  if (out.error() != 0) {
    Complaint() << "standard output: " << platform::error_text(out.error()) << "\n";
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
