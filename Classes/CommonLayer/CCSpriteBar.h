#pragma once
// A sprite that grows from nothing to its texture's full width over a given
// time, keeping the origin and height of its texture rectangle, and then
// tells a target.

#include <string>

#include "CCSprite.h"

class CCSpriteBar : public CCSprite {
 public:
  OBJECT_DECLARE_CLASS(CCSpriteBar)

  // Starts the bar from width 0 (again, when it was already growing). When
  // it is full, `selector` (a callback method of the target) is sent to
  // `target` (not retained) with the bar. A time that is not a positive
  // finite number is logged and leaves the bar unchanged.
  void displayBar(float time, platform::Object* target, const std::string& selector);
  // The per-frame growth while scheduled.
  void updateLength(ccTime dt);

  float totalTime() const { return totalTime_; }

 protected:
  ~CCSpriteBar() override = default;

 private:
  void setWidth(float width);

  float totalTime_ = 0;
  platform::Object* callbackTarget_ = nullptr;  // not owned
  std::string callbackMethod_;
};
