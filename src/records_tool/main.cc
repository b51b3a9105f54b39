// labdesk-records: lists every stay in the desk's data file, or checks that
// the file holds only whole records. It only ever reads the file.

#include <cstdint>
#include <string_view>

#include "console/streams.h"
#include "platform/platform.h"
#include "records/datafile.h"
#include "records/record_stream.h"
#include "records_tool/gbk.h"
#include "records_tool/listing.h"

namespace labdesk::records_tool {

namespace {

constexpr int kWhole = 0;
constexpr int kTorn = 1;
constexpr int kTrouble = 2;  // a usage error, or a file that cannot be read

constexpr std::string_view kUsage =
    "usage: labdesk-records [--csv|--check] [--from-gbk] [FILE|-]\n";
constexpr std::string_view kHelp =
    "Lists every stay in the desk's data file, one row per record in file order:\n"
    "number, class, name, begin and end time, minutes and amount at 0.1 per minute.\n"
    "FILE is jifang.txt in the working directory unless given; - reads standard\n"
    "input. The file is only read, never written.\n"
    "\n"
    "  --csv       CSV (RFC 4180) with a header row, for a spreadsheet\n"
    "  --from-gbk  convert the texts from GBK, as typed at the desk, to UTF-8\n"
    "  --check     only count the whole records and find a torn tail; the status\n"
    "              is 0 for a whole file, 1 for a torn tail, 2 for an error\n"
    "  --help      show this help\n"
    "  --version   show the version\n";

struct Options {
  Format format = Format::table;
  bool check = false;
  bool from_gbk = false;
  const char* path = kDataFile;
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

std::string_view name_of(const Options& options) {
  return std::string_view(options.path) == "-" ? "standard input" : options.path;
}

int usage_error(std::string_view problem, std::string_view what) {
  Messages(2) << "labdesk-records: " << problem << what << "\n" << kUsage;
  return kTrouble;
}

// Parses the arguments; returns -1 to go on, or the exit status.
int parse(int argc, char** argv, Options& options) {
  bool path_given = false;
  bool options_ended = false;
  for (int k = 1; k < argc; ++k) {
    std::string_view arg = argv[k];
    if (!options_ended && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        options_ended = true;
      } else if (arg == "--csv") {
        options.format = Format::csv;
      } else if (arg == "--check") {
        options.check = true;
      } else if (arg == "--from-gbk") {
        options.from_gbk = true;
      } else if (arg == "--help") {
        Messages(1) << kUsage << kHelp;
        return kWhole;
      } else if (arg == "--version") {
        Messages(1) << "labdesk-records " LABDESK_VERSION "\n";
        return kWhole;
      } else {
        return usage_error("unknown option ", arg);
      }
      continue;
    }
    if (path_given) return usage_error("one file at most: ", arg);
    options.path = argv[k];
    path_given = true;
  }
  if (options.check && options.format == Format::csv) {
    return usage_error("--check lists nothing, so it takes no --csv", "");
  }
  return -1;
}

int read_failed(const Options& options, int code) {
  Messages(2) << "labdesk-records: " << name_of(options) << ": " << platform::error_text(code)
              << "\n";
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

int check(RecordStream& records, const Options& options, Output& out) {
  student s;
  std::int64_t count = 0;
  RecordStream::Next next;
  while ((next = records.next(s)) == RecordStream::Next::record) ++count;
  if (next == RecordStream::Next::failed) return read_failed(options, records.error());
  out.put(name_of(options));
  out.put(": ");
  out.put_int(count);
  out.put(count == 1 ? " whole record" : " whole records");
  if (next == RecordStream::Next::torn) {
    out.put(", then a torn piece of ");
    out.put_int(static_cast<std::int64_t>(records.torn_size()));
    out.put(" bytes at offset ");
    out.put_int(records.offset());
  }
  out.put('\n');
  return next == RecordStream::Next::torn ? kTorn : kWhole;
}

int list(RecordStream& records, const Options& options, Output& out, GbkToUtf8* gbk) {
  Listing listing(out, options.format, gbk);
  student s;
  std::int64_t count = 0;
  RecordStream::Next next = records.next(s);
  // A file that cannot be read at all (a folder, say) gets no header either.
  if (next == RecordStream::Next::failed) return read_failed(options, records.error());
  listing.header();
  for (; next == RecordStream::Next::record; next = records.next(s)) listing.row(++count, s);
  if (next == RecordStream::Next::failed) {
    out.flush();
    return read_failed(options, records.error());
  }
  listing.footer(count);
  if (next == RecordStream::Next::torn) {
    out.flush();
    Messages(2) << "labdesk-records: " << name_of(options) << ": a torn piece of "
                << static_cast<std::int64_t>(records.torn_size()) << " bytes at offset "
                << records.offset() << " is not listed\n";
    return kTorn;
  }
  return kWhole;
}

int run(int argc, char** argv) {
  Options options;
  if (int status = parse(argc, argv, options); status >= 0) return status;

  GbkToUtf8 gbk;
  if (options.from_gbk && !gbk.ready()) {
    Messages(2) << "labdesk-records: this system cannot convert from GBK\n";
    return kTrouble;
  }
  const bool from_stdin = std::string_view(options.path) == "-";
  int fd = from_stdin ? 0 : platform::open_for_reading(options.path);
  if (fd < 0) return read_failed(options, platform::last_error());
  std::int64_t length = RecordStream::kNoLimit;
  if (int error = measure(fd, length); error != 0) {
    if (!from_stdin) platform::close_file(fd);
    return read_failed(options, error);
  }

  // Fixed buffers of 64 KiB each, on the stack: memory stays the same however
  // long the file.
  RecordStream records(fd, length);
  Output out(1);
  int status = options.check ? check(records, options, out)
                             : list(records, options, out, options.from_gbk ? &gbk : nullptr);
  out.flush();
  if (!from_stdin) platform::close_file(fd);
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
