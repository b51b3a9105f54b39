// The rules of a record's times, for the desk and the owner's account alike:
// what a stay costs (0.1 per minute, worked out from the begin and end times
// and printed exactly, with no floating point anywhere), whether a record
// holds a bill, and which times no clock would show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "records/student.h"

namespace labdesk {

// Minutes from one time to another, as typed and without wrapping past
// midnight; 64-bit, so that no pair of typed times overflows.
// (In the header: the account asks it of every stay, several times.)
inline std::int64_t minutes_between(std::int32_t begin_hour, std::int32_t begin_minute,
                                    std::int32_t end_hour, std::int32_t end_minute) {
  return (std::int64_t{end_hour} - begin_hour) * 60 + (std::int64_t{end_minute} - begin_minute);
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
  auto bad_hour = [](std::int32_t h) { return h < 0 || h > 23; };
  auto bad_minute = [](std::int32_t m) { return m < 0 || m > 59; };
  Oddities odd;
  odd.hour = bad_hour(begin_hour) || (billed && bad_hour(end_hour));
  odd.minute = bad_minute(begin_minute) || (billed && bad_minute(end_minute));
  odd.ends_before_begin =
      billed && minutes_between(begin_hour, begin_minute, end_hour, end_minute) < 0;
  return odd;
}

// The rate, as the owner's account states it: a tenth of a yuan a minute,
// so that money is kept as minutes and `kMinutesPerYuan` of them make a
// yuan. The account shows the yuan sign in UTF-8 (U+00A5); the desk writes
// its own, the full-width sign of its console.
inline constexpr std::string_view kRateText = "0.1";
inline constexpr std::int64_t kMinutesPerYuan = 10;
inline constexpr char kYuanSign[] = "\xC2\xA5";

// What `minutes` cost at 0.1 per minute, exact to the last digit and with two
// decimals: "15.50", "-0.10", "0.00".
class Amount {
 public:
  explicit Amount(std::int64_t minutes);
  std::string_view text() const { return {text_, size_}; }

 private:
  char text_[24];  // sign, up to 19 digits, point, two decimals
  std::size_t size_ = 0;
};

}  // namespace labdesk
