#pragma once
// Counts the draw calls that actually reach GL. This test executable defines
// glDrawArrays and glDrawElements itself, so every call the engine makes lands
// here first, is counted, and is passed on to the GL library's own function.
// Tests compare the count with the engine's ccDrawCallCount.

#include <cstdint>

namespace gldraw {

// glDrawArrays and glDrawElements calls made by this process so far.
uint64_t callCount();

}  // namespace gldraw
