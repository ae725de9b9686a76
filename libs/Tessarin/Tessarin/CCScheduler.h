#pragma once
// CCScheduler drives everything that depends on time, once per tick:
//  - update entries call a target's "update:" every tick with the scaled time
//    step, ordered by priority (lower first; the action manager runs at
//    kCCSchedulerPrioritySystem, before everything else);
//  - timers (CCTimer) call a target's named method, or a callback under a key,
//    after an optional delay, every interval, a number of times or for ever.
// Targets are plain objects; named methods are the ones the target's class
// registered for Purpose::Callback ("update:" and the timer selectors, each
// taking one ccTime). Changes made from callbacks during a tick are safe:
// update entries are only marked and purged at the end of the tick, a removed
// running timer is kept alive until its call returns, and a target record
// emptied during its own turn is dropped after the turn.
// Everything runs on the director's thread.

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "ccTypes.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

class CCScheduler;

// Repeat count of a timer that fires until it is unscheduled.
inline constexpr unsigned kCCRepeatIndefinitely = 0xFFFFFFFEu;
// The action manager's update priority, the lowest there is.
inline constexpr int kCCSchedulerPrioritySystem = INT_MIN;

class CCTimer : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCTimer)

  // Elapsed -1 (the first update only starts counting), stores the settings.
  void setupTimerWithInterval(ccTime interval, unsigned repeat, ccTime delay);
  // Steps the timer; at most one call per tick, no catching up.
  void update(ccTime dt);
  // Makes the call; empty here.
  virtual void trigger() {}
  // Stops this timer once its repeat count is used up; empty here.
  virtual void cancel() {}

  ccTime interval() const { return interval_; }
  // Keeps the elapsed time.
  void setInterval(ccTime interval) { interval_ = interval; }
  ccTime elapsed() const { return elapsed_; }
  unsigned timesExecuted() const { return nTimesExecuted_; }

  // The scheduler that holds this timer (not retained; cleared when it lets go).
  void setScheduler(CCScheduler* scheduler) { scheduler_ = scheduler; }

 protected:
  ccTime interval_ = 0;
  ccTime elapsed_ = -1;
  bool runForever_ = false;
  bool useDelay_ = false;
  unsigned nTimesExecuted_ = 0;
  unsigned repeat_ = 0;
  ccTime delay_ = 0;
  CCScheduler* scheduler_ = nullptr;  // not retained
};

// Calls a target's method registered for Purpose::Callback with the elapsed time.
class CCTimerTargetSelector : public CCTimer {
 public:
  OBJECT_DECLARE_CLASS(CCTimerTargetSelector)

  static platform::Ptr<CCTimerTargetSelector> timerWithTarget(platform::Object* target, const std::string& selector);
  static platform::Ptr<CCTimerTargetSelector> timerWithTarget(platform::Object* target, const std::string& selector,
                                                              ccTime interval);
  bool initWithTarget(platform::Object* target, const std::string& selector);
  // Asserts that the target registered the selector.
  bool initWithTarget(platform::Object* target, const std::string& selector, ccTime interval, unsigned repeat,
                      ccTime delay);

  const std::string& selector() const { return selector_; }
  platform::Object* target() const { return target_; }
  void trigger() override;
  // Unschedules this timer from the scheduler that holds it.
  void cancel() override;
  std::string description() const override;

 private:
  platform::Object* target_ = nullptr;  // not retained: the scheduler's record holds it
  std::string selector_;
  const platform::ClassInfo::Imp* imp_ = nullptr;
  std::vector<std::any> args_;  // reused for every call
};

// Calls a callback with the elapsed time; identified by its key.
class CCTimerBlock : public CCTimer {
 public:
  OBJECT_DECLARE_CLASS(CCTimerBlock)
  using Block = std::function<void(ccTime)>;

  static platform::Ptr<CCTimerBlock> timerWithInterval(ccTime interval, const std::string& key, Block block);
  bool initWithInterval(ccTime interval, unsigned repeat, ccTime delay, const std::string& key, Block block);

  const std::string& key() const { return key_; }
  void trigger() override;
  // A finite repeat count used up: the timer unschedules itself from the
  // scheduler that holds it, for the target it was scheduled for.
  void cancel() override;
  std::string description() const override;

