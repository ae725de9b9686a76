// The motion streak: capacity, minimum segment, recording, fading and drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "CCMotionStreak.h"
#include "CCTexture2D.h"
#include "LayerTestFixture.h"
#include "Support/CGPointExtension.h"
#include "platform/Assert.h"

using platform::Ptr;

namespace {

class MotionStreakTest : public layertest::DirectorSceneTest {
 protected:
  void SetUp() override {
    DirectorSceneTest::SetUp();
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    texture = CCTexture2D::textureWithData(white.data(), kCCTexture2DPixelFormat_RGBA8888, 4, 4, CGSizeMake(4, 4));
    ASSERT_NE(texture, nullptr);
  }
  void TearDown() override {
    // The scheduler holds every streak until its cleanup.
    for (auto& s : streaks) s->cleanup();
    streaks.clear();
    texture.reset();
    DirectorSceneTest::TearDown();
  }
  Ptr<CCMotionStreak> streak(float fade, float minSeg, float width = 10) {
    Ptr<CCMotionStreak> s = CCMotionStreak::streakWithFade(fade, minSeg, width, ccWHITE, texture.get());
    if (s) streaks.push_back(s);
    return s;
  }
  // Moves the followed point and runs one update.
  static void moveTo(CCMotionStreak* s, CGPoint p, ccTime dt = 0) {
    s->setPosition(p);
    s->update(dt);
  }
  Ptr<CCTexture2D> texture;
  std::vector<Ptr<CCMotionStreak>> streaks;
};

}  // namespace

TEST_F(MotionStreakTest, CapacityAndMinimumSegment) {
  EXPECT_EQ(streak(2, 1)->maxPoints(), 122u);
  EXPECT_EQ(streak(0.5f, 1)->maxPoints(), 32u);
  EXPECT_FLOAT_EQ(streak(1, -1, 10)->minSegSquared(), 4);

  // A fade of 0 or less is refused with a log line.
  // So is one whose point arrays would be out of all proportion, and one so
  // short that its reciprocal, the fading per second, is infinite.
  for (float fade : {0.0f, -1.0f, 1e7f, 1e-40f}) {
    logCapture->clear();
    EXPECT_EQ(streak(fade, 1), nullptr);
    EXPECT_FALSE(logCapture->lines().empty());
  }

  Ptr<CCMotionStreak> s = streak(1, 2);
  EXPECT_EQ(s->position(), ccp(0, 0));
  EXPECT_TRUE(s->ignoreAnchorPointForPosition());
  s->update(0.1f);  // no position yet
  EXPECT_EQ(s->numberOfPoints(), 0u);
  moveTo(s.get(), ccp(0, 0));
  EXPECT_EQ(s->numberOfPoints(), 1u);
  EXPECT_EQ(s->position(), ccp(0, 0));  // the node itself does not move
  moveTo(s.get(), ccp(1.9f, 0));
  EXPECT_EQ(s->numberOfPoints(), 1u);
  moveTo(s.get(), ccp(2, 0));
  EXPECT_EQ(s->numberOfPoints(), 2u);
  // Far enough from the last point but closer than 2.83 to the one before it.
  moveTo(s.get(), ccp(1, 1.8f));
  EXPECT_EQ(s->numberOfPoints(), 2u);
  moveTo(s.get(), ccp(2, 2));
  ASSERT_EQ(s->numberOfPoints(), 3u);
  // v runs from 0 at the oldest point to (n - 1) / n at the newest.
  EXPECT_FLOAT_EQ(s->texCoords()[0].v, 0);
  EXPECT_FLOAT_EQ(s->texCoords()[5].v, 2.0f / 3);
  EXPECT_FLOAT_EQ(s->texCoords()[5].u, 1);

  s->reset();
  EXPECT_EQ(s->numberOfPoints(), 0u);
  EXPECT_THROW(s->setOpacity(10), platform::AssertionFailure);
  EXPECT_THROW(s->opacity(), platform::AssertionFailure);
}

