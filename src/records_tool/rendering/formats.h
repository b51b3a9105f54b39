// What the tables and CSV of labdesk-records are asked to show.
#pragma once

namespace labdesk::records_tool {

// A table for people, or CSV for a spreadsheet: with the texts typed at the
// desk and the file names guarded against being run as formulas, or raw.
enum class Format { table, csv, csv_raw };

// What --summary shows: one scope, or, in a table, each in turn.
enum class SummaryScope { all, total, day, week, month, room, klass, student };
// The periods a room, a class or a student is summed by (--summary=room,week),
// or none.
enum class SummaryPeriod { none, day, week, month };

}  // namespace labdesk::records_tool
