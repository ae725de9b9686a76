// A loadable module with general-dynamic thread-local storage: glibc gives each
// thread its block of it from malloc at the thread's first use. The block is
// 48 bytes, so the address sanitizer's allocator puts it in 64-byte chunks,
// and a thread's first chunk of that size starts a fresh 4 KiB page: its block
// starts 16 bytes past a page boundary.
namespace {
thread_local long slots[6];
}

extern "C" long* tlsProbeTouch() {
  slots[0] = 1;
  return slots;
}
