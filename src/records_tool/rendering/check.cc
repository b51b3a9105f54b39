#include "records_tool/rendering/check.h"

#include <cstdint>

#include "platform/files.h"
#include "records/charge.h"
#include "records_tool/rendering/layout.h"
#include "records_tool/messages.h"
#include "records_tool/options.h"

namespace labdesk::records_tool {

int check_file(Output& out, std::string_view file, RecordStream& records, StayBook& book) {
  student s;
  std::int64_t count = 0;
  RecordStream::Next next;
  while ((next = records.next(s)) == RecordStream::Next::record) {
    ++count;
    book.add(s);
    // Odd times and records no desk writes are told, and change nothing:
    // the file is still whole.
    auto warn = [&](std::string_view what) {
      out.put(name_of(file));
      out.put(": warning: record ");
      out.put_int(count);
      out.put(" at offset ");
      out.put_int((count - 1) * static_cast<std::int64_t>(kRecordSize));
      out.put(what);
    };
    unsigned char stored[kRecordSize];
    encode(s, stored);
    if (!could_be_written_by_a_desk(stored)) {
      warn(" is not one a desk could write (each text is one word, ended by a NUL)\n");
    }
    const Oddities odd = oddities_of(s.begin_hour, s.begin_minute, s.end_hour, s.end_minute);
    if (odd.any()) {
      warn(" has an odd ");
      out.put(odd_text(odd));
      out.put('\n');
    }
  }
  if (next == RecordStream::Next::failed) {
    out.flush();
    Messages(2) << "labdesk-records: " << name_of(file) << ": "
                << platform::error_text(records.error()) << "\n";
    return kTrouble;
  }
  out.put(name_of(file));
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

}  // namespace labdesk::records_tool
