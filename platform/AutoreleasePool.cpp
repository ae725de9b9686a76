#include "platform/AutoreleasePool.h"

#include "platform/Assert.h"
#include "platform/Object.h"

namespace platform {
namespace {
thread_local AutoreleasePool* innermost = nullptr;
}

AutoreleasePool::AutoreleasePool() : outer_(innermost) { innermost = this; }

AutoreleasePool::~AutoreleasePool() {
  drain();
  // Popping out of order would leave a dangling innermost pool; that is a
  // programming error, but a destructor must not throw, so restore the outer one.
  innermost = outer_;
}

AutoreleasePool* AutoreleasePool::current() { return innermost; }

void AutoreleasePool::addObject(const Object* object) {
  if (object) objects_.push_back(object);
}

void AutoreleasePool::drain() {
  // Releasing may autorelease more objects into this pool; keep going until
  // none are left. Index-based because releases append to the vector.
  for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->release();
  objects_.clear();
}

}  // namespace platform