  void setOwner(platform::Object* owner) { owner_ = owner; }

 private:
  Block block_;
  std::string key_;
  platform::Object* owner_ = nullptr;  // not retained
};

class CCScheduler : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCScheduler)
  using Block = CCTimerBlock::Block;
  // Targets paused in bulk, each once.
  using TargetSet = std::vector<platform::Ptr<platform::Object>>;

  CCScheduler();

  ccTime timeScale() const { return timeScale_; }
  // No validation: 0 stops time, values above 1 speed it up.
  void setTimeScale(ccTime timeScale) { timeScale_ = timeScale; }

  // One tick: updates (by priority), then timers (targets in the order they
  // were first scheduled), then purge of the update entries removed meanwhile.
  void update(ccTime dt);

  // A second scheduling of the same selector only changes its interval (logged).
  void scheduleSelector(const std::string& selector, platform::Object* target, ccTime interval, bool paused,
                        unsigned repeat, ccTime delay);
  void scheduleSelector(const std::string& selector, platform::Object* target, ccTime interval, bool paused);
  void scheduleBlockForKey(const std::string& key, platform::Object* target, ccTime interval, bool paused,
                           unsigned repeat, ccTime delay, Block block);
  // Empty selector and null target together do nothing; one of them alone asserts.
  void unscheduleSelector(const std::string& selector, platform::Object* target);
  void unscheduleBlockForKey(const std::string& key, platform::Object* target);

  // The target's "update:" (registered for Purpose::Callback) every tick.
  // Scheduling again a target whose entry was removed during this tick revives
  // the entry unchanged; an active one asserts.
  void scheduleUpdateForTarget(platform::Object* target, int priority, bool paused);
  // The same with an explicit per-tick function in place of "update:".
  void scheduleUpdateForTarget(platform::Object* target, int priority, bool paused, Block update);
  void unscheduleUpdateForTarget(const platform::Object* target);

  // Every timer and the update entry of the target.
  void unscheduleAllSelectorsForTarget(platform::Object* target);
  void unscheduleAllSelectorsWithMinPriority(int minPriority);
  void unscheduleAllSelectors() { unscheduleAllSelectorsWithMinPriority(kCCSchedulerPrioritySystem); }

  void pauseTarget(platform::Object* target);
  void resumeTarget(platform::Object* target);
  // The paused flag of the target's timers; NO when it has none.
  bool isTargetPaused(platform::Object* target) const;
  TargetSet pauseAllTargetsWithMinPriority(int minPriority);
  TargetSet pauseAllTargets() { return pauseAllTargetsWithMinPriority(kCCSchedulerPrioritySystem); }
  void resumeTargets(const TargetSet& targets);

  std::string description() const override;

  struct ListEntry;
  struct HashUpdateEntry;
  struct HashSelectorEntry;

 protected:
  ~CCScheduler() override;

 private:
  template <class Match>
  void scheduleTimer(platform::Object* target, bool paused, Match isSame, const char* pauseMessage,
                     const char* duplicateMessage, ccTime interval, platform::Ptr<CCTimer> timer);
  void unscheduleTimerAt(HashSelectorEntry* element, unsigned index);
  void removeHashElement(HashSelectorEntry* element);
  void priorityIn(ListEntry** list, platform::Object* target, int priority, bool paused, Block update);
  void appendIn(ListEntry** list, platform::Object* target, bool paused, Block update);
  void removeUpdateFromHash(ListEntry* entry);
  template <class Fn>
  void forEachUpdateWithMinPriority(int minPriority, Fn fn);

  ccTime timeScale_ = 1.0f;
  ListEntry* updatesNeg_ = nullptr;
  ListEntry* updates0_ = nullptr;
  ListEntry* updatesPos_ = nullptr;
  HashUpdateEntry* hashForUpdates_ = nullptr;
  HashSelectorEntry* hashForTimers_ = nullptr;
  HashSelectorEntry* currentTarget_ = nullptr;
  bool currentTargetSalvaged_ = false;
  bool updateHashLocked_ = false;
};
