/*
 * Tells who is still seated at a given minute of the day and what each owes by then. The stays
 * without a saved bill are first gathered into a Seated, sorted and summed; the printers then take
 * that Seated and turn each stay into a row of finished texts and figures, laid out as a table
 * narrowed towards a fixed width or as CSV. The Seated holds pointers into the caller's vector of
 * stays, so that vector must stay alive and unmoved until printing is done. The same minute has to
 * go to the gathering and to the printing, or the rows will not agree with the sums.
 */
#include "records_tool/rendering/now.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "records/charge.h"
#include "records/decimal.h"
#include "records_tool/account/account.h"
#include "records_tool/messages.h"
#include "records_tool/rendering/layout.h"
#include "records_tool/rendering/rows.h"

namespace labdesk::records_tool {

namespace {

// The order is relied on by index below: the room comes first so that subspan(1) can drop it, the
// four texts follow one another from 0, and the figures sit at 4, 5 and 6. A column moved or added
// here needs text_widths, put_table and put_csv changed with it.
inline constexpr const Column* kNowColumns[] = {&column::room,  &column::no,    &column::klass,
                                                &column::name,  &column::begin, &column::minutes,
                                                &column::amount};
constexpr std::size_t kTexts = 4;  // room, number, class and name: what may be cut

// The head of `text` (as shown, UTF-8) that takes at most `columns` on a
// terminal, whole characters only, with a '~' for what was cut.
std::string cut_to(std::string_view text, std::size_t columns) {
  if (utf8_columns(text) <= columns) return std::string(text);
  std::string kept;
  std::size_t used = 0;
  for (std::size_t at = 0; at < text.size();) {
    // At least one byte is taken each time, so the loop moves on even if a character's length
    // comes back as 0.
    const std::size_t length = std::max<std::size_t>(1, character_at(text, at).length);
    const std::size_t width = utf8_columns(text.substr(at, length));
    // The 1 keeps a column for the '~'. "Johnson" in 5 columns: after "John" 4 are used, the next
    // letter would need 4 + 1 + 1 = 6, so the result is "John~".
    if (used + width + 1 > columns) break;
    kept.append(text, at, length);
    used += width;
    at += length;
  }
  return kept + '~';
}

// One seated stay's cells, as shown, in kNowColumns' order.
struct NowRow {
  std::string texts[kTexts];
  Clock begin;
  Decimal minutes;
  Amount amount;
  NowRow(Texts& texts_of, Shown shown, std::string_view room, const Stay& stay, std::int64_t so_far)
      : begin(stay.begin_hour(), stay.begin_minute()), minutes(so_far), amount(so_far) {
    texts[0] = shown == Shown::in_table ? without_controls(room) : std::string(room);
    // The file has to be chosen before the three texts below are made, since they are looked up
    // through the same Texts, which moves from file to file as the rows are built.
    texts_of.use_file(stay.file);
    const ShownText no(texts_of, stay.no(), shown), klass(texts_of, stay.klass(), shown),
        name(texts_of, stay.name(), shown);
    // The texts are copied into the row because the ShownText objects end with this constructor,
    // while the row is kept until everything is laid out.
    texts[1] = no.cell().text;
    texts[2] = klass.cell().text;
    texts[3] = name.cell().text;
  }
};

// The widths a table gives the texts so that it fits kNowWidth: each as
// wide as its widest, then the widest of them narrowed, a column at a time.
std::array<std::size_t, kTexts> text_widths(const std::vector<NowRow>& rows, bool with_room) {
  // Without a room column its width stays 0, so it adds nothing to the total and is not picked for
  // narrowing.
  std::array<std::size_t, kTexts> widths{};
  // With the room there are 7 columns and 6 gaps, 12 blanks; without it 5 gaps, 10 blanks.
  const std::size_t first = with_room ? 0 : 1;
  // The figures' columns, and the two blanks between every two columns.
  std::size_t fixed = 2 * (std::size(kNowColumns) - first - 1);
  // The figures are measured but never narrowed, as a cut number would read as another number;
  // only the texts give way.
  for (std::size_t k = kTexts; k < std::size(kNowColumns); ++k) {
    std::size_t widest = kNowColumns[k]->head.size();
    for (const NowRow& row : rows) {
      const std::string_view cell = k == 4   ? row.begin.text()
                                    : k == 5 ? row.minutes.text()
                                             : row.amount.text();
      widest = std::max(widest, cell.size());
    }
    fixed += widest;
  }
  for (std::size_t k = first; k < kTexts; ++k) {
    widths[k] = kNowColumns[k]->head.size();
    for (const NowRow& row : rows) widths[k] = std::max(widths[k], utf8_columns(row.texts[k]));
  }
  auto total = [&] {
    std::size_t sum = fixed;
    for (std::size_t k = first; k < kTexts; ++k) sum += widths[k];
    return sum;
  };
  // Of equal widths max_element returns the first. With a class of 12, a name of 15, the other
  // texts narrower than 11 and 5 columns too many, the name goes down to 12, then the class to 11,
  // then the name to 11.
  while (total() > kNowWidth) {
    std::size_t* widest = std::max_element(widths.begin(), widths.end());
    if (*widest <= 4) break;  // a head's width: nothing narrower reads
    --*widest;
  }
  return widths;
}

void put_table(Output& out, const std::vector<NowRow>& rows, bool with_room) {
  const std::array<std::size_t, kTexts> widths = text_widths(rows, with_room);
  const Columns columns = Columns(kNowColumns).subspan(with_room ? 0 : 1);
  Table table(columns);
  // The shortened texts are kept for the whole call because the cells are built from them twice,
  // once to fit the columns and once to print.
  std::vector<std::array<std::string, kTexts>> cut(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t k = 0; k < kTexts; ++k) cut[r][k] = cut_to(rows[r].texts[k], widths[k]);
  }
  auto cells = [&](std::size_t r) {
    std::array<Cell, std::size(kNowColumns)> row;
    // The width is given in terminal columns, since a text's bytes can outnumber the columns it
    // takes and would upset the alignment.
    for (std::size_t k = 0; k < kTexts; ++k) row[k] = Cell(cut[r][k], utf8_columns(cut[r][k]));
    row[4] = rows[r].begin.text();
    row[5] = rows[r].minutes.text();
    row[6] = rows[r].amount.text();
    return row;
  };
  // Every row must be fitted before the head is put out, because the head is already printed at
  // the final widths.
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto row = cells(r);
    table.fit(std::span<const Cell>(row).subspan(with_room ? 0 : 1));
  }
  table.put_head(out);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto row = cells(r);
    table.put_row(out, std::span<const Cell>(row).subspan(with_room ? 0 : 1));
  }
}

