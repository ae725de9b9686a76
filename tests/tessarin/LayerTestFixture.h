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
#include "support/GLTestFixture.h"
#include "support/LogCapture.h"
#include "support/TouchInjector.h"

namespace layertest {

class DirectorSceneTest : public testsupport::GLTestFixture {
 protected:
  void SetUp() override {
    GLTestFixture::SetUp();
    CCDirector::purgeSharedDirector();
    director = static_cast<CCDirectorIOS*>(CCDirector::sharedDirector());
    logCapture.emplace();
    view = CCGLView::viewWithSurface(&surface(), CGRectMake(0, 0, 320, 480), kEAGLColorFormatRGBA8);
    ASSERT_NE(view, nullptr);
    director->setView(view.get());
    director->setProjection(CCProjectionKindOrtho2D);
    director->enableRetinaDisplay(true);
    view->layoutIfNeeded();
    touches = std::make_unique<testsupport::TouchInjector>(view.get());
    scene = CCScene::node();
  }
  void TearDown() override {
    touches.reset();
    scene.reset();
    CCDirector::purgeSharedDirector();
    // Textures die with this test's GL surface.
    CCTextureCache::purgeSharedTextureCache();
    view.reset();
    logCapture.reset();
    GLTestFixture::TearDown();
  }

  // Starts the scene (it enters and draws one frame).
  void run() { director->runWithScene(scene.get()); }
  // Draws the running scene again.
  void draw() { director->drawScene(); }

  bool logged(const std::string& line) const { return logCapture && logCapture->count(line) > 0; }

  CCDirectorIOS* director = nullptr;
  platform::Ptr<CCGLView> view;
  platform::Ptr<CCScene> scene;
  std::unique_ptr<testsupport::TouchInjector> touches;
  // Holds the log from the view's set-up to the tear-down.
  std::optional<testsupport::LogCapture> logCapture;
};

}  // namespace layertest
