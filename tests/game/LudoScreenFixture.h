#pragma once
// The game screen's tests on the headless director: a running scene with the
// frame loop started, and, at the end, the screen, its scene and the dice
// let go of before the director goes.

#include "CCDirector.h"
#include "CCScene.h"
#include "DiceLayer.h"
#include "LudoPlayerController.h"
#include "support/DirectorTestFixture.h"

namespace gametest {

template <class Screen>
class LudoScreenFixture : public testsupport::DirectorTestFixture {
 protected:
  // The director's set-up, then an empty scene running with the frame loop on.
  void startDirectorWithScene() {
    DirectorTestFixture::SetUp();
    if (HasFatalFailure()) return;
    scene = CCScene::node();
    director->runWithScene(scene.get());
    director->startAnimation();
  }
  // Frees the screen and its scene, the dice and their throw source, and the
  // controller's hold on the screen.
  void closeScreen() {
    if (scene) scene->removeAllChildrenWithCleanup(true);
    layer.reset();
    scene.reset();
    DiceLayer::setThrowSource({});
    DiceLayer::purgeSharedDiceLayer();
    LudoPlayerController::instance()->setLayerDelegate(nullptr);
  }

  platform::Ptr<CCScene> scene;
  platform::Ptr<Screen> layer;
};

}  // namespace gametest
