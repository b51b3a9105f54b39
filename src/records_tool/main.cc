// labdesk-records: the owner's account of what the desks left in their data
// files. Lists every record, the stays they make, their sums or a report
// page, or checks that a file holds only whole records. It only ever reads
// the files.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/streams.h"
#include "labdesk_version.h"
#include "platform/platform.h"
#include "records/datafile.h"
#include "records/record_stream.h"
#include "records_tool/gbk.h"
#include "records_tool/listing.h"
#include "records_tool/report.h"
#include "records_tool/stays.h"
#include "records_tool/texts.h"

namespace labdesk::records_tool {

namespace {

constexpr int kWhole = 0;
constexpr int kTorn = 1;
constexpr int kTrouble = 2;  // a usage error, or a file that cannot be read

constexpr std::string_view kUsage =
    "Usage: labdesk-records [--stays|--summary|--report|--check] [--csv] [--bom]\n"
    "                       [--encoding=auto|gbk|utf-8|bytes] [FILE|-]...\n";
constexpr std::string_view kHelp =
    "Reads the desk's data files, jifang.txt in the working directory unless FILEs\n"
    "are given (- is standard input), and never writes them. Without a mode it\n"
    "lists every record in file order: number, class, name, begin and end time,\n"
    "minutes and amount at 0.1 per minute.\n"
    "\n"
    "  --stays      one row per stay. Within one file, records with the same number,\n"
    "               class, name and begin time are copies of one stay (choice 6\n"
    "               saves a record before its bill, choice 7 saves every record\n"
    "               again). Its end is that of its last copy with an end; with none\n"
    "               it is unbilled, and billed at two ends it is rebilled, at the\n"
    "               last. Records carry no date, so keep one file per day: one\n"
    "               student arriving at the same time on two days of a file counts\n"
    "               once. Stays never join across files.\n"
    "  --summary    stays, billed, unbilled, minutes and money: in all, per file,\n"
    "               per class and per student\n"
    "  --report     all of that as one HTML page, with charts, to save and open\n"
    "  --check      count the whole records and find a torn tail and odd times;\n"
    "               the status is 0 for a whole file, 1 for a torn tail, 2 for an\n"
    "               error\n"
    "  --csv        CSV (RFC 4180, UTF-8) with a header row, for a spreadsheet\n"
    "  --bom        begin the CSV with a byte-order mark, for a spreadsheet that\n"
    "               would otherwise take it for the local code page\n"
    "  --encoding=  how the texts were typed: auto (the default) keeps what is\n"
    "               valid UTF-8 and reads the rest as GBK; gbk; utf-8; bytes (as\n"
    "               stored). --from-gbk is --encoding=gbk.\n"
    "  --help       show this help\n"
    "  --version    show the version\n";

enum class Mode { list, stays, summary, report, check };

struct Options {
  Mode mode = Mode::list;
  Format format = Format::table;
  Encoding encoding = Encoding::automatic;
  bool bom = false;
  std::vector<std::string> files;
};

// The program's few messages go out in one write each, unbuffered.
class Messages {
 public:
  explicit Messages(int fd) : out_(fd) {}
  Messages& operator<<(std::string_view text) {
    out_.put(text);
    return *this;
  }
  Messages& operator<<(std::int64_t value) {
    out_.put_int(value);
    return *this;
  }
  ~Messages() { out_.flush(); }

