#pragma once
// Counts the draw calls that actually reach GL. This test executable defines
// glDrawArrays, glDrawElements and glBufferSubData itself, so every call the
// engine makes lands here first, is counted (or its size noted), and is passed
// on to the GL library's own function. Tests compare the count with the
// engine's ccDrawCallCount.

#include <cstdint>

namespace gldraw {

// glDrawArrays and glDrawElements calls made by this process so far.
uint64_t callCount();
// The index count of the last glDrawElements call.
int lastElementCount();
// The size in bytes of the last glBufferSubData upload.
long lastBufferUpload();

}  // namespace gldraw
