// The rules of a record's times, for the desk and the owner's account alike:
// what a stay costs (at the rate, 0.1 per minute, worked out from the begin
// and end times and printed exactly, with no floating point anywhere), whether
// a record holds a bill, and which times no clock would show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "records/student.h"

namespace labdesk {

// A time's minutes since midnight, as typed: 64-bit, so that no typed time
// overflows, and not checked, so that an odd time is counted as it stands.
inline constexpr std::int64_t minute_of_day(std::int32_t hour, std::int32_t minute) {
  return std::int64_t{hour} * 60 + minute;
}

// Whether an hour, a minute, a time is one a clock shows: 0:00 to 23:59.
inline constexpr bool is_clock_hour(std::int32_t hour) { return hour >= 0 && hour <= 23; }
inline constexpr bool is_clock_minute(std::int32_t minute) { return minute >= 0 && minute <= 59; }
inline constexpr bool is_on_the_clock(std::int32_t hour, std::int32_t minute) {
  return is_clock_hour(hour) && is_clock_minute(minute);
}

// Minutes from one time to another, as typed and without wrapping past
// midnight. (In the header: the account asks it of every stay, several times.)
inline std::int64_t minutes_between(std::int32_t begin_hour, std::int32_t begin_minute,
                                    std::int32_t end_hour, std::int32_t end_minute) {
  return minute_of_day(end_hour, end_minute) - minute_of_day(begin_hour, begin_minute);
}

// Minutes from the record's begin time to its end time.
inline std::int64_t minutes_used(const student& s) {
  return minutes_between(s.begin_hour, s.begin_minute, s.end_hour, s.end_minute);
}

// An end of 0:00 is the one a record is appended with before its bill.
inline bool is_billed(std::int32_t end_hour, std::int32_t end_minute) {
  return end_hour != 0 || end_minute != 0;
}

// What a record's times say that no clock would: an hour outside 0 to 23, a
// minute outside 0 to 59, an end before the begin. The end counts only when
// the record is billed; an end at the begin is no oddity.
struct Oddities {
  bool hour = false;
  bool minute = false;
  bool ends_before_begin = false;
  bool any() const { return hour || minute || ends_before_begin; }
};
// (In the header, as minutes_between is: every stay is weighed by it.)
inline Oddities oddities_of(std::int32_t begin_hour, std::int32_t begin_minute,
                            std::int32_t end_hour, std::int32_t end_minute) {
  const bool billed = is_billed(end_hour, end_minute);
  Oddities odd;
  odd.hour = !is_clock_hour(begin_hour) || (billed && !is_clock_hour(end_hour));
  odd.minute = !is_clock_minute(begin_minute) || (billed && !is_clock_minute(end_minute));
  odd.ends_before_begin =
      billed && minutes_between(begin_hour, begin_minute, end_hour, end_minute) < 0;
  return odd;
}

// The rate, said once: a yuan buys kMinutesPerYuan minutes, so that money is
// kept as minutes, exact. An amount has two decimals, so a minute costs whole
// hundredths of a yuan.
inline constexpr std::int64_t kMinutesPerYuan = 10;
static_assert(kMinutesPerYuan > 0 && 100 % kMinutesPerYuan == 0);

// The rate as the desk's --help and the owner's account state it: the yuan a
// minute costs, without trailing zeros ("0.1").
struct RateText {
  char bytes[8] = {};
  std::size_t size = 0;
  constexpr RateText() {
    const std::int64_t hundredths = 100 / kMinutesPerYuan;
    bytes[size++] = static_cast<char>('0' + hundredths / 100);
    if (hundredths % 100 == 0) return;
    bytes[size++] = '.';
    bytes[size++] = static_cast<char>('0' + hundredths / 10 % 10);
    if (hundredths % 10 != 0) bytes[size++] = static_cast<char>('0' + hundredths % 10);
  }
};
inline constexpr RateText kRate;
inline constexpr std::string_view kRateText{kRate.bytes, kRate.size};

// The account shows the yuan sign in UTF-8 (U+00A5); the desk writes its own,
// the full-width sign of its console.
inline constexpr char kYuanSign[] = "\xC2\xA5";

// What `minutes` cost at the rate, exact to the last digit and with two
// decimals: "15.50", "-0.10", "0.00". What every amount of both programs is
// printed as.
class Amount {
 public:
  explicit Amount(std::int64_t minutes);
  std::string_view text() const { return {text_, size_}; }

 private:
  char text_[24];  // sign, up to 19 digits, point, two decimals
  std::size_t size_ = 0;
};

}  // namespace labdesk
