#pragma once
// CCActionInstant: an action that does its whole work in one update with t = 1
// and is done after its first step. The concrete instant actions derive from it.

#include "CCAction.h"

class CCActionInstant : public CCFiniteTimeAction {
 public:
  OBJECT_DECLARE_CLASS(CCActionInstant)

  static platform::Ptr<CCActionInstant> action();

  // Duration 0.
  bool init();
  // A new action of the same class made with init; the tag is not copied.
  platform::Ptr<CCAction> copy() const override;
  bool isDone() const override { return true; }
  // update(1), whatever dt is.
  void step(ccTime dt) override;
  // Nothing here; subclasses do their work.
  void update(ccTime t) override;
  // A copy of itself.
  platform::Ptr<CCFiniteTimeAction> reverse() const override;
};
