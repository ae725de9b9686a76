/*
 * Routes each phase of a touch set to registered handlers. Targeted handlers come first, one touch
 * at a time in ascending priority; each may claim a touch on Began and swallow it. Standard
 * handlers then get the whole set minus the swallowed touches. Both lists stay sorted by priority,
 * lower first, with the latest added first among equals. Adds, removals and priority changes asked
 * for while isLocked() holds are queued, a remove-all only sets a flag, and the outermost dispatch
 * applies them when it ends.
 */
#include "Platforms/CCTouchDispatcher.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "ccMacros.h"

OBJECT_DEFINE_CLASS(CCTouchDispatcher, platform::Object)

namespace {

using platform::Object;
using platform::Ptr;

struct TouchTypeInfo {
  int bit;
};
// Entry touchType holds that phase's selector bit, which touches() tests against each handler's
// enabledSelectors.
constexpr TouchTypeInfo kTouchTypes[kCCTouchMax] = {
    {kCCTouchSelectorBeganBit},
    {kCCTouchSelectorMovedBit},
    {kCCTouchSelectorEndedBit},
    {kCCTouchSelectorCancelledBit},
};

template <class List>
bool containsObject(const List& list, const Object* object) {
  return std::any_of(list.begin(), list.end(), [object](const auto& p) { return p.get() == object; });
}

// Removes the first handler of `list` registered for `delegate`.
void removeFirstHandlerOf(CCTouchDispatcher::HandlerList& list, const Object* delegate) {
  auto found = std::find_if(list.begin(), list.end(), [delegate](const auto& h) { return h->delegate() == delegate; });
  if (found != list.end()) list.erase(found);
}

}  // namespace

CCTouchDispatcher::CCTouchDispatcher() {
  targetedHandlers_.reserve(8);
  standardHandlers_.reserve(4);
  queuedChanges_.reserve(8);
}

void CCTouchDispatcher::addTargetedDelegate(CCTargetedTouchDelegate* delegate, int priority, bool swallowsTouches) {
  addOrQueue(CCTargetedTouchHandler::handlerWithDelegate(delegate, priority, swallowsTouches));
}

void CCTouchDispatcher::addStandardDelegate(CCStandardTouchDelegate* delegate, int priority) {
  addOrQueue(CCStandardTouchHandler::handlerWithDelegate(delegate, priority));
}

// A null handler from handlerWithDelegate is ignored. While locked, the handler is queued, and the
// queue holds a reference to it until it is inserted.
void CCTouchDispatcher::addOrQueue(Ptr<CCTouchHandler> handler) {
  if (!handler) return;
  if (isLocked()) {
    queuedChanges_.push_back({QueuedChange::Kind::Add, std::move(handler), nullptr});
    return;
  }
  forceAddHandler(handler, listFor(handler.get()));
}

CCTouchDispatcher::HandlerList& CCTouchDispatcher::listFor(const CCTouchHandler* handler) {
  // Any handler that is not a CCTargetedTouchHandler goes to the standard list.
  return dynamic_cast<const CCTargetedTouchHandler*>(handler) ? targetedHandlers_ : standardHandlers_;
}

void CCTouchDispatcher::forceAddHandler(const Ptr<CCTouchHandler>& handler, HandlerList& list) {
  // Before every handler of equal priority: the one added last is served first.
  size_t index = 0;
  // index counts handlers of strictly lower priority: adding priority 0 to [-1, 0, 5] gives index
  // 1 and [-1, new 0, 0, 5]. The duplicate check covers only this list.
  for (const auto& existing : list) {
    if (existing->priority() < handler->priority()) ++index;
    CCAssert(existing->delegate() != handler->delegate(), "Delegate already added to touch dispatcher.");
  }
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), handler);
}

void CCTouchDispatcher::removeDelegate(Object* delegate) {
  if (!delegate) return;
  if (isLocked()) {
    // The queued Ptr keeps the delegate alive until the removal is applied.
    queuedChanges_.push_back({QueuedChange::Kind::Remove, nullptr, Ptr<Object>(delegate)});
    return;
  }
  forceRemoveDelegate(delegate);
}

void CCTouchDispatcher::forceRemoveDelegate(Object* delegate) {
  // The handler may hold the last reference to the delegate.
  Ptr<Object> keep(delegate);
  // Both lists are searched because the caller passes only the delegate, not its kind.
  removeFirstHandlerOf(targetedHandlers_, delegate);
  removeFirstHandlerOf(standardHandlers_, delegate);
}

