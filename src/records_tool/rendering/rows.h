// What each row of the records, the stays and the summary shows, worked out
// once as cells in the order of its columns (layout.h), then rendered as a
// table line, a CSV row or a row of the page.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/charge.h"
#include "records/decimal.h"
#include "records/student.h"
#include "records_tool/rendering/layout.h"
#include "records_tool/account/stays.h"
#include "records_tool/reading/texts.h"

namespace labdesk::records_tool {

// Where each row is shown: a table shows control bytes as '?', so that no
// stored byte can move the cursor, break a row or reach the terminal as a
// command; CSV and the page (which escapes) keep them.
enum class Shown { in_table, as_stored };

// A stored text as it is shown: decoded as the run's encoding says.
class ShownText {
 public:
  ShownText(Texts& texts, std::string_view stored, Shown shown);
  ShownText(const ShownText&) = delete;
  ShownText& operator=(const ShownText&) = delete;
  Cell cell() const { return {view_, columns_}; }

 private:
  char room_[Texts::kMaxGrowth * sizeof(student::name)];
  char masked_[Texts::kMaxGrowth * sizeof(student::name)];  // never longer than what it masks
  std::string_view view_;
  std::size_t columns_ = 0;
};

// Decodes each stay's texts once, so that what did not convert is counted
// once a stay, then stops `texts` counting: the outputs of the stays decode
// a text as often as they show it.
void count_unconverted(Texts& texts, const std::vector<Stay>& stays);
// The same for the stays of one file, number `file` (whatever their own
// numbers say), leaving `texts` counting: for a run that lets each file's
// stays go once it is summed.
void count_unconverted_of_file(Texts& texts, const std::vector<Stay>& stays, std::uint32_t file);

// The figures of a bill: its end, minutes and amount, or three empty cells
// when there is no bill.
class BillFigures {
 public:
  BillFigures(bool billed, std::int32_t end_hour, std::int32_t end_minute, std::int64_t minutes)
      : billed_(billed), end_(end_hour, end_minute), minutes_(minutes), amount_(minutes) {}
  Cell end() const { return billed_ ? Cell(end_.text()) : Cell(); }
  Cell minutes() const { return billed_ ? Cell(minutes_.text()) : Cell(); }
  Cell amount() const { return billed_ ? Cell(amount_.text()) : Cell(); }

 private:
  bool billed_;
  Clock end_;
  Decimal minutes_;
  Amount amount_;
};

// A file's name as the shell gave it; shown like a stored text (measured
// for a table only).
Cell file_cell(std::string_view file, Shown shown = Shown::in_table);

// Where a row is from: its file's day (empty when not known) and the file,
// named as given or by its label.
struct From {
  std::string_view day, file;
};

// One record, in the columns of kRecordColumns.
class RecordRow {
 public:
  RecordRow(Texts& texts, Shown shown, From from, std::int64_t position, const student& s);
  std::array<Cell, std::size(kRecordColumns)> cells() const;
  const Oddities& oddities() const { return odd_; }

 private:
  From from_;
  bool in_table_;
  Decimal position_;
  ShownText no_, klass_, name_;
  Clock begin_;
  BillFigures bill_;
  Oddities odd_;
};

// One stay, in the columns of kStayColumns.
class StayRow {
 public:
  StayRow(Texts& texts, Shown shown, From from, const Stay& stay);
  std::array<Cell, std::size(kStayColumns)> cells() const;
  // The cell of one of kStayColumns.
  Cell cell(const Column& column) const;
  const Oddities& oddities() const { return odd_; }

 private:
  From from_;
  bool in_table_;
  ShownText no_, klass_, name_;
  Clock begin_;
  BillFigures bill_;
  Decimal copies_;
  std::string_view status_;
  std::string ends_;
  Oddities odd_;
};

// What a set of stays adds up to, in the columns of kTotalsColumns.
class TotalsRow {
 public:
  explicit TotalsRow(const Totals& totals)
      : stays_(totals.stays),
        billed_(totals.billed),
        unbilled_(totals.unbilled),
        minutes_(totals.minutes),
        amount_(totals.minutes) {}
  std::array<Cell, std::size(kTotalsColumns)> cells() const {
    return {stays_.text(), billed_.text(), unbilled_.text(), minutes_.text(), amount_.text()};
  }

 private:
  Decimal stays_, billed_, unbilled_, minutes_;
  Amount amount_;
};

// The minutes of a billed stay on average, to one decimal, rounded half up
// ("62.5"); empty for no billed stay.
class AverageStay {
 public:
  explicit AverageStay(const Totals& totals);
  Cell cell() const { return Cell(std::string_view(text_, size_)); }
  // The average in tenths, as shown.
  std::int64_t tenths() const { return tenths_; }

 private:
  std::int64_t tenths_ = 0;
  char text_[32];
  std::size_t size_ = 0;
};

// `part` of `whole` in per cent, to one decimal, rounded half up ("12.5%");
// "0.0%" of nothing.
class Share {
 public:
  Share(std::int64_t part, std::int64_t whole);
  std::string_view text() const { return {text_, size_}; }

 private:
  char text_[32];
  std::size_t size_ = 0;
};

// `cells` then `more`, as one row.
template <std::size_t N, std::size_t M>
std::array<Cell, N + M> joined(const std::array<Cell, N>& cells, const std::array<Cell, M>& more) {
  std::array<Cell, N + M> row;
  std::copy(cells.begin(), cells.end(), row.begin());
  std::copy(more.begin(), more.end(), row.begin() + N);
  return row;
}

}  // namespace labdesk::records_tool
