#pragma once
// Layers: the full-window nodes that screens are built on.
//
// CCLayer adds to CCNode the switches that make it receive touches (through
// the director's touch dispatcher) and accelerometer samples (through the
// shared accelerometer) while it is in a running scene. Touch delivery starts
// when the layer enters, accelerometer delivery when the transition into its
// scene has finished; both stop when it exits.
//
// CCLayerColor draws one colour over its content size, CCLayerGradient runs
// its four corner colours from a start to an end colour along a vector, and
// CCLayerMultiplex shows one of several layers at a time.

#include <initializer_list>
#include <vector>

#include "CCNode.h"
#include "CCProtocols.h"
#include "Platforms/CCTouchDelegateProtocol.h"
#include "platform/Accelerometer.h"

class CCLayer : public CCNode,
                public CCStandardTouchDelegate,
                public CCTargetedTouchDelegate,
                public platform::AccelerometerDelegate {
 public:
  OBJECT_DECLARE_CLASS(CCLayer)

  static platform::Ptr<CCLayer> node();

  // The window's size, anchored at its centre but placed by its lower-left
  // corner; touch and accelerometer off.
  bool init() override;

  // Registers the layer as a standard touch delegate at priority 0. A layer
  // that wants one touch at a time registers as a targeted delegate instead.
  virtual void registerWithTouchDispatcher();

  virtual bool isTouchEnabled() const { return isTouchEnabled_; }
  // Acts at once only while running; otherwise the next enter registers.
  virtual void setIsTouchEnabled(bool enabled);
  virtual bool isAccelerometerEnabled() const { return isAccelerometerEnabled_; }
  virtual void setIsAccelerometerEnabled(bool enabled);

  void onEnter() override;
  void onEnterTransitionDidFinish() override;
  void onExit() override;

  // Reaching this is a programming error: a layer that registers as a
  // targeted delegate overrides it.
  bool ccTouchBegan(platform::Touch* touch, const platform::TouchEvent& event) override;

 protected:
  ~CCLayer() override = default;
  // The dispatcher of the shared director, or null when it has none.
  static class CCTouchDispatcher* touchDispatcher();

  bool isTouchEnabled_ = false;
  bool isAccelerometerEnabled_ = false;
};

// A rectangle of one colour and opacity over the layer's content size.
class CCLayerColor : public CCLayer, public CCRGBAProtocol, public CCBlendProtocol {
 public:
  OBJECT_DECLARE_CLASS(CCLayerColor)

  static platform::Ptr<CCLayerColor> node();
  static platform::Ptr<CCLayerColor> layerWithColor(ccColor4B color, float width, float height);
  static platform::Ptr<CCLayerColor> layerWithColor(ccColor4B color);

  // Transparent black, the window's size.
  bool init() override;
  // The window's size.
  virtual bool initWithColor(ccColor4B color);
  // Width and height in points.
  virtual bool initWithColor(ccColor4B color, float width, float height);

  ccColor3B color() const override { return color_; }
  void setColor(ccColor3B color) override;
  uint8_t opacity() const override { return opacity_; }
  void setOpacity(uint8_t opacity) override;
  ccBlendFunc blendFunc() const override { return blendFunc_; }
  void setBlendFunc(ccBlendFunc blendFunc) override { blendFunc_ = blendFunc; }

  void setContentSize(CGSize size) override;
  void changeWidth(float width, float height);
  // Keeps the height.
  void changeWidth(float width);
  // Keeps the width.
  void changeHeight(float height);

  // Recomputes the corner colours from the colour and opacity.
  virtual void updateColor();
  void draw() override;

  // The corners in triangle-strip order: bottom-left, bottom-right, top-left,
  // top-right.
  const ccVertex2F* squareVertices() const { return squareVertices_; }
  const ccColor4F* squareColors() const { return squareColors_; }

 protected:
  ~CCLayerColor() override = default;

  uint8_t opacity_ = 0;
  ccColor3B color_;
  ccVertex2F squareVertices_[4];
  ccColor4F squareColors_[4];
  ccBlendFunc blendFunc_;
};

// A colour layer whose corners run from the start colour (the layer colour)
// to the end colour along a direction vector.
class CCLayerGradient : public CCLayerColor {
 public:
  OBJECT_DECLARE_CLASS(CCLayerGradient)

  static platform::Ptr<CCLayerGradient> node();
  static platform::Ptr<CCLayerGradient> layerWithColor(ccColor4B start, ccColor4B end);
  static platform::Ptr<CCLayerGradient> layerWithColor(ccColor4B start, ccColor4B end, CGPoint vector);

  // Opaque black to opaque black, top to bottom.
  bool init() override;
  // Along (0, -1): the start colour at the top, the end colour at the bottom.
  virtual bool initWithColor(ccColor4B start, ccColor4B end);
  virtual bool initWithColor(ccColor4B start, ccColor4B end, CGPoint vector);
  using CCLayerColor::initWithColor;

  ccColor3B startColor() const { return color_; }
  void setStartColor(ccColor3B color) { setColor(color); }
  ccColor3B endColor() const { return endColor_; }
  void setEndColor(ccColor3B color);
  uint8_t startOpacity() const { return startOpacity_; }
  void setStartOpacity(uint8_t opacity);
  uint8_t endOpacity() const { return endOpacity_; }
  void setEndOpacity(uint8_t opacity);
  CGPoint vector() const { return vector_; }
  void setVector(CGPoint vector);
  // Stretches the interpolation so that the corners reach the pure colours.
  bool compressedInterpolation() const { return compressedInterpolation_; }
  void setCompressedInterpolation(bool compressed);

  void updateColor() override;

 protected:
  ~CCLayerGradient() override = default;

  ccColor3B endColor_;
  uint8_t startOpacity_ = 255;
  uint8_t endOpacity_ = 255;
  CGPoint vector_ = CGPoint{0, -1};
  bool compressedInterpolation_ = true;
};

// Holds several layers of which exactly one is its child at a time.
class CCLayerMultiplex : public CCLayer {
 public:
  OBJECT_DECLARE_CLASS(CCLayerMultiplex)

  // The first layer must be given; a null entry ends the list.
  static platform::Ptr<CCLayerMultiplex> layerWithLayers(std::initializer_list<CCLayer*> layers);
  virtual bool initWithLayers(const std::vector<CCLayer*>& layers);

  // Shows layer n; the current one leaves with cleanup and stays held.
  void switchTo(unsigned n);
  // Shows layer n; the current one leaves with cleanup and is let go, so its
  // index must not be switched to again.
  void switchToAndReleaseMe(unsigned n);

  unsigned enabledLayer() const { return enabledLayer_; }
  size_t layerCount() const { return layers_.size(); }
  // Null for a slot that was let go.
  CCLayer* layerAtIndex(unsigned n) const { return n < layers_.size() ? layers_[n].get() : nullptr; }

 protected:
  ~CCLayerMultiplex() override = default;

  unsigned enabledLayer_ = 0;
  std::vector<platform::Ptr<CCLayer>> layers_;
};