void CCTouchDispatcher::removeAllDelegates() {
  // While locked, only a flag is set. applyQueuedChanges clears everything after working through
  // the queue, so handlers added during the dispatch go too.
  if (isLocked())
    toQuit_ = true;
  else
    forceRemoveAllDelegates();
}

void CCTouchDispatcher::forceRemoveAllDelegates() {
  standardHandlers_.clear();
  targetedHandlers_.clear();
}

CCTouchHandler* CCTouchDispatcher::findHandler(Object* delegate) {
  for (HandlerList* list : {&targetedHandlers_, &standardHandlers_})
    for (const auto& handler : *list)
      if (handler->delegate() == delegate) return handler.get();
  // Queued additions count as well, so setPriority during a dispatch finds a delegate added in
  // that same dispatch; its queued priority change is applied after the add.
  for (const QueuedChange& change : queuedChanges_)
    if (change.kind == QueuedChange::Kind::Add && change.handler->delegate() == delegate) return change.handler.get();
  return nullptr;
}

void CCTouchDispatcher::rearrangeHandlers(HandlerList& list) {
  // A stable sort keeps the last-added-first order among equal priorities that forceAddHandler set
  // up.
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return a->priority() < b->priority(); });
}

void CCTouchDispatcher::setPriority(int priority, Object* delegate) {
  CCAssert(delegate != nullptr, "Got nil touch delegate!");
  // Both assertions run before locking is considered, so a delegate neither registered nor queued
  // fails them even mid-dispatch.
  CCTouchHandler* handler = findHandler(delegate);
  CCAssert(handler != nullptr, "Delegate not found!");
  // Sorting now would reorder the lists a dispatch is walking: a handler could
  // be asked twice and the one it passed skipped.
  if (isLocked()) {
    queuedChanges_.push_back({QueuedChange::Kind::SetPriority, nullptr, Ptr<Object>(delegate), priority});
    return;
  }
  applyPriority(handler, priority);
}

void CCTouchDispatcher::applyPriority(CCTouchHandler* handler, int priority) {
  handler->setPriority(priority);
  // Both lists are re-sorted since the handler may be in either.
  rearrangeHandlers(targetedHandlers_);
  rearrangeHandlers(standardHandlers_);
}

void CCTouchDispatcher::touches(const platform::TouchSet& touches, const platform::TouchEvent& event,
                                unsigned touchType) {
  CCAssert(touchType < kCCTouchMax, "Invalid idx value");
  // The depth also drops when a callback throws, so the dispatcher is not
  // left locked for good.
  struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
  };
  // Held in an optional so it can be released before queued changes are applied, while an
  // exception still drops the depth.
  std::optional<DepthGuard> guard(std::in_place, dispatchDepth_);

  const size_t targetedCount = targetedHandlers_.size();
  const size_t standardCount = standardHandlers_.size();
  // Swallowed touches are taken out of a copy, only needed when standard
  // handlers come after targeted ones.
  const bool needsCopy = targetedCount > 0 && standardCount > 0;
  platform::TouchSet remaining;
  if (needsCopy) remaining = touches;
  const platform::TouchSet& forStandard = needsCopy ? remaining : touches;
  const int bit = kTouchTypes[touchType].bit;

  if (targetedCount > 0) {
    // Each touch walks the targeted handlers in priority order; a swallowing claim ends the walk
    // for that touch.
    for (const auto& touchPtr : touches) {
      platform::Touch* touch = touchPtr.get();
      // The lists do not change during a dispatch (changes are queued); the
      // index walk stays safe even if a callback forces a change anyway.
      for (size_t i = 0; i < targetedHandlers_.size(); ++i) {
        // The Ptr keeps the handler alive through the callback even if a forced removal drops it
        // from the list.
        Ptr<CCTargetedTouchHandler> handler(static_cast<CCTargetedTouchHandler*>(targetedHandlers_[i].get()));
        bool claimed = false;
        // Began asks each handler in turn until one that swallows claims, whatever its
        // enabledSelectors. Later phases reach only handlers that hold a claim on the touch.
        if (touchType == kCCTouchBegan) {
          claimed = handler->targetedDelegate()->ccTouchBegan(touch, event);
          if (claimed) handler->claim(touch);
        } else if (handler->hasClaimed(touch)) {
          claimed = true;
          // A claiming handler without this phase's method is not called but still counts as
          // claimed. It still swallows the touch, and its claim is still released on end or
          // cancel.
          if (handler->enabledSelectors() & bit) {
            CCTargetedTouchDelegate* delegate = handler->targetedDelegate();
            if (touchType == kCCTouchMoved)
              delegate->ccTouchMoved(touch, event);
            else if (touchType == kCCTouchEnded)
              delegate->ccTouchEnded(touch, event);
            else
              delegate->ccTouchCancelled(touch, event);
          }
          if (touchType == kCCTouchEnded || touchType == kCCTouchCancelled) handler->releaseClaim(touch);
        }
        // A claimer that does not swallow lets later handlers see the touch, and the touch stays
        // in the standard set.
        if (claimed && handler->swallowsTouches()) {
          // Touches are matched by pointer identity.
          if (needsCopy) std::erase_if(remaining, [touch](const Ptr<platform::Touch>& t) { return t.get() == touch; });
          break;
        }
      }
    }
  }

  // Standard handlers are skipped when every touch was swallowed or the set was empty; each
  // enabled one gets the whole remaining set.
  if (standardCount > 0 && !forStandard.empty()) {
    for (size_t i = 0; i < standardHandlers_.size(); ++i) {
      Ptr<CCStandardTouchHandler> handler(static_cast<CCStandardTouchHandler*>(standardHandlers_[i].get()));
      if (!(handler->enabledSelectors() & bit)) continue;
      CCStandardTouchDelegate* delegate = handler->standardDelegate();
      switch (touchType) {
        case kCCTouchBegan:
          delegate->ccTouchesBegan(forStandard, event);
          break;
        case kCCTouchMoved:
          delegate->ccTouchesMoved(forStandard, event);
          break;
        case kCCTouchEnded:
          delegate->ccTouchesEnded(forStandard, event);
          break;
        default:
          delegate->ccTouchesCancelled(forStandard, event);
          break;
      }
    }
  }

  // A dispatch started from a callback leaves the queue to the outer one,
  // which is still walking the lists.
  guard.reset();
  if (dispatchDepth_ == 0) applyQueuedChanges();
}

