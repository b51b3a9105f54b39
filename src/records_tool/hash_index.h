// An index over entries that the caller keeps in order in a vector, each with
// its hash: open addressing with linear probing, never more than half full.
// A slot holds an entry's position plus one (0 is free), four bytes whatever
// the entries are, so a million stays cost a few MiB of index.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace labdesk::records_tool {

class HashIndex {
 public:
  // Forgets every entry and keeps the room.
  void clear() {
    std::fill(slots_.begin(), slots_.end(), 0);
    count_ = 0;
  }

  // The position of the entry with `hash` for which `is(position)` is true.
  // When there is none, `add()` appends it and returns its position.
  // `hash_at(position)` gives the hash kept with an entry.
  template <typename Is, typename Add, typename HashAt>
  std::uint32_t find_or_add(std::uint64_t hash, Is is, Add add, HashAt hash_at) {
    if ((count_ + 1) * 2 > slots_.size()) grow(hash_at);
    std::uint32_t& slot = slot_for(hash, is, hash_at);
    if (slot == 0) {
      slot = add() + 1;
      ++count_;
    }
    return slot - 1;
  }

 private:
  template <typename Is, typename HashAt>
  std::uint32_t& slot_for(std::uint64_t hash, Is is, HashAt hash_at) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      std::uint32_t& slot = slots_[at];
      if (slot == 0 || (hash_at(slot - 1) == hash && is(slot - 1))) return slot;
    }
  }

  template <typename HashAt>
  void grow(HashAt hash_at) {
    std::vector<std::uint32_t> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, 0);
    auto none = [](std::uint32_t) { return false; };  // every entry is new to the larger room
    for (std::uint32_t slot : old) {
      if (slot != 0) slot_for(hash_at(slot - 1), none, hash_at) = slot;
    }
  }

  std::vector<std::uint32_t> slots_;
  std::size_t count_ = 0;
};

}  // namespace labdesk::records_tool