// Texts go out uncut and the room column is always there, empty when the run is not of rooms, so
// the CSV has the same seven columns for every run.
void put_csv(Output& out, Format format, const std::vector<NowRow>& rows) {
  put_csv_head(out, kNowColumns);
  CsvRows csv(out, kNowColumns, format == Format::csv_raw);
  for (const NowRow& row : rows) {
    const std::array<Cell, std::size(kNowColumns)> cells = {
        Cell(row.texts[0]), Cell(row.texts[1]), Cell(row.texts[2]), Cell(row.texts[3]),
        row.begin.text(),   row.minutes.text(), row.amount.text()};
    csv.row(cells);
  }
}

// What the files cannot tell, said once: bills that left no trace, and the
// stays that begin after the time asked for. Each note as a table shows it
// (within 80 columns) and as one line, for standard error.
struct Note {
  std::string in_table, line;
};
std::vector<Note> notes(const Seated& seated, const Clock& at, const Files& files) {
  std::vector<Note> said;
  if (!seated.stays.empty()) {
    constexpr std::string_view kFirst =
        "The file cannot tell a bill made after a desk last saved its table (choice 7)";
    constexpr std::string_view kSecond =
        "unless the desks run with labdesk --save-bills: some of these may have left.";
    said.push_back({std::string(kFirst) + "\n" + std::string(kSecond),
                    std::string(kFirst) + " " + std::string(kSecond)});
  }
  if (!seated.last_saved.empty()) {
    // When each file was last saved whole, where arrivals followed.
    std::string line = files.size() == 1 ? "Last saved whole, as far as the file tells:"
                                         : "Last saved whole, as far as the files tell:";
    for (std::size_t k = 0; k < seated.last_saved.size(); ++k) {
      // The minute counts from midnight: 605 gives 605 / 60 = 10 and 605 % 60 = 5, so 10:05. The
      // file is named only when there are several.
      const auto [file, minute] = seated.last_saved[k];
      line += k == 0 ? " " : ", ";
      if (files.size() > 1)
        (line += cut_to(without_controls(files.of_rooms() ? files.rooms[file] : files.labels[file]),
                        24)) += ' ';
      line += Clock(minute / 60, minute % 60).text();
    }
    said.push_back({line, line});
  }
  if (seated.later > 0) {
    std::string line(Decimal(static_cast<std::int64_t>(seated.later)).text());
    line += seated.later == 1 ? " stay begins after " : " stays begin after ";
    line += at.text();
    line += seated.later == 1 ? " and is not counted." : " and are not counted.";
    said.push_back({line, line});
  }
  return said;
}

