#include "CCActionInstant.h"

#include "ccMacros.h"

using platform::Ptr;

OBJECT_DEFINE_CLASS(CCActionInstant, CCFiniteTimeAction)

Ptr<CCActionInstant> CCActionInstant::action() {
  auto action = platform::makeObject<CCActionInstant>();
  if (!action->init()) return nullptr;
  return action;
}

bool CCActionInstant::init() {
  if (!CCFiniteTimeAction::init()) return false;
  duration_ = 0;
  return true;
}

Ptr<CCAction> CCActionInstant::copy() const {
  // The class factory runs init.
  Ptr<CCAction> copy = platform::ptr_cast<CCAction>(classInfo()->createInstance());
  CCAssert(copy != nullptr, "CCActionInstant: " + classInfo()->name() + " cannot be copied through its class");
  return copy;
}

void CCActionInstant::step(ccTime) { update(1); }

void CCActionInstant::update(ccTime) {}

Ptr<CCFiniteTimeAction> CCActionInstant::reverse() const { return platform::ptr_cast<CCFiniteTimeAction>(copy()); }
