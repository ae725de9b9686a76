/*
 * Runs per-frame callbacks of two kinds: update calls kept in three priority lists (negative,
 * zero, positive), and per-target arrays of timers. Both are indexed by uthash tables keyed by the
 * target pointer, and every record retains its target. update(dt) scales dt, calls the unpaused
 * update entries list by list, steps each timer record in the order the records were added, then
 * sweeps out update entries marked for deletion. Removals made during a tick are deferred: update
 * entries are only marked, a timer removed during its own call is retained until it returns, and
 * an emptied record being stepped is dropped only after its timers. Timers call a named callback
 * method or a stored block, and they cancel themselves through the scheduler once their repeat
 * count is used up.
 */
#include "CCScheduler.h"

#include <uthash.h>

#include <algorithm>

#include "Support/ccCArray.h"
#include "ccMacros.h"

using platform::Object;
using platform::Ptr;
using platform::Purpose;

// ---------------------------------------------------------------- CCTimer

OBJECT_DEFINE_CLASS(CCTimer, platform::Object)
OBJECT_DEFINE_CLASS(CCTimerTargetSelector, CCTimer)
OBJECT_DEFINE_CLASS(CCTimerBlock, CCTimer)
OBJECT_DEFINE_CLASS(CCScheduler, platform::Object)

void CCTimer::setupTimerWithInterval(ccTime interval, unsigned repeat, ccTime delay) {
  // -1 marks a fresh timer: its first update only starts the clock, so it fires at the earliest on
  // its second tick.
  elapsed_ = -1;
  interval_ = interval;
  delay_ = delay;
  useDelay_ = delay > 0;
  repeat_ = repeat;
  // Repeating without end and without a delay takes the fast path below, which counts nothing.
  runForever_ = repeat == kCCRepeatIndefinitely;
}

void CCTimer::update(ccTime dt) {
  if (elapsed_ == -1) {
    elapsed_ = 0;
    nTimesExecuted_ = 0;
    return;
  }
  if (runForever_ && !useDelay_) {
    elapsed_ += dt;
    if (elapsed_ >= interval_) {
      // The callback receives the accumulated time, not the tick's dt: with an interval of 0.5 and
      // ticks of 0.2, the ticks run -1→0, 0.2, 0.4, then 0.6 fires with 0.6 and the count goes
      // back to 0.
      trigger();
      elapsed_ = 0;
    }
    return;
  }
  elapsed_ += dt;
  if (useDelay_) {
    if (elapsed_ >= delay_) {
      trigger();
      // The delay is subtracted instead of resetting to zero, so the excess carries over: with a
      // delay of 1 and ticks of 0.3, the fourth counted tick reaches 1.2, fires, and leaves 0.2.
      elapsed_ -= delay_;
      ++nTimesExecuted_;
      useDelay_ = false;
    }
  } else if (elapsed_ >= interval_) {
    trigger();
    elapsed_ = 0;
    ++nTimesExecuted_;
  }
  // `repeat` counts runs after the first: with 0 the timer fires once, the count becomes 1 > 0,
  // and it cancels.
  if (nTimesExecuted_ > repeat_) cancel();
}

Ptr<CCTimerTargetSelector> CCTimerTargetSelector::timerWithTarget(Object* target, const std::string& selector) {
  // An interval of 0 fires on every tick after the first.
  return timerWithTarget(target, selector, 0);
}

Ptr<CCTimerTargetSelector> CCTimerTargetSelector::timerWithTarget(Object* target, const std::string& selector,
                                                                  ccTime interval) {
  auto timer = platform::makeObject<CCTimerTargetSelector>();
  if (!timer->initWithTarget(target, selector, interval, kCCRepeatIndefinitely, 0)) return nullptr;
  return timer;
}

bool CCTimerTargetSelector::initWithTarget(Object* target, const std::string& selector) {
  return initWithTarget(target, selector, 0, kCCRepeatIndefinitely, 0);
}

