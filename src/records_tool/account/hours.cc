#include "records_tool/account/hours.h"

#include <algorithm>

#include "records/charge.h"
#include "records/decimal.h"

namespace labdesk::records_tool {

void Hours::add(const Stay& stay) {
  if (!stay.counted()) return;  // an odd stay's hours are not known
  const std::int64_t begin = minute_of_day(stay.begin_hour(), stay.begin_minute());
  if (!stay.billed()) {
    ++unbilled[static_cast<std::size_t>(begin / 60)];
    return;
  }
  const std::int64_t end = minute_of_day(stay.end_hour(), stay.end_minute());
  // In the room during [hour:00, hour+1:00) when it began before the hour
  // ended and ended after the hour began.
  for (std::int64_t hour = begin / 60; hour < 24 && (hour == begin / 60 || hour * 60 < end);
       ++hour) {
    ++billed[static_cast<std::size_t>(hour)];
  }
}

int Hours::busiest() const {
  int most = -1;
  for (int hour = 0; hour < 24; ++hour) {
    if (at(hour) > 0 && (most < 0 || at(hour) > at(most))) most = hour;
  }
  return most;
}

std::string hour_text(int hour) {
  return hour < 0 ? "" : std::string(Decimal(hour).text()) + ":00";
}

std::vector<Hours> hours_per_file(const std::vector<Stay>& stays, std::size_t files) {
  std::vector<Hours> hours(files);
  for (const Stay& stay : stays) hours[stay.file].add(stay);
  return hours;
}

}  // namespace labdesk::records_tool
