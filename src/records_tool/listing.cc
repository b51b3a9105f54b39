#include "records_tool/listing.h"

#include <cstddef>

#include "records/charge.h"
#include "records/decimal.h"
#include "records_tool/layout.h"

namespace labdesk::records_tool {

namespace {

constexpr std::size_t kPositionWidth = 5;
constexpr std::size_t kTimeWidth = 6;
constexpr std::size_t kMinutesWidth = 8;
constexpr std::size_t kAmountWidth = 9;
constexpr std::size_t kCountWidth = 6;
constexpr std::size_t kFileWidth = 12;

// A stored text as it is listed: decoded, and in a table with control bytes
// shown as '?', so that no stored byte can move the cursor, break a row or
// reach the terminal as a command.
class Cell {
 public:
  Cell(Texts& texts, std::string_view stored, bool for_table) {
    view_ = texts.decode(stored, room_);
    if (for_table && has_control_bytes(view_)) {
      shown_.assign(view_);
      for (char& c : shown_) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
      }
      view_ = shown_;
    }
    columns_ = texts.columns(view_);
  }
  std::string_view view() const { return view_; }
  std::size_t columns() const { return columns_; }

 private:
  static bool has_control_bytes(std::string_view text) {
    for (char c : text) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    }
    return false;
  }
  char room_[Texts::kMaxGrowth * sizeof(student::name)];
  std::string shown_;
  std::string_view view_;
  std::size_t columns_ = 0;
};

// The columns a record and a stay have alike, from the number to the amount;
// the texts with the columns a terminal gives them.
struct RecordColumns {
  std::string_view no, klass, name;
  std::size_t no_columns, klass_columns, name_columns;
  std::string_view begin, end, minutes, amount;
};

void put_record_columns(Line& line, const RecordColumns& c) {
  line.left(c.no, c.no_columns, sizeof(student::no));
  line.gap();
  line.left(c.klass, c.klass_columns, sizeof(student::klass));
  line.gap();
  line.left(c.name, c.name_columns, sizeof(student::name));
  line.gap();
  line.right(c.begin, kTimeWidth);
  line.gap();
  line.right(c.end, kTimeWidth);
  line.gap();
  line.right(c.minutes, kMinutesWidth);
  line.gap();
  line.right(c.amount, kAmountWidth);
}

constexpr RecordColumns kHeads{"No", "Class", "Name", 2, 5, 4, "Begin", "End", "Minutes", "Amount"};

// A file's name, as the shell gave it; shown like a stored text.
void put_file(Line& line, std::string_view file) {
  line.left(file, utf8_columns(file), kFileWidth);
  line.gap();
}

}  // namespace

// ---- The records -------------------------------------------------------------

void Listing::header() {
  if (format_ == Format::csv) {
    out_.put(with_file_ ? "file,position,no,class,name,begin,end,minutes,amount\r\n"
                        : "position,no,class,name,begin,end,minutes,amount\r\n");
    return;
  }
  Line line;
  if (with_file_) put_file(line, "File");
  line.right("#", kPositionWidth);
  line.gap();
  put_record_columns(line, kHeads);
  line.finish(out_);
}

void Listing::row(std::string_view file, std::int64_t position, const student& s) {
  const bool table = format_ == Format::table;
  Cell no(texts_, text(s.no), table), klass(texts_, text(s.klass), table),
      name(texts_, text(s.name), table);
  Decimal place(position);
  Clock begin(s.begin_hour, s.begin_minute);
  Clock end(s.end_hour, s.end_minute);
  Decimal minutes(minutes_used(s));
  Amount amount(minutes_used(s));
  const bool billed = is_billed(s.end_hour, s.end_minute);
  std::string_view end_text = billed ? end.text() : std::string_view();
  std::string_view minutes_text = billed ? minutes.text() : std::string_view();
  std::string_view amount_text = billed ? amount.text() : std::string_view();

  if (!table) {
    if (with_file_) {
      put_csv_field(out_, file);
      out_.put(',');
    }
    put_csv_row(out_, {place.text(), no.view(), klass.view(), name.view(), begin.text(), end_text,
                       minutes_text, amount_text});
    return;
  }
  Line line;
  if (with_file_) put_file(line, file);
  line.right(place.text(), kPositionWidth);
  line.gap();
  put_record_columns(line, {no.view(), klass.view(), name.view(), no.columns(), klass.columns(),
                            name.columns(), begin.text(), end_text, minutes_text, amount_text});
  if (Oddities odd = oddities_of(s.begin_hour, s.begin_minute, s.end_hour, s.end_minute);
      odd.any()) {
    line.gap();
    line.left("odd: " + odd.text(), 0);
  }
  line.finish(out_);
}

