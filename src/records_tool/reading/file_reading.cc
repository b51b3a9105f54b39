/*
 * Opens a run's files, recognises repeats and copies, and makes the first of the listing's two
 * readings. A named file's identity is taken in open, so same_or_copy can still be asked after
 * close. read_first judges the records and leaves the input ready for a second pass: a named file
 * is rewound, and standard input is held in memory.
 */
#include "records_tool/reading/file_reading.h"

#include <utility>

#include "platform/files.h"
#include "records_tool/reading/texts.h"

namespace labdesk::records_tool {

// Only a reference to `files` is kept, so it must outlive the reader. Without `copies`, copy_of_
// stays empty, hence the size checks where it is used.
FileReader::FileReader(const Files& files, bool copies, bool force) : files_(files), force_(force) {
  if (copies) copy_of_ = copies_among(files.names);
}

int FileReader::open(std::size_t k, OpenFile& file) const {
  file = {k, 0, files_.names[k] == "-", {}};
  if (file.from_stdin) return 0;
  if (int error = open_data_file(files_.names[k], file.fd); error != 0) return error;
  file.identity = identity_of(file.fd);
  return 0;
}

void FileReader::close(const OpenFile& file) const {
  if (!file.from_stdin) platform::close_file(file.fd);
}

std::optional<FileProblem> FileReader::same_or_copy(const OpenFile& file) {
  if (file.from_stdin) return std::nullopt;
  // Asking also notes the file as seen, so the order of the calls decides which name counts as the
  // earlier one.
  if (std::optional<std::string> earlier = seen_.seen_before(file.identity, files_.names[file.number])) {
    FileProblem same{FileProblem::same_file, file.number};
    same.earlier = without_controls(*earlier);
    return same;
  }
  if (file.number < copy_of_.size() && copy_of_[file.number]) {
    FileProblem copy{FileProblem::copy, file.number};
    copy.earlier = files_.shown[*copy_of_[file.number]];  // (never standard input)
    return copy;
  }
  return std::nullopt;
}

FileProblem FileReader::refusal(std::size_t k, const FirstReading& reading) {
  // first_foreign counts from 1, so record 3 begins at 2 * kRecordSize; the reading must have
  // found one.
  const std::int64_t offset = (reading.first_foreign - 1) * static_cast<std::int64_t>(kRecordSize);
  return {FileProblem::not_a_data_file, k, 0, reading.first_foreign, offset};
}

FileProblem FileReader::torn(std::size_t k, const RecordStream& records) {
  return {FileProblem::torn, k, 0, 0, records.offset(), static_cast<std::int64_t>(records.torn_size())};
}

int FileReader::read_first(const OpenFile& file, FileBytes& held, std::int64_t& length,
                           FirstReading& reading) {
  if (file.from_stdin) {
    int error = 0;
    // Bytes that read_ahead held are handed over once, and the flag is cleared because the move
    // gives them up.
    if (stdin_kept_) {
      held = std::move(stdin_bytes_);
      stdin_kept_ = false;
    } else {
      error = held.read(file.fd);
    }
    if (error == 0) reading.take_all(held.view());
    return error;
  }
  if (int error = measure_for_reading(file.fd, length); error != 0) return error;
  RecordStream records(file.fd, length);
  RecordStream::Next next;
  while ((next = records.skip()) == RecordStream::Next::record) reading.take(records.stored());
  if (next == RecordStream::Next::failed) return records.error();
  // A torn end is no error here: it is judged, and read_again reports it after the whole records.
  if (next == RecordStream::Next::torn) reading.take_torn(records.torn_piece(), records.torn_size());
  return platform::rewind_file(file.fd);
}

}  // namespace labdesk::records_tool
