// An index over entries that the caller keeps in order in a vector: open
// addressing with linear probing. A slot holds the upper half of an entry's
// hash beside its position plus one (0 is free), so a probe passes over other
// entries, and the index grows, without reading the entries themselves: with
// a million stays each such read would be a miss in the cache. Since a probe
// reads only slots that lie side by side, the index may fill to three
// quarters, which keeps it small enough to stay in the cache longer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace labdesk::records_tool {

class HashIndex {
 public:
  // Room for `entries` without growing, asked for before the first.
  void reserve(std::size_t entries) {
    std::size_t size = 1024;
    while (size * 3 < entries * 4) size *= 2;
    if (size > slots_.size() && count_ == 0) slots_.assign(size, 0);
  }
  // Forgets every entry and gives the room back.
  void release() {
    slots_ = {};
    count_ = 0;
  }
  // Forgets every entry and keeps the room.
  void clear() {
    std::fill(slots_.begin(), slots_.end(), 0);
    count_ = 0;
  }

  // The position of the entry with `hash` for which `is(position)` is true.
  // When there is none, `add()` appends it and returns its position.
  template <typename Is, typename Add>
  std::uint32_t find_or_add(std::uint64_t hash, Is is, Add add) {
    if ((count_ + 1) * 4 > slots_.size() * 3) grow();
    const std::uint64_t tag = hash & kTagBits;
    std::uint64_t* slot = first_slot(tag);
    for (; *slot != 0; slot = next_slot(slot)) {
      if ((*slot & kTagBits) == tag && is(position(*slot))) return position(*slot);
    }
    const std::uint32_t added = add();
    *slot = tag | (std::uint64_t{added} + 1);
    ++count_;
    return added;
  }

 private:
  static constexpr std::uint64_t kTagBits = 0xFFFFFFFF00000000u;

  static std::uint32_t position(std::uint64_t slot) { return static_cast<std::uint32_t>(slot) - 1; }

  // Where the probe for a tag starts: the tag alone places an entry, so that
  // growing needs nothing but the slots.
  std::uint64_t* first_slot(std::uint64_t tag) {
    return &slots_[(tag >> 32) & (slots_.size() - 1)];
  }

  std::uint64_t* next_slot(std::uint64_t* slot) {
    return slot + 1 == slots_.data() + slots_.size() ? slots_.data() : slot + 1;
  }

  void grow() {
    std::vector<std::uint64_t> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, 0);
    for (std::uint64_t entry : old) {
      if (entry == 0) continue;
      std::uint64_t* slot = first_slot(entry & kTagBits);
      while (*slot != 0) slot = next_slot(slot);
      *slot = entry;
    }
  }

  std::vector<std::uint64_t> slots_;
  std::size_t count_ = 0;
};

}  // namespace labdesk::records_tool
