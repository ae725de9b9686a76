/*
 * Keeps running actions in a uthash table of per-target entries and steps them from update, which
 * walks the entries in insertion order and each entry's action array by index. Removal from inside
 * a step works through two pairs of shared state: currentTarget_ and currentTargetSalvaged_ mark
 * the entry being stepped, so emptying it defers its deletion to the end of its turn, and each
 * entry's currentAction and currentActionSalvaged give the action being stepped an extra retain
 * that update drops after step returns. Both removal paths delete an emptied entry at once unless
 * it is the current one.
 */
#include "CCActionManager.h"

#include <uthash.h>

#include "CCAction.h"
#include "Support/ccCArray.h"
#include "ccMacros.h"

using platform::Object;

// Registers update with the class info as a callback under the name "update:".
OBJECT_DEFINE_CLASS(CCActionManager, platform::Object, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::Callback, "update:", &CCActionManager::update);
})

// One per target with actions, keyed by the whole target pointer; the table
// keeps the order in which the entries were made.
struct CCActionManager::HashElement {
  // Created by actionAllocWithHashElement with room for 4; addAction makes it before adding the
  // first action.
  ccArray* actions = nullptr;
  // Index of the action update is stepping; removeActionAtIndex moves it back when the erased slot
  // is at or before it.
  unsigned actionIndex = 0;
  // Set when currentAction was removed and given an extra retain; update drops that retain after
  // the step returns.
  bool currentActionSalvaged = false;
  // A paused entry stays in the table; update only skips its actions.
  bool paused = false;
  // Its next link is what update and the other walks follow, in insertion order.
  UT_hash_handle hh;
  // Table key: HASH_ADD_PTR and HASH_FIND_PTR hash this pointer value, so it must not change while
  // the entry is in the table.
  Object* target = nullptr;  // retained
  // The action whose step is running, null between steps.
  CCAction* currentAction = nullptr;
};

namespace {

// HASH_FIND_PTR takes the address of the key pointer; the result is null when the target has no
// entry.
CCActionManager::HashElement* findElement(CCActionManager::HashElement* table, const Object* target) {
  CCActionManager::HashElement* found = nullptr;
  HASH_FIND_PTR(table, &target, found);
  return found;
}

}  // namespace

// Drops every action and every target retain before the manager goes.
CCActionManager::~CCActionManager() { removeAllActions(); }

std::string CCActionManager::description() const {
  // Class name and address, for logging.
  return platform::format("<%s = %p>", classInfo()->name().c_str(), static_cast<const void*>(this));
}

// Precondition: element is in targets_. The pointer dangles afterwards, so walks over the table
// read hh.next before calling anything that can end here.
void CCActionManager::deleteHashElement(HashElement* element) {
  // Out of the table first, so that a target whose destructor talks to the
  // manager cannot find the half-deleted entry.
  HASH_DEL(targets_, element);
  ccArrayDestroy(element->actions);
  // The target is read before delete and released last, so whatever its release triggers runs
  // after the entry is gone.
  Object* target = element->target;
  delete element;
  target->release();
}

// Makes room for one more action: a new array of capacity 4, or double capacity when full (count 4
// of 4 becomes capacity 8).
void CCActionManager::actionAllocWithHashElement(HashElement* element) {
  if (!element->actions)
    element->actions = ccArrayCreate(4);
  else if (element->actions->count == element->actions->capacity)
    ccArrayDoubleCapacity(element->actions);
}

// Precondition: index < count. The flag stops a second removal of the same current action from
// retaining it twice.
void CCActionManager::removeActionAtIndex(unsigned index, HashElement* element) {
  CCAction* action = static_cast<CCAction*>(element->actions->slots[index]);
  if (action == element->currentAction && !element->currentActionSalvaged) {
    // Kept alive until its step returns; update releases it.
    action->retain();
    element->currentActionSalvaged = true;
  }
  ccArrayEraseObjectAt(element->actions, index);
  // The action that moved into the freed place is stepped next (from 0 the
  // index wraps and the loop's increment brings it back to 0).
  if (element->actionIndex >= index) --element->actionIndex;
  // An emptied entry outside update's current turn is deleted now; the current one is left for
  // update to delete after its turn.
  if (element->actions->count == 0) {
    if (currentTarget_ == element)
      currentTargetSalvaged_ = true;
    else
      deleteHashElement(element);
  }
}

// An existing entry keeps its paused flag, and the target is retained once per entry, not once per
// action.
void CCActionManager::addAction(CCAction* action, Object* target, bool paused) {
  CCAssert(action != nullptr, "Argument action must be non-nil");
  CCAssert(target != nullptr, "Argument target must be non-nil");
  HashElement* element = findElement(targets_, target);
  if (!element) {
    element = new HashElement();
    element->paused = paused;
    element->target = target;
    target->retain();
    HASH_ADD_PTR(targets_, target, element);
  }
  actionAllocWithHashElement(element);
  CCAssert(!ccArrayHasObject(element->actions, action), "runAction: Action already running");
  ccArrayAddObject(element->actions, action);
  // The action is already in the list when it starts, so numberOfRunningActionsInTarget counts it
  // during startWithTarget.
  action->startWithTarget(target);
}

void CCActionManager::removeAllActions() {
  for (HashElement* element = targets_; element;) {
    // Read before the call because removeAllActionsFromTarget deletes the entry.
    auto* next = static_cast<HashElement*>(element->hh.next);
    removeAllActionsFromTarget(element->target);
    element = next;
  }
}

