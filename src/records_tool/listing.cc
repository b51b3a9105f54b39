/*
 * Prints records, stays and sums as a table or as CSV. A row object turns each item into cells,
 * and a table or CSV writer puts them out by a list of columns. Where the file column is left out,
 * it goes from the columns and from the cells alike, because the writers match the two by
 * position. Records arrive one by one between a header and a footer, while stays and sums are
 * printed from a whole vector.
 */
#include "records_tool/listing.h"

#include <span>

#include "records/charge.h"
#include "records/decimal.h"
#include "records_tool/layout.h"
#include "records_tool/rows.h"

namespace labdesk::records_tool {

namespace {

// Both kinds of CSV take the texts as stored; the guard against formulas is left to put_csv_row,
// which is told whether the output is raw.
Shown shown_in(Format format) {
  return format == Format::table ? Shown::in_table : Shown::as_stored;
}

// A row's cells, without the file's when there is no file column.
template <std::size_t N>
std::span<const Cell> cells_of(const std::array<Cell, N>& cells, bool with_file) {
  // The file's cell has to be the first. The span points into `cells`, so the array must outlive
  // it.
  return with_file ? std::span<const Cell>(cells) : std::span<const Cell>(cells).subspan(1);
}

std::string odd_note(const Oddities& odd) { return odd.any() ? "odd: " + odd_text(odd) : ""; }

}  // namespace

// ---- The records -------------------------------------------------------------

void Listing::header() {
  const Columns columns = with_file_or_not(kRecordColumns, with_file_);
  if (format_ != Format::table) {
    put_csv_head(out_, columns);
  } else {
    put_table_head(out_, columns);
  }
}

void Listing::row(std::string_view file, std::int64_t position, const student& s) {
  const RecordRow row(texts_, shown_in(format_), file, position, s);
  const auto cells = row.cells();
  if (format_ != Format::table) {
    put_csv_row(out_, with_file_or_not(kRecordColumns, with_file_), cells_of(cells, with_file_),
                format_ == Format::csv_raw);
  } else {
    put_table_row(out_, with_file_or_not(kRecordColumns, with_file_), cells_of(cells, with_file_),
                  odd_note(row.oddities()));
  }
}

void Listing::footer(std::int64_t records) {
  // In a CSV a count would read as one more row.
  if (format_ != Format::table) return;
  out_.put(Decimal(records).text());
  out_.put(records == 1 ? " record\n" : " records\n");
}

// ---- The stays ---------------------------------------------------------------

void print_stays(Output& out, Format format, Texts& texts, const std::vector<Stay>& stays,
                 const std::vector<std::string>& files) {
  const bool table = format == Format::table;
  // The CSV always names the file, so that several runs' rows can be put together.
  const bool with_file = !table || files.size() > 1;
  const Columns columns =
      with_file_or_not(table ? Columns(kStayColumns) : Columns(kStayCsvColumns), with_file);
  if (table) {
    put_table_head(out, columns);
  } else {
    put_csv_head(out, columns);
  }
  Totals total;
  for (const Stay& stay : stays) {
    total.add(stay);
    // stay.file is a position in `files`, so the stays must have been numbered by this same
    // vector.
    const StayRow row(texts, shown_in(format), files[stay.file], stay);
    const auto cells = row.cells();
    if (table) {
      // The row also has a cell for the ends, which is a column of the CSV alone. Without the file
      // a table has 9 columns, so the first 9 of the 10 cells left are taken.
      put_table_row(out, columns, cells_of(cells, with_file).first(columns.size()),
                    odd_note(row.oddities()));
    } else {
      put_csv_row(out, columns, cells_of(cells, with_file), format == Format::csv_raw);
    }
  }
  if (table) {
    out.put(Decimal(total.stays).text());
    out.put(total.stays == 1 ? " stay: " : " stays: ");
    out.put(Decimal(total.billed).text());
    out.put(" billed, ");
    out.put(Decimal(total.unbilled).text());
    out.put(" unbilled, ");
    out.put(Decimal(total.minutes).text());
    out.put(" minutes, ");
    out.put(Amount(total.minutes).text());
    out.put("\n");
  }
}

// ---- The sums ------------------------------------------------------------------

void print_summary(Output& out, Format format, Texts& texts, const std::vector<Stay>& stays,
                   const std::vector<std::string>& files, const std::vector<std::string>& days) {
  // In a table a file is named with its day; CSV keeps the name alone.
  std::vector<std::string> named(files);
  if (format == Format::table) {
    // `days` may be shorter than `files`, and a file without a day keeps its bare name. With the
    // day "Mon 2025-03-10", "a.txt" becomes "a.txt, Mon 2025-03-10".
    for (std::size_t k = 0; k < named.size() && k < days.size(); ++k) {
      if (!days[k].empty()) named[k] += ", " + days[k];
    }
  }
  if (format == Format::table) {
    put_table_head(out, kSummaryColumns);
  } else {
    put_csv_head(out, kSummaryColumns);
  }
  summarize(stays, named, [&](const SummaryLine& sum) {
    const SummaryRow row(texts, shown_in(format), sum);
    const auto cells = row.cells();
    if (format == Format::table) {
      put_table_row(out, kSummaryColumns, cells);
    } else {
      put_csv_row(out, kSummaryColumns, cells, format == Format::csv_raw);
    }
  });
}

}  // namespace labdesk::records_tool
