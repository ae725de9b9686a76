#pragma once
// CCActionTween: drives a float property of its target, named by a key, from
// one value to another over its duration. The key must name a setter that the
// target's class registered for platform::Purpose::PropertySetter (CCNode:
// rotation, rotationX, rotationY, scale, scaleX, scaleY, skewX, skewY,
// vertexZ; CCProgressTimer: percentage); for any other key the tween logs one
// line when it starts and sets nothing.
//
// The value is computed from the end backwards, to - (to - from) * (1 - t), so
// that the last step sets exactly `to`.

#include <any>
#include <string>
#include <vector>

#include "CCActionInterval.h"

class CCActionTween : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCActionTween)

  static platform::Ptr<CCActionTween> actionWithDuration(ccTime duration, const std::string& key, float from, float to);
  bool initWithDuration(ccTime duration, const std::string& key, float from, float to);

  // The same class, duration, key and values.
  platform::Ptr<CCAction> copy() const override;
  // The same duration and key from `to` back to `from`.
  platform::Ptr<CCFiniteTimeAction> reverse() const override;
  // Finds the target's setter for the key.
  void startWithTarget(platform::Object* target) override;
  void update(ccTime t) override;

  const std::string& key() const { return key_; }
  float from() const { return from_; }
  float to() const { return to_; }

 protected:
  using CCActionInterval::initWithDuration;
  std::string key_;
  float from_ = 0;
  float to_ = 0;
  float delta_ = 0;

 private:
  const platform::ClassInfo::Imp* setter_ = nullptr;  // owned by the class registry
  std::vector<std::any> args_;                        // reused by every update
};
