/*
 * Runs a CCSpriteBar in a live director scene and steps frames by hand. The tests check that
 * displayBar grows the bar's texture rect from zero width to the full texture width over the given
 * time and then calls the target once by selector name. Invalid times, and targets that lack the
 * selector, are logged and leave the bar full. The fixture's frame function adds each frame's step
 * to elapsed, so failure messages report the time reached.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CCDirector.h"
#include "CCScene.h"
#include "CCSpriteBar.h"
#include "CCTexture2D.h"
#include "support/DirectorTestFixture.h"

namespace {

// Records each bar that calls back.
class BarWatcher : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(BarWatcher)
  void barFull(CCNode* bar) { bars.push_back(bar); }
  std::vector<CCNode*> bars;
};

// Registers barFull: as a callback so the bar can find it by name; the third test relies on a name
// that is not registered.
OBJECT_DEFINE_CLASS(BarWatcher, platform::Object, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::Callback, "barFull:", &BarWatcher::barFull);
})

class CCSpriteBarTest : public testsupport::DirectorTestFixture {
 protected:
  void SetUp() override {
    DirectorTestFixture::SetUp();
    // Stops here if the base fixture could not set up the director, rather than using it.
    if (HasFatalFailure()) return;
    scene = CCScene::node();
    director->runWithScene(scene.get());
    director->startAnimation();
    // A texture 100 points wide and 10 high.
    std::vector<uint8_t> pixels(200 * 20 * 4, 255);
    texture = platform::makeObject<CCTexture2D>();
    ASSERT_TRUE(texture->initWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 200, 20, CGSizeMake(200, 20)));
    ASSERT_EQ(texture->contentSize().width, 100);
    bar = platform::makeObject<CCSpriteBar>();
    ASSERT_TRUE(bar->initWithTexture(texture.get()));
    scene->addChild(bar.get());
    watcher = platform::makeObject<BarWatcher>();
    setFrameFunction([this](double dt) { elapsed += dt; });
    stepFrames(1);  // the first frame's step is 0
    // Reset so that each test's elapsed time starts at zero.
    elapsed = 0;
  }
  void TearDown() override {
    bar.reset();
    texture.reset();
    scene.reset();
    DirectorTestFixture::TearDown();
  }

  platform::Ptr<CCScene> scene;
  platform::Ptr<CCTexture2D> texture;
  platform::Ptr<CCSpriteBar> bar;
  platform::Ptr<BarWatcher> watcher;
  double elapsed = 0;
};

TEST_F(CCSpriteBarTest, GrowsFiftyPointsASecondAndCallsBackWhenFullAfterTwoSeconds) {
  bar->displayBar(2, watcher.get(), "barFull:");
  EXPECT_EQ(bar->textureRect().size.width, 0);
  // A new timer starts counting at its first tick.
  stepFrames(1, 0.1);
  EXPECT_EQ(bar->textureRect().size.width, 0);
  // That first 0.1 s tick is not counted, so elapsed restarts here.
  elapsed = 0;
  // Each step gives the totals expected after its frames: 1 frame gives 5 points, 10 frames give
  // 50, 19 frames give 95, and 20 frames give 100 with the callback. Five frames more change
  // nothing, which shows the callback fires only once.
  struct Step {
    int frames;
    float width;
    size_t callbacks;
  };
  // Frames of 0.1 s: 5 points each; full, and called back, at 2 s.
  for (const Step& s : {Step{1, 5, 0}, Step{9, 50, 0}, Step{9, 95, 0}, Step{1, 100, 1}, Step{5, 100, 1}}) {
    stepFrames(s.frames, 0.1);
    EXPECT_NEAR(bar->textureRect().size.width, s.width, 1e-3) << "at " << elapsed << " s";
    EXPECT_EQ(watcher->bars.size(), s.callbacks) << "at " << elapsed << " s";
    // Only the width animates; the height stays at the texture's 10 points.
    EXPECT_EQ(bar->textureRect().size.height, 10);
  }
  ASSERT_EQ(watcher->bars.size(), 1u);
  EXPECT_EQ(watcher->bars[0], bar.get());

  // Started again, it grows from nothing once more.
  bar->displayBar(1, watcher.get(), "barFull:");
  stepFrames(6, 0.1);
  EXPECT_NEAR(bar->textureRect().size.width, 50, 1e-3);
}

TEST_F(CCSpriteBarTest, ATimeThatIsNotPositiveIsLoggedAndLeavesTheBarAlone) {
  // Infinity is rejected along with zero and a negative time; each call leaves the width at the
  // full 100 it had after initWithTexture.
  for (float time : {0.0f, -1.0f, std::numeric_limits<float>::infinity()}) {
    bar->displayBar(time, watcher.get(), "barFull:");
    EXPECT_EQ(bar->textureRect().size.width, 100) << time;
  }
  EXPECT_TRUE(logged("CCSpriteBar#displayBar time = 0"));
  stepFrames(30, 0.1);
  EXPECT_EQ(bar->textureRect().size.width, 100);
  EXPECT_TRUE(watcher->bars.empty());
}

TEST_F(CCSpriteBarTest, ATargetWithoutTheMethodIsLoggedNotCalled) {
  // A valid time with an unknown selector: the bar never starts and stays full.
  bar->displayBar(0.5f, watcher.get(), "missing:");
  stepFrames(10, 0.1);
  EXPECT_EQ(bar->textureRect().size.width, 100);
  EXPECT_TRUE(logged("CCSpriteBar: the target does not answer missing:"));
}

}  // namespace
