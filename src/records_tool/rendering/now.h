// Who is seated now: the open day's stays with no saved bill, with the
// minutes and the money they come to so far, as a table that fits 80
// columns or as CSV, and the notes of what the files cannot tell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "console/streams.h"
#include "records_tool/account/account.h"
#include "records_tool/account/stays.h"
#include "records_tool/reading/days.h"
#include "records_tool/reading/texts.h"
#include "records_tool/rendering/formats.h"

namespace labdesk::records_tool {

// The stays seated at `minute` of the day: those with no saved bill (the
// account's unbilled and inherited) begun at or before it, in file order and
// then by begin; and how many begin after it, which are not counted.
struct Seated {
  std::vector<const Stay*> stays;
  std::int64_t minutes = 0;  // so far, all of them together
  std::size_t later = 0;
  // Of the files with any of them, those whose last whole save arrivals
  // follow (UnsavedBills): the file, and that save's time.
  std::vector<std::pair<std::uint32_t, std::int32_t>> last_saved;
};
Seated seated_at(const std::vector<Stay>& stays, std::int32_t minute,
                 const std::vector<UnsavedBills>& unsaved = {});

// The minutes from a stay's begin to `minute` of the day.
std::int64_t minutes_so_far(const Stay& stay, std::int32_t minute);

// The widest table --now prints, in terminal columns.
inline constexpr std::size_t kNowWidth = 80;

// The top line of the live view: the time and how many are seated, in each
// room too when there are several.
void print_now_head(Output& out, std::int32_t minute, const Seated& seated, const Files& files);

// The list, then (in a table) the closing line and the notes; CSV puts the
// notes on standard error, so that the CSV holds rows only. A table of more
// than `most_rows` rows (a screen's) shows that many, and says how many more.
void print_now(Output& out, Format format, Texts& texts, const Seated& seated, const Files& files,
               std::int32_t minute, std::size_t most_rows = SIZE_MAX);

}  // namespace labdesk::records_tool