bool CCTimerTargetSelector::initWithTarget(Object* target, const std::string& selector, ccTime interval,
                                           unsigned repeat, ccTime delay) {
  // A null target also gives no method, so it fails the same assertion.
  const platform::ClassInfo::Imp* imp = target ? target->classInfo()->findMethod(Purpose::Callback, selector) : nullptr;
  CCAssert(imp != nullptr,
           "Signature not found for selector - does it have the following form? -(void) name: (ccTime) dt");
  target_ = target;
  selector_ = selector;
  imp_ = imp;
  // A single argument slot, overwritten on each trigger instead of allocating a new vector.
  args_.resize(1);
  setupTimerWithInterval(interval, repeat, delay);
  return true;
}

void CCTimerTargetSelector::trigger() {
  args_[0] = elapsed_;
  (*imp_)(target_, args_);
}

void CCTimerTargetSelector::cancel() {
  // A timer already removed has no scheduler, so a later cancel does nothing.
  if (scheduler_) scheduler_->unscheduleSelector(selector_, target_);
}

std::string CCTimerTargetSelector::description() const {
  return platform::format("<%s = %p | target:%s selector:(%s)>", classInfo()->name().c_str(),
                          static_cast<const void*>(this), target_ ? target_->classInfo()->name().c_str() : "nil",
                          selector_.c_str());
}

Ptr<CCTimerBlock> CCTimerBlock::timerWithInterval(ccTime interval, const std::string& key, Block block) {
  auto timer = platform::makeObject<CCTimerBlock>();
  if (!timer->initWithInterval(interval, kCCRepeatIndefinitely, 0, key, std::move(block))) return nullptr;
  return timer;
}

bool CCTimerBlock::initWithInterval(ccTime interval, unsigned repeat, ccTime delay, const std::string& key,
                                    Block block) {
  // Initialisation always reports success.
  block_ = std::move(block);
  key_ = key;
  setupTimerWithInterval(interval, repeat, delay);
  return true;
}

void CCTimerBlock::trigger() {
  if (block_) block_(elapsed_);
}

void CCTimerBlock::cancel() {
  // Both the scheduler and the owner are needed, because the block record is found through the
  // owner.
  if (scheduler_ && owner_) scheduler_->unscheduleBlockForKey(key_, owner_);
}

std::string CCTimerBlock::description() const {
  return platform::format("<%s = %p | block>", classInfo()->name().c_str(), static_cast<const void*>(this));
}

// ---------------------------------------------------------------- records

// One per update target, in one of the three priority lists.
struct CCScheduler::ListEntry {
  ListEntry* prev = nullptr;
  ListEntry* next = nullptr;
  Block update;              // the target's per-tick call, bound when scheduled
  Object* target = nullptr;  // not retained: the update record holds it
  // Sets the entry's place within its list; entries in the zero list keep the default.
  int priority = 0;
  bool paused = false;
  // Set when the entry is unscheduled while the lists are being walked; the entry is then skipped
  // and removed at the end of the tick.
  bool markedForDeletion = false;
};

// One per update target, keyed by the whole target pointer.
struct CCScheduler::HashUpdateEntry {
  // The head of the list that holds the entry, so removal can update that head when the entry is
  // first.
  ListEntry** list = nullptr;
  ListEntry* entry = nullptr;
  Object* target = nullptr;  // retained
  UT_hash_handle hh;
};

// One per target with timers, keyed by the whole target pointer; the table
// keeps the order in which the records were added.
struct CCScheduler::HashSelectorEntry {
  // Created with the first timer; unscheduling every timer of the target can leave it empty but
  // still allocated.
  ccArray* timers = nullptr;
  Object* target = nullptr;  // retained
  // The position being stepped during a tick; removals shift it so that no timer is skipped.
  unsigned timerIndex = 0;
  CCTimer* currentTimer = nullptr;
  // Set once the current timer has been retained because it was removed during its own call.
  bool currentTimerSalvaged = false;
  bool paused = false;
  UT_hash_handle hh;
};

