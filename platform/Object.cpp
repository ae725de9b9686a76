/*
 * Implements the root object's counting and run-time dispatch. release lowers the shared atomic
 * count and deletes the object on the last reference, and autorelease hands one reference to this
 * thread's innermost pool. The selector calls look methods up through the virtual classInfo, so
 * lookup starts at the object's dynamic class and only sees methods registered for the given
 * purpose.
 */
#include "platform/Object.h"

#include <cstdio>

#include "platform/AutoreleasePool.h"
#include "platform/ClassInfo.h"
#include "platform/Log.h"

namespace platform {

Object::~Object() = default;

void Object::release() const {
  // fetch_sub returns the value before the decrement, so before == 1 means this call reached zero;
  // acq_rel makes other owners' writes visible to the deleting thread.
  uint32_t before = count_.fetch_sub(1, std::memory_order_acq_rel);
  PLATFORM_ASSERT(before != 0, "release of an object whose count is already zero");
  if (before == 1) delete this;
}

Object* Object::autorelease() {
  AutoreleasePool* pool = AutoreleasePool::current();
  PLATFORM_ASSERT(pool != nullptr, "autorelease with no pool in place on this thread");
  pool->addObject(this);
  return this;
}

const ClassInfo& Object::staticClass() {
  // A function-local static, built once on first call; the root class has no superclass, hence
  // nullptr.
  static ClassInfo info("Object", nullptr, &detail::createObject<Object>);
  return info;
}

const ClassInfo* Object::classInfo() const { return &Object::staticClass(); }

bool Object::isKindOfClass(const ClassInfo& cls) const { return classInfo()->isSubclassOf(cls); }

bool Object::respondsToSelector(const std::string& selector, Purpose purpose) const {
  return classInfo()->findMethod(purpose, selector) != nullptr;
}

std::any Object::performSelector(const std::string& selector, Purpose purpose, std::vector<std::any> args) {
  const ClassInfo::Imp* imp = classInfo()->findMethod(purpose, selector);
  PLATFORM_ASSERT(imp != nullptr, classInfo()->name() + " does not answer " + selector);
  // Keep the receiver alive while the method runs, whatever it does to its owners.
  Ptr<Object> keepAlive(this);
  return (*imp)(this, args);
}

std::string Object::description() const {
  return format("<%s = %p>", classInfo()->name().c_str(), static_cast<const void*>(this));
}

}  // namespace platform
