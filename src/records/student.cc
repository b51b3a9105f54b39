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
  std::memcpy(bytes + stored_at::no, s.no, sizeof s.no);
  std::memcpy(bytes + stored_at::klass, s.klass, sizeof s.klass);
  std::memcpy(bytes + stored_at::name, s.name, sizeof s.name);
  put_le32(bytes + stored_at::begin_hour, s.begin_hour);
  put_le32(bytes + stored_at::begin_minute, s.begin_minute);
  put_le32(bytes + stored_at::end_hour, s.end_hour);
  put_le32(bytes + stored_at::end_minute, s.end_minute);
}

student decode(const unsigned char bytes[kRecordSize]) {
  student s;
  std::memcpy(s.no, bytes + stored_at::no, sizeof s.no);
  std::memcpy(s.klass, bytes + stored_at::klass, sizeof s.klass);
  std::memcpy(s.name, bytes + stored_at::name, sizeof s.name);
  s.begin_hour = get_le32(bytes + stored_at::begin_hour);
  s.begin_minute = get_le32(bytes + stored_at::begin_minute);
  s.end_hour = get_le32(bytes + stored_at::end_hour);
  s.end_minute = get_le32(bytes + stored_at::end_minute);
  return s;
}

}  // namespace labdesk
