/*
 * Backs the platform's random functions with two xoshiro256** generators, each behind its own
 * mutex. One is seeded from std::random_device on first use, the other with 1 for the C-library
 * calls. Both hand out the high 32 bits of each 64-bit output.
 */
#include "platform/Random.h"

#include <mutex>
#include <random>

namespace platform {
namespace {

class Xoshiro256 {
 public:
  explicit Xoshiro256(uint64_t seed) { reseed(seed); }

  void reseed(uint64_t seed) {
    // splitmix64 spreads any seed, 0 included, over the whole state.
    for (uint64_t& word : s_) {
      seed += 0x9e3779b97f4a7c15ull;
      uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
      word = z ^ (z >> 31);
    }
  }

  uint64_t next() {
    const uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
  }

 private:
  // k is 7 or 45 here, so neither shift reaches 64.
  static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  uint64_t s_[4];
};

uint64_t systemSeed() {
  std::random_device device;
  // Two random_device draws fill the high and low halves of the 64-bit seed.
  return (uint64_t{device()} << 32) ^ device();
}

struct Source {
  std::mutex mutex;
  Xoshiro256 generator;
  explicit Source(uint64_t seed) : generator(seed) {}
  uint32_t next32() {
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<uint32_t>(generator.next() >> 32);
  }
  void reseed(uint64_t seed) {
    std::lock_guard<std::mutex> lock(mutex);
    generator.reseed(seed);
  }
};

Source& arc4Source() {
  static Source source(systemSeed());
  return source;
}

Source& processSource() {
  static Source source(1);
  return source;
}

}  // namespace

uint32_t arc4random() { return arc4Source().next32(); }

uint32_t arc4random_uniform(uint32_t upperBound) {
  if (upperBound < 2) return 0;
  // Reject the low values that would make some results more likely:
  // 2^32 mod upperBound of them.
  const uint32_t threshold = static_cast<uint32_t>(-upperBound) % upperBound;
  for (;;) {
    uint32_t r = arc4random();
    if (r >= threshold) return r % upperBound;
  }
}

void seedArc4randomForTesting(uint64_t seed) { arc4Source().reseed(seed); }

// Dropping the low bit keeps results within 0 to kRandomMax.
int32_t random() { return static_cast<int32_t>(processSource().next32() >> 1); }

void srandom(uint32_t seed) { processSource().reseed(seed); }

}  // namespace platform
