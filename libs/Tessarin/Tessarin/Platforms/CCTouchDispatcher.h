#pragma once
// Hands the platform's touches to the engine objects that asked for them.
// Targeted delegates are served first, one touch at a time, in ascending
// priority (the one registered last first among equal priorities); a delegate
// that claims a touch gets its later phases, and a swallowing one hides it
// from every delegate after it. Standard delegates then get the set of the
// phase without the swallowed touches.
//
// Registrations and removals made while a dispatch runs (also a dispatch
// started from inside a callback) are queued and applied when the outermost
// dispatch ends: additions, then removals, then a removal of everything.

#include <vector>

#include "Platforms/CCTouchDelegateProtocol.h"
#include "Platforms/CCTouchHandler.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

// Touch types: the index of a phase in the dispatcher's method table.
enum : unsigned {
  kCCTouchBegan = 0,
  kCCTouchMoved = 1,
  kCCTouchEnded = 2,
  kCCTouchCancelled = 3,
  kCCTouchMax = 4,
};

class CCTouchDispatcher : public platform::Object, public CCTouchDelegate {
 public:
  OBJECT_DECLARE_CLASS(CCTouchDispatcher)
  using HandlerList = std::vector<platform::Ptr<CCTouchHandler>>;

  CCTouchDispatcher();

  // `delegate` must also be a platform::Object; it is kept alive while registered.
  void addTargetedDelegate(CCTargetedTouchDelegate* delegate, int priority, bool swallowsTouches);
  void addStandardDelegate(CCStandardTouchDelegate* delegate, int priority);
  // Removes the delegate's registrations; null and unknown delegates are ignored.
  void removeDelegate(platform::Object* delegate);
  void removeAllDelegates();
  // Changes a registration's priority (also one still queued) and sorts both lists again.
  void setPriority(int priority, platform::Object* delegate);

  // CCTouchDelegate: the GL view's entry points; nothing while dispatching is off.
  void touchesBegan(const platform::TouchSet& touches, const platform::TouchEvent& event) override;
  void touchesMoved(const platform::TouchSet& touches, const platform::TouchEvent& event) override;
  void touchesEnded(const platform::TouchSet& touches, const platform::TouchEvent& event) override;
  void touchesCancelled(const platform::TouchSet& touches, const platform::TouchEvent& event) override;
  // The dispatch itself.
  void touches(const platform::TouchSet& touches, const platform::TouchEvent& event, unsigned touchType);

  bool dispatchEvents() const { return dispatchEvents_; }
  void setDispatchEvents(bool dispatch) { dispatchEvents_ = dispatch; }

  // Immediate forms, without queueing.
  void forceAddHandler(const platform::Ptr<CCTouchHandler>& handler, HandlerList& list);
  void forceRemoveDelegate(platform::Object* delegate);
  void forceRemoveAllDelegates();
  CCTouchHandler* findHandler(platform::Object* delegate);
  void rearrangeHandlers(HandlerList& list);

  // The live lists (the scroll layer walks the targeted one to take a touch over).
  HandlerList& targetedHandlers() { return targetedHandlers_; }
  HandlerList& standardHandlers() { return standardHandlers_; }
  // True while a dispatch runs.
  bool isLocked() const { return dispatchDepth_ > 0; }

 private:
  void addOrQueue(platform::Ptr<CCTouchHandler> handler);
  void applyQueuedChanges();

  HandlerList targetedHandlers_;
  HandlerList standardHandlers_;
  // How many dispatches are running (a callback may start one inside another).
  int dispatchDepth_ = 0;
  HandlerList handlersToAdd_;
  // Queued additions whose delegate had a queued removal before them: applied
  // as that removal followed by the addition.
  std::vector<platform::Ptr<platform::Object>> handlersToReplace_;
  std::vector<platform::Ptr<platform::Object>> handlersToRemove_;
  bool toQuit_ = false;
  bool dispatchEvents_ = true;
};
