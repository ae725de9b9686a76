#pragma once
// Makes an OpenAL context current for the calling thread only, for the life of
// the object, and gives the thread back the context it had before. Other
// threads, and the process-wide current context, are not touched: a worker
// that loads into one context, or a music player with a context of its own,
// never reaches another's. Needs OpenAL's thread-local contexts
// (ALC_EXT_thread_local_context, which OpenAL Soft has).

#include <AL/alc.h>

namespace platform {

class AudioContextScope {
 public:
  // Null makes nothing current.
  explicit AudioContextScope(ALCcontext* context);
  ~AudioContextScope();
  AudioContextScope(const AudioContextScope&) = delete;
  AudioContextScope& operator=(const AudioContextScope&) = delete;

  // Whether the context is now current on this thread.
  bool bound() const { return bound_; }

 private:
  ALCcontext* previous_ = nullptr;
  bool bound_ = false;
};

}  // namespace platform
