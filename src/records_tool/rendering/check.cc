/*
 * Words the warning about a record no desk could write and the closing tally of a check, putting
 * both piece by piece into an Output.
 */
#include "records_tool/rendering/check.h"

namespace labdesk::records_tool {

void warn_of_foreign_record(Output& out, std::string_view file, std::int64_t number) {
  out.put(file);
  out.put(": record ");
  out.put_int(number);
  out.put(" at offset ");
  // Records are numbered from 1, so record 1 is at offset 0 and record 3 at twice kRecordSize.
  out.put_int((number - 1) * static_cast<std::int64_t>(kRecordSize));
  out.put(" is not one a desk could write (each text is one word, ended by a NUL)\n");
}

void check_end(Output& out, const Checked& checked) {
  // Only exactly 1 takes the singular; 0 reads as "0 files: ".
  auto counted = [&](std::int64_t n, std::string_view one, std::string_view many) {
    out.put_int(n);
    out.put(n == 1 ? one : many);
  };
  counted(static_cast<std::int64_t>(checked.files), " file: ", " files: ");
  counted(checked.records, " record, ", " records, ");
  counted(checked.stays, " stay, ", " stays, ");
  out.put_int(checked.unbilled);
  out.put(" unbilled; ");
  if (checked.lines == 0) {
    out.put("nothing needs attention\n");
  } else {
    counted(static_cast<std::int64_t>(checked.lines), " line above needs attention\n",
            " lines above need attention\n");
  }
}

}  // namespace labdesk::records_tool
