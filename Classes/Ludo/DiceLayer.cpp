/*
 * Keeps one die layer for the whole process, built lazily by instance(), which each screen joins
 * with attachToScene: that call stores the config, clears the old dice, adds new die sprites and
 * builds the face frames and one roll animation per seat from the stored points and play time, so
 * it must come before playerDice or any roll. playerDice puts die 0 blinking at the current seat.
 * A touch in that seat's area, or a direct startRoll, stores the value, runs the roll and sound,
 * then calls back by name to show the face and report it. curPlayerIndex_, canClick_, isDiceRoll_
 * and dicePointArray_ carry a turn between these calls.
 */
#include "DiceLayer.h"

#include <cmath>

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCAnimation.h"
#include "CCSprite.h"
#include "CCSpriteFrame.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "GameSound.h"
#include "LudoPlayerController.h"
#include "Platforms/CCTouchDispatcher.h"
#include "Support/CCArray.h"
#include "Support/CGPointExtension.h"
#include "platform/Log.h"
#include "platform/Random.h"

// Callbacks are found by their string names: startRoll checks the name with respondsToSelector and
// returns without rolling when it is not registered here, and "diceRoll" is run by name inside
// every roll.
OBJECT_DEFINE_CLASS(DiceLayer, CCLayer, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::Callback, "singleRollDone:", &DiceLayer::singleRollDone);
  c.addMethod(platform::Purpose::Callback, "allRollDone:", &DiceLayer::allRollDone);
  c.addMethod(platform::Purpose::Callback, "diceRoll", &DiceLayer::diceRoll);
})

namespace {

// Blinking at a seat: shown for this long, then hidden for the pause.
constexpr float kBlinkShown = 2.0f;
constexpr float kBlinkHidden = 0.5f;
// The die waiting at a seat is drawn this much larger.
constexpr float kWaitingScale = 1.4f;
// The touch area runs from this part of the way from the resting place to the
// seat's place, and is this part of that way long.
constexpr float kTouchAreaStart = 0.6f;
constexpr float kTouchAreaLength = 0.9f;
// Picture numbers: the faces follow the roll frames; each seat's roll frames
// are numbered in a block of this many.
constexpr int kFirstFacePicture = DiceLayer::kRollFrameCount;
// 15 roll frames plus 6 faces make one block of 21, so picture n = j + 21 * seat, and n % 21 of 15
// or more is a face.
constexpr int kSeatPictureBlock = 21;

// A function-local static, so the shared Ptr exists from first use.
platform::Ptr<DiceLayer>& sharedLayer() {
  static platform::Ptr<DiceLayer> shared;
  return shared;
}

DiceLayer::ThrowSource& throwSource() {
  static DiceLayer::ThrowSource source;
  return source;
}

// The number fills the %02d of kImageFormat (3 gives "...dice03.png"); the turn controller turns
// that into a full path.
std::string picturePath(int picture) {
  return LudoPlayerController::instance()->getImagePath(platform::format(DiceLayer::kImageFormat, picture));
}

}  // namespace

// ---------------------------------------------------------------------------
// The shared layer

DiceLayer* DiceLayer::instance() {
  auto& shared = sharedLayer();
  if (!shared) {
    shared = platform::makeObject<DiceLayer>();
    // A failed init leaves no layer: this call returns null and the next call tries again.
    if (!shared->init()) shared.reset();
  }
  return shared.get();
}

void DiceLayer::purgeSharedDiceLayer() {
  auto& shared = sharedLayer();
  if (!shared) return;
  // Out of its screen and without dice before the last reference goes.
  shared->cleanupRoll();
  shared.reset();
}

void DiceLayer::setThrowSource(ThrowSource source) { throwSource() = std::move(source); }

int DiceLayer::randomThrow() {
  if (throwSource()) {
    int value = throwSource()();
    // A scripted value outside 1 to 6 is logged and replaced by a random throw.
    if (value >= 1 && value <= kFaceCount) return value;
    platform::logLine(platform::format("DiceLayer: scripted throw %d is not a face; a random one is used", value));
  }
  // The remainder 0 to 5 plus one gives 1 to 6.
  return static_cast<int>(platform::arc4random() % kFaceCount) + 1;
}

// ---------------------------------------------------------------------------
// Attaching

void DiceLayer::attachToScene(const DiceAttachConfig& config) {
  // A layer cannot become its own child.
  if (!config.scene || config.scene == this) return;
  if (config.diceCount < 1 || config.diceCount > kMaxDice) {
    platform::logLine(platform::format("playConfig.diceCount = %d, 无效", config.diceCount));
    return;
  }
  // Stored first: addDiceSprites reads diceCount, and the frames read dicePoint and playTime.
  attachConfig_ = config;
  // Leaves any earlier screen and drops the old dice, so attaching again does not stack sprites.
  cleanupRoll();
  addDiceSprites();
  config.scene->addChild(this, config.zOrder, 0);
  setPosition(config.point);
  LudoPlayerController::instance()->updateRoot();
  initDiceSpriteFrame();
  initAnimeSpriteFrame();
}

