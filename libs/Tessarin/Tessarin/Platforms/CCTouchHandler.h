#pragma once
// One registration with the touch dispatcher: the delegate (kept alive while
// registered), its priority and which phase methods it has.

#include <vector>

#include "Platforms/CCTouchDelegateProtocol.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

class CCTouchHandler : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCTouchHandler)

  static platform::Ptr<CCTouchHandler> handlerWithDelegate(platform::Object* delegate, int priority);
  // Asserts a delegate is given.
  bool initWithDelegate(platform::Object* delegate, int priority);

  platform::Object* delegate() const { return delegate_.get(); }
  int priority() const { return priority_; }
  void setPriority(int priority) { priority_ = priority; }
  int enabledSelectors() const { return enabledSelectors_; }
  void setEnabledSelectors(int bits) { enabledSelectors_ = bits; }

 protected:
  platform::Ptr<platform::Object> delegate_;
  int priority_ = 0;
  int enabledSelectors_ = 0;
};

class CCStandardTouchHandler : public CCTouchHandler {
 public:
  OBJECT_DECLARE_CLASS(CCStandardTouchHandler)

  // Null (after the assertion) for a delegate that is not a platform::Object.
  static platform::Ptr<CCStandardTouchHandler> handlerWithDelegate(CCStandardTouchDelegate* delegate, int priority);
  bool initWithDelegate(CCStandardTouchDelegate* delegate, int priority);

  // The same object as delegate(), seen through its protocol.
  CCStandardTouchDelegate* standardDelegate() const { return standardDelegate_; }

 private:
  CCStandardTouchDelegate* standardDelegate_ = nullptr;  // not owned: delegate_ keeps it
};

class CCTargetedTouchHandler : public CCTouchHandler {
 public:
  OBJECT_DECLARE_CLASS(CCTargetedTouchHandler)

  static platform::Ptr<CCTargetedTouchHandler> handlerWithDelegate(CCTargetedTouchDelegate* delegate, int priority,
                                                                   bool swallowsTouches);
  bool initWithDelegate(CCTargetedTouchDelegate* delegate, int priority, bool swallowsTouches);

  CCTargetedTouchDelegate* targetedDelegate() const { return targetedDelegate_; }
  bool swallowsTouches() const { return swallowsTouches_; }
  void setSwallowsTouches(bool swallows) { swallowsTouches_ = swallows; }

  // The touches this delegate claimed and that have not ended yet. Mutable:
  // a scroll layer takes a touch over by adding it here.
  std::vector<platform::Ptr<platform::Touch>>& claimedTouches() { return claimedTouches_; }
  bool hasClaimed(const platform::Touch* touch) const;
  void claim(platform::Touch* touch);
  void releaseClaim(const platform::Touch* touch);

 private:
  CCTargetedTouchDelegate* targetedDelegate_ = nullptr;  // not owned: delegate_ keeps it
  bool swallowsTouches_ = false;
  std::vector<platform::Ptr<platform::Touch>> claimedTouches_;
};
