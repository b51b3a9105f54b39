#include "records_tool/tool.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/streams.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/datafile.h"
#include "records/record_stream.h"
#include "records_tool/rendering/attention.h"
#include "records_tool/rendering/check.h"
#include "records_tool/reading/days.h"
#include "records_tool/reading/gbk.h"
#include "records_tool/rendering/listing.h"
#include "records_tool/messages.h"
#include "records_tool/options.h"
#include "records_tool/rendering/report.h"
#include "records_tool/rendering/rows.h"
#include "records_tool/account/stays.h"
#include "records_tool/reading/texts.h"
#include "records_tool/rendering/workbook.h"

namespace labdesk::records_tool {

namespace {

int read_failed(std::string_view file, int code) {
  Messages(2) << "labdesk-records: " << name_of(file) << ": " << platform::error_text(code) << "\n";
  return kTrouble;
}

void say_torn(std::string_view file, const RecordStream& records, std::string_view rest) {
  Messages(2) << "labdesk-records: " << name_of(file) << ": a torn piece of "
              << static_cast<std::int64_t>(records.torn_size()) << " bytes at offset "
              << records.offset() << rest;
}

// Opens a named file to read, which must be a plain file: a device (such
// as /dev/zero) would never end, and a FIFO could keep the tool waiting for
// a writer. Standard input is read whatever it is, as a pipe is meant to be.
int open_data_file(const std::string& file, int& fd) {
  if (int error = platform::open_for_reading(file.c_str(), fd); error != 0) return error;
  platform::FileState state;
  int error = platform::file_state(fd, state);
  if (error == 0 && !state.regular) error = state.folder ? EISDIR : platform::kNotARegularFile;
  if (error != 0) platform::close_file(fd);
  return error;
}

// Now, as the report's "made" says it: "2026-12-24 08:57".
std::string now() {
  platform::Date date;
  if (platform::local_date(static_cast<std::int64_t>(std::time(nullptr)), date) != 0) return "";
  char text[24];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", date.year, date.month, date.day,
                date.hour, date.minute);
  return text;
}

// What a first reading of a file finds, before anything of it is shown: the
// first record no desk could write, and how its texts are typed.
struct Scan {
  std::int64_t first_foreign = -1;  // the record's number, counted from 1
  bool all_utf8 = true;
  bool any_not_ascii = false;
};

void scan_record(const unsigned char* bytes, std::int64_t number, Scan& scan) {
  if (scan.first_foreign < 0 && !could_be_written_by_a_desk(bytes)) scan.first_foreign = number;
  struct Field {
    std::size_t at, width;
  };
  static constexpr Field kTexts[] = {{stored_at::no, sizeof(student::no)},
                                     {stored_at::klass, sizeof(student::klass)},
                                     {stored_at::name, sizeof(student::name)}};
  for (const Field& f : kTexts) {
    const char* field = reinterpret_cast<const char*>(bytes + f.at);
    const auto* nul = static_cast<const char*>(std::memchr(field, 0, f.width));
    const std::string_view t(field,
                             nul != nullptr ? static_cast<std::size_t>(nul - field) : f.width);
    bool ascii = true;
    for (char c : t) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) continue;  // ASCII is UTF-8 and GBK alike, and tells nothing
    scan.any_not_ascii = true;
    if (scan.all_utf8 && !is_valid_utf8(t)) scan.all_utf8 = false;
  }
}

// Scans the whole records of the first `length` bytes of `fd`, a block at a time.
int scan_file(int fd, std::int64_t length, Scan& scan) {
  constexpr std::size_t kBlock = 780 * kRecordSize;
  std::vector<unsigned char> block(kBlock);
  const std::int64_t whole = length - length % static_cast<std::int64_t>(kRecordSize);
  std::int64_t number = 0;
  for (std::int64_t at = 0; at < whole;) {
    const auto size = static_cast<std::size_t>(std::min<std::int64_t>(whole - at, kBlock));
    if (int error = platform::read_at(fd, at, block.data(), size); error != 0) return error;
    for (std::size_t k = 0; k < size; k += kRecordSize)
      scan_record(block.data() + k, ++number, scan);
    at += static_cast<std::int64_t>(size);
  }
  return platform::rewind_file(fd);
}

