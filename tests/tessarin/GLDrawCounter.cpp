/*
 * Interposes glDrawArrays, glDrawElements and glBufferSubData so every engine call passes through
 * here first. Each definition bumps the draw counter or records its count or size argument in an
 * atomic, then forwards to the GL library's own function. That function is found by dlsym with
 * RTLD_NEXT once per function, on first call, and kept in a static local. The gldraw accessors
 * only read the atomics, so tests can compare them with the engine's own counters.
 */
#include "GLDrawCounter.h"

#include <GLES2/gl2.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<uint64_t> drawCalls{0};
std::atomic<int> elementCount{0};
std::atomic<long> bufferUpload{0};

// The GL library's function of that name: the next definition after this
// executable's own.
template <class Function>
Function glLibraryFunction(const char* name) {
  // RTLD_NEXT skips this executable's definition and finds the next one in load order. If there is
  // none, no call could be forwarded, so the process aborts instead of returning a null pointer.
  void* symbol = dlsym(RTLD_NEXT, name);
  if (symbol == nullptr) {
    std::fprintf(stderr, "GLDrawCounter: no %s after this executable's\n", name);
    std::abort();
  }
  return reinterpret_cast<Function>(symbol);
}

}  // namespace

namespace gldraw {

uint64_t callCount() { return drawCalls.load(); }
int lastElementCount() { return elementCount.load(); }
long lastBufferUpload() { return bufferUpload.load(); }

}  // namespace gldraw

extern "C" {

GL_APICALL void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  static const auto forward = glLibraryFunction<void(GL_APIENTRY*)(GLenum, GLint, GLsizei)>("glDrawArrays");
  ++drawCalls;
  forward(mode, first, count);
}

GL_APICALL void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  static const auto forward =
      glLibraryFunction<void(GL_APIENTRY*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
  ++drawCalls;
  elementCount = count;
  forward(mode, count, type, indices);
}

GL_APICALL void GL_APIENTRY glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
  static const auto forward =
      glLibraryFunction<void(GL_APIENTRY*)(GLenum, GLintptr, GLsizeiptr, const void*)>("glBufferSubData");
  bufferUpload = static_cast<long>(size);
  forward(target, offset, size, data);
}

}  // extern "C"
