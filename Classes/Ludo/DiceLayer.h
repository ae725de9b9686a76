#pragma once
// The die of the game screen: one layer for the whole process that each game
// screen attaches to itself. It waits blinking at the place of the seat whose
// turn it is; a person's touch (or the screen, for the computer) rolls it: the
// die travels from that seat's place to its resting place while the roll
// frames play and the roll sound sounds, then shows the thrown face and
// reports the value to the turn controller. It can hold one to four dice; the
// game uses one.
//
// Throws come from the platform's arc4random unless a test sets a source.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CCLayer.h"
#include "DiceAttachConfig.h"
#include "platform/Ptr.h"

class CCAnimation;
class CCSprite;
class CCSpriteFrame;

class DiceLayer : public CCLayer {
 public:
  OBJECT_DECLARE_CLASS(DiceLayer)

  static constexpr int kMaxDice = 4;
  static constexpr int kSeatCount = 4;
  static constexpr int kRollFrameCount = 15;
  static constexpr int kFaceCount = 6;
  // Die i is the layer's child with this tag plus i.
  static constexpr int kDiceTagBase = 29;
  static constexpr const char* kImageFormat = "/4-Game/dice/ludo-image-dice%02d.png";

  // The shared layer, created on first use.
  static DiceLayer* instance();
  // Takes the shared layer out of its screen and releases it; the next
  // instance() makes a new one (tests, whose GL context ends with the test).
  static void purgeSharedDiceLayer();

  // Where random throws come from: each call gives 1 to 6. Empty restores the
  // platform's arc4random.
  using ThrowSource = std::function<int()>;
  static void setThrowSource(ThrowSource source);

  // Puts the layer and its dice into config.scene, leaving any earlier
  // screen, and builds the face and roll frames. No scene, or a dice count
  // outside 1 to 4 (logged), changes nothing.
  void attachToScene(const DiceAttachConfig& config);
  // Hands die 0 to the turn controller's current seat: it blinks at that
  // seat's place, and takes a touch only when the seat is a person.
  void playerDice();

  // Rolls die `index` to `value` (0: a random throw), then shows the face and
  // reports it to the turn controller.
  void startRoll(int value, int index);
  // The general roll: after `delay` seconds the die rolls; at the end the
  // callback method `method` of the layer (none when empty) gets the die.
  // Nothing happens for an index outside the dice, a value outside 0 to 6 or
  // a method the layer does not have.
  void startRoll(int value, int index, float delay, const std::string& method);
  // Rolls every die at once, die i to values[i] (random when values is
  // empty); nothing unless count is the number of dice.
  void startRoll(const std::vector<int>& values, int count);
  // End steps of a roll: show the die's face and report it; show every face.
  void singleRollDone(CCNode* dice);
  void allRollDone(CCNode* sender);

  // Shows `value` (1 to 6) on die 0 at the resting place, without a roll.
  void setDicePoint(int value);
  // Stores a die's value; 0 draws a random throw, other values outside 0 to
  // 6 are ignored.
  void setDicePoint(int value, int index);
  int dicePoint(int index) const;
  // Shows the face of `value` (1 to 6) on the sprite.
  void setDiceSprite(CCSprite* dice, int value);
  // Every die shows a random face, while the layer is in a screen.
  void randomDisplayDice();

  // Die 0 back to the resting place at scale 1 (the first instant of a roll).
  void diceRoll();
  // Die 0 stops blinking and is shown.
  void cleanupLink();
  // Leaves the screen and removes the dice.
  void cleanupRoll();
  // Nothing rolling; the die takes a touch when the current seat is a person.
  void initData();

  // Whether a touch falls on the die waiting at the current seat.
  bool containsTouchLocation(const platform::Touch* touch);

  bool canClick() const { return canClick_; }
  void setCanClick(bool canClick) { canClick_ = canClick; }
  bool isDiceRoll() const { return isDiceRoll_; }
  int curPlayerIndex() const { return curPlayerIndex_; }
  void setCurPlayerIndex(int seat) { curPlayerIndex_ = seat; }
  const DiceAttachConfig& attachConfig() const { return attachConfig_; }
  // The face frame of a value 1 to 6, or null.
  CCSpriteFrame* faceFrame(int value) const;
  // Roll frame j (0 to 14) of a seat, or null.
  CCSpriteFrame* rollFrame(int seat, int frame) const;
  CCSprite* diceSprite(int index);

  bool ccTouchBegan(platform::Touch* touch, const platform::TouchEvent& event) override;
  void ccTouchEnded(platform::Touch*, const platform::TouchEvent&) override {}
  void onEnter() override;
  void onExit() override;

 protected:
  ~DiceLayer() override = default;

 private:
  // The frame of picture n of the dice pictures: 15 to 20 are the faces,
  // j + 21s (j below 15) roll frame j of seat s.
  platform::Ptr<CCSpriteFrame> getSpriteFrame(const std::string& path, int n) const;
  void initDiceSpriteFrame();
  void initAnimeSpriteFrame();
  void addDiceSprites();
  static int randomThrow();
  bool seatIsValid(int seat) const { return seat >= 0 && seat < kSeatCount; }
  CGPoint seatOffset(int seat) const;

  // Null Ptrs by default construction, not `{}`: with braces clang wants the
  // element types complete in every file that includes this header.
  std::array<platform::Ptr<CCSpriteFrame>, kFaceCount> diceSpriteFrame_;
  std::array<std::array<platform::Ptr<CCSpriteFrame>, kRollFrameCount>, kSeatCount> animeSpriteFrame_;
  // Each seat's roll, built with its frames so that a roll makes no frames.
  std::array<platform::Ptr<CCAnimation>, kSeatCount> rollAnimation_;
  DiceAttachConfig attachConfig_;
  std::array<int32_t, kMaxDice> dicePointArray_{};
  bool canClick_ = false;
  bool isDiceRoll_ = false;
  int32_t curPlayerIndex_ = 0;
};