 private:
  Output out_;
};

std::string_view name_of(std::string_view file) { return file == "-" ? "standard input" : file; }

int usage_error(std::string_view problem, std::string_view what) {
  Messages(2) << "labdesk-records: " << problem << what << "\n" << kUsage;
  return kTrouble;
}

// Parses the arguments; returns -1 to go on, or the exit status.
int parse(int argc, char** argv, Options& options) {
  bool options_ended = false;
  int modes = 0;
  auto set_mode = [&](Mode mode) {
    options.mode = mode;
    ++modes;
  };
  for (int k = 1; k < argc; ++k) {
    std::string_view arg = argv[k];
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      options.files.emplace_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--csv") {
      options.format = Format::csv;
    } else if (arg == "--bom") {
      options.bom = true;
    } else if (arg == "--check") {
      set_mode(Mode::check);
    } else if (arg == "--stays") {
      set_mode(Mode::stays);
    } else if (arg == "--summary") {
      set_mode(Mode::summary);
    } else if (arg == "--report") {
      set_mode(Mode::report);
    } else if (arg == "--from-gbk" || arg == "--encoding=gbk") {
      options.encoding = Encoding::gbk;
    } else if (arg == "--encoding=auto") {
      options.encoding = Encoding::automatic;
    } else if (arg == "--encoding=utf-8" || arg == "--encoding=utf8") {
      options.encoding = Encoding::utf8;
    } else if (arg == "--encoding=bytes") {
      options.encoding = Encoding::bytes;
    } else if (arg == "--help") {
      Messages(1) << kUsage << kHelp;
      return kWhole;
    } else if (arg == "--version") {
      Messages(1) << "labdesk-records " LABDESK_VERSION "\n" LABDESK_NOTICE;
      return kWhole;
    } else {
      return usage_error("unknown option ", arg);
    }
  }
  if (options.files.empty()) options.files.emplace_back(kDataFile);
  if (modes > 1) return usage_error("one of --stays, --summary, --report and --check at most", "");
  if (options.format == Format::csv &&
      (options.mode == Mode::check || options.mode == Mode::report)) {
    return usage_error("--check and --report make no CSV, so they take no --csv", "");
  }
  if (options.bom && options.format != Format::csv) return usage_error("--bom goes with --csv", "");
  return -1;
}

int read_failed(std::string_view file, int code) {
  Messages(2) << "labdesk-records: " << name_of(file) << ": " << platform::error_text(code) << "\n";
  return kTrouble;
}

// The length of a data file, measured under a shared lock, so that no desk is
// in the middle of an append: the file is then read up to that length only.
// Anything but a regular file (a pipe, standard input) is read to its end.
int measure(int fd, std::int64_t& length) {
  platform::FileState state;
  if (platform::file_state(fd, state) != 0 || !state.regular) return 0;
  if (int error = platform::lock_file(fd, platform::LockKind::shared, kLockWaitMs); error != 0) {
    return error;
  }
  int error = platform::file_state(fd, state);
  platform::unlock_file(fd);
  if (error == 0) length = state.length;
  return error;
}

void say_torn(std::string_view file, const RecordStream& records, std::string_view rest) {
  Messages(2) << "labdesk-records: " << name_of(file) << ": a torn piece of "
              << static_cast<std::int64_t>(records.torn_size()) << " bytes at offset "
              << records.offset() << rest;
}

// What is done with the records of each file in turn.
class Run {
 public:
  Run(const Options& options, Output& out, Texts& texts)
      : options_(options),
        out_(out),
        texts_(texts),
        listing_(out, options.format, texts, options.files.size() > 1) {}

  // Reads one file; returns its status.
  int file(std::size_t k) {
    const std::string& file = options_.files[k];
    const bool from_stdin = file == "-";
    int fd = from_stdin ? 0 : platform::open_for_reading(file.c_str());
    if (fd < 0) return read_failed(file, platform::last_error());
    std::int64_t length = RecordStream::kNoLimit;
    int status = measure(fd, length);
    if (status != 0) {
      status = read_failed(file, status);
    } else {
      RecordStream records(fd, length);
      status = options_.mode == Mode::check ? check(file, records) : take(k, records);
    }
    if (!from_stdin) platform::close_file(fd);
    return status;
  }

  // Prints what comes after the last file.
  void finish() {
    switch (options_.mode) {
      case Mode::list:
        if (started_) listing_.footer(records_);
        break;
      case Mode::stays:
        print_stays(out_, options_.format, texts_, book_.stays(), options_.files);
        break;
      case Mode::summary:
        print_summary(out_, options_.format, texts_, book_.stays(), options_.files);
        break;
      case Mode::report:
        write_report(out_, texts_, book_.stays(), options_.files);
        break;
      case Mode::check:
        break;
    }
  }