namespace {

template <class Entry>
Entry* findByTarget(Entry* table, const Object* target) {
  Entry* found = nullptr;
  // The key is the pointer value itself, read from the address of `target`.
  HASH_FIND_PTR(table, &target, found);
  return found;
}

void listInsertBefore(CCScheduler::ListEntry** head, CCScheduler::ListEntry* before, CCScheduler::ListEntry* entry) {
  entry->next = before;
  entry->prev = before->prev;
  // When `before` is the first entry, the new entry becomes the head.
  if (before->prev)
    before->prev->next = entry;
  else
    *head = entry;
  before->prev = entry;
}

void listAppend(CCScheduler::ListEntry** head, CCScheduler::ListEntry* entry) {
  entry->next = nullptr;
  if (!*head) {
    entry->prev = nullptr;
    *head = entry;
    return;
  }
  // Walks to the tail, so each append costs the length of the list.
  CCScheduler::ListEntry* last = *head;
  while (last->next) last = last->next;
  last->next = entry;
  entry->prev = last;
}

void listRemove(CCScheduler::ListEntry** head, CCScheduler::ListEntry* entry) {
  if (entry->prev)
    entry->prev->next = entry->next;
  else
    *head = entry->next;
  if (entry->next) entry->next->prev = entry->prev;
  // The links are cleared, so a removed entry points nowhere.
  entry->prev = entry->next = nullptr;
}

// The target's "update:" bound once, with an argument vector reused every tick.
CCScheduler::Block namedUpdate(Object* target) {
  // The method is looked up once here, not on every tick.
  const platform::ClassInfo::Imp* imp = target->classInfo()->findMethod(Purpose::Callback, "update:");
  CCAssert(imp != nullptr, "CCScheduler: the target does not implement update:");
  return [imp, target, args = std::vector<std::any>(1)](ccTime dt) mutable {
    args[0] = dt;
    (*imp)(target, args);
  };
}

}  // namespace

// ---------------------------------------------------------------- CCScheduler

CCScheduler::CCScheduler() = default;

CCScheduler::~CCScheduler() {
  CCLOG("deallocing %s", description().c_str());
  unscheduleAllSelectors();
  // Entries only marked (destroyed from inside a tick) are dropped as well.
  for (ListEntry** list : {&updatesNeg_, &updates0_, &updatesPos_})
    while (*list) removeUpdateFromHash(*list);
}

std::string CCScheduler::description() const {
  return platform::format("<%s = %p | timeScale = %0.2f >", classInfo()->name().c_str(), static_cast<const void*>(this),
                          static_cast<double>(timeScale_));
}

template <class Match>
void CCScheduler::scheduleTimer(Object* target, bool paused, Match isSame, const char* pauseMessage,
                                const char* duplicateMessage, ccTime interval, Ptr<CCTimer> timer) {
  // One record serves both selector and block timers of the same target.
  HashSelectorEntry* element = findByTarget(hashForTimers_, target);
  if (!element) {
    element = new HashSelectorEntry();
    element->target = target;
    target->retain();
    HASH_ADD_PTR(hashForTimers_, target, element);
    // The first timer of a target sets the record's paused state, and any later timer must ask for
    // the same one.
    element->paused = paused;
  } else {
    CCAssert(element->paused == paused, pauseMessage);
  }

  if (!element->timers) {
    // The array starts with room for 10 timers.
    element->timers = ccArrayCreate(10);
  } else {
    for (unsigned i = 0; i < element->timers->count; ++i) {
      auto* timer = static_cast<CCTimer*>(element->timers->slots[i]);
      // A duplicate keeps the existing timer and changes only its interval; the new timer, with
      // its repeat count and delay, is dropped.
      if (isSame(timer)) {
        CCLOG(duplicateMessage, static_cast<double>(timer->interval()), static_cast<double>(interval));
        timer->setInterval(interval);
        return;
      }
    }
  }
  // The timer needs the scheduler so that cancel() can remove it.
  timer->setScheduler(this);
  ccArrayAddObject(element->timers, timer.get());
}

