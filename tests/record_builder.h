// The one way the unit tests make a record: its texts as typed and its
// times, and its bytes as the data file stores them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "records/student.h"

namespace labdesk::made {

struct Typed {
  const char* no = "";
  const char* klass = "";
  const char* name = "";
  std::int32_t begin_hour = 0, begin_minute = 0, end_hour = 0, end_minute = 0;
};

inline student record_of(const Typed& t) {
  student s{};
  std::snprintf(s.no, sizeof s.no, "%s", t.no);
  std::snprintf(s.klass, sizeof s.klass, "%s", t.klass);
  std::snprintf(s.name, sizeof s.name, "%s", t.name);
  s.begin_hour = t.begin_hour;
  s.begin_minute = t.begin_minute;
  s.end_hour = t.end_hour;
  s.end_minute = t.end_minute;
  return s;
}

inline std::string stored(const student& s) {
  unsigned char bytes[kRecordSize];
  encode(s, bytes);
  return std::string(reinterpret_cast<char*>(bytes), kRecordSize);
}

}  // namespace labdesk::made
