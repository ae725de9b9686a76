#pragma once
// CCMotionStreak: a fading ribbon behind a moving point. The caller moves the
// streak with setPosition(); every frame the streak ages its recorded points,
// drops those that have faded out, records the new position once it has moved
// far enough, and draws all points as one textured triangle strip whose
// opacity falls from the newest point to the oldest. The node itself stays at
// (0, 0), so the recorded points are coordinates in the parent's space.

#include <cstdint>
#include <string>

#include "CCNode.h"
#include "CCProtocols.h"
#include "ccTypes.h"

class CCMotionStreak : public CCNode, public CCTextureProtocol, public CCRGBAProtocol {
 public:
  OBJECT_DECLARE_CLASS(CCMotionStreak)

  // fade: seconds a point lives (> 0); minSeg: the shortest segment recorded
  // (-1: width / 5); width in points. Null, with a log line, when the fade is
  // not positive or the point arrays cannot be had.
  static platform::Ptr<CCMotionStreak> streakWithFade(float fade, float minSeg, float width, ccColor3B color,
                                                      const std::string& textureFilename);
  static platform::Ptr<CCMotionStreak> streakWithFade(float fade, float minSeg, float width, ccColor3B color,
                                                      CCTexture2D* texture);

  CCMotionStreak();
  bool initWithFade(float fade, float minSeg, float width, ccColor3B color, const std::string& textureFilename);
  bool initWithFade(float fade, float minSeg, float width, ccColor3B color, CCTexture2D* texture);

  // Records the point to follow; the node's own position stays (0, 0).
  void setPosition(CGPoint position) override;
  // Colours every recorded point (red, green, blue; not alpha) and later ones.
  void tintWithColor(ccColor3B color);
  // Forgets every point.
  void reset();
  void update(ccTime dt) override;
  void draw() override;

  // CCRGBAProtocol: the colour of points recorded from now on; opacity asserts.
  void setColor(ccColor3B color) override { color_ = color; }
  ccColor3B color() const override { return color_; }
  uint8_t opacity() const override;
  void setOpacity(uint8_t opacity) override;

  // CCTextureProtocol.
  CCTexture2D* texture() const override { return texture_.get(); }
  void setTexture(CCTexture2D* texture) override;
  ccBlendFunc blendFunc() const override { return blendFunc_; }
  void setBlendFunc(ccBlendFunc blendFunc) override { blendFunc_ = blendFunc; }

  bool isFastMode() const { return fastMode_; }
  void setFastMode(bool fastMode) { fastMode_ = fastMode; }

  // Inspection.
  unsigned maxPoints() const { return maxPoints_; }
  unsigned numberOfPoints() const { return nuPoints_; }
  float minSegSquared() const { return minSeg_; }
  const CGPoint* pointVertexes() const { return pointVertexes_; }
  const float* pointState() const { return pointState_; }
  const ccVertex2F* vertices() const { return vertices_; }
  const uint8_t* colorPointer() const { return colorPointer_; }
  const ccTex2F* texCoords() const { return texCoords_; }

 protected:
  ~CCMotionStreak() override;

 private:
  void freeArrays();

  platform::Ptr<CCTexture2D> texture_;
  CGPoint positionR_;
  ccColor3B color_;
  ccBlendFunc blendFunc_{0x0302 /* GL_SRC_ALPHA */, 0x0303 /* GL_ONE_MINUS_SRC_ALPHA */};
  float stroke_ = 0;
  float fadeDelta_ = 0;
  float minSeg_ = 0;
  unsigned maxPoints_ = 0;
  unsigned nuPoints_ = 0;
  unsigned previousNuPoints_ = 0;
  CGPoint* pointVertexes_ = nullptr;
  float* pointState_ = nullptr;
  ccVertex2F* vertices_ = nullptr;
  uint8_t* colorPointer_ = nullptr;
  ccTex2F* texCoords_ = nullptr;
  bool fastMode_ = true;
  bool startingPositionInitialized_ = false;
};