void CCScheduler::scheduleSelector(const std::string& selector, Object* target, ccTime interval, bool paused,
                                   unsigned repeat, ccTime delay) {
  CCAssert(!selector.empty(), "Argument selector must be non-nil");
  CCAssert(target != nullptr, "Argument target must be non-nil");
  // Made first so that a target without the method leaves no record behind.
  auto timer = platform::makeObject<CCTimerTargetSelector>();
  timer->initWithTarget(target, selector, interval, repeat, delay);
  scheduleTimer(
      target, paused,
      [&](CCTimer* timer) {
        auto* sel = dynamic_cast<CCTimerTargetSelector*>(timer);
        return sel && sel->selector() == selector;
      },
      "CCScheduler. Trying to schedule a selector with a pause value different than the target",
      "CCScheduler#scheduleSelector. Selector already scheduled. Updating interval from: %.4f to %.4f", interval,
      std::move(timer));
}

void CCScheduler::scheduleSelector(const std::string& selector, Object* target, ccTime interval, bool paused) {
  scheduleSelector(selector, target, interval, paused, kCCRepeatIndefinitely, 0);
}

void CCScheduler::scheduleBlockForKey(const std::string& key, Object* target, ccTime interval, bool paused,
                                      unsigned repeat, ccTime delay, Block block) {
  CCAssert(static_cast<bool>(block), "Argument block must be non-nil");
  CCAssert(target != nullptr, "Argument owner must be non-nil");
  auto timer = platform::makeObject<CCTimerBlock>();
  timer->initWithInterval(interval, repeat, delay, key, std::move(block));
  timer->setOwner(target);
  scheduleTimer(
      target, paused,
      [&](CCTimer* timer) {
        auto* blockTimer = dynamic_cast<CCTimerBlock*>(timer);
        return blockTimer && blockTimer->key() == key;
      },
      "CCScheduler. Trying to schedule a block with a pause value different than the target",
      "CCScheduler#scheduleBlock. Block already scheduled. Updating interval from: %.4f to %.4f", interval,
      std::move(timer));
}

void CCScheduler::unscheduleTimerAt(HashSelectorEntry* element, unsigned index) {
  auto* timer = static_cast<CCTimer*>(element->timers->slots[index]);
  if (timer == element->currentTimer && !element->currentTimerSalvaged) {
    // Kept alive until its call returns; the tick releases it.
    timer->retain();
    element->currentTimerSalvaged = true;
  }
  // With no scheduler left, the timer's own cancel does nothing.
  timer->setScheduler(nullptr);
  ccArrayEraseObjectAt(element->timers, index);
  // The timer that moved into the freed place is stepped next (from 0 the
  // index wraps and the tick's increment brings it back to 0).
  if (element->timerIndex >= index) --element->timerIndex;
  if (element->timers->count == 0) {
    // The record the tick is stepping cannot be freed under it, so it is only flagged; update()
    // drops it once its timers have run.
    if (currentTarget_ == element)
      currentTargetSalvaged_ = true;
    else
      removeHashElement(element);
  }
}

void CCScheduler::unscheduleSelector(const std::string& selector, Object* target) {
  // A null target together with an empty selector is ignored quietly; just one of the two being
  // missing asserts.
  if (target == nullptr && selector.empty()) return;
  CCAssert(target != nullptr, "Target MUST not be nil");
  CCAssert(!selector.empty(), "Selector MUST not be NULL");
  HashSelectorEntry* element = findByTarget(hashForTimers_, target);
  if (!element || !element->timers) return;
  for (unsigned i = 0; i < element->timers->count; ++i) {
    auto* timer = dynamic_cast<CCTimerTargetSelector*>(element->timers->slots[i]);
    // The search stops at the first match; the duplicate check in scheduleTimer keeps selector
    // names unique within a target.
    if (timer && timer->selector() == selector) {
      unscheduleTimerAt(element, i);
      return;
    }
  }
}