// How many of them are in each room of a run of several, in the rooms'
// order, those with none too (a room with seats free), as a line of its
// own within 80 columns: "In each room: east 3, west 0".
void put_per_room(Output& out, const Seated& seated, const Files& files) {
  if (!files.of_rooms()) return;
  std::vector<std::string_view> rooms;
  std::vector<std::int64_t> counts;
  // Finds a room's count, adding it at 0 when the name is new, so files of the same room share one
  // count. The reference points into a vector that a later call may grow, so use it at once.
  auto count_of = [&](std::string_view room) -> std::int64_t& {
    const auto at = std::find(rooms.begin(), rooms.end(), room);
    if (at != rooms.end()) return counts[static_cast<std::size_t>(at - rooms.begin())];
    rooms.push_back(room);
    return counts.emplace_back(0);
  };
  // Going through all the rooms first fixes their order and gives those with nobody seated their
  // 0.
  for (const std::string& room : files.rooms) count_of(room);
  for (const Stay* stay : seated.stays) ++count_of(files.rooms[stay->file]);
  constexpr std::string_view kHead = "In each room:";
  out.put(kHead);
  std::size_t column = kHead.size();
  for (std::size_t k = 0; k < rooms.size(); ++k) {
    std::string piece = cut_to(without_controls(rooms[k]), kNowWidth / 2);
    (piece += ' ') += Decimal(counts[k]).text();
    if (k + 1 < rooms.size()) piece += ',';
    // The comma is already part of the piece, so it counts towards the width. A new line starts
    // with one blank, hence column 1, and the blank put before each piece makes the indent two.
    if (column + 1 + utf8_columns(piece) > kNowWidth) {
      out.put("\n ");
      column = 1;
    }
    out.put(' ');
    out.put(piece);
    column += 1 + utf8_columns(piece);
  }
  out.put('\n');
}

}  // namespace

// `minute` is a minute of the day. A result below 0 is what seated_at takes to mean that the stay
// begins later.
std::int64_t minutes_so_far(const Stay& stay, std::int32_t minute) {
  return minutes_between(stay.begin_hour(), stay.begin_minute(), minute / 60, minute % 60);
}