void DiceLayer::addDiceSprites() {
  for (int i = 0; i < attachConfig_.diceCount; ++i) {
    // Each die starts without a frame at the layer's origin, the resting place; tags run 29 to 32.
    platform::Ptr<CCSprite> dice = CCSprite::node();
    dice->setPosition(CGPointZero);
    addChild(dice.get(), 0, kDiceTagBase + i);
  }
}

platform::Ptr<CCSpriteFrame> DiceLayer::getSpriteFrame(const std::string& path, int n) const {
  platform::Ptr<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(path);
  // No texture, no frame: the roll builder skips null frames and setDiceSprite leaves the die
  // unchanged.
  if (!texture) return nullptr;
  CGSize size = texture->contentSize();
  int seat = n / kSeatPictureBlock;
  int frame = n % kSeatPictureBlock;
  // Faces, and numbers whose block is past seat 3, get the whole picture as their frame.
  if (frame >= kFirstFacePicture || !seatIsValid(seat))
    return CCSpriteFrame::frameWithTexture(texture.get(), CGRectMake(0, 0, size.width, size.height));
  // A frame larger than the picture, placed so that the picture is drawn
  // away from the sprite's centre by the seat's offset, scaled down as the
  // frames go on: the die travels from the seat to the resting place. The
  // frame grows by the span between the opposite seats 0 and 2, whichever
  // side of each other a layout puts them.
  const auto& points = attachConfig_.dicePoint;
  float width = std::fabs(points[0].x - points[2].x);
  float height = std::fabs(points[2].y - points[0].y);
  // Example: points 0, 2, 4 at (100,100), (300,300), (200,200), seat 0, frame 0: width and height
  // 200, remaining 1, fx 100, fy -100, a rect at (0,-200) sized picture plus 200 each way; at
  // frame 14 remaining is 1/15 and the offset nearly vanishes. Note the x and y differences are
  // taken in opposite orders.
  float remaining = float(kRollFrameCount - frame) / float(kRollFrameCount);
  float fx = (points[4].x - points[seat].x) * remaining;
  float fy = (points[seat].y - points[4].y) * remaining;
  return CCSpriteFrame::frameWithTexture(
      texture.get(), CGRectMake(fx - width / 2, fy - height / 2, size.width + width, size.height + height));
}

void DiceLayer::initDiceSpriteFrame() {
  // Face value v lands at index v - 1 and uses picture 14 + v.
  for (int face = 0; face < kFaceCount; ++face)
    diceSpriteFrame_[size_t(face)] = getSpriteFrame(picturePath(kFirstFacePicture + face), kFirstFacePicture + face);
}

void DiceLayer::initAnimeSpriteFrame() {
  // Each frame gets an equal share, so 15 frames fill playTime: 1.5 s gives 0.1 s a frame.
  float delay = static_cast<float>(attachConfig_.playTime / kRollFrameCount);
  for (int seat = 0; seat < kSeatCount; ++seat) {
    auto& frames = animeSpriteFrame_[size_t(seat)];
    platform::Ptr<CCArray> shown = CCArray::arrayWithCapacity(kRollFrameCount);
    for (int j = 0; j < kRollFrameCount; ++j) {
      // Every seat uses the same picture j; only the frame geometry differs, through the number j
      // + 21 * seat.
      frames[size_t(j)] = getSpriteFrame(picturePath(j), j + kSeatPictureBlock * seat);
      // A missing picture is left out, so the roll has fewer frames and, at the same delay, ends
      // sooner.
      if (frames[size_t(j)]) shown->addObject(frames[size_t(j)].get());
    }
    // Without its pictures a seat's roll still takes its time and reports.
    rollAnimation_[size_t(seat)] = nullptr;
    if (shown->count() == 0) continue;
    rollAnimation_[size_t(seat)] = CCAnimation::animationWithSpriteFrames(shown.get(), delay);
    // The sprite keeps the last roll frame until the face is set.
    rollAnimation_[size_t(seat)]->setRestoreOriginalFrame(false);
  }
}

// ---------------------------------------------------------------------------
// Turns and rolls

CGPoint DiceLayer::seatOffset(int seat) const {
  // Dice sit relative to the layer, whose origin is the resting place: seat (100,100) and rest
  // (200,200) give (-100,-100).
  return ccpSub(attachConfig_.dicePoint[size_t(seat)], attachConfig_.dicePoint[4]);
}

