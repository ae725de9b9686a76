#pragma once
// Hands the platform's touches to the engine objects that asked for them.
// Targeted delegates are served first, one touch at a time, in ascending
// priority (the one registered last first among equal priorities); a delegate
// that claims a touch gets its later phases, and a swallowing one hides it
// from every delegate after it. Standard delegates then get the set of the
// phase without the swallowed touches.
//
// Registrations, removals and priority changes made while a dispatch runs
// (also a dispatch started from inside a callback) are queued and applied when
// the outermost dispatch ends, in the order they were made; a removal of
// everything comes last.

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
  // Changes a registration's priority (also one still queued) and sorts both
  // lists again; during a dispatch the change is queued like the others.
  void setPriority(int priority, platform::Object* delegate);

  // CCTouchDelegate: the GL view's entry points; nothing while dispatching is off.
  void touchesBegan(const platform::TouchSet& touches, const platform::TouchEvent& event) override;
  void touchesMoved(const platform::TouchSet& touches, const platform::TouchEvent& event) override;
  void touchesEnded(const platform::TouchSet& touches, const platform::TouchEvent& event) override;
  void touchesCancelled(const platform::TouchSet& touches, const platform::TouchEvent& event) override;
  // The dispatch itself.
  void touches(const platform::TouchSet& touches, const platform::TouchEvent& event, unsigned touchType);

  bool dispatchEvents() const { return dispatchEvents_; }
  // Every change is logged: a touch made while touches are held (a scene
  // change runs) reaches no one, and the log shows when they come back.
  void setDispatchEvents(bool dispatch);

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
  // A change requested during a dispatch: an addition carries its handler,
  // a removal or a priority change its delegate.
  struct QueuedChange {
    enum class Kind { Add, Remove, SetPriority } kind;
    platform::Ptr<CCTouchHandler> handler;
    platform::Ptr<platform::Object> delegate;
    int priority = 0;
  };

  void addOrQueue(platform::Ptr<CCTouchHandler> handler);
  // The targeted or the standard list, by the handler's kind.
  HandlerList& listFor(const CCTouchHandler* handler);
  void applyPriority(CCTouchHandler* handler, int priority);
  void applyQueuedChanges();

  HandlerList targetedHandlers_;
  HandlerList standardHandlers_;
  // How many dispatches are running (a callback may start one inside another).
  int dispatchDepth_ = 0;
  // Replayed in this order: a delegate added, removed and added again ends up
  // registered, as it would outside a dispatch.
  std::vector<QueuedChange> queuedChanges_;
  bool toQuit_ = false;
  bool dispatchEvents_ = true;
};
