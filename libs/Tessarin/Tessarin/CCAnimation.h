#pragma once
// Frame animations: CCAnimationFrame is one entry (a sprite frame shown for a
// number of time units, with optional user information that the animate
// action posts when the entry is shown); CCAnimation is the list with the
// length of one unit, a loop count and whether the sprite's previous frame
// comes back when the animation stops.

#include <string>

#include "Support/CGGeometry.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"
#include "platform/Value.h"

class CCArray;
class CCSpriteFrame;
class CCTexture2D;

class CCAnimationFrame : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCAnimationFrame)

  CCAnimationFrame();
  // A null userInfo means the entry posts nothing.
  bool initWithSpriteFrame(CCSpriteFrame* spriteFrame, float delayUnits, const platform::Value& userInfo);

  CCSpriteFrame* spriteFrame() const { return spriteFrame_.get(); }
  void setSpriteFrame(CCSpriteFrame* frame);
  float delayUnits() const { return delayUnits_; }
  void setDelayUnits(float units) { delayUnits_ = units; }
  const platform::Value& userInfo() const { return userInfo_; }
  void setUserInfo(const platform::Value& userInfo) { userInfo_ = userInfo; }

  // A new entry with a copy of the sprite frame and of the user information.
  platform::Ptr<CCAnimationFrame> copy() const;
  std::string description() const override;

 protected:
  ~CCAnimationFrame() override;

 private:
  platform::Ptr<CCSpriteFrame> spriteFrame_;
  float delayUnits_ = 0;
  platform::Value userInfo_;
};

class CCAnimation : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCAnimation)

  // Empty: delay per unit 0, loops 1.
  static platform::Ptr<CCAnimation> animation();
  // One entry of 1 unit per sprite frame (a null array gives none).
  static platform::Ptr<CCAnimation> animationWithSpriteFrames(CCArray* frames, float delay = 0);
  // The given entries themselves, not copies.
  static platform::Ptr<CCAnimation> animationWithAnimationFrames(CCArray* frames, float delayPerUnit, unsigned loops);

  CCAnimation();
  bool init();
  bool initWithSpriteFrames(CCArray* frames, float delay = 0);
  bool initWithAnimationFrames(CCArray* frames, float delayPerUnit, unsigned loops);

  // Appends an entry of 1 unit.
  void addSpriteFrame(CCSpriteFrame* frame);
  // Appends a frame of the whole image (zero size when it cannot be loaded).
  void addSpriteFrameWithFilename(const std::string& filename);
  // Appends a frame of the rectangle in points.
  void addSpriteFrameWithTexture(CCTexture2D* texture, CGRect rect);

  // The entries (CCAnimationFrame).
  CCArray* frames() const { return frames_.get(); }
  // Leaves totalDelayUnits as it was.
  void setFrames(CCArray* frames);
  float totalDelayUnits() const { return totalDelayUnits_; }
  float delayPerUnit() const { return delayPerUnit_; }
  void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds; }
  bool restoreOriginalFrame() const { return restoreOriginalFrame_; }
  void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
  unsigned loops() const { return loops_; }
  void setLoops(unsigned loops) { loops_ = loops; }
  // Seconds of one pass: totalDelayUnits x delayPerUnit.
  float duration() const { return totalDelayUnits_ * delayPerUnit_; }

  // A new animation sharing the same entries, with the same settings.
  platform::Ptr<CCAnimation> copy() const;
  std::string description() const override;

 protected:
  ~CCAnimation() override;

 private:
  platform::Ptr<CCArray> frames_;
  float totalDelayUnits_ = 0;
  float delayPerUnit_ = 0;
  bool restoreOriginalFrame_ = false;
  unsigned loops_ = 1;
};