void scan_memory(std::string_view bytes, Scan& scan) {
  std::int64_t number = 0;
  for (std::size_t k = 0; k + kRecordSize <= bytes.size(); k += kRecordSize) {
    scan_record(reinterpret_cast<const unsigned char*>(bytes.data() + k), ++number, scan);
  }
}

// Standard input, which may be a pipe, is read whole first, as it can be
// read only once.
int read_all(int fd, std::string& bytes) {
  char chunk[64 * 1024];
  for (;;) {
    std::size_t got = 0;
    if (int error = platform::read_some(fd, chunk, sizeof chunk, got); error != 0) return error;
    if (got == 0) return 0;
    bytes.append(chunk, got);
  }
}

// What is done with the records of each file in turn.
class Run {
 public:
  Run(const Options& options, const Files& files, Output& out, Texts& texts)
      : options_(options),
        files_(files),
        out_(out),
        texts_(texts),
        listing_(out, options.format, texts, files) {}

  // A table of the records is sized to them all before its first row: each
  // file is read once more, ahead, with what is said of it left to the
  // listing. Memory stays the same however long the files.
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
      if (int error = open_data_file(file, fd); error != 0) return failed(k, error);
    }
    const int status = read_file(k, fd, from_stdin);
    if (!from_stdin) platform::close_file(fd);
    return status;
  }

  // Prints or writes what comes after the last file; its status.
  int finish() {
    if (options_.mode != Mode::list) count_unconverted(texts_, book_.stays());
    switch (options_.mode) {
      case Mode::list:
        if (started_) listing_.footer(records_);
        break;
      case Mode::stays:
        print_stays(out_, options_.format, texts_, book_.stays(), files_);
        break;
      case Mode::summary:
        print_summary(out_, options_.format, options_.summary, texts_, book_.stays(), files_);
        break;
      case Mode::report:
        // The page names each file by its label, as its tables do.
        write_report(out_, texts_, book_.stays(), files_,
                     attention_lines(problems_, book_.stays(), texts_, files_.labels), now());
        break;
      case Mode::workbook:
        if (std::string error;
            !write_workbook(options_.workbook, texts_, book_.stays(), files_, error)) {
          Messages(2) << "labdesk-records: " << options_.workbook << ": " << error << "\n";
          return kTrouble;
        }
        break;
      case Mode::check:
        // The files' own lines have said what was torn; then what needs a look.
        for (const std::string& line : attention_lines({}, book_.stays(), texts_, files_.names)) {
          out_.put(line);
          out_.put('\n');
        }
        break;
    }
    return kWhole;
  }

 private:
  int failed(std::size_t k, int error) {
    problems_.push_back({k, std::string("could not be read: ") + platform::error_text(error)});
    return read_failed(files_.names[k], error);
  }

  // The first reading of a file: its length (for standard input its bytes,
  // those read ahead for the listing if it was) and what a scan finds.
  int first_reading(int fd, bool from_stdin, std::string& memory, std::int64_t& length,
                    Scan& scan) {
    if (from_stdin) {
      if (stdin_kept_) {
        memory = std::move(stdin_bytes_);
        stdin_kept_ = false;
      } else if (int error = read_all(fd, memory); error != 0) {
        return error;
      }
      scan_memory(memory, scan);
      return 0;
    }
    if (int error = measure_for_reading(fd, length); error != 0) return error;
    return scan_file(fd, length, scan);
  }

  void decide_texts(std::size_t k, const Scan& scan) {
    texts_.decide(static_cast<std::uint32_t>(k), scan.all_utf8, scan.any_not_ascii);
    texts_.use_file(static_cast<std::uint32_t>(k));
  }

  void fit(std::size_t k) {
    const bool from_stdin = files_.names[k] == "-";
    int fd = 0;
    if (from_stdin ? stdin_kept_ : open_data_file(files_.names[k], fd) != 0) return;
    std::int64_t length = RecordStream::kNoLimit;
    std::string memory;
    Scan scan;
    const int error = first_reading(fd, from_stdin, memory, length, scan);
    if (error == 0 && (scan.first_foreign < 0 || options_.force)) {
      decide_texts(k, scan);
      RecordStream records = from_stdin ? RecordStream(memory) : RecordStream(fd, length);
      student s;
      std::int64_t position = 0;
      while (records.next(s) == RecordStream::Next::record) listing_.fit(k, ++position, s);
    }
    if (!from_stdin) {
      platform::close_file(fd);
    } else if (error == 0) {
      // Standard input can be read only once: what was read is kept for the listing.
      stdin_bytes_ = std::move(memory);
      stdin_kept_ = true;
    }
  }

  int read_file(std::size_t k, int fd, bool from_stdin) {
    const std::string& file = files_.names[k];
    // The same file named twice (as a path and through a link, say) counts once.
    platform::FileState state;
    if (!from_stdin && platform::file_state(fd, state) == 0) {
      for (const Seen& seen : seen_) {
        if (seen.device == state.device && seen.index == state.index) {
          Messages(2) << "labdesk-records: " << file << ": the same file as " << seen.file
                      << "; read once\n";
          return kWhole;
        }
      }
      seen_.push_back({state.device, state.index, file});
    }
    std::int64_t length = RecordStream::kNoLimit;
    std::string memory;
    Scan scan;
    if (int error = first_reading(fd, from_stdin, memory, length, scan); error != 0) {
      return failed(k, error);
    }
    if (scan.first_foreign > 0 && !options_.force && options_.mode != Mode::check) {
      const std::int64_t offset = (scan.first_foreign - 1) * static_cast<std::int64_t>(kRecordSize);
      Messages(2) << "labdesk-records: " << name_of(file)
                  << ": not a data file of the desk (record " << scan.first_foreign << " at offset "
                  << offset << ")\n";
      problems_.push_back({k, "not a data file of the desk: left out"});
      return kTrouble;
    }
    decide_texts(k, scan);
    RecordStream records = from_stdin ? RecordStream(memory) : RecordStream(fd, length);
    return take(k, records);
  }

  // Lists the records, adds them to the stays, or checks them.
  int take(std::size_t k, RecordStream& records) {
    const std::string& file = files_.names[k];
    book_.start_file(static_cast<std::uint32_t>(k));
    if (options_.mode == Mode::check) {
      const int status = check_file(out_, file, records, book_);
      if (status == kTorn) problems_.push_back({k, "ended in a torn piece, left out"});
      return status;
    }
    student s;
    RecordStream::Next next = records.next(s);
    // A file that cannot be read at all (a folder, say) gets no header either.
    if (next == RecordStream::Next::failed) return failed(k, records.error());
    if (options_.mode == Mode::list && !started_) listing_.header();
    started_ = true;
    std::int64_t position = 0;
    for (; next == RecordStream::Next::record; next = records.next(s)) {
      ++records_;
      if (options_.mode == Mode::list) {
        listing_.row(k, ++position, s);
      } else {
        book_.add(s);
      }
    }
    if (next == RecordStream::Next::failed) {
      out_.flush();
      return failed(k, records.error());
    }
    if (next == RecordStream::Next::torn) {
      out_.flush();
      say_torn(file, records, options_.mode == Mode::list ? " is not listed\n" : " is left out\n");
      problems_.push_back({k, "a torn piece of " + std::to_string(records.torn_size()) +
                                  " bytes at offset " + std::to_string(records.offset()) +
                                  " was left out"});
      return kTorn;
    }
    return kWhole;
  }

  struct Seen {
    std::uint64_t device, index;
    std::string file;
  };

  const Options& options_;
  const Files& files_;
  Output& out_;
  Texts& texts_;
  Listing listing_;
  StayBook book_;
  std::vector<FileProblem> problems_;
  std::vector<Seen> seen_;
  bool started_ = false;
  std::int64_t records_ = 0;
  std::string stdin_bytes_;  // read ahead to size the listing's table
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