void CCScheduler::unscheduleBlockForKey(const std::string& key, Object* target) {
  if (target == nullptr && key.empty()) return;
  CCAssert(target != nullptr, "Target MUST not be nil");
  CCAssert(!key.empty(), "key MUST not be NULL");
  HashSelectorEntry* element = findByTarget(hashForTimers_, target);
  if (!element || !element->timers) return;
  for (unsigned i = 0; i < element->timers->count; ++i) {
    auto* timer = dynamic_cast<CCTimerBlock*>(element->timers->slots[i]);
    // The search stops at the first match, as scheduleTimer keeps block keys unique within a
    // target.
    if (timer && timer->key() == key) {
      unscheduleTimerAt(element, i);
      return;
    }
  }
}

void CCScheduler::removeHashElement(HashSelectorEntry* element) {
  // Out of the table before anything is released, so that a target whose
  // destructor talks to the scheduler cannot find the half-dropped record.
  HASH_DEL(hashForTimers_, element);
  if (element->timers) {
    for (unsigned i = 0; i < element->timers->count; ++i)
      static_cast<CCTimer*>(element->timers->slots[i])->setScheduler(nullptr);
    ccArrayDestroy(element->timers);
  }
  Object* target = element->target;
  delete element;
  // The target is released last, so its destructor runs only after the record has been freed.
  target->release();
}

void CCScheduler::priorityIn(ListEntry** list, Object* target, int priority, bool paused, Block update) {
  auto* entry = new ListEntry();
  entry->target = target;
  entry->priority = priority;
  entry->paused = paused;
  entry->update = std::move(update);

  ListEntry* before = *list;
  while (before && before->priority <= priority) before = before->next;
  if (before)
    listInsertBefore(list, before, entry);
  else
    listAppend(list, entry);

  auto* record = new HashUpdateEntry();
  record->target = target;
  target->retain();
  record->list = list;
  record->entry = entry;
  // The record remembers which list holds the entry, because the priority alone no longer says so
  // once an entry is revived.
  HASH_ADD_PTR(hashForUpdates_, target, record);
}

void CCScheduler::appendIn(ListEntry** list, Object* target, bool paused, Block update) {
  auto* entry = new ListEntry();
  entry->target = target;
  entry->paused = paused;
  entry->update = std::move(update);
  // The zero list is never sorted, so its entries run in the order they were scheduled.
  listAppend(list, entry);

  auto* record = new HashUpdateEntry();
  record->target = target;
  target->retain();
  record->list = list;
  record->entry = entry;
  HASH_ADD_PTR(hashForUpdates_, target, record);
}

void CCScheduler::scheduleUpdateForTarget(Object* target, int priority, bool paused) {
  CCAssert(target != nullptr, "Argument target must be non-nil");
  if (HashUpdateEntry* record = findByTarget(hashForUpdates_, target)) {
    // Only an entry unscheduled during the current tick, and still waiting for the sweep, may be
    // scheduled again. It is revived with its old priority, paused state and update call, and the
    // new arguments are ignored.
    CCAssert(record->entry->markedForDeletion,
             "CCScheduler: You can't re-schedule an 'update' selector'. Unschedule it first");
    record->entry->markedForDeletion = false;
    return;
  }
  // The named method is bound only when a new entry is actually needed.
  scheduleUpdateForTarget(target, priority, paused, namedUpdate(target));
}

void CCScheduler::scheduleUpdateForTarget(Object* target, int priority, bool paused, Block update) {
  CCAssert(target != nullptr, "Argument target must be non-nil");
  if (HashUpdateEntry* record = findByTarget(hashForUpdates_, target)) {
    CCAssert(record->entry->markedForDeletion,
             "CCScheduler: You can't re-schedule an 'update' selector'. Unschedule it first");
    record->entry->markedForDeletion = false;
    return;
  }
  // The sign of the priority picks the list: priority 0 is appended, and the others are inserted
  // in order.
  if (priority == 0)
    appendIn(&updates0_, target, paused, std::move(update));
  else if (priority < 0)
    priorityIn(&updatesNeg_, target, priority, paused, std::move(update));
  else
    priorityIn(&updatesPos_, target, priority, paused, std::move(update));
}

