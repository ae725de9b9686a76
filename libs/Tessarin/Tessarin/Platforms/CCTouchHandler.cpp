/*
 * Builds the registration records the touch dispatcher keeps. A base record holds the delegate
 * object and its priority. The standard and targeted kinds also keep the delegate seen through its
 * protocol, and the bitmask of phase methods it answers. Each kind is made by its
 * handlerWithDelegate factory, which creates the object, runs the matching init and returns
 * nullptr if init reports failure. The targeted kind also tracks, by identity, the touches its
 * delegate has claimed.
 */
#include "Platforms/CCTouchHandler.h"

#include <algorithm>

#include "ccMacros.h"

OBJECT_DEFINE_CLASS(CCTouchHandler, platform::Object)
OBJECT_DEFINE_CLASS(CCStandardTouchHandler, CCTouchHandler)
OBJECT_DEFINE_CLASS(CCTargetedTouchHandler, CCTouchHandler)

namespace {

// The object behind a protocol pointer; registered delegates must be objects
// so that the handler can keep them alive.
template <class Protocol>
platform::Object* delegateObject(Protocol* delegate) {
  CCAssert(delegate != nullptr, "Touch delegate may not be nil");
  // A cross-cast from the protocol interface to platform::Object; it yields null when the
  // delegate's dynamic type does not also derive from platform::Object, and the next assertion
  // rejects that case.
  auto* object = dynamic_cast<platform::Object*>(delegate);
  CCAssert(object != nullptr, "Touch delegate must be an object");
  return object;
}

}  // namespace

platform::Ptr<CCTouchHandler> CCTouchHandler::handlerWithDelegate(platform::Object* delegate, int priority) {
  auto handler = platform::makeObject<CCTouchHandler>();
  if (!handler->initWithDelegate(delegate, priority)) return nullptr;
  return handler;
}

bool CCTouchHandler::initWithDelegate(platform::Object* delegate, int priority) {
  CCAssert(delegate != nullptr, "Touch delegate may not be nil");
  delegate_ = delegate;
  priority_ = priority;
  enabledSelectors_ = 0;
  return true;
}

platform::Ptr<CCStandardTouchHandler> CCStandardTouchHandler::handlerWithDelegate(CCStandardTouchDelegate* delegate,
                                                                                  int priority) {
  auto handler = platform::makeObject<CCStandardTouchHandler>();
  if (!handler->initWithDelegate(delegate, priority)) return nullptr;
  return handler;
}

bool CCStandardTouchHandler::initWithDelegate(CCStandardTouchDelegate* delegate, int priority) {
  if (!CCTouchHandler::initWithDelegate(delegateObject(delegate), priority)) return false;
  standardDelegate_ = delegate;
  // Masking with kCCTouchSelectorAllBits drops any bit the delegate reports beyond the known phase
  // bits.
  enabledSelectors_ = delegate->standardTouchMethods() & kCCTouchSelectorAllBits;
  return true;
}

platform::Ptr<CCTargetedTouchHandler> CCTargetedTouchHandler::handlerWithDelegate(CCTargetedTouchDelegate* delegate,
                                                                                  int priority, bool swallowsTouches) {
  auto handler = platform::makeObject<CCTargetedTouchHandler>();
  if (!handler->initWithDelegate(delegate, priority, swallowsTouches)) return nullptr;
  return handler;
}

bool CCTargetedTouchHandler::initWithDelegate(CCTargetedTouchDelegate* delegate, int priority, bool swallowsTouches) {
  if (!CCTouchHandler::initWithDelegate(delegateObject(delegate), priority)) return false;
  targetedDelegate_ = delegate;
  claimedTouches_.reserve(2);
  swallowsTouches_ = swallowsTouches;
  // The Began bit is always on for a targeted handler, even when the delegate's own mask lacks it.
  enabledSelectors_ = (delegate->targetedTouchMethods() & kCCTouchSelectorAllBits) | kCCTouchSelectorBeganBit;
  return true;
}

bool CCTargetedTouchHandler::hasClaimed(const platform::Touch* touch) const {
  // Matches by pointer identity, not by equality of touches.
  return std::any_of(claimedTouches_.begin(), claimedTouches_.end(),
                     [touch](const platform::Ptr<platform::Touch>& t) { return t.get() == touch; });
}

void CCTargetedTouchHandler::claim(platform::Touch* touch) {
  // Claiming a touch that is already claimed changes nothing, so the list holds each touch at most
  // once.
  if (!hasClaimed(touch)) claimedTouches_.emplace_back(touch);
}

void CCTargetedTouchHandler::releaseClaim(const platform::Touch* touch) {
  // Drops every entry for this touch; a touch that was never claimed leaves the list unchanged.
  std::erase_if(claimedTouches_, [touch](const platform::Ptr<platform::Touch>& t) { return t.get() == touch; });
}
