/*
 * Writes the lines of a check: a record's warnings, then the file's closing count. check_record
 * calls warn_of_record only when something is off, and the latter works out again which warnings
 * apply, so one record can get both.
 */
#include "records_tool/rendering/check.h"

#include "records/charge.h"
#include "records_tool/rendering/layout.h"

namespace labdesk::records_tool {

void warn_of_record(Output& out, std::string_view file, std::int64_t number, bool desks,
                    const student& s) {
  // Odd times and records no desk writes are told, and change nothing:
  // the file is still whole.
  auto warn = [&](std::string_view what) {
    // Ends no line itself: `what` or the caller brings the newline.
    out.put(file);
    out.put(": warning: record ");
    out.put_int(number);
    out.put(" at offset ");
    // Records count from 1, so record 1 is at offset 0 and record 3 at two record sizes.
    out.put_int((number - 1) * static_cast<std::int64_t>(kRecordSize));
    out.put(what);
  };
  if (!desks) {
    warn(" is not one a desk could write (each text is one word, ended by a NUL)\n");
  }
  const Oddities odd = oddities_of(s.begin_hour, s.begin_minute, s.end_hour, s.end_minute);
  if (odd.any()) {
    warn(" has an odd ");
    out.put(odd_text(odd));
    out.put('\n');
  }
}

void check_end(Output& out, std::string_view file, std::int64_t records, std::int64_t torn_size,
               std::int64_t torn_offset) {
  out.put(file);
  out.put(": ");
  out.put_int(records);
  out.put(records == 1 ? " whole record" : " whole records");
  if (torn_size > 0) {
    out.put(", then a torn piece of ");
    out.put_int(torn_size);
    out.put(" bytes at offset ");
    out.put_int(torn_offset);
  }
  out.put('\n');
}

}  // namespace labdesk::records_tool
