#include "Platforms/CCTouchDispatcher.h"

#include <algorithm>
#include <optional>

#include "ccMacros.h"

OBJECT_DEFINE_CLASS(CCTouchDispatcher, platform::Object)

namespace {

using platform::Object;
using platform::Ptr;

struct TouchTypeInfo {
  int bit;
};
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
  handlersToAdd_.reserve(8);
  handlersToRemove_.reserve(8);
}

void CCTouchDispatcher::addTargetedDelegate(CCTargetedTouchDelegate* delegate, int priority, bool swallowsTouches) {
  addOrQueue(CCTargetedTouchHandler::handlerWithDelegate(delegate, priority, swallowsTouches));
}

void CCTouchDispatcher::addStandardDelegate(CCStandardTouchDelegate* delegate, int priority) {
  addOrQueue(CCStandardTouchHandler::handlerWithDelegate(delegate, priority));
}

void CCTouchDispatcher::addOrQueue(Ptr<CCTouchHandler> handler) {
  if (!handler) return;
  if (!isLocked()) {
    bool targeted = dynamic_cast<CCTargetedTouchHandler*>(handler.get()) != nullptr;
    forceAddHandler(handler, targeted ? targetedHandlers_ : standardHandlers_);
    return;
  }
  // Removed and registered again within one dispatch: the removal must come
  // before this addition, or the addition would meet the old registration.
  Object* delegate = handler->delegate();
  auto pending = std::find_if(handlersToRemove_.begin(), handlersToRemove_.end(),
                              [delegate](const Ptr<Object>& d) { return d.get() == delegate; });
  if (pending != handlersToRemove_.end()) {
    handlersToRemove_.erase(pending);
    handlersToReplace_.emplace_back(delegate);
  }
  handlersToAdd_.push_back(std::move(handler));
}

void CCTouchDispatcher::forceAddHandler(const Ptr<CCTouchHandler>& handler, HandlerList& list) {
  // Before every handler of equal priority: the one added last is served first.
  size_t index = 0;
  for (const auto& existing : list) {
    if (existing->priority() < handler->priority()) ++index;
    CCAssert(existing->delegate() != handler->delegate(), "Delegate already added to touch dispatcher.");
  }
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), handler);
}

void CCTouchDispatcher::removeDelegate(Object* delegate) {
  if (!delegate) return;
  if (isLocked()) {
    handlersToRemove_.emplace_back(delegate);
    return;
  }
  forceRemoveDelegate(delegate);
}

void CCTouchDispatcher::forceRemoveDelegate(Object* delegate) {
  // The handler may hold the last reference to the delegate.
  Ptr<Object> keep(delegate);
  removeFirstHandlerOf(targetedHandlers_, delegate);
  removeFirstHandlerOf(standardHandlers_, delegate);
}

void CCTouchDispatcher::removeAllDelegates() {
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
  for (HandlerList* list : {&targetedHandlers_, &standardHandlers_, &handlersToAdd_})
    for (const auto& handler : *list)
      if (handler->delegate() == delegate) return handler.get();
  return nullptr;
}

void CCTouchDispatcher::rearrangeHandlers(HandlerList& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return a->priority() < b->priority(); });
}

void CCTouchDispatcher::setPriority(int priority, Object* delegate) {
  CCAssert(delegate != nullptr, "Got nil touch delegate!");
  CCTouchHandler* handler = findHandler(delegate);
  CCAssert(handler != nullptr, "Delegate not found!");
  handler->setPriority(priority);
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
    for (const auto& touchPtr : touches) {
      platform::Touch* touch = touchPtr.get();
      // The lists do not change during a dispatch (changes are queued); the
      // index walk stays safe even if a callback forces a change anyway.
      for (size_t i = 0; i < targetedHandlers_.size(); ++i) {
        Ptr<CCTargetedTouchHandler> handler(static_cast<CCTargetedTouchHandler*>(targetedHandlers_[i].get()));
        bool claimed = false;
        if (touchType == kCCTouchBegan) {
          claimed = handler->targetedDelegate()->ccTouchBegan(touch, event);
          if (claimed) handler->claim(touch);
        } else if (handler->hasClaimed(touch)) {
          claimed = true;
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
        if (claimed && handler->swallowsTouches()) {
          if (needsCopy) std::erase_if(remaining, [touch](const Ptr<platform::Touch>& t) { return t.get() == touch; });
          break;
        }
      }
    }
  }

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
  if (!handlersToAdd_.empty()) {
    HandlerList adds;
    adds.swap(handlersToAdd_);
    auto replaces = std::move(handlersToReplace_);
    handlersToReplace_.clear();
    for (const auto& handler : adds) {
      auto replaced = std::find_if(replaces.begin(), replaces.end(),
                                   [&](const Ptr<Object>& d) { return d.get() == handler->delegate(); });
      if (replaced != replaces.end()) {
        forceRemoveDelegate(handler->delegate());
        replaces.erase(replaced);
      }
      bool targeted = dynamic_cast<CCTargetedTouchHandler*>(handler.get()) != nullptr;
      forceAddHandler(handler, targeted ? targetedHandlers_ : standardHandlers_);
    }
  }
  if (!handlersToRemove_.empty()) {
    auto removes = std::move(handlersToRemove_);
    handlersToRemove_.clear();
    for (const auto& delegate : removes) forceRemoveDelegate(delegate.get());
  }
  if (toQuit_) {
    toQuit_ = false;
    forceRemoveAllDelegates();
  }
}

void CCTouchDispatcher::touchesBegan(const platform::TouchSet& touches, const platform::TouchEvent& event) {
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
