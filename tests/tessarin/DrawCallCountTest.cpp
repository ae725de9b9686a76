// The engine's draw-call count against the draw calls that really reach GL
// (counted by GLDrawCounter at the GL entry points): every kind of node that
// draws adds exactly as many to ccDrawCallCount as it makes GL draw calls.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "CCDrawNode.h"
#include "CCLabelTTF.h"
#include "CCLayer.h"
#include "CCMotionStreak.h"
#include "CCProgressTimer.h"
#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCTexture2D.h"
#include "GLDrawCounter.h"
#include "LayerTestFixture.h"
#include "Support/CGPointExtension.h"

using platform::Ptr;

namespace {

class DrawCallCountTest : public layertest::DirectorSceneTest {
 protected:
  void SetUp() override {
    DirectorSceneTest::SetUp();
    if (HasFatalFailure()) return;
    // 16 × 16 pixels × 4 bytes gives 1024 bytes, all 255, so the texture is opaque white in
    // RGBA8888.
    std::vector<uint8_t> pixels(16 * 16 * 4, 255);
    texture = CCTexture2D::textureWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 16, 16, CGSizeMake(16, 16));
    ASSERT_NE(texture, nullptr);
  }
  void TearDown() override {
    texture.reset();
    DirectorSceneTest::TearDown();
  }

  // Returns a sprite on the shared texture at the given point, so every case draws with the same
  // texture.
  Ptr<CCSprite> sprite(CGPoint at) {
    Ptr<CCSprite> s = CCSprite::spriteWithTexture(texture.get());
    s->setPosition(at);
    return s;
  }
  Ptr<CCProgressTimer> progress(CCProgressTimerType type, bool reverse, float percentage) {
    // The timer wraps a fresh sprite made at the origin, and the timer itself is then placed at
    // (160, 240) so it shows in the scene.
    Ptr<CCProgressTimer> timer = CCProgressTimer::progressWithSprite(sprite(CGPointZero).get());
    timer->setType(type);
    timer->setReverseDirection(reverse);
    timer->setPercentage(percentage);
    timer->setPosition(ccp(160, 240));
    return timer;
  }

  Ptr<CCTexture2D> texture;
};

}  // namespace

TEST_F(DrawCallCountTest, EngineCountEqualsTheGLDrawCallsOfEveryKindOfNode) {
  struct Case {
    const char* name;
    std::function<void(CCNode* parent)> build;
  };
  // Each case only builds nodes under the holder it is given; the loop below attaches, draws and
  // detaches that holder.
  const std::vector<Case> cases = {
      {"nothing", [](CCNode*) {}},
      {"two sprites",
       [&](CCNode* parent) {
         parent->addChild(sprite(ccp(50, 50)).get());
         parent->addChild(sprite(ccp(80, 50)).get());
       }},
      {"a batch of three sprites",
       [&](CCNode* parent) {
         // The three sprites share the batch's texture, so this case checks the batch's count
         // against its real GL calls, not one per child.
         Ptr<CCSpriteBatchNode> batch = CCSpriteBatchNode::batchNodeWithTexture(texture.get());
         for (int i = 0; i < 3; ++i) batch->addChild(sprite(ccp(20 + 20 * i, 100)).get());
         parent->addChild(batch.get());
       }},
      {"an empty batch",
       [&](CCNode* parent) { parent->addChild(CCSpriteBatchNode::batchNodeWithTexture(texture.get()).get()); }},
      {"colour and gradient layers",
       [](CCNode* parent) {
         parent->addChild(CCLayerColor::layerWithColor(ccc4(0, 0, 255, 255), 100, 100).get());
         parent->addChild(CCLayerGradient::layerWithColor(ccc4(255, 0, 0, 255), ccc4(0, 255, 0, 255)).get());
       }},
      {"a draw node",
       [](CCNode* parent) {
         Ptr<CCDrawNode> dots = CCDrawNode::node();
         dots->drawDot(ccp(100, 100), 5, ccColor4F{1, 0, 0, 1});
         dots->drawDot(ccp(120, 100), 5, ccColor4F{0, 1, 0, 1});
         parent->addChild(dots.get());
       }},
      {"radial progress",
       [&](CCNode* parent) { parent->addChild(progress(kCCProgressTimerTypeRadial, false, 30).get()); }},
      {"bar progress", [&](CCNode* parent) { parent->addChild(progress(kCCProgressTimerTypeBar, false, 50).get()); }},
      {"reversed bar progress",
       [&](CCNode* parent) { parent->addChild(progress(kCCProgressTimerTypeBar, true, 50).get()); }},
      {"a motion streak",
       [&](CCNode* parent) {
         // Moving the streak and calling update after each position gives it a path from (100,
         // 240) to (200, 240), so it has something to draw.
         Ptr<CCMotionStreak> streak = CCMotionStreak::streakWithFade(10, 1, 20, ccWHITE, texture.get());
         parent->addChild(streak.get());
         streak->setPosition(ccp(100, 240));
         streak->update(0);
         streak->setPosition(ccp(200, 240));
         streak->update(0);
       }},
      {"a label",
       [](CCNode* parent) { parent->addChild(CCLabelTTF::labelWithString("Six!", "DejaVu Sans", 16).get()); }},
  };

  // The loop below calls draw() after this run().
  run();
  for (const Case& c : cases) {
    // A fresh holder per case keeps each draw down to that case's nodes, and removing it with
    // cleanup afterwards leaves nothing behind for the next case.
    Ptr<CCNode> holder = CCNode::node();
    scene->addChild(holder.get());
    c.build(holder.get());
    // Only the change across one draw() is compared, so counts left from earlier frames or cases
    // don't matter; the unsigned subtractions stay correct even if a counter wraps.
    const uint32_t engineBefore = ccDrawCallCount;
    const uint64_t glBefore = gldraw::callCount();
    draw();
    const uint64_t glCalls = gldraw::callCount() - glBefore;
    // The case name goes into the failure message to show which kind of node miscounted.
    EXPECT_EQ(ccDrawCallCount - engineBefore, glCalls) << c.name;
    scene->removeChild(holder.get(), true);
  }

  // A texture drawn on its own counts too.
  const uint32_t engineBefore = ccDrawCallCount;
  const uint64_t glBefore = gldraw::callCount();
  // drawAtPoint and drawInRect are called outside any node, so each must make one GL draw and add
  // one to the engine count, two in all.
  texture->drawAtPoint(ccp(10, 10));
  texture->drawInRect(CGRectMake(30, 10, 8, 8));
  EXPECT_EQ(gldraw::callCount() - glBefore, 2u);
  EXPECT_EQ(ccDrawCallCount - engineBefore, 2u);
}