void CCTouchDispatcher::applyQueuedChanges() {
  // Taken out first: a change that fails its assertion leaves no stale queue.
  std::vector<QueuedChange> changes;
  changes.swap(queuedChanges_);
  // The remove-all flag is taken and cleared up front but acted on only after the queue.
  const bool quit = std::exchange(toQuit_, false);
  // Changes apply in the order they were requested, so an add then a remove of the same delegate
  // ends with it gone.
  for (const QueuedChange& change : changes) {
    switch (change.kind) {
      case QueuedChange::Kind::Add:
        forceAddHandler(change.handler, listFor(change.handler.get()));
        break;
      case QueuedChange::Kind::Remove:
        forceRemoveDelegate(change.delegate.get());
        break;
      case QueuedChange::Kind::SetPriority:
        // A delegate removed after the change has nothing left to sort.
        if (CCTouchHandler* handler = findHandler(change.delegate.get())) applyPriority(handler, change.priority);
        break;
    }
  }
  // The emptied queue keeps its capacity for the next dispatch.
  changes.clear();
  // The old buffer returns only if nothing was queued while applying, so a newly queued change is
  // never overwritten.
  if (queuedChanges_.empty()) queuedChanges_.swap(changes);
  if (quit) forceRemoveAllDelegates();
}

void CCTouchDispatcher::setDispatchEvents(bool dispatch) {
  // While off, the four entry points below drop incoming sets, and nothing is kept to dispatch
  // later.
  if (dispatch == dispatchEvents_) return;
  dispatchEvents_ = dispatch;
  if (dispatch)
    CCLOG("touches are dispatched again");
  else
    CCLOG("touches are held while the scene changes");
}

void CCTouchDispatcher::touchesBegan(const platform::TouchSet& touches, const platform::TouchEvent& event) {
  // Each entry point forwards its phase to touches() only while dispatching is on.
  if (dispatchEvents_) this->touches(touches, event, kCCTouchBegan);
}

void CCTouchDispatcher::touchesMoved(const platform::TouchSet& touches, const platform::TouchEvent& event) {
  if (dispatchEvents_) this->touches(touches, event, kCCTouchMoved);
}

void CCTouchDispatcher::touchesEnded(const platform::TouchSet& touches, const platform::TouchEvent& event) {
  if (dispatchEvents_) this->touches(touches, event, kCCTouchEnded);
}

void CCTouchDispatcher::touchesCancelled(const platform::TouchSet& touches, const platform::TouchEvent& event) {
  if (dispatchEvents_) this->touches(touches, event, kCCTouchCancelled);
}
