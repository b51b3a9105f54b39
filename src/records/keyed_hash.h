// A hash keyed anew for each run (SipHash-1-3 under a random 128-bit key),
// for the indexes that the programs keep of what a file holds (labdesk-records'
// stays and copies, the stays --resume weighs): a file is outside input,
// and with a fixed hash it could be made of names that all collide, turning
// every lookup into a walk of the whole index. Under a key no file can
// know, no file can choose its collisions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/files.h"

namespace labdesk {

class KeyedHash {
 public:
  // The run's key, drawn from the system's random source once: a run of
  // thousands of files makes an index for each, and opening the random
  // source for each cost more than reading the file.
  KeyedHash() : KeyedHash(run_key()) {}
  KeyedHash(std::uint64_t k0, std::uint64_t k1) : k0_(k0), k1_(k1) {}

  std::uint64_t operator()(std::string_view bytes) const {
    State s{k0_ ^ 0x736f6d6570736575u, k1_ ^ 0x646f72616e646f6du, k0_ ^ 0x6c7967656e657261u,
            k1_ ^ 0x7465646279746573u};
    const std::size_t whole = bytes.size() & ~std::size_t{7};
    for (std::size_t at = 0; at < whole; at += 8) {
      std::uint64_t m;
      std::memcpy(&m, bytes.data() + at, 8);
      s.take(m);
    }
    std::uint64_t last = std::uint64_t{bytes.size() & 0xff} << 56;
    // The last bytes, four, two and one at a time, in the order of the blocks.
    const char* rest = bytes.data() + whole;
    const std::size_t left = bytes.size() - whole;
    int shift = 0;
    if (left & 4) {
      std::uint32_t four;
      std::memcpy(&four, rest, 4);
      last |= std::uint64_t{four};
      rest += 4;
      shift = 32;
    }
    if (left & 2) {
      std::uint16_t two;
      std::memcpy(&two, rest, 2);
      last |= std::uint64_t{two} << shift;
      rest += 2;
      shift += 16;
    }
    if (left & 1) last |= std::uint64_t{static_cast<unsigned char>(*rest)} << shift;
    s.take(last);
    s.v2 ^= 0xff;
    s.round();
    s.round();
    s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
  }

 private:
  struct State {
    std::uint64_t v0, v1, v2, v3;
    static std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }
    void round() {
      v0 += v1;
      v1 = rotl(v1, 13);
      v1 ^= v0;
      v0 = rotl(v0, 32);
      v2 += v3;
      v3 = rotl(v3, 16);
      v3 ^= v2;
      v0 += v3;
      v3 = rotl(v3, 21);
      v3 ^= v0;
      v2 += v1;
      v1 = rotl(v1, 17);
      v1 ^= v2;
      v2 = rotl(v2, 32);
    }
    void take(std::uint64_t m) {
      v3 ^= m;
      round();
      v0 ^= m;
    }
  };

  // Drawn at the first use. Plain statics, not one of the class: its guard
  // would be the C++ runtime's, which the desk does without; the desk hashes
  // on one thread, and labdesk-records draws the key before its readers start.
  static KeyedHash run_key() {
    static std::uint64_t key[2];
    static bool drawn = false;
    if (!drawn) {
      platform::random_key(key);
      drawn = true;
    }
    return KeyedHash(key[0], key[1]);
  }

  std::uint64_t k0_, k1_;
};

}  // namespace labdesk
