#pragma once
// A director running a red scene, a green scene to go to, and pixel reads in
// points, for the transitions' half-way pictures. Frames are 1/16 s, exact in
// binary, so that a one-second transition reaches its quarters exactly.

#include "CCLayer.h"
#include "CCScene.h"
#include "CCTransition.h"
#include "Platforms/CCDirectorIOS.h"
#include "support/DirectorTestFixture.h"

namespace testsupport {

class TransitionPictureFixture : public DirectorTestFixture {
 protected:
  static inline const Rgba kRed{255, 0, 0, 255};
  static inline const Rgba kGreen{0, 255, 0, 255};
  // Where neither scene draws.
  static inline const Rgba kNothing{0, 0, 0, 255};
  static constexpr double kStep = 1.0 / 16;

  void SetUp() override {
    DirectorTestFixture::SetUp();
    if (HasFatalFailure()) return;
    red = filledScene(ccc4(255, 0, 0, 255));
    green = filledScene(ccc4(0, 255, 0, 255));
    director->runWithScene(red.get());
    director->startAnimation();
    stepFrames(1, kStep);
  }
  void TearDown() override {
    red.reset();
    green.reset();
    DirectorTestFixture::TearDown();
  }

  static platform::Ptr<CCScene> filledScene(ccColor4B color) {
    platform::Ptr<CCScene> scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(color).get());
    return scene;
  }
  // Every case of a table starts from the red scene.
  void restartFromRed() {
    if (director->runningScene() == red.get()) return;
    director->replaceScene(red.get());
    stepFrames(1, kStep);
  }
  // Replaces the red scene by `transition` and steps to its first frame
  // (progress 0).
  void start(CCTransitionScene* transition) {
    director->replaceScene(transition);
    stepFrames(2, kStep);
  }
  // Steps `seconds` further (a multiple of the frame).
  void advance(double seconds) { stepFrames(static_cast<int>(seconds / kStep + 0.5), kStep); }
  // The pixel at (x, y) in points of the window.
  Rgba pointPixel(float x, float y) { return readPixel(static_cast<int>(x * 2), static_cast<int>(y * 2)); }
  // Steps until the transition has handed over.
  void finishTransition(CCScene* transition) {
    for (int i = 0; i < 200 && director->runningScene() == transition; ++i) stepFrames(1, kStep);
    ASSERT_NE(director->runningScene(), transition);
  }

  platform::Ptr<CCScene> red;
  platform::Ptr<CCScene> green;
};

}  // namespace testsupport