TEST_F(MotionStreakTest, PointsFadeAndFullArraysWait) {
  Ptr<CCMotionStreak> s = streak(1, 1);
  moveTo(s.get(), ccp(0, 0));
  EXPECT_EQ(s->colorPointer()[3], 255);
  moveTo(s.get(), ccp(10, 0), 0.5f);
  ASSERT_EQ(s->numberOfPoints(), 2u);
  EXPECT_EQ(s->colorPointer()[3], 127);  // state 0.5: 127.5 truncated
  EXPECT_EQ(s->colorPointer()[7], 127);
  EXPECT_EQ(s->colorPointer()[8 + 3], 255);
  s->update(0.5f);  // the first point reaches 0 and goes
  ASSERT_EQ(s->numberOfPoints(), 1u);
  EXPECT_EQ(s->pointVertexes()[0], ccp(10, 0));
  EXPECT_EQ(s->colorPointer()[3], 127);

  // setColor colours later points, tintWithColor all of them.
  s->setColor(ccRED);
  moveTo(s.get(), ccp(20, 0));
  EXPECT_EQ(s->colorPointer()[1], 255);
  EXPECT_EQ(s->colorPointer()[8 + 1], 0);
  s->tintWithColor(ccBLUE);
  EXPECT_EQ(s->colorPointer()[0], 0);
  EXPECT_EQ(s->colorPointer()[2], 255);
  EXPECT_EQ(s->colorPointer()[8 + 6], 255);
  EXPECT_EQ(s->colorPointer()[3], 127);  // alpha untouched

  // Capacity 5 (fade 0.05 s): full arrays record nothing until points fade.
  Ptr<CCMotionStreak> small = streak(0.05f, 1);
  ASSERT_EQ(small->maxPoints(), 5u);
  for (int i = 0; i < 8; ++i) moveTo(small.get(), ccp(10.0f * i, 0));
  EXPECT_EQ(small->numberOfPoints(), 5u);
  EXPECT_EQ(small->pointVertexes()[4], ccp(40, 0));
  moveTo(small.get(), ccp(100, 0), 0.1f);  // every point fades out; the new one is recorded
  EXPECT_EQ(small->numberOfPoints(), 1u);
  EXPECT_EQ(small->pointVertexes()[0], ccp(100, 0));
}

TEST_F(MotionStreakTest, DrawsTheRibbonFromTheSecondPoint) {
  Ptr<CCMotionStreak> s = streak(10, 1, 20);
  scene->addChild(s.get());
  run();
  s->setPosition(ccp(100, 240));
  s->update(0);
  const uint32_t calls = ccDrawCallCount;
  s->visit();
  EXPECT_EQ(ccDrawCallCount, calls);  // one point: nothing to draw
  s->setPosition(ccp(200, 240));
  s->update(0);
  // Two vertex pairs, 10 points on either side of the line.
  EXPECT_NEAR(std::max(s->vertices()[0].y, s->vertices()[1].y), 250, 1e-3);
  EXPECT_NEAR(std::min(s->vertices()[0].y, s->vertices()[1].y), 230, 1e-3);
  draw();
  // Half-way along, the ribbon is white at full opacity.
  expectPixel(300, 480, {255, 255, 255, 255});
  expectPixel(300, 440, {0, 0, 0, 255});
}

// A time step that is negative or not a number ages nothing (it is taken as 0
// and logged), so no point's life leaves 0..1 and every alpha byte is its
// life times 255.
TEST_F(MotionStreakTest, NegativeOrNotANumberTimeStepsAgeNothing) {
  for (float dt : {-0.5f, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(dt);
    Ptr<CCMotionStreak> s = streak(1, 1);
    moveTo(s.get(), ccp(0, 0));
    logCapture->clear();
    moveTo(s.get(), ccp(10, 0), dt);
    ASSERT_EQ(s->numberOfPoints(), 2u);
    EXPECT_FLOAT_EQ(s->pointState()[0], 1);
    EXPECT_EQ(s->colorPointer()[3], 255);
    EXPECT_EQ(s->colorPointer()[7], 255);
    EXPECT_FALSE(logCapture->lines().empty());
    // Later steps age the points as usual.
    s->update(0.5f);
    EXPECT_EQ(s->colorPointer()[3], 127);
  }
}
