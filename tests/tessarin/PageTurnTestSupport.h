#pragma once
// Page-turn transitions driven headless by the director: windows of any size
// in points, scenes filled with one colour that note when they are freed, and
// the transition run from its first frame to its hand-over. Shared by the
// engine's page turn and the screen kit's corner page turn.

#include <gtest/gtest.h>

#include "CCDirector.h"
#include "CCGrid.h"
#include "CCLayer.h"
#include "CCScene.h"
#include "CCTransition.h"
#include "Platforms/CCDirectorIOS.h"
#include "Platforms/CCGLView.h"
#include "Platforms/CCTouchDispatcher.h"
#include "support/DirectorTestFixture.h"

namespace pageturntest {

// A scene filled with one colour; sets *freed when it is destroyed.
class ColourScene : public CCScene {
 public:
  static platform::Ptr<ColourScene> scene(ccColor4B colour, bool* freed = nullptr) {
    platform::Ptr<ColourScene> scene = create<ColourScene>();
    scene->freed_ = freed;
    scene->addChild(CCLayerColor::layerWithColor(colour).get());
    return scene;
  }

 protected:
  ~ColourScene() override {
    if (freed_) *freed_ = true;
  }

 private:
  bool* freed_ = nullptr;  // not owned: outlives the scene
};

class PageTurnTest : public testsupport::DirectorTestFixture {
 protected:
  void TearDown() override {
    if (window_) {
      // The extra view's first layout lets it go while the surface lives.
      director->setView(view.get());
      stepFrames(1, kStep);
      window_.reset();
    }
    DirectorTestFixture::TearDown();
  }

  // The director draws into a window of `size` points from now on.
  void useWindow(CGSize size) {
    window_ = CCGLView::viewWithSurface(&surface(), CGRectMake(0, 0, size.width, size.height), kEAGLColorFormatRGBA8);
    ASSERT_NE(window_, nullptr);
    director->setView(window_.get());
  }

  // Makes `scene` the running scene without a transition.
  void show(CCScene* scene) {
    if (director->runningScene()) {
      director->replaceScene(scene);
    } else {
      director->runWithScene(scene);
      director->startAnimation();
    }
    stepFrames(1, kStep);
  }

  // Replaces the running scene by `transition` and runs two frames: the switch,
  // then the animation's first step (the page's grid is installed).
  void start(CCTransitionScene* transition) {
    director->replaceScene(transition);
    stepFrames(2, kStep);
    ASSERT_EQ(director->runningScene(), transition);
  }

  // Steps until the transition has handed over, at most `limit` frames.
  void runUntilGone(CCScene* transition, int limit = 100) {
    for (int i = 0; i < limit && director->runningScene() == transition; ++i) stepFrames(1, kStep);
    EXPECT_NE(director->runningScene(), transition);
  }

  // The incoming scene after the hand-over: running, at rest, drawn without a grid.
  void expectAtRest(CCScene* scene) {
    EXPECT_EQ(director->runningScene(), scene);
    EXPECT_TRUE(director->touchDispatcher()->dispatchEvents());
    EXPECT_EQ(scene->position(), CGPointZero);
    EXPECT_EQ(scene->scale(), 1.0f);
    EXPECT_TRUE(scene->visible());
    EXPECT_EQ(scene->numberOfRunningActions(), 0u);
    EXPECT_TRUE(scene->grid() == nullptr || !scene->grid()->active());
  }

  static constexpr double kStep = 1.0 / 16;  // exact in binary: the times add up exactly

 private:
  platform::Ptr<CCGLView> window_;
};

}  // namespace pageturntest
