// The flips read back half-way and at the quarters (the red scene goes, the
// green one comes), and the direction each orientation turns the cameras.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "CCCamera.h"
#include "CCDirector.h"
#include "CCTransitionFlip.h"
#include "TransitionTestSupport.h"

using platform::Ptr;
using testsupport::Rgba;

namespace {

class TransitionFlipTest : public testsupport::TransitionPictureFixture {
 protected:
  // Which way the eye of a scene's camera has moved from straight ahead, along
  // the direction in the x-y plane at `angleX` degrees from the x axis.
  static int eyeSide(CCScene* scene, float angleX) {
    float x, y, z;
    scene->camera()->eye(&x, &y, &z);
    const float radians = angleX * 3.1415927f / 180;
    const float side = x * cosf(radians) + y * sinf(radians);
    return side > 0 ? 1 : side < 0 ? -1 : 0;
  }
};

using Make = std::function<Ptr<CCTransitionScene>(CCScene*, CCTransitionOrientation)>;

template <class T>
Make maker() {
  return [](CCScene* s, CCTransitionOrientation o) -> Ptr<CCTransitionScene> {
    return T::transitionWithDuration(1, s, o);
  };
}

TEST_F(TransitionFlipTest, EachSceneTurnsEdgeOnSoNeitherIsFaceOnAtTheMiddle) {
  struct Case {
    const char* name;
    Make make;
    bool zoom;
  };
  const Case cases[] = {
      {"FlipX", maker<CCTransitionFlipX>(), false},
      {"FlipY", maker<CCTransitionFlipY>(), false},
      {"FlipAngular", maker<CCTransitionFlipAngular>(), false},
      {"ZoomFlipX", maker<CCTransitionZoomFlipX>(), true},
      {"ZoomFlipY", maker<CCTransitionZoomFlipY>(), true},
      {"ZoomFlipAngular", maker<CCTransitionZoomFlipAngular>(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restartFromRed();
    Ptr<CCTransitionScene> transition = c.make(green.get(), 1);
    EXPECT_TRUE(transition->isInSceneOnTop());
    start(transition.get());
    // A quarter: the outgoing scene half turned (and shrunk), the corners bare.
    advance(0.25);
    EXPECT_EQ(pointPixel(160, 240), kRed);
    EXPECT_EQ(pointPixel(5, 5), kNothing);
    EXPECT_EQ(pointPixel(315, 475), kNothing);
    EXPECT_FALSE(green->visible());
    EXPECT_EQ(green->scale(), c.zoom ? 0.5f : 1.0f);
    EXPECT_EQ(red->scale(), c.zoom ? 0.75f : 1.0f);
    // The middle: the outgoing scene is gone edge-on, the incoming one starts
    // edge-on.
    advance(0.25);
    EXPECT_EQ(pointPixel(150, 240), kNothing);
    EXPECT_EQ(pointPixel(170, 240), kNothing);
    // Three quarters: the incoming scene half turned in.
    advance(0.25);
    EXPECT_FALSE(red->visible());
    EXPECT_TRUE(green->visible());
    EXPECT_EQ(pointPixel(160, 240), kGreen);
    EXPECT_EQ(pointPixel(5, 5), kNothing);
    EXPECT_EQ(pointPixel(315, 475), kNothing);
    finishTransition(transition.get());
    EXPECT_EQ(pointPixel(5, 5), kGreen);
    EXPECT_EQ(pointPixel(315, 475), kGreen);
  }
}

TEST_F(TransitionFlipTest, TheOrientationChoosesTheDirectionOfTheTurn) {
  struct Case {
    const char* name;
    Make make;
    CCTransitionOrientation orientation;
    int outgoingSide;  // where the outgoing scene's eye goes; the incoming one comes from the other side
    float outAngleX, inAngleX;
  };
  const Case cases[] = {
      {"FlipX 1", maker<CCTransitionFlipX>(), 1, 1, 0, 0},
      {"FlipX 0", maker<CCTransitionFlipX>(), 0, -1, 0, 0},
      {"FlipX 2 as 0", maker<CCTransitionFlipX>(), 2, -1, 0, 0},
      {"FlipY 0", maker<CCTransitionFlipY>(), 0, 1, 90, 90},
      {"FlipY 1", maker<CCTransitionFlipY>(), 1, -1, 90, 90},
      {"FlipY 2 as 1", maker<CCTransitionFlipY>(), 2, -1, 90, 90},
      {"FlipAngular 1", maker<CCTransitionFlipAngular>(), 1, 1, 45, -45},
      {"FlipAngular 0", maker<CCTransitionFlipAngular>(), 0, -1, 45, -45},
      {"ZoomFlipX 1", maker<CCTransitionZoomFlipX>(), 1, 1, 0, 0},
      {"ZoomFlipY 1", maker<CCTransitionZoomFlipY>(), 1, -1, 90, 90},
      {"ZoomFlipAngular 0", maker<CCTransitionZoomFlipAngular>(), 0, -1, 45, -45},
      {"plain factory: 0",
       [](CCScene* s, CCTransitionOrientation) -> Ptr<CCTransitionScene> {
         return CCTransitionFlipX::transitionWithDuration(1, s);
       },
       1, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restartFromRed();
    Ptr<CCTransitionScene> transition = c.make(green.get(), c.orientation);
    start(transition.get());
    advance(0.25);
    EXPECT_EQ(eyeSide(red.get(), c.outAngleX), c.outgoingSide);
    advance(0.5);
    EXPECT_EQ(eyeSide(green.get(), c.inAngleX), -c.outgoingSide);
    finishTransition(transition.get());
    EXPECT_EQ(eyeSide(green.get(), c.inAngleX), 0) << "the camera is back at rest";
  }
}

}  // namespace
