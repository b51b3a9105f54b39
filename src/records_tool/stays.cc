#include "records_tool/stays.h"

#include <algorithm>
#include <map>

#include "records/charge.h"

namespace labdesk::records_tool {

std::string Oddities::text() const {
  std::string said;
  for (auto [odd, what] : {std::pair{hour, "hour"}, std::pair{minute, "minute"},
                           std::pair{ends_before_begin, "end before begin"}}) {
    if (!odd) continue;
    if (!said.empty()) said += ", ";
    said += what;
  }
  return said;
}

bool is_billed(std::int32_t end_hour, std::int32_t end_minute) {
  return end_hour != 0 || end_minute != 0;
}

Oddities oddities_of(std::int32_t begin_hour, std::int32_t begin_minute, std::int32_t end_hour,
                     std::int32_t end_minute) {
  const bool billed = is_billed(end_hour, end_minute);
  auto bad_hour = [](std::int32_t h) { return h < 0 || h > 23; };
  auto bad_minute = [](std::int32_t m) { return m < 0 || m > 59; };
  Oddities odd;
  odd.hour = bad_hour(begin_hour) || (billed && bad_hour(end_hour));
  odd.minute = bad_minute(begin_minute) || (billed && bad_minute(end_minute));
  student times{};
  times.begin_hour = begin_hour;
  times.begin_minute = begin_minute;
  times.end_hour = end_hour;
  times.end_minute = end_minute;
  odd.ends_before_begin = billed && minutes_used(times) < 0;
  return odd;
}

std::string_view status_name(Status status) {
  switch (status) {
    case Status::billed:
      return "billed";
    case Status::unbilled:
      return "unbilled";
    case Status::rebilled:
      return "rebilled";
  }
  return "";
}

std::int64_t Stay::minutes() const {
  student times{};
  times.begin_hour = begin_hour;
  times.begin_minute = begin_minute;
  times.end_hour = end_hour;
  times.end_minute = end_minute;
  return minutes_used(times);
}

Oddities Stay::oddities() const {
  return oddities_of(begin_hour, begin_minute, billed() ? end_hour : 0, billed() ? end_minute : 0);
}

void StayBook::start_file(std::size_t file) {
  file_ = file;
  index_.clear();
}

void StayBook::add(const student& record) {
  // The key: the three texts, each with its NUL, then the begin time's bytes.
  key_.clear();
  for (std::string_view part : {text(record.no), text(record.klass), text(record.name)}) {
    key_ += part;
    key_ += '\0';
  }
  key_.append(reinterpret_cast<const char*>(&record.begin_hour), sizeof record.begin_hour);
  key_.append(reinterpret_cast<const char*>(&record.begin_minute), sizeof record.begin_minute);
  auto [at, is_new] = index_.try_emplace(key_, stays_.size());
  if (is_new) {
    stays_.push_back(Stay{file_, std::string(text(record.no)), std::string(text(record.klass)),
                          std::string(text(record.name)), record.begin_hour, record.begin_minute});
  }
  Stay& stay = stays_[at->second];
  ++stay.copies;
  if (!is_billed(record.end_hour, record.end_minute)) return;
  if (stay.billed() && (stay.end_hour != record.end_hour || stay.end_minute != record.end_minute)) {
    stay.status = Status::rebilled;
  } else if (!stay.billed()) {
    stay.status = Status::billed;
  }
  stay.end_hour = record.end_hour;
  stay.end_minute = record.end_minute;
}

void Totals::add(const Stay& stay) {
  ++stays;
  if (stay.billed()) {
    ++billed;
    minutes += stay.minutes();
  } else {
    ++unbilled;
  }
}

std::string student_of(const Stay& stay) { return stay.no + " " + stay.name; }

std::vector<SummaryLine> summarize(const std::vector<Stay>& stays,
                                   const std::vector<std::string>& files) {
  Totals total;
  std::vector<Totals> per_file(files.size());
  std::map<std::string, Totals> per_class, per_student;
  for (const Stay& stay : stays) {
    total.add(stay);
    per_file[stay.file].add(stay);
    per_class[stay.klass].add(stay);
    per_student[student_of(stay)].add(stay);
  }
  std::vector<SummaryLine> lines{{"total", "", false, total}};
  for (std::size_t k = 0; k < files.size(); ++k)
    lines.push_back({"file", files[k], false, per_file[k]});
  for (const auto& [name, totals] : per_class) lines.push_back({"class", name, true, totals});
  for (const auto& [name, totals] : per_student) lines.push_back({"student", name, true, totals});
  return lines;
}

}  // namespace labdesk::records_tool