void Listing::footer(std::int64_t records) {
  if (format_ == Format::csv) return;
  out_.put(Decimal(records).text());
  out_.put(records == 1 ? " record\n" : " records\n");
}

// ---- The stays ---------------------------------------------------------------

void print_stays(Output& out, Format format, Texts& texts, const std::vector<Stay>& stays,
                 const std::vector<std::string>& files) {
  const bool table = format == Format::table;
  const bool with_file = files.size() > 1;
  if (!table) {
    out.put("file,no,class,name,begin,end,minutes,amount,copies,status\r\n");
  } else {
    Line line;
    if (with_file) put_file(line, "File");
    put_record_columns(line, kHeads);
    line.gap();
    line.right("Copies", kCountWidth);
    line.gap();
    line.left("Status", 8);
    line.finish(out);
  }
  Totals total;
  for (const Stay& stay : stays) {
    total.add(stay);
    Cell no(texts, stay.no(), table), klass(texts, stay.klass(), table),
        name(texts, stay.name(), table);
    Clock begin(stay.begin_hour(), stay.begin_minute());
    Clock end(stay.end_hour, stay.end_minute);
    Decimal minutes(stay.minutes());
    Amount amount(stay.minutes());
    Decimal copies(stay.copies);
    const bool billed = stay.billed();
    std::string_view end_text = billed ? end.text() : std::string_view();
    std::string_view minutes_text = billed ? minutes.text() : std::string_view();
    std::string_view amount_text = billed ? amount.text() : std::string_view();
    if (!table) {
      put_csv_row(out,
                  {files[stay.file], no.view(), klass.view(), name.view(), begin.text(), end_text,
                   minutes_text, amount_text, copies.text(), status_name(stay.status)});
      continue;
    }
    Line line;
    if (with_file) put_file(line, files[stay.file]);
    put_record_columns(line, {no.view(), klass.view(), name.view(), no.columns(), klass.columns(),
                              name.columns(), begin.text(), end_text, minutes_text, amount_text});
    line.gap();
    line.right(copies.text(), kCountWidth);
    line.gap();
    line.left(status_name(stay.status), 8);
    if (Oddities odd = stay.oddities(); odd.any()) {
      line.gap();
      line.left("odd: " + odd.text(), 0);
    }
    line.finish(out);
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
                   const std::vector<std::string>& files) {
  const bool table = format == Format::table;
  constexpr std::size_t kScopeWidth = 7;
  constexpr std::size_t kNameWidth = sizeof(student::no) + 1 + sizeof(student::name);
  if (!table) {
    out.put("scope,name,stays,billed,unbilled,minutes,amount\r\n");
  } else {
    Line line;
    line.left("Scope", kScopeWidth);
    line.gap();
    line.left("Name", kNameWidth);
    line.gap();
    for (std::string_view head : {"Stays", "Billed", "Unbilled"}) {
      line.right(head, kMinutesWidth);
      line.gap();
    }
    line.right("Minutes", kMinutesWidth);
    line.gap();
    line.right("Amount", kAmountWidth);
    line.finish(out);
  }
  summarize(stays, files, [&](const SummaryLine& sum) {
    // A class or a student is decoded as any stored text; a student is the
    // number and the name, each decoded, with a space between.
    std::string name_text(sum.name);
    std::size_t name_columns = utf8_columns(sum.name);
    if (sum.stored) {
      Cell first(texts, sum.name, table);
      name_text = std::string(first.view());
      name_columns = first.columns();
      if (sum.scope == "student") {
        Cell second(texts, sum.student_name, table);
        name_text += ' ';
        name_text += second.view();
        name_columns += 1 + second.columns();
      }
    }
    Decimal stays_n(sum.totals.stays), billed(sum.totals.billed), unbilled(sum.totals.unbilled),
        minutes(sum.totals.minutes);
    Amount amount(sum.totals.minutes);
    if (!table) {
      put_csv_row(out, {sum.scope, name_text, stays_n.text(), billed.text(), unbilled.text(),
                        minutes.text(), amount.text()});
      return;
    }
    Line line;
    line.left(sum.scope, kScopeWidth);
    line.gap();
    line.left(name_text, name_columns, kNameWidth);
    line.gap();
    for (const Decimal* count : {&stays_n, &billed, &unbilled}) {
      line.right(count->text(), kMinutesWidth);
      line.gap();
    }
    line.right(minutes.text(), kMinutesWidth);
    line.gap();
    line.right(amount.text(), kAmountWidth);
    line.finish(out);
  });
}

}  // namespace labdesk::records_tool