// Null when no child has that tag or it is not a sprite.
CCSprite* DiceLayer::diceSprite(int index) { return dynamic_cast<CCSprite*>(getChildByTag(kDiceTagBase + index)); }

void DiceLayer::playerDice() {
  LudoPlayerController* controller = LudoPlayerController::instance();
  curPlayerIndex_ = controller->curPlayerIndex();
  isDiceRoll_ = false;
  // Only a person on this device throws by touch; the computer's and a
  // peer's throws come from elsewhere, whatever the die took before.
  canClick_ = controller->curPlayerType() == kLudoPlayerPerson;
  CCSprite* dice = diceSprite(0);
  // With a seat outside 0 to 3 the flags are still set but the die is not moved.
  if (!dice || !seatIsValid(curPlayerIndex_)) return;
  // Stops the earlier blink or roll before a new blink starts, so two never run together.
  dice->stopAllActions();
  dice->setVisible(true);
  dice->setPosition(seatOffset(curPlayerIndex_));
  dice->setScale(kWaitingScale);
  // One cycle is 2.5 s: 2 s shown, 0.5 s hidden, repeated until stopped.
  platform::Ptr<CCFiniteTimeAction> blink =
      CCSequence::actions({CCDelayTime::actionWithDuration(kBlinkShown), CCHide::action(),
                           CCDelayTime::actionWithDuration(kBlinkHidden), CCShow::action()});
  dice->runAction(CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(blink.get())).get());
}

void DiceLayer::startRoll(int value, int index) { startRoll(value, index, 0, "singleRollDone:"); }

void DiceLayer::startRoll(int value, int index, float delay, const std::string& method) {
  // A value of 0 asks for a random throw.
  if (index < 0 || index >= attachConfig_.diceCount || value < 0 || value > kFaceCount) return;
  if (!method.empty() && !respondsToSelector(method, platform::Purpose::Callback)) return;
  CCSprite* dice = diceSprite(index);
  if (!dice) return;
  // Stops die 0's blink or roll and shows it, whatever the index.
  cleanupLink();
  // Stored before the roll starts: the end callback reads the value from dicePointArray_, and 0 is
  // drawn here.
  setDicePoint(value, index);

  platform::Ptr<CCFiniteTimeAction> roll;
  // The roll follows the current seat, not the die index.
  CCAnimation* animation = seatIsValid(curPlayerIndex_) ? rollAnimation_[size_t(curPlayerIndex_)].get() : nullptr;
  if (animation)
    roll = CCAnimate::actionWithAnimation(animation);
  else
    roll = CCDelayTime::actionWithDuration(static_cast<ccTime>(attachConfig_.playTime));
  std::vector<platform::Ptr<CCFiniteTimeAction>> steps{
      CCDelayTime::actionWithDuration(delay), CCSpawn::actions({roll, CCCallFunc::actionWithTarget(this, "diceRoll")})};
  // CCCallFuncN passes the die sprite, whose tag tells singleRollDone which die ended.
  if (!method.empty()) steps.push_back(CCCallFuncN::actionWithTarget(this, method));
  dice->runAction(CCSequence::actionWithArray(steps).get());
  // The sound plays at once, before any delay.
  GameSound::instance()->playSoundByType(GameSound::kRollLudo);
}

void DiceLayer::startRoll(const std::vector<int>& values, int count) {
  if (count != attachConfig_.diceCount) return;
  for (int i = 0; i < count; ++i) {
    // A missing value becomes 0, a random throw.
    int value = size_t(i) < values.size() ? values[size_t(i)] : 0;
    // Only the last die calls back: all start together with the same roll, and allRollDone shows
    // every face but reports nothing to the turn controller.
    startRoll(value, i, 0, i == count - 1 ? "allRollDone:" : "");
  }
}

void DiceLayer::singleRollDone(CCNode* dice) {
  if (!dice) return;
  // Tag 29 is die 0.
  int index = dice->tag() - kDiceTagBase;
  if (index < 0 || index >= kMaxDice) return;
  int value = dicePointArray_[size_t(index)];
  setDiceSprite(dynamic_cast<CCSprite*>(dice), value);
  LudoPlayerController::instance()->onUserDicePoint(value);
}

void DiceLayer::allRollDone(CCNode*) {
  for (int i = 0; i < attachConfig_.diceCount; ++i) setDiceSprite(diceSprite(i), dicePointArray_[size_t(i)]);
}

// ---------------------------------------------------------------------------
// Faces

