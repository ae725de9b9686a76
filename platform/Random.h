#pragma once
// The platform's random sources, thread-safe and seedable for tests.
//  - arc4random / arc4random_uniform: a uniform 32-bit generator seeded from the
//    system's entropy at first use.
//  - random / srandom and rand / srand: the C library's process-wide generator
//    (one shared sequence, values 0 to 2^31 - 1), seeded with 1 until srand or
//    srandom is called, as the C library's is.
// Both are xoshiro256** generators, so a seed gives the same sequence on every
// machine.

#include <cstdint>

namespace platform {

uint32_t arc4random();
// Uniform in [0, upperBound) without modulo bias; 0 when upperBound < 2.
uint32_t arc4random_uniform(uint32_t upperBound);
// Makes the arc4random sequence repeatable (tests, replays).
void seedArc4randomForTesting(uint64_t seed);

constexpr int32_t kRandomMax = 0x7fffffff;
int32_t random();
void srandom(uint32_t seed);
inline int32_t rand() { return random(); }
inline void srand(uint32_t seed) { srandom(seed); }

}  // namespace platform