// Stays that begin after `minute` are only counted in `later`; they add neither a row nor minutes.
Seated seated_at(const std::vector<Stay>& stays, std::int32_t minute,
                 const std::vector<UnsavedBills>& unsaved) {
  Seated seated;
  for (const Stay& stay : stays) {
    if (!no_saved_bill(stay)) continue;
    const std::int64_t so_far = minutes_so_far(stay, minute);
    if (so_far < 0) {
      ++seated.later;
      continue;
    }
    seated.stays.push_back(&stay);
    seated.minutes += so_far;
  }
  // By file, then by begin time; the stable sort leaves stays of one file and the same minute in
  // the order they were given.
  std::stable_sort(seated.stays.begin(), seated.stays.end(), [](const Stay* a, const Stay* b) {
    if (a->file != b->file) return a->file < b->file;
    return minute_of_day(a->begin_hour(), a->begin_minute()) <
           minute_of_day(b->begin_hour(), b->begin_minute());
  });
  // A file's last save matters only while somebody from that file is listed as seated; a negative
  // last_save means there is no time to tell and is passed over.
  for (const UnsavedBills& file : unsaved) {
    const bool any = std::any_of(seated.stays.begin(), seated.stays.end(),
                                 [&](const Stay* stay) { return stay->file == file.file; });
    if (any && file.last_save >= 0) seated.last_saved.emplace_back(file.file, file.last_save);
  }
  return seated;
}

void print_now_head(Output& out, std::int32_t minute, const Seated& seated, const Files& files) {
  out.put("labdesk-records --now  ");
  out.put(Clock(minute / 60, minute % 60).text());
  out.put("  ");
  out.put(Decimal(static_cast<std::int64_t>(seated.stays.size())).text());
  out.put(" seated  (q leaves)\n");
  put_per_room(out, seated, files);
  out.put('\n');
}

// `most_rows` limits the table alone; CSV lists every stay.
void print_now(Output& out, Format format, Texts& texts, const Seated& seated, const Files& files,
               std::int32_t minute, std::size_t most_rows) {
  const bool table = format == Format::table;
  const Shown shown = table ? Shown::in_table : Shown::as_stored;
  std::vector<NowRow> rows;
  const std::size_t shown_rows =
      table ? std::min(most_rows, seated.stays.size()) : seated.stays.size();
  rows.reserve(shown_rows);
  for (const Stay* stay : std::span(seated.stays).first(shown_rows)) {
    const std::string_view room = files.of_rooms() ? std::string_view(files.rooms[stay->file]) : "";
    rows.emplace_back(texts, shown, room, *stay, minutes_so_far(*stay, minute));
  }
  const Clock at(minute / 60, minute % 60);
  const std::vector<Note> said = notes(seated, at, files);
  if (!table) {
    put_csv(out, format, rows);
    // The CSV holds its rows only: the notes go to standard error.
    out.flush();
    // The rows are flushed before this, so that on a terminal showing both streams the notes come
    // after them.
    for (const Note& note : said) Complaint() << note.line << "\n";
    return;
  }
  if (!rows.empty()) put_table(out, rows, files.of_rooms());
  // With 30 seated and room for 20 rows this prints "and 10 more".
  if (const std::size_t more = seated.stays.size() - rows.size(); more > 0) {
    out.put("and ");
    out.put(Decimal(static_cast<std::int64_t>(more)).text());
    out.put(" more, whom labdesk-records --now lists\n");
  }
  // The closing line covers all who are seated, also those left out of the table, and its amount
  // is made from the summed minutes rather than by adding up the rows.
  const auto count = static_cast<std::int64_t>(seated.stays.size());
  out.put(Decimal(count).text());
  out.put(" seated at ");
  out.put(at.text());
  out.put(": ");
  out.put(Decimal(seated.minutes).text());
  out.put(seated.minutes == 1 ? " minute, " : " minutes, ");
  out.put(Amount(seated.minutes).text());
  out.put(" so far\n");
  put_per_room(out, seated, files);
  for (const Note& note : said) {
    out.put(note.in_table);
    out.put('\n');
  }
}

}  // namespace labdesk::records_tool
