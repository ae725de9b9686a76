/*
 * Base behaviour of actions. init clears both targets and the tag, startWithTarget sets both
 * target pointers, and stop clears only target_. isDone answers YES at once, so a bare action is
 * dropped after its first step. copy makes a fresh instance of the runtime class through its class
 * info and carries over only the tag. step, update and reverse only log.
 */
#include "CCAction.h"

#include "ccMacros.h"

using platform::Ptr;

OBJECT_DEFINE_CLASS(CCAction, platform::Object)
OBJECT_DEFINE_CLASS(CCFiniteTimeAction, CCAction)

Ptr<CCAction> CCAction::action() {
  auto action = platform::makeObject<CCAction>();
  if (!action->init()) return nullptr;
  return action;
}

bool CCAction::init() {
  originalTarget_ = target_ = nullptr;
  tag_ = kCCNoTag;
  return true;
}

Ptr<CCAction> CCAction::copy() const {
  // Creating through classInfo gives the subclass's type; a class that cannot be created this way
  // trips the assertion.
  Ptr<CCAction> copy = platform::ptr_cast<CCAction>(classInfo()->createInstance());
  CCAssert(copy != nullptr, "CCAction: " + classInfo()->name() + " cannot be copied through its class");
  copy->setTag(tag_);
  return copy;
}

void CCAction::startWithTarget(platform::Object* target) { originalTarget_ = target_ = target; }

void CCAction::stop() { target_ = nullptr; }

bool CCAction::isDone() const { return true; }

void CCAction::step(ccTime) { CCLOG("[Action step]. override me"); }

void CCAction::update(ccTime) { CCLOG("[Action update]. override me"); }

std::string CCAction::description() const {
  return platform::format("<%s = %p | Tag = %ld>", classInfo()->name().c_str(), static_cast<const void*>(this),
                          static_cast<long>(tag_));
}

Ptr<CCFiniteTimeAction> CCFiniteTimeAction::reverse() const {
  CCLOG("FiniteTimeAction#reverse: Implement me");
  return nullptr;
}
