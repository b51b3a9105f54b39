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

// The record `t` as the desk enters it over the slot `over`: each text with
// its NUL, the slot's bytes after it kept as they stood.
inline student record_of(const Typed& t, student over) {
  std::snprintf(over.no, sizeof over.no, "%s", t.no);
  std::snprintf(over.klass, sizeof over.klass, "%s", t.klass);
  std::snprintf(over.name, sizeof over.name, "%s", t.name);
  over.begin_hour = t.begin_hour;
  over.begin_minute = t.begin_minute;
  over.end_hour = t.end_hour;
  over.end_minute = t.end_minute;
  return over;
}

inline student record_of(const Typed& t) { return record_of(t, student{}); }

inline std::string stored(const student& s) {
  unsigned char bytes[kRecordSize];
  encode(s, bytes);
  return std::string(reinterpret_cast<char*>(bytes), kRecordSize);
}

}  // namespace labdesk::made
