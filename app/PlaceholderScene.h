#pragma once
// The placeholder's scene: a full-window colour and a white square under the
// finger. A touch that begins moves to the next colour of the palette.

#include "CCNode.h"
#include "CCScene.h"
#include "Platforms/CCTouchDelegateProtocol.h"

// A rectangle of its content size in one opaque colour.
class ColorRectNode : public CCNode {
 public:
  OBJECT_DECLARE_CLASS(ColorRectNode)

  static platform::Ptr<ColorRectNode> rect(CGSize size, ccColor4F color);
  bool init() override;
  void setColor(ccColor4F color) { color_ = color; }
  ccColor4F color() const { return color_; }
  void draw() override;

 private:
  ccColor4F color_{1, 1, 1, 1};
};

class PlaceholderScene : public CCScene, public CCTargetedTouchDelegate {
 public:
  OBJECT_DECLARE_CLASS(PlaceholderScene)

  // The colours in turn: the first at launch, the next after every touch.
  static constexpr ccColor4F kPalette[] = {
      {1.0f, 0.5f, 0.0f, 1.0f}, {0.0f, 0.5f, 1.0f, 1.0f}, {0.0f, 0.75f, 0.25f, 1.0f}};
  // Side of the square drawn under a finger, in points.
  static constexpr float kMarkSize = 40.0f;

  static platform::Ptr<PlaceholderScene> scene();
  bool init() override;
  void onEnter() override;
  void onExit() override;

  bool ccTouchBegan(platform::Touch* touch, const platform::TouchEvent& event) override;
  void ccTouchMoved(platform::Touch* touch, const platform::TouchEvent& event) override;
  void ccTouchEnded(platform::Touch* touch, const platform::TouchEvent& event) override;
  void ccTouchCancelled(platform::Touch* touch, const platform::TouchEvent& event) override;

 private:
  void moveMark(platform::Touch* touch);

  platform::Ptr<ColorRectNode> background_;
  platform::Ptr<ColorRectNode> mark_;
  size_t colorIndex_ = 0;
};
