// The progress transitions at half time, read back as pixels: the outgoing
// scene draws red on the left half of the window only, so its photograph is
// opaque black on the right; the incoming scene is green.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "CCDirector.h"
#include "CCLayer.h"
#include "CCScene.h"
#include "CCTransitionProgress.h"
#include "Platforms/CCDirectorIOS.h"
#include "support/DirectorTestFixture.h"

using platform::Ptr;
using testsupport::Rgba;

namespace {

const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlack{0, 0, 0, 255};

class TransitionProgressTest : public testsupport::DirectorTestFixture {
 protected:
  // The layer is `width` points wide and the full 480 high, so a width of 160 colours only the
  // left half of the 320-point window.
  static Ptr<CCScene> sceneWith(ccColor4B color, float width) {
    Ptr<CCScene> scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(color, width, 480).get());
    return scene;
  }
  // Eight frames of 1/16 s make the 0.5 s half-way point of a 1 s transition.
  static constexpr double kStep = 1.0 / 16;
};

TEST_F(TransitionProgressTest, HalfWayShowsHalfOfThePhotographOverTheLiveScene) {
  struct Spot {
    float x, y;  // points
    Rgba colour;
  };
  struct Case {
    const char* name;
    std::function<Ptr<CCTransitionScene>(CCScene*)> make;
    std::vector<Spot> spots;
  };
  const Case cases[] = {
      {"radial counter-clockwise: the photograph's right half is left",
       [](CCScene* s) { return CCTransitionProgressRadialCCW::transitionWithDuration(1, s); },
       {{80, 240, kGreen}, {240, 240, kBlack}}},
      {"radial clockwise: the photograph's left half is left",
       [](CCScene* s) { return CCTransitionProgressRadialCW::transitionWithDuration(1, s); },
       {{80, 240, kRed}, {240, 240, kGreen}}},
      {"horizontal: shrinks towards the right edge",
       [](CCScene* s) { return CCTransitionProgressHorizontal::transitionWithDuration(1, s); },
       {{80, 240, kGreen}, {240, 240, kBlack}}},
      {"vertical: shrinks towards the bottom edge",
       [](CCScene* s) { return CCTransitionProgressVertical::transitionWithDuration(1, s); },
       {{80, 120, kRed}, {240, 120, kBlack}, {80, 360, kGreen}, {240, 360, kGreen}}},
      {"out-in: shrinks towards the centre",
       [](CCScene* s) { return CCTransitionProgressOutIn::transitionWithDuration(1, s); },
       {{120, 240, kRed}, {200, 240, kBlack}, {40, 40, kGreen}, {280, 440, kGreen}}},
      {"in-out: the incoming photograph grows over both live scenes",
       [](CCScene* s) { return CCTransitionProgressInOut::transitionWithDuration(1, s); },
       {{120, 240, kGreen}, {200, 240, kGreen}, {40, 240, kRed}, {280, 240, kGreen}}},
  };
  // The same outgoing scene is used for every case and is brought back by the replace below
  // whenever the previous case left the incoming one running.
  Ptr<CCScene> out = sceneWith(ccc4(255, 0, 0, 255), 160);
  director->runWithScene(out.get());
  director->startAnimation();
  stepFrames(1, kStep);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from the half-red scene.
    if (director->runningScene() != out.get()) {
      director->replaceScene(out.get());
      stepFrames(1, kStep);
    }
    Ptr<CCScene> in = sceneWith(ccc4(0, 255, 0, 255), 320);
    Ptr<CCTransitionScene> transition = c.make(in.get());
    director->replaceScene(transition.get());
    stepFrames(2, kStep);  // the switch (the photograph), then progress 0
    stepFrames(8, kStep);  // 0.5 s
    // expectPixel takes pixel coordinates at twice the points, so (80, 240) in points is read at
    // pixel (160, 480).
    for (const Spot& spot : c.spots) expectPixel(int(spot.x * 2), int(spot.y * 2), spot.colour);
    // Up to 40 more frames (2.5 s) for the hand-over, which must leave the incoming scene running.
    for (int i = 0; i < 40 && director->runningScene() != in.get(); ++i) stepFrames(1, kStep);
    ASSERT_EQ(director->runningScene(), in.get());
    // Pixel (480, 480) is point (240, 240), the right half where the photograph was black; it must
    // now be green.
    expectPixel(480, 480, kGreen);
  }
}

// The base class is started directly through onEnter, without animation, and must fail its
// assertion because it supplies no progress timer.
TEST_F(TransitionProgressTest, TheBaseWithoutATimerIsAProgrammingError) {
  Ptr<CCScene> out = sceneWith(ccc4(255, 0, 0, 255), 160);
  director->runWithScene(out.get());
  Ptr<CCScene> in = sceneWith(ccc4(0, 255, 0, 255), 320);
  Ptr<CCTransitionScene> transition = CCTransitionProgress::transitionWithDuration(1, in.get());
  EXPECT_THROW(transition->onEnter(), platform::AssertionFailure);
}

}  // namespace
