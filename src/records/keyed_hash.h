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
#include <iterator>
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

// A cheaper keyed hash for the indexes that every record of a long file is
// looked up in (labdesk-records' stays and the groups of its sums), where
// SipHash took most of a look-up: NH, the universal hash under UMAC. The key
// is taken sixteen bytes at a time, each eight added to a word of the run's
// key drawn for its place, the two multiplied and the products summed in 128
// bits. Two keys collide by a chance of about 2^-64 that no file can raise,
// as no file can know the words it is added to; the sum is then mixed, so
// that every bit of the result follows every bit of it.
class KeyedWordHash {
  // GCC's and Clang's 128-bit integer, which the x86-64 multiply gives whole.
  __extension__ typedef unsigned __int128 Wide;

 public:
  // The longest key hashed.
  static constexpr std::size_t kMostBytes = 256;

  // Words of the run's key, drawn through KeyedHash's; or of `drawn`'s key.
  KeyedWordHash() : KeyedWordHash(KeyedHash()) {}
  explicit KeyedWordHash(const KeyedHash& drawn) {
    for (std::size_t k = 0; k < std::size(words_); ++k) {
      const char place[1] = {static_cast<char>(k)};
      words_[k] = drawn(std::string_view(place, 1));
    }
  }

  // The hash of `size` bytes at `bytes` (at most kMostBytes), which are
  // followed by zeros up to the next multiple of sixteen: a key put together
  // in a buffer of the caller's, padded where it is made.
  std::uint64_t padded(const char* bytes, std::size_t size) const {
    Wide sum = 0;
    for (std::size_t at = 0, k = 0; at < size; at += 16, k += 2) {
      std::uint64_t a, b;
      std::memcpy(&a, bytes + at, 8);
      std::memcpy(&b, bytes + at + 8, 8);
      sum += static_cast<Wide>(a + words_[k]) * (b + words_[k + 1]);
    }
    // The length too, so that keys that differ only in trailing zeros differ.
    std::uint64_t h = static_cast<std::uint64_t>(sum) ^ static_cast<std::uint64_t>(sum >> 64) ^
                      (words_[kMostBytes / 8] + size);
    // MurmurHash3's finalizer: every bit of h reaches every bit of the result.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdu;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53u;
    h ^= h >> 33;
    return h;
  }

  // The hash of `bytes` (at most kMostBytes), padded here.
  std::uint64_t operator()(std::string_view bytes) const {
    char room[kMostBytes + 16];
    if (!bytes.empty()) std::memcpy(room, bytes.data(), bytes.size());
    std::memset(room + bytes.size(), 0, 16);
    return padded(room, bytes.size());
  }

 private:
  std::uint64_t words_[kMostBytes / 8 + 1];
};

}  // namespace labdesk
