#pragma once
// CCActionManager owns every running action, grouped by target, and steps them
// once per frame from the scheduler (registered by the director at
// kCCSchedulerPrioritySystem, so actions run before every other update).
// Targets keep the order in which they got their first action; each target's
// actions are stepped in the order they were added. An action's step may call
// any operation of the manager, on any target, including its own: an action
// removed during its own step stays alive until the step returns, and a
// target emptied during its own turn is dropped after the turn. A target is
// retained while it has actions; actions are retained until they finish or
// are removed. Only an action that finishes by itself is sent stop.

#include <string>
#include <vector>

#include "ccTypes.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

class CCAction;

class CCActionManager : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCActionManager)
  using TargetSet = std::vector<platform::Ptr<platform::Object>>;

  CCActionManager() = default;
  bool init() { return true; }

  // Appends the action to the target's list and starts it on the target. The
  // paused flag applies only when the target has no entry yet. Asserts when the
  // action already runs on that target.
  void addAction(CCAction* action, platform::Object* target, bool paused);
  void removeAllActions();
  // Drops every action of the target, without stop.
  void removeAllActionsFromTarget(platform::Object* target);
  // Drops the action from the list of its originalTarget, without stop.
  void removeAction(CCAction* action);
  // The first action of the target with the tag whose originalTarget is the target.
  void removeActionByTag(int tag, platform::Object* target);
  // The first action in the target's list with the tag, or null.
  CCAction* getActionByTag(int tag, platform::Object* target) const;
  unsigned numberOfRunningActionsInTarget(platform::Object* target) const;

  void pauseTarget(platform::Object* target);
  void resumeTarget(platform::Object* target);
  // Pauses every target not paused yet and answers those.
  TargetSet pauseAllRunningActions();
  void resumeTargets(const TargetSet& targets);

  // Steps every action of every target that is not paused.
  void update(ccTime dt);

  std::string description() const override;

  struct HashElement;

 protected:
  ~CCActionManager() override;

 private:
  void deleteHashElement(HashElement* element);
  void actionAllocWithHashElement(HashElement* element);
  void removeActionAtIndex(unsigned index, HashElement* element);

  HashElement* targets_ = nullptr;
  HashElement* currentTarget_ = nullptr;
  bool currentTargetSalvaged_ = false;
};
