#include "records/student.h"

#include <cstring>

namespace labdesk {

namespace {

void put_le32(unsigned char* at, std::int32_t value) {
  auto u = static_cast<std::uint32_t>(value);
  for (int k = 0; k < 4; ++k) at[k] = static_cast<unsigned char>(u >> (8 * k));
}

std::int32_t get_le32(const unsigned char* at) {
  std::uint32_t u = 0;
  for (int k = 0; k < 4; ++k) u |= std::uint32_t{at[k]} << (8 * k);
  return static_cast<std::int32_t>(u);
}

}  // namespace

void encode(const student& s, unsigned char bytes[kRecordSize]) {
  std::memcpy(bytes + 0, s.no, sizeof s.no);
  std::memcpy(bytes + 20, s.klass, sizeof s.klass);
  std::memcpy(bytes + 40, s.name, sizeof s.name);
  put_le32(bytes + 68, s.begin_hour);
  put_le32(bytes + 72, s.begin_minute);
  put_le32(bytes + 76, s.end_hour);
  put_le32(bytes + 80, s.end_minute);
}

student decode(const unsigned char bytes[kRecordSize]) {
  student s;
  std::memcpy(s.no, bytes + 0, sizeof s.no);
  std::memcpy(s.klass, bytes + 20, sizeof s.klass);
  std::memcpy(s.name, bytes + 40, sizeof s.name);
  s.begin_hour = get_le32(bytes + 68);
  s.begin_minute = get_le32(bytes + 72);
  s.end_hour = get_le32(bytes + 76);
  s.end_minute = get_le32(bytes + 80);
  return s;
}

}  // namespace labdesk