// The files in the order of their days (those with none last), each kept in
// the order given among those of its day.
Files order_by_day(std::vector<std::string> names) {
  struct File {
    std::string name;
    std::optional<Day> day;
  };
  std::vector<File> files;
  for (std::string& name : names) {
    std::optional<Day> day = day_of(name);
    files.push_back({std::move(name), day});
  }
  std::stable_sort(files.begin(), files.end(), [](const File& a, const File& b) {
    return a.day.has_value() && (!b.day.has_value() || *a.day < *b.day);
  });
  names.clear();
  std::vector<std::optional<Day>> days;
  for (File& file : files) {
    names.push_back(std::move(file.name));
    days.push_back(file.day);
  }
  return files_of(std::move(names), std::move(days));
}

// Why the workbook may not go to `path`, or nothing: it is new, empty or a
// workbook already (a zip file), none of the files read, and its scratch
// file is not there. A data file named by mistake is never written over.
std::string workbook_place_problem(const std::string& path, const Files& files) {
  platform::FileState place;
  // A scratch file already there may be a link to anything: it is not followed.
  if (platform::path_state(workbook_scratch(path).c_str(), place) == 0) {
    return workbook_scratch(path) + " is in the way: nothing was written";
  }
  if (platform::path_state(path.c_str(), place) != 0) return {};  // a new file
  if (!place.regular) return "not a file: nothing was written";
  for (const std::string& name : files.names) {
    platform::FileState read;
    if (name != "-" && platform::path_state(name.c_str(), read) == 0 &&
        read.device == place.device && read.index == place.index) {
      return "one of the files read: nothing was written";
    }
  }
  int fd = -1;
  if (int error = platform::open_for_reading(path.c_str(), fd); error != 0) {
    return platform::error_text(error);
  }
  char start[4] = {};
  std::size_t got = 0;
  const int error = platform::read_some(fd, start, sizeof start, got);
  platform::close_file(fd);
  if (error != 0) return platform::error_text(error);
  if (got == 0 || (got == 4 && std::memcmp(start, "PK\x03\x04", 4) == 0)) return {};
  return "not a workbook: nothing was written";
}

}  // namespace

