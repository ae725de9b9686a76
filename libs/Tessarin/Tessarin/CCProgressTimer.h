#pragma once
// CCProgressTimer: shows a part of a sprite's image according to a percentage
// from 0 to 100, either as a clock-hand sweep around a midpoint starting at 12
// o'clock (radial) or as a rectangle that grows from the midpoint (bar). It
// reads the sprite's quad, colour, blend function and texture, builds its own
// small vertex list for the visible part and draws that; the sprite is not a
// child and is not drawn as a node.

#include <cstdint>

#include "CCNode.h"
#include "CCProtocols.h"
#include "ccTypes.h"

class CCSprite;

typedef int CCProgressTimerType;
enum : int {
  // A triangle fan around the midpoint, sweeping from 12 o'clock.
  kCCProgressTimerTypeRadial = 0,
  // A rectangle around the midpoint that grows with the percentage.
  kCCProgressTimerTypeBar = 1,
};

class CCProgressTimer : public CCNode, public CCRGBAProtocol {
 public:
  OBJECT_DECLARE_CLASS(CCProgressTimer)

  static platform::Ptr<CCProgressTimer> progressWithSprite(CCSprite* sprite);

  CCProgressTimer();
  bool init() override;
  bool initWithSprite(CCSprite* sprite);

  CCProgressTimerType type() const { return type_; }
  // Another type blanks the timer until the percentage changes.
  void setType(CCProgressTimerType type);
  float percentage() const { return percentage_; }
  // A new value is clamped into 0..100 and rebuilds the vertices; an equal one does nothing.
  void setPercentage(float percentage);
  CCSprite* sprite() const { return sprite_.get(); }
  // Another sprite: takes its content size and blanks the timer.
  void setSprite(CCSprite* sprite);
  CGPoint midpoint() const { return midpoint_; }
  // Clamped into the unit square.
  void setMidpoint(CGPoint midpoint);
  CGPoint barChangeRate() const { return barChangeRate_; }
  void setBarChangeRate(CGPoint rate) { barChangeRate_ = rate; }
  bool reverseDirection() const { return reverseDirection_; }
  void setReverseDirection(bool reverse);
  const ccV2F_C4B_T2F* vertexData() const { return vertexData_; }
  int vertexDataCount() const { return vertexDataCount_; }

  // CCRGBAProtocol: forwarded to the sprite.
  void setColor(ccColor3B color) override;
  ccColor3B color() const override;
  uint8_t opacity() const override;
  void setOpacity(uint8_t opacity) override;

  void draw() override;

  // A unit-square point (0,0 bottom-left) to the sprite's texture coordinates
  // and to a position in the timer's space.
  ccTex2F textureCoordFromAlphaPoint(CGPoint alpha) const;
  ccVertex2F vertexFromAlphaPoint(CGPoint alpha) const;
  // The corners of the unit square in sweep order; (0,0) for 4 and above.
  CGPoint boundaryTexCoord(unsigned index) const;

 protected:
  ~CCProgressTimer() override;

 private:
  void updateProgress();
  void updateRadial();
  void updateBar();
  void updateColor();
  void discardVertexData();
  // Allocates `count` records when there are none; false when memory runs out.
  bool allocateVertexData(int count);
  void setRecord(int index, CGPoint alpha);

  CCProgressTimerType type_ = kCCProgressTimerTypeRadial;
  float percentage_ = 0;
  platform::Ptr<CCSprite> sprite_;
  int vertexDataCount_ = 0;
  ccV2F_C4B_T2F* vertexData_ = nullptr;  // owned
  CGPoint midpoint_{0.5f, 0.5f};
  CGPoint barChangeRate_{1, 1};
  bool reverseDirection_ = false;
};
