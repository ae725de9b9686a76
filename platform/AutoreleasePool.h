#pragma once
// Per-thread stack of autorelease pools. Object::autorelease hands a reference
// to the innermost pool; draining (or destroying) the pool releases each
// reference once, in the order they were added. The director drains the
// innermost pool once per frame, as the phone's run loop does.

#include <cstddef>
#include <vector>

namespace platform {

class Object;

class AutoreleasePool {
 public:
  // Pushes a new pool on this thread's stack.
  AutoreleasePool();
  // Drains and pops; pools must be destroyed in reverse order of creation.
  ~AutoreleasePool();
  AutoreleasePool(const AutoreleasePool&) = delete;
  AutoreleasePool& operator=(const AutoreleasePool&) = delete;

  void addObject(const Object* object);
  // Releases everything added so far; objects autoreleased while draining go
  // into this same pool and are released in the same call.
  void drain();
  size_t count() const { return objects_.size(); }

  // The innermost pool of this thread, or null.
  static AutoreleasePool* current();

 private:
  std::vector<const Object*> objects_;
  AutoreleasePool* outer_;
};

}  // namespace platform
