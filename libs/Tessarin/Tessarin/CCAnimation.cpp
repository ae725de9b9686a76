/*
 * Animations are arrays of CCAnimationFrame entries with a running count of time units. The
 * sprite-frame paths wrap each frame in a new 1-unit entry and add 1 to totalDelayUnits_ per
 * frame. The animation-frame path takes the given entries and sums their units. The count is kept
 * only by the init methods and addSpriteFrame, so duration() matches the array only when frames
 * arrive through them.
 */
#include "CCAnimation.h"

#include "CCSpriteFrame.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "Support/CCArray.h"
#include "ccMacros.h"

OBJECT_DEFINE_CLASS(CCAnimationFrame, platform::Object)
OBJECT_DEFINE_CLASS(CCAnimation, platform::Object)

// --- CCAnimationFrame

CCAnimationFrame::CCAnimationFrame() = default;
CCAnimationFrame::~CCAnimationFrame() = default;

bool CCAnimationFrame::initWithSpriteFrame(CCSpriteFrame* spriteFrame, float delayUnits,
                                           const platform::Value& userInfo) {
  // Everything goes through the setters, so calling init again on an entry overwrites it; it never
  // fails.
  setSpriteFrame(spriteFrame);
  setDelayUnits(delayUnits);
  setUserInfo(userInfo);
  return true;
}

void CCAnimationFrame::setSpriteFrame(CCSpriteFrame* frame) { spriteFrame_ = frame; }

platform::Ptr<CCAnimationFrame> CCAnimationFrame::copy() const {
  auto entry = platform::makeObject<CCAnimationFrame>();
  // A null sprite frame stays null instead of being copied; the units and user info are passed on
  // as they are.
  entry->initWithSpriteFrame(spriteFrame_ ? spriteFrame_->copy().get() : nullptr, delayUnits_, userInfo_);
  return entry;
}

std::string CCAnimationFrame::description() const {
  return platform::format("<%s = %p | SpriteFrame = %p, delayUnits = %0.2f >", classInfo()->name().c_str(),
                          static_cast<const void*>(this), static_cast<const void*>(spriteFrame_.get()),
                          static_cast<double>(delayUnits_));
}

// --- CCAnimation

platform::Ptr<CCAnimation> CCAnimation::animation() {
  auto animation = platform::makeObject<CCAnimation>();
  // The result is ignored because init always returns true.
  animation->init();
  return animation;
}

platform::Ptr<CCAnimation> CCAnimation::animationWithSpriteFrames(CCArray* frames, float delay) {
  auto animation = platform::makeObject<CCAnimation>();
  // initWithSpriteFrames always returns true, so the animation is returned as built.
  animation->initWithSpriteFrames(frames, delay);
  return animation;
}

platform::Ptr<CCAnimation> CCAnimation::animationWithAnimationFrames(CCArray* frames, float delayPerUnit,
                                                                     unsigned loops) {
  auto animation = platform::makeObject<CCAnimation>();
  animation->initWithAnimationFrames(frames, delayPerUnit, loops);
  return animation;
}

// Starting with an empty array means frames() is not null before any init.
CCAnimation::CCAnimation() : frames_(CCArray::array()) {}
CCAnimation::~CCAnimation() = default;

// An empty animation with delay 0, with loops set back to 1.
bool CCAnimation::init() { return initWithSpriteFrames(nullptr, 0); }

bool CCAnimation::initWithSpriteFrames(CCArray* frames, float delay) {
  // Loops go back to 1, but restoreOriginalFrame_ keeps its current value.
  loops_ = 1;
  delayPerUnit_ = delay;
  totalDelayUnits_ = 0;
  // Always a fresh array, so calling init again drops the earlier entries; the capacity follows
  // the input count.
  frames_ = CCArray::arrayWithCapacity(frames ? frames->count() : 0);
  if (frames) {
    // Each object is cast to CCSpriteFrame without a check, so the array must hold only sprite
    // frames. For example, 3 frames with delay 0.1 give 3 units and a 0.3 s pass.
    for (platform::Object* object : *frames) addSpriteFrame(static_cast<CCSpriteFrame*>(object));
  }
  return true;
}

bool CCAnimation::initWithAnimationFrames(CCArray* frames, float delayPerUnit, unsigned loops) {
  delayPerUnit_ = delayPerUnit;
  loops_ = loops;
  totalDelayUnits_ = 0;
  // A null array becomes an empty one, so the sum below always has an array to walk.
  frames_ = frames ? CCArray::arrayWithArray(frames) : CCArray::array();
  // Example: entries of 1, 2 and 0.5 units give 3.5; with delayPerUnit 0.1 one pass lasts 0.35 s.
  for (platform::Object* object : *frames_) totalDelayUnits_ += static_cast<CCAnimationFrame*>(object)->delayUnits();
  return true;
}

void CCAnimation::addSpriteFrame(CCSpriteFrame* frame) {
  auto entry = platform::makeObject<CCAnimationFrame>();
  // An empty Value as user info means this entry posts nothing.
  entry->initWithSpriteFrame(frame, 1, platform::Value());
  frames_->addObject(entry.get());
  totalDelayUnits_ += 1;
}

void CCAnimation::addSpriteFrameWithFilename(const std::string& filename) {
  // If the image fails to load, the texture is null and the rectangle below stays CGRectZero.
  platform::Ptr<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(filename);
  CGRect rect = CGRectZero;
  // Origin zero plus the texture's content size covers the whole image.
  if (texture) rect.size = texture->contentSize();
  addSpriteFrame(CCSpriteFrame::frameWithTexture(texture.get(), rect).get());
}

void CCAnimation::addSpriteFrameWithTexture(CCTexture2D* texture, CGRect rect) {
  addSpriteFrame(CCSpriteFrame::frameWithTexture(texture, rect).get());
}

// totalDelayUnits_ is not recounted here, so duration() can disagree with the new array.
void CCAnimation::setFrames(CCArray* frames) { frames_ = frames; }

platform::Ptr<CCAnimation> CCAnimation::copy() const {
  // totalDelayUnits is recomputed from the shared entries rather than copied. The restore flag is
  // set separately because that init leaves it alone.
  auto animation = animationWithAnimationFrames(frames_.get(), delayPerUnit_, loops_);
  animation->setRestoreOriginalFrame(restoreOriginalFrame_);
  return animation;
}

std::string CCAnimation::description() const {
  // frames_ can be null after setFrames(nullptr), hence the check; the counts are widened for %lu.
  return platform::format(
      "<%s = %p | frames=%lu, totalDelayUnits=%f, delayPerUnit=%f, loops=%lu>", classInfo()->name().c_str(),
      static_cast<const void*>(this), static_cast<unsigned long>(frames_ ? frames_->count() : 0),
      static_cast<double>(totalDelayUnits_), static_cast<double>(delayPerUnit_), static_cast<unsigned long>(loops_));
}
