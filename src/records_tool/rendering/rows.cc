/*
 * Turns stored records, stays and sums into cells of finished text. A row's constructor decodes
 * its texts and works out its figures once, into members of the row; cells() then hands out views
 * of them in column order, so a row has to outlive its cells. Decoding depends on the file last
 * set in the shared Texts, which a stay's row sets before its own texts are read. Averages and
 * shares are rounded to whole tenths first, and their digits are written from that.
 */
#include "records_tool/rendering/rows.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace labdesk::records_tool {

namespace {

// `value`, once `texts` decode the texts of file number `file`: the first
// member a row initializes, so that its texts after it are read that file's way.
From from_file(Texts& texts, std::uint32_t file, From value) {
  texts.use_file(file);
  return value;
}

}  // namespace

// view_ ends up in room_, in masked_ or in the stored bytes themselves, so the stored text has to
// outlive this object, and a copied object would point into the old one's buffers.
ShownText::ShownText(Texts& texts, std::string_view stored, Shown shown) {
  view_ = texts.decode(stored, room_);
  // A first pass looks for a control character, so that a text without one is not copied.
  if (shown == Shown::in_table) {
    bool any = false;
    for (std::size_t at = 0; at < view_.size() && !any;) {
      const Character c = character_at(view_, at);
      any = c.control;
      at += c.length;
    }
    if (any) {
      std::size_t size = 0;
      for (std::size_t at = 0; at < view_.size();) {
        const Character c = character_at(view_, at);
        if (c.control) {
          masked_[size++] = '?';
        } else {
          for (std::size_t k = 0; k < c.length; ++k) masked_[size++] = view_[at + k];
        }
        at += c.length;
      }
      view_ = {masked_, size};
    }
  }
  // Only a table pads a cell to its width.
  if (shown == Shown::in_table) columns_ = texts.columns(view_);
}

AverageStay::AverageStay(const Totals& totals) {
  // No text is written here, so the cell stays empty and tenths() is 0.
  if (totals.billed <= 0) return;
  // In tenths, half up; a negative sum rounds away from zero alike.
  const std::int64_t tenths = totals.minutes * 10;
  // 125 minutes over 2 billed stays are 1250 tenths; half is 1, and 1251 / 2 gives 625, shown as
  // 62.5.
  const std::int64_t half = totals.billed / 2;
  const std::int64_t rounded =
      tenths >= 0 ? (tenths + half) / totals.billed : -((-tenths + half) / totals.billed);
  tenths_ = rounded;
  const std::int64_t size = rounded < 0 ? -rounded : rounded;
  // The sign is written by itself: -5 tenths have a whole part of 0, which would lose it.
  if (rounded < 0) text_[size_++] = '-';
  const Decimal whole(size / 10);
  for (char c : whole.text()) text_[size_++] = c;
  text_[size_++] = '.';
  text_[size_++] = static_cast<char>('0' + size % 10);
}

namespace {

void count_unconverted_of(Texts& texts, const Stay& stay, std::uint32_t file) {
  // An ASCII text converts whole; the stay's texts lie side by side.
  texts.use_file(file);
  if (texts.file_is_ascii()) return;
  if (is_ascii({stay.texts, std::size_t{stay.no_size} + stay.klass_size + stay.name_size})) return;
  texts.use_file(file);
  // Each ShownText is built for its decoding, which does the counting; as_stored spares the
  // masking and measuring.
  for (std::string_view stored : {stay.no(), stay.klass(), stay.name()}) {
    const ShownText shown(texts, stored, Shown::as_stored);
  }
}

}  // namespace

void count_unconverted(Texts& texts, const std::vector<Stay>& stays) {
  for (const Stay& stay : stays) count_unconverted_of(texts, stay, stay.file);
  texts.count(false);
}

void count_unconverted_of_file(Texts& texts, const std::vector<Stay>& stays, std::uint32_t file) {
  for (const Stay& stay : stays) count_unconverted_of(texts, stay, file);
}

Cell file_cell(std::string_view file, Shown shown) {
  if (shown != Shown::in_table) return {file, 0};
  return {file, is_ascii(file) ? file.size() : utf8_columns(file)};
}

// Unlike a StayRow, this sets no file: the texts are decoded as `texts` was last set, so the
// caller picks the file first.
RecordRow::RecordRow(Texts& texts, Shown shown, From from, std::int64_t position, const student& s)
    : from_(from),
      in_table_(shown == Shown::in_table),
      position_(position),
      no_(texts, text(s.no), shown),
      klass_(texts, text(s.klass), shown),
      name_(texts, text(s.name), shown),
      begin_(s.begin_hour, s.begin_minute),
      bill_(is_billed(s.end_hour, s.end_minute), s.end_hour, s.end_minute, minutes_used(s)),
      odd_(oddities_of(s.begin_hour, s.begin_minute, s.end_hour, s.end_minute)) {}

std::array<Cell, std::size(kRecordColumns)> RecordRow::cells() const {
  const Shown shown = in_table_ ? Shown::in_table : Shown::as_stored;
  return {from_.day,    file_cell(from_.file, shown), position_.text(), no_.cell(),      klass_.cell(),
          name_.cell(), begin_.text(),         bill_.end(),      bill_.minutes(), bill_.amount()};
}

StayRow::StayRow(Texts& texts, Shown shown, From from, const Stay& stay)
    : from_(from_file(texts, stay.file, from)),
      in_table_(shown == Shown::in_table),
      no_(texts, stay.no(), shown),
      klass_(texts, stay.klass(), shown),
      name_(texts, stay.name(), shown),
      begin_(stay.begin_hour(), stay.begin_minute()),
      bill_(stay.billed(), stay.end_hour(), stay.end_minute(), stay.minutes()),
      copies_(stay.copies),
      status_(status_name(stay.status)),
      odd_(stay.oddities()) {
  for (const End& end : stay.ends()) {
    if (!ends_.empty()) ends_ += ' ';
    ends_ += Clock(end.hour, end.minute).text();
  }
}

std::array<Cell, std::size(kStayColumns)> StayRow::cells() const {
  const Shown shown = in_table_ ? Shown::in_table : Shown::as_stored;
  return {from_.day,      file_cell(from_.file, shown), no_.cell(),  klass_.cell(),
          name_.cell(),   begin_.text(),         bill_.end(), bill_.minutes(),
          bill_.amount(), copies_.text(),        status_,     Cell(ends_)};
}

Cell StayRow::cell(const Column& column) const {
  const auto all = cells();
  for (std::size_t k = 0; k < all.size(); ++k) {
    // Columns are told apart by address, so a copy of a column finds nothing and gets the empty
    // cell below.
    if (kStayColumns[k] == &column) return all[k];
  }
  return {};
}

Share::Share(std::int64_t part, std::int64_t whole) {
  // Tenths of a per cent, rounded half up, without a product that could overflow.
  std::int64_t tenths = 0;
  if (whole > 0 && part > 0) {
    // Twice the tenths, plus one, halved: 2 of 3 is 4000 / 3 = 1333, then 1334 / 2 = 667, shown as
    // 66.7%. A part too large to multiply by 2000 goes through long double instead.
    tenths = part <= INT64_MAX / 2000
                 ? (part * 2000 / whole + 1) / 2
                 : static_cast<std::int64_t>(static_cast<long double>(part) * 1000 / whole + 0.5L);
  }
  const Decimal whole_part(tenths / 10);
  for (char c : whole_part.text()) text_[size_++] = c;
  text_[size_++] = '.';
  text_[size_++] = static_cast<char>('0' + tenths % 10);
  text_[size_++] = '%';
}

}  // namespace labdesk::records_tool
