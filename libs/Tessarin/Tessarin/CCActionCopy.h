#pragma once
// Helpers for the actions' copy(): a copy is a new object of the receiver's
// own class (so a subclass that adds nothing still copies as itself), made
// through the class factory and then initialised by the caller with the
// receiver's parameters.

#include "ccMacros.h"
#include "platform/ClassInfo.h"
#include "platform/Ptr.h"

// A fresh object of `action`'s run-time class, typed as T. Asserts when the
// class cannot be made through its factory or is not a T.
template <class T>
platform::Ptr<T> ccActionOfSameClass(const T& action) {
  platform::Ptr<T> copy = platform::ptr_cast<T>(action.classInfo()->createInstance());
  CCAssert(copy != nullptr, action.classInfo()->name() + " cannot be copied through its class");
  return copy;
}

// A deep copy of an inner action, typed as T (null for null).
template <class T>
platform::Ptr<T> ccCopyAction(const T* action) {
  if (!action) return nullptr;
  return platform::ptr_cast<T>(action->copy());
}
