#include "records_tool/tool.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/streams.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "records/datafile.h"
#include "records/record_stream.h"
#include "records_tool/check.h"
#include "records_tool/gbk.h"
#include "records_tool/listing.h"
#include "records_tool/messages.h"
#include "records_tool/options.h"
#include "records_tool/report.h"
#include "records_tool/stays.h"
#include "records_tool/texts.h"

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
    int fd = 0;
    if (!from_stdin) {
      if (int error = open_data_file(file, fd); error != 0) return read_failed(file, error);
    }
    std::int64_t length = RecordStream::kNoLimit;
    int status = measure_for_reading(fd, length);
    if (status != 0) {
      status = read_failed(file, status);
    } else {
      RecordStream records(fd, length);
      status = options_.mode == Mode::check ? check_file(out_, file, records) : take(k, records);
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
  // Lists the records or adds them to the stays.
  int take(std::size_t k, RecordStream& records) {
    const std::string& file = options_.files[k];
    student s;
    RecordStream::Next next = records.next(s);
    // A file that cannot be read at all (a folder, say) gets no header either.
    if (next == RecordStream::Next::failed) return read_failed(file, records.error());
    if (options_.mode == Mode::list && !started_) listing_.header();
    started_ = true;
    book_.start_file(static_cast<std::uint32_t>(k));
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

}  // namespace

int run(int argc, const char* const* argv) {
  Parsed parsed = parse_arguments(argc, argv);
  if (parsed.status) return *parsed.status;
  const Options& options = parsed.options;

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

}  // namespace labdesk::records_tool
