#pragma once
// EGL pieces shared by the back-ends: the process's surfaceless display and a
// fence between contexts of one share group.

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <memory>

#include "platform/GLSurface.h"

namespace platform::egl {

// The surfaceless Mesa display, initialised on first use and kept for the
// life of the process (terminating it while another thread still uses a
// context would pull the driver away). EGL_NO_DISPLAY when unavailable.
EGLDisplay surfacelessDisplay();
// The ES 2.0 config used for every headless context; null when none.
EGLConfig surfacelessConfig();

// Flushes the current context and inserts a fence on `display`; null when the
// display has no fence support (the caller then waits with glFinish).
std::unique_ptr<GLFence> insertFence(EGLDisplay display);
// Blocks the calling thread until every command issued before `fence` (one
// from insertFence) has completed. False, with a log line, on a failure.
bool waitOnClient(GLFence& fence);

// Whether an EGL context is current on the calling thread.
bool hasCurrentContext();
// A GL or EGL entry point through eglGetProcAddress; null when there is none.
GLFunction procAddress(const char* name);

// Text for an EGL error code, for log lines.
const char* errorName(EGLint error);

}  // namespace platform::egl