void CCScheduler::removeUpdateFromHash(ListEntry* entry) {
  HashUpdateEntry* record = findByTarget(hashForUpdates_, entry->target);
  // A target with no update record leaves everything unchanged.
  if (!record) return;
  listRemove(record->list, record->entry);
  // The record's own entry is the one unlinked and freed, looked up through the target of the
  // entry passed in.
  delete record->entry;
  HASH_DEL(hashForUpdates_, record);
  Object* target = record->target;
  delete record;
  target->release();
}

void CCScheduler::unscheduleUpdateForTarget(const Object* target) {
  if (target == nullptr) return;
  HashUpdateEntry* record = findByTarget(hashForUpdates_, target);
  if (!record) return;
  // While update() walks the lists, the entry is only marked, because the walk may hold a pointer
  // to it.
  if (updateHashLocked_)
    record->entry->markedForDeletion = true;
  else
    removeUpdateFromHash(record->entry);
}

void CCScheduler::unscheduleAllSelectorsForTarget(Object* target) {
  if (target == nullptr) return;
  if (HashSelectorEntry* element = findByTarget(hashForTimers_, target)) {
    if (element->timers) {
      // The timer running right now is retained before the array releases everything, so it
      // outlives its own call; update() releases it afterwards.
      if (element->currentTimer && !element->currentTimerSalvaged &&
          ccArrayHasObject(element->timers, element->currentTimer)) {
        element->currentTimer->retain();
        element->currentTimerSalvaged = true;
      }
      for (unsigned i = 0; i < element->timers->count; ++i)
        static_cast<CCTimer*>(element->timers->slots[i])->setScheduler(nullptr);
      // The array is emptied but kept, so a tick stepping this record sees a count of 0 and stops.
      ccArrayReleaseAll(element->timers);
    }
    if (currentTarget_ == element)
      currentTargetSalvaged_ = true;
    else
      removeHashElement(element);
  }
  // The target's update entry goes too, immediately or by marking, depending on whether a tick is
  // running.
  unscheduleUpdateForTarget(target);
}

template <class Fn>
void CCScheduler::forEachUpdateWithMinPriority(int minPriority, Fn fn) {
  auto walk = [&](ListEntry* entry, bool all) {
    while (entry) {
      // The next entry is read before `fn` runs, so `fn` may remove the current one.
      ListEntry* next = entry->next;
      if (all || entry->priority >= minPriority) fn(entry);
      entry = next;
    }
  };
  // The negative list is walked only for a negative minimum, and then filtered; the zero list is
  // walked whole whenever the minimum is at most 0. For example, a minimum of 5 skips both and
  // visits only positive entries of 5 or more.
  if (minPriority < 0) walk(updatesNeg_, false);
  if (minPriority <= 0) walk(updates0_, true);
  walk(updatesPos_, false);
}

void CCScheduler::unscheduleAllSelectorsWithMinPriority(int minPriority) {
  HashSelectorEntry* element = hashForTimers_;
  while (element) {
    // The next record is read first, because the call below may free this one.
    auto* next = static_cast<HashSelectorEntry*>(element->hh.next);
    // Timers are removed for every target whatever the minimum; only update entries are filtered
    // by priority.
    unscheduleAllSelectorsForTarget(element->target);
    element = next;
  }
  forEachUpdateWithMinPriority(minPriority, [this](ListEntry* entry) { unscheduleUpdateForTarget(entry->target); });
}

void CCScheduler::pauseTarget(Object* target) {
  CCAssert(target != nullptr, "target must be non nil");
  // Pausing sets both the timer record and the update entry, whichever exist.
  if (HashSelectorEntry* element = findByTarget(hashForTimers_, target)) element->paused = true;
  if (HashUpdateEntry* record = findByTarget(hashForUpdates_, target)) {
    CCAssert(record->entry != nullptr, "pauseTarget: unknown error");
    record->entry->paused = true;
  }
}

void CCScheduler::resumeTarget(Object* target) {
  CCAssert(target != nullptr, "target must be non nil");
  if (HashSelectorEntry* element = findByTarget(hashForTimers_, target)) element->paused = false;
  if (HashUpdateEntry* record = findByTarget(hashForUpdates_, target)) {
    CCAssert(record->entry != nullptr, "resumeTarget: unknown error");
    record->entry->paused = false;
  }
}