void CCActionManager::removeAllActionsFromTarget(Object* target) {
  if (target == nullptr) return;
  HashElement* element = findElement(targets_, target);
  if (!element) return;
  // Salvaged only while still in the list, since the array is about to drop its reference; one
  // already salvaged holds its extra retain already.
  if (element->currentAction && !element->currentActionSalvaged &&
      ccArrayHasObject(element->actions, element->currentAction)) {
    element->currentAction->retain();
    element->currentActionSalvaged = true;
  }
  ccArrayReleaseAll(element->actions);
  // Same deferral as in removeActionAtIndex when update is stepping this entry.
  if (currentTarget_ == element)
    currentTargetSalvaged_ = true;
  else
    deleteHashElement(element);
}

void CCActionManager::removeAction(CCAction* action) {
  if (action == nullptr) return;
  // Looked up under originalTarget only, so an action filed under a different entry is not found
  // here.
  HashElement* element = findElement(targets_, action->originalTarget());
  if (!element) return;
  unsigned index = ccArrayIndexOfObject(element->actions, action);
  if (index != CC_INVALID_INDEX) removeActionAtIndex(index, element);
}

// Removes only the first match and returns at once, since removeActionAtIndex may have deleted the
// entry.
void CCActionManager::removeActionByTag(int tag, Object* target) {
  CCAssert(tag != kCCNoTag, "Invalid tag");
  CCAssert(target != nullptr, "Target should be ! nil");
  HashElement* element = findElement(targets_, target);
  if (!element) return;
  for (unsigned i = 0; i < element->actions->count; ++i) {
    auto* action = static_cast<CCAction*>(element->actions->slots[i]);
    if (action->tag() == tag && action->originalTarget() == target) {
      removeActionAtIndex(i, element);
      return;
    }
  }
}

CCAction* CCActionManager::getActionByTag(int tag, Object* target) const {
  CCAssert(tag != kCCNoTag, "Invalid tag");
  HashElement* element = findElement(targets_, target);
  // Unknown target gives null.
  if (!element || !element->actions) return nullptr;
  for (unsigned i = 0; i < element->actions->count; ++i) {
    auto* action = static_cast<CCAction*>(element->actions->slots[i]);
    // Unlike removeActionByTag, the originalTarget is not checked here.
    if (action->tag() == tag) return action;
  }
  return nullptr;
}

unsigned CCActionManager::numberOfRunningActionsInTarget(Object* target) const {
  HashElement* element = findElement(targets_, target);
  // 0 for a target with no entry.
  return element && element->actions ? element->actions->count : 0;
}

void CCActionManager::pauseTarget(Object* target) {
  // A target with no entry is left alone; a later addAction takes its paused flag from its own
  // argument.
  if (HashElement* element = findElement(targets_, target)) element->paused = true;
}

void CCActionManager::resumeTarget(Object* target) {
  if (HashElement* element = findElement(targets_, target)) element->paused = false;
}

// Collects only the entries it switched, so resuming the result leaves targets that were already
// paused still paused; the reserve is only an initial capacity.
CCActionManager::TargetSet CCActionManager::pauseAllRunningActions() {
  TargetSet paused;
  paused.reserve(50);
  for (HashElement* element = targets_; element; element = static_cast<HashElement*>(element->hh.next)) {
    if (!element->paused) {
      element->paused = true;
      paused.emplace_back(element->target);
    }
  }
  return paused;
}

void CCActionManager::resumeTargets(const TargetSet& targets) {
  // Targets that lost their entry since are skipped by resumeTarget.
  for (const auto& target : targets) resumeTarget(target.get());
}

void CCActionManager::update(ccTime dt) {
  for (HashElement* element = targets_; element;) {
    currentTarget_ = element;
    currentTargetSalvaged_ = false;
    if (!element->paused) {
      // The bound is read again each pass because a step may add or remove actions; actionIndex
      // lives in the entry so removeActionAtIndex can adjust it.
      for (element->actionIndex = 0; element->actionIndex < element->actions->count; ++element->actionIndex) {
        auto* action = static_cast<CCAction*>(element->actions->slots[element->actionIndex]);
        element->currentAction = action;
        element->currentActionSalvaged = false;
        // The step may call any manager operation, including removing this action or this target.
        action->step(dt);

        if (element->currentActionSalvaged) {
          // Removed during its own step: only the extra retain goes.
          action->release();
        } else if (action->isDone()) {
          action->stop();
          // stop may have removed the action itself.
          if (element->currentActionSalvaged) {
            // Its stop removed it already.
            action->release();
          } else {
            // Removed from the list being stepped, not from its originalTarget's:
            // a targeted action run directly on a node files itself under
            // another target and would otherwise stay here for ever.
            element->currentAction = nullptr;
            // Searched again because step or stop may have moved it; clearing currentAction just
            // before lets removeActionAtIndex release it outright instead of salvaging it.
            unsigned index = ccArrayIndexOfObject(element->actions, action);
            if (index != CC_INVALID_INDEX) removeActionAtIndex(index, element);
          }
        }
        element->currentAction = nullptr;
      }
    }
    // Read only now: entries deleted during this turn are already unlinked.
    auto* next = static_cast<HashElement*>(element->hh.next);
    // Deleted only if it was emptied during its turn and is still empty; an action added
    // afterwards keeps the entry.
    if (currentTargetSalvaged_ && element->actions->count == 0) deleteHashElement(element);
    element = next;
  }
  // No entry is current between updates, so removals outside update delete at once.
  currentTarget_ = nullptr;
}