int run(int argc, const char* const* argv) {
  Parsed parsed = parse_arguments(argc, argv);
  if (parsed.status) return *parsed.status;
  const Options& options = parsed.options;
  const Files files = order_by_day(options.files);
  if (options.mode == Mode::workbook) {
    std::string problem =
        kWorkbooksBuilt ? workbook_place_problem(options.workbook, files) : kWorkbooksNotBuilt;
    if (!problem.empty()) {
      Messages(2) << "labdesk-records: " << options.workbook << ": " << problem << "\n";
      return kTrouble;
    }
  }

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
  Run work(options, files, out, texts);
  if (options.mode == Mode::list && options.format == Format::table) work.fit_listing();
  int status = kWhole;
  for (std::size_t k = 0; k < files.size(); ++k) {
    int file_status = work.file(k);
    if (file_status > status) status = file_status;
  }
  status = std::max(status, work.finish());
  out.flush();
  for (std::size_t k = 0; k < files.size(); ++k) {
    const auto replaced = static_cast<std::int64_t>(texts.replaced(static_cast<std::uint32_t>(k)));
    if (replaced == 0) continue;
    Messages(2) << "labdesk-records: " << name_of(files.names[k]) << ": " << replaced
                << (replaced == 1 ? " byte" : " bytes")
                << " of text did not convert and show as U+FFFD\n";
  }
  if (out.error() != 0) {
    Messages(2) << "labdesk-records: standard output: " << platform::error_text(out.error())
                << "\n";
    return kTrouble;
  }
  return status;
}

}  // namespace labdesk::records_tool