bool CCScheduler::isTargetPaused(Object* target) const {
  CCAssert(target != nullptr, "target must be non nil");
  HashSelectorEntry* element = findByTarget(hashForTimers_, target);
  // Only the timer record is consulted, so a target with just an update entry reports false.
  return element ? element->paused : false;
}

CCScheduler::TargetSet CCScheduler::pauseAllTargetsWithMinPriority(int minPriority) {
  TargetSet paused;
  paused.reserve(50);
  auto add = [&paused](Object* target) {
    // A linear search, keeping each target once even when it has both a timer record and an update
    // entry.
    if (std::none_of(paused.begin(), paused.end(), [target](const Ptr<Object>& p) { return p.get() == target; }))
      paused.emplace_back(target);
  };
  for (HashSelectorEntry* element = hashForTimers_; element;
       element = static_cast<HashSelectorEntry*>(element->hh.next)) {
    // Every timer record is paused whatever the minimum; only update entries are filtered.
    element->paused = true;
    add(element->target);
  }
  forEachUpdateWithMinPriority(minPriority, [&](ListEntry* entry) {
    entry->paused = true;
    add(entry->target);
  });
  return paused;
}

void CCScheduler::resumeTargets(const TargetSet& targets) {
  // resumeTarget clears both flags, so an update entry below the minimum that was paused
  // separately is resumed as well when its target is in the set.
  for (const auto& target : targets) resumeTarget(target.get());
}

void CCScheduler::update(ccTime dt) {
  // While this is set, unscheduling an update entry only marks it.
  updateHashLocked_ = true;
  // The scale applies to update entries and timers alike.
  if (timeScale_ != 1.0f) dt *= timeScale_;

  // Each list's head is read when its walk starts: an update may have
  // scheduled the first entry of a later list.
  for (ListEntry** list : {&updatesNeg_, &updates0_, &updatesPos_}) {
    for (ListEntry* entry = *list; entry;) {
      // Read before the call, because an update may unschedule itself; that only marks the entry,
      // so it stays linked.
      ListEntry* next = entry->next;
      if (!entry->paused && !entry->markedForDeletion) entry->update(dt);
      entry = next;
    }
  }

  for (HashSelectorEntry* element = hashForTimers_; element;) {
    // Lets unscheduling recognise the record being stepped and defer its removal.
    currentTarget_ = element;
    currentTargetSalvaged_ = false;
    if (!element->paused) {
      // The count is read on every pass, so removals shrink the loop and timers added to this
      // record during the tick are reached in the same tick.
      for (element->timerIndex = 0; element->timerIndex < element->timers->count; ++element->timerIndex) {
        auto* timer = static_cast<CCTimer*>(element->timers->slots[element->timerIndex]);
        element->currentTimer = timer;
        element->currentTimerSalvaged = false;
        timer->update(dt);
        if (element->currentTimerSalvaged) {
          // Removed during its own call and kept alive until now.
          element->currentTimer->release();
        }
        element->currentTimer = nullptr;
      }
    }
    // Read before the record may be freed just below.
    auto* next = static_cast<HashSelectorEntry*>(element->hh.next);
    // A record emptied during its own step is freed here, even when it was paused and none of its
    // timers ran.
    if (currentTargetSalvaged_ && element->timers->count == 0) removeHashElement(element);
    element = next;
  }

  for (ListEntry** list : {&updatesNeg_, &updates0_, &updatesPos_}) {
    for (ListEntry* entry = *list; entry;) {
      ListEntry* next = entry->next;
      // Entries unscheduled during this tick are removed now, after no walk holds them.
      if (entry->markedForDeletion) removeUpdateFromHash(entry);
      entry = next;
    }
  }

  updateHashLocked_ = false;
  // Clearing this means unscheduling outside a tick frees emptied records at once.
  currentTarget_ = nullptr;
}
