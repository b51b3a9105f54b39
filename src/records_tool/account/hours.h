// The busy hours: how many students were in the room in each hour of a day.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records_tool/account/stays.h"

namespace labdesk::records_tool {

// One day's hours. A billed stay is in the room in every hour from its begin
// to its end (one of no minutes in the hour it began); a stay with no saved
// bill has no known end, so it counts apart, in the hour it began. A stay
// whose times no clock shows counts nowhere.
struct Hours {
  std::array<std::int64_t, 24> billed{}, unbilled{};
  void add(const Stay& stay);
  std::int64_t at(int hour) const {
    return billed[static_cast<std::size_t>(hour)] + unbilled[static_cast<std::size_t>(hour)];
  }
  // The hour with the most students, the earliest of a tie; -1 for none.
  int busiest() const;
};

// An hour as the page and the workbook name it ("15:00"); nothing for -1.
std::string hour_text(int hour);

// The hours of each file's day.
std::vector<Hours> hours_per_file(const std::vector<Stay>& stays, std::size_t files);

}  // namespace labdesk::records_tool
