/*
 * Gives a text back as a view of the stored bytes, or of a copy in the object's own store when
 * decoding moved it; the shared Texts' counting is off from construction to destruction, then set
 * as before.
 */
#include "records_tool/account/identity.h"

#include <cstring>

#include "records/student.h"

namespace labdesk::records_tool {

Identities::Identities(Texts* texts)
    : texts_(texts != nullptr && !texts->all_as_stored() ? texts : nullptr) {
  if (texts_ == nullptr) return;
  was_counting_ = texts_->counting();
  texts_->count(false);
}

Identities::~Identities() {
  if (texts_ != nullptr) texts_->count(was_counting_);
}

std::string_view Identities::of(std::uint32_t file, std::string_view stored) {
  if (texts_ == nullptr || is_ascii(stored)) return stored;
  char room[Texts::kMaxGrowth * sizeof(student::name)];
  texts_->use_file(file);
  const std::string_view shown = texts_->decode(stored.substr(0, sizeof(student::name)), room);
  if (shown.data() == stored.data()) return stored;  // read as stored: it stays where it is
  // The decoded bytes may lie in `room`, which ends with this call, so the view returned must
  // point at a copy.
  char* kept = store_.take(shown.size());
  if (!shown.empty()) std::memcpy(kept, shown.data(), shown.size());
  return {kept, shown.size()};
}

}  // namespace labdesk::records_tool
