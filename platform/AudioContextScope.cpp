/*
 * Looks up the two calls of ALC_EXT_thread_local_context once per process and uses them to bind a
 * context to the calling thread, then give back the one it had. When the extension or either call
 * is missing, the scope binds nothing and its destructor does nothing.
 */
#include "platform/AudioContextScope.h"

#include <AL/alext.h>

namespace platform {
namespace {

struct ThreadContextCalls {
  PFNALCSETTHREADCONTEXTPROC set = nullptr;
  PFNALCGETTHREADCONTEXTPROC get = nullptr;
};

const ThreadContextCalls& threadContextCalls() {
  static const ThreadContextCalls calls = [] {
    ThreadContextCalls c;
    if (alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context")) {
      c.set = reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
      c.get = reinterpret_cast<PFNALCGETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcGetThreadContext"));
    }
    return c;
  }();
  return calls;
}

}  // namespace

AudioContextScope::AudioContextScope(ALCcontext* context) {
  const ThreadContextCalls& calls = threadContextCalls();
  if (!context || !calls.set || !calls.get) return;
  // Read before binding so that the destructor can restore it; bound_ stays false when the set
  // call fails, so nothing is undone then.
  previous_ = calls.get();
  bound_ = calls.set(context) == ALC_TRUE;
}

AudioContextScope::~AudioContextScope() {
  if (!bound_) return;
  // A previous context that is gone meanwhile leaves the thread with none.
  if (threadContextCalls().set(previous_) != ALC_TRUE) threadContextCalls().set(nullptr);
}

}  // namespace platform
