#pragma once
// Heap settings for the game process.

namespace platform {

// Keeps freed memory in the process instead of handing it back to the kernel
// after every frame: llvmpipe allocates and frees large blocks each frame, and
// the page faults of returning them cost more than the frame's drawing. Call
// once at start-up, before the first GL context exists.
void keepHeap();

}  // namespace platform