 private:
  int check(const std::string& file, RecordStream& records) {
    student s;
    std::int64_t count = 0;
    RecordStream::Next next;
    while ((next = records.next(s)) == RecordStream::Next::record) {
      ++count;
      // Odd times are told, and change nothing: the file is still whole.
      Oddities odd = oddities_of(s.begin_hour, s.begin_minute, s.end_hour, s.end_minute);
      if (odd.any()) {
        out_.put(name_of(file));
        out_.put(": warning: record ");
        out_.put_int(count);
        out_.put(" at offset ");
        out_.put_int((count - 1) * static_cast<std::int64_t>(kRecordSize));
        out_.put(" has an odd ");
        out_.put(odd.text());
        out_.put('\n');
      }
    }
    if (next == RecordStream::Next::failed) return read_failed(file, records.error());
    out_.put(name_of(file));
    out_.put(": ");
    out_.put_int(count);
    out_.put(count == 1 ? " whole record" : " whole records");
    if (next == RecordStream::Next::torn) {
      out_.put(", then a torn piece of ");
      out_.put_int(static_cast<std::int64_t>(records.torn_size()));
      out_.put(" bytes at offset ");
      out_.put_int(records.offset());
    }
    out_.put('\n');
    return next == RecordStream::Next::torn ? kTorn : kWhole;
  }

  // Lists the records or adds them to the stays.
  int take(std::size_t k, RecordStream& records) {
    const std::string& file = options_.files[k];
    student s;
    RecordStream::Next next = records.next(s);
    // A file that cannot be read at all (a folder, say) gets no header either.
    if (next == RecordStream::Next::failed) return read_failed(file, records.error());
    if (options_.mode == Mode::list && !started_) listing_.header();
    started_ = true;
    book_.start_file(k);
    std::int64_t position = 0;
    for (; next == RecordStream::Next::record; next = records.next(s)) {
      ++records_;
      if (options_.mode == Mode::list) {
        listing_.row(file, ++position, s);
      } else {
        book_.add(s);
      }
    }
    if (next == RecordStream::Next::failed) {
      out_.flush();
      return read_failed(file, records.error());
    }
    if (next == RecordStream::Next::torn) {
      out_.flush();
      say_torn(file, records, options_.mode == Mode::list ? " is not listed\n" : " is left out\n");
      return kTorn;
    }
    return kWhole;
  }

  const Options& options_;
  Output& out_;
  Texts& texts_;
  Listing listing_;
  StayBook book_;
  bool started_ = false;
  std::int64_t records_ = 0;
};

int run(int argc, char** argv) {
  Options options;
  if (int status = parse(argc, argv, options); status >= 0) return status;

  GbkToUtf8 gbk;
  if ((options.encoding == Encoding::gbk || options.encoding == Encoding::automatic) &&
      !gbk.ready()) {
    Messages(2) << "labdesk-records: this system cannot convert from GBK\n";
    return kTrouble;
  }
  platform::use_binary_output(1);
  Texts texts(options.encoding, gbk);
  // One fixed buffer of 64 KiB for what is printed; the listing and the check
  // read through another, so their memory stays the same however long the file.
  Output out(1);
  // On a console that shows GBK, what was converted to UTF-8 goes back to GBK.
  if (options.encoding != Encoding::bytes && platform::console_shows_gbk(1)) {
    out.recode_with(write_utf8_as_gbk);
  }
  if (options.bom) out.put("\xEF\xBB\xBF");
  Run work(options, out, texts);
  int status = kWhole;
  for (std::size_t k = 0; k < options.files.size(); ++k) {
    int file_status = work.file(k);
    if (file_status > status) status = file_status;
  }
  work.finish();
  out.flush();
  if (texts.replaced() > 0) {
    Messages(2) << "labdesk-records: " << static_cast<std::int64_t>(texts.replaced())
                << (texts.replaced() == 1 ? " byte" : " bytes")
                << " of text did not convert and show as U+FFFD\n";
  }
  if (out.error() != 0) {
    Messages(2) << "labdesk-records: standard output: " << platform::error_text(out.error())
                << "\n";
    return kTrouble;
  }
  return status;
}

}  // namespace

}  // namespace labdesk::records_tool

int main(int argc, char** argv) { return labdesk::records_tool::run(argc, argv); }