void DiceLayer::setDicePoint(int value) {
  // Unlike the two-argument form, 0 is refused here.
  if (value < 1 || value > kFaceCount) return;
  CCSprite* dice = diceSprite(0);
  if (!dice) return;
  cleanupLink();
  setDicePoint(value, 0);
  dice->setPosition(CGPointZero);
  setDiceSprite(dice, value);
}

void DiceLayer::setDicePoint(int value, int index) {
  if (index < 0 || index >= kMaxDice || value < 0 || value > kFaceCount) return;
  dicePointArray_[size_t(index)] = value == 0 ? randomThrow() : value;
}

int DiceLayer::dicePoint(int index) const {
  return index >= 0 && index < kMaxDice ? dicePointArray_[size_t(index)] : 0;
}

CCSpriteFrame* DiceLayer::faceFrame(int value) const {
  return value >= 1 && value <= kFaceCount ? diceSpriteFrame_[size_t(value - 1)].get() : nullptr;
}

CCSpriteFrame* DiceLayer::rollFrame(int seat, int frame) const {
  if (!seatIsValid(seat) || frame < 0 || frame >= kRollFrameCount) return nullptr;
  return animeSpriteFrame_[size_t(seat)][size_t(frame)].get();
}

void DiceLayer::setDiceSprite(CCSprite* dice, int value) {
  CCSpriteFrame* frame = faceFrame(value);
  if (dice && frame) dice->setDisplayFrame(frame);
}

void DiceLayer::randomDisplayDice() {
  // Random faces shown here are not stored in dicePointArray_.
  if (!parent()) return;
  for (int i = 0; i < attachConfig_.diceCount; ++i) setDiceSprite(diceSprite(i), randomThrow());
}

// ---------------------------------------------------------------------------
// Small steps

void DiceLayer::diceRoll() {
  CCSprite* dice = diceSprite(0);
  if (!dice) return;
  dice->setPosition(CGPointZero);
  dice->setScale(1.0f);
}

void DiceLayer::cleanupLink() {
  CCSprite* dice = diceSprite(0);
  if (!dice) return;
  // A blink may have left the die hidden or faded; both are undone after its actions stop.
  dice->setOpacity(255);
  dice->stopAllActions();
  dice->setVisible(true);
}

void DiceLayer::cleanupRoll() {
  // Held while it leaves: its screen may hold the only other reference.
  platform::Ptr<DiceLayer> keepAlive(this);
  // Cleanup also stops the layer's scheduled actions.
  removeFromParentAndCleanup(true);
  for (int i = 0; i < kMaxDice; ++i) {
    if (CCNode* dice = getChildByTag(kDiceTagBase + i)) removeChild(dice, true);
  }
}

void DiceLayer::initData() {
  canClick_ = false;
  isDiceRoll_ = false;
  // The current seat's type decides, as in playerDice.
  canClick_ = LudoPlayerController::instance()->curPlayerType() == kLudoPlayerPerson;
}

// ---------------------------------------------------------------------------
// Touches

bool DiceLayer::containsTouchLocation(const platform::Touch* touch) {
  if (!touch || !seatIsValid(curPlayerIndex_)) return false;
  CGPoint offset = seatOffset(curPlayerIndex_);
  CGPoint origin = ccpMult(offset, kTouchAreaStart);
  // Example: offset (-200,100) gives origin (-120,60) and size (-180,90), so x from -300 to -120
  // and y from 60 to 150: from 0.6 to 1.5 times the offset.
  CGPoint size = ccpMult(offset, kTouchAreaLength);
  // A negative width or height spans towards smaller coordinates.
  CGRect area = CGRectMake(origin.x, origin.y, size.x, size.y);
  return CGRectContainsPoint(area, convertTouchToNodeSpace(touch));
}

bool DiceLayer::ccTouchBegan(platform::Touch* touch, const platform::TouchEvent&) {
  // Flags change before the roll so a second touch during it is refused; only playerDice or
  // initData open the die again.
  if (!canClick_ || isDiceRoll_ || !containsTouchLocation(touch)) return false;
  isDiceRoll_ = true;
  canClick_ = false;
  startRoll(0, 0);
  return true;
}

void DiceLayer::onEnter() {
  // Priority 0 without swallowing: other targeted delegates still see the touch.
  if (CCTouchDispatcher* dispatcher = touchDispatcher()) dispatcher->addTargetedDelegate(this, 0, false);
  CCLayer::onEnter();
}

void DiceLayer::onExit() {
  CCLayer::onExit();
  if (CCTouchDispatcher* dispatcher = touchDispatcher()) dispatcher->removeDelegate(this);
  // Textures the left screen no longer uses may be freed.
  CCTextureCache::sharedTextureCache()->removeUnusedTextures();
}
