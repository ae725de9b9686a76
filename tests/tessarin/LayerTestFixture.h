#pragma once
// The director on a headless retina phone screen (320 x 480 points, 640 x 960
// pixels) with a 2D projection, a scene to put nodes into, touches injected
// through the GL view as the phone delivers them, and the log captured.
// Shared by the layer, menu, label and click-monitor tests.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "CCScene.h"
#include "CCTextureCache.h"
#include "Platforms/CCDirectorIOS.h"
#include "Platforms/CCGLView.h"
#include "platform/Log.h"
#include "support/DirectorTestFixture.h"
#include "support/TouchInjector.h"

namespace layertest {

class DirectorSceneTest : public testsupport::DirectorTestFixture {
 protected:
  void SetUp() override {
    DirectorTestFixture::SetUp();
    if (HasFatalFailure()) return;
    touches = std::make_unique<testsupport::TouchInjector>(view.get());
    scene = CCScene::node();
  }
  void TearDown() override {
    touches.reset();
    scene.reset();
    DirectorTestFixture::TearDown();
  }

  // Starts the scene (it enters and draws one frame).
  void run() { director->runWithScene(scene.get()); }
  // Draws the running scene again.
  void draw() { director->drawScene(); }

  platform::Ptr<CCScene> scene;
  std::unique_ptr<testsupport::TouchInjector> touches;
};

}  // namespace layertest
