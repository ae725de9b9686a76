// The progress timer's radial and bar vertices, and a half bar drawing half
// of its sprite on a real surface.
#include <gtest/gtest.h>

#include <vector>

#include "CCProgressTimer.h"
#include "CCSprite.h"
#include "CCTexture2D.h"
#include "LayerTestFixture.h"
#include "Support/CGPointExtension.h"

using platform::Ptr;

namespace {

class ProgressTimerTest : public layertest::DirectorSceneTest {
 protected:
  void SetUp() override {
    DirectorSceneTest::SetUp();
    // A white, opaque 100 x 100 pixel texture: a sprite of 50 x 50 points.
    std::vector<uint8_t> white(100 * 100 * 4, 255);
    texture =
        CCTexture2D::textureWithData(white.data(), kCCTexture2DPixelFormat_RGBA8888, 100, 100, CGSizeMake(100, 100));
    ASSERT_NE(texture, nullptr);
    sprite = CCSprite::spriteWithTexture(texture.get());
    timer = CCProgressTimer::progressWithSprite(sprite.get());
    ASSERT_NE(timer, nullptr);
  }
  void TearDown() override {
    timer.reset();
    sprite.reset();
    texture.reset();
    DirectorSceneTest::TearDown();
  }

  // The positions of the vertex data, in unit-square terms of the 50-point sprite.
  std::vector<CGPoint> unitVertices() const {
    std::vector<CGPoint> points;
    for (int i = 0; i < timer->vertexDataCount(); ++i)
      points.push_back(ccp(timer->vertexData()[i].vertices.x / 50, timer->vertexData()[i].vertices.y / 50));
    return points;
  }
  void expectVertices(const std::vector<CGPoint>& expected) {
    const std::vector<CGPoint> actual = unitVertices();
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR(actual[i].x, expected[i].x, 1e-5) << "vertex " << i;
      EXPECT_NEAR(actual[i].y, expected[i].y, 1e-5) << "vertex " << i;
    }
  }

  Ptr<CCTexture2D> texture;
  Ptr<CCSprite> sprite;
  Ptr<CCProgressTimer> timer;
};

}  // namespace

TEST_F(ProgressTimerTest, RadialVertexCounts) {
  EXPECT_EQ(timer->contentSize(), CGSizeMake(50, 50));
  EXPECT_EQ(timer->vertexData(), nullptr);
  timer->setPercentage(0);  // unchanged: stays blank
  EXPECT_EQ(timer->vertexDataCount(), 0);

  timer->setPercentage(25);
  expectVertices({ccp(0.5f, 0.5f), ccp(0.5f, 1), ccp(1, 1), ccp(1, 0.5f)});
  // Texture coordinates follow the same unit-square points (sprite textures
  // run t downward).
  EXPECT_NEAR(timer->vertexData()[2].texCoords.u, 1, 1e-5);
  EXPECT_NEAR(timer->vertexData()[2].texCoords.v, 0, 1e-5);

  timer->setPercentage(100);
  expectVertices({ccp(0.5f, 0.5f), ccp(0.5f, 1), ccp(1, 1), ccp(1, 0), ccp(0, 0), ccp(0, 1), ccp(0.5f, 1)});

  timer->setPercentage(0);
  ASSERT_EQ(timer->vertexDataCount(), 3);
  expectVertices({ccp(0.5f, 0.5f), ccp(0.5f, 1), ccp(0.5f, 1)});

  timer->setReverseDirection(true);
  EXPECT_EQ(timer->vertexDataCount(), 0);  // blanked until the percentage changes
  timer->setPercentage(25);
  expectVertices({ccp(0.5f, 0.5f), ccp(0.5f, 1), ccp(0, 1), ccp(0, 0.5f)});

  // Clamping, and the corner table.
  timer->setPercentage(150);
  EXPECT_EQ(timer->percentage(), 100);
  timer->setPercentage(-5);
  EXPECT_EQ(timer->percentage(), 0);
  EXPECT_EQ(timer->boundaryTexCoord(0), ccp(0, 1));
  timer->setReverseDirection(false);
  EXPECT_EQ(timer->boundaryTexCoord(0), ccp(1, 1));
  EXPECT_EQ(timer->boundaryTexCoord(3), ccp(0, 1));
  EXPECT_EQ(timer->boundaryTexCoord(4), ccp(0, 0));
  timer->setMidpoint(ccp(2, -1));
  EXPECT_EQ(timer->midpoint(), ccp(1, 0));
}

TEST_F(ProgressTimerTest, BarRectangles) {
  timer->setType(kCCProgressTimerTypeBar);
  timer->setMidpoint(ccp(0, 0.5f));
  timer->setBarChangeRate(ccp(1, 0));
  timer->setPercentage(30);
  expectVertices({ccp(0, 1), ccp(0, 0), ccp(0.3f, 1), ccp(0.3f, 0)});

  timer->setReverseDirection(true);
  timer->setPercentage(31);
  timer->setPercentage(30);
  expectVertices({ccp(0, 1), ccp(0, 0), ccp(0, 1), ccp(0, 0), ccp(0.3f, 1), ccp(0.3f, 0), ccp(1, 1), ccp(1, 0)});

  // A rectangle that would leave the square slides back in.
  timer->setReverseDirection(false);
  timer->setMidpoint(ccp(0.9f, 0.5f));
  timer->setPercentage(60);
  expectVertices({ccp(0.4f, 1), ccp(0.4f, 0), ccp(1, 1), ccp(1, 0)});

  // Another sprite blanks the timer and takes the new content size.
  Ptr<CCSprite> other = CCSprite::spriteWithTexture(texture.get(), CGRectMake(0, 0, 40, 20));
  timer->setSprite(other.get());
  EXPECT_EQ(timer->vertexDataCount(), 0);
  EXPECT_EQ(timer->contentSize(), CGSizeMake(40, 20));
}

TEST_F(ProgressTimerTest, HalfBarDrawsHalfTheSprite) {
  timer->setType(kCCProgressTimerTypeBar);
  timer->setMidpoint(ccp(0, 0.5f));
  timer->setBarChangeRate(ccp(1, 0));
  timer->setPercentage(50);
  timer->setPosition(ccp(160, 240));
  scene->addChild(timer.get());
  run();
  draw();
  // The sprite spans pixels 270..370 x 430..530; its left half is drawn.
  expectPixel(272, 480, {255, 255, 255, 255});
  expectPixel(318, 432, {255, 255, 255, 255});
  expectPixel(322, 480, {0, 0, 0, 255});
  expectPixel(368, 480, {0, 0, 0, 255});
  expectPixel(268, 480, {0, 0, 0, 255});

  // A radial quarter: the top-right quadrant only.
  timer->setType(kCCProgressTimerTypeRadial);
  timer->setMidpoint(ccp(0.5f, 0.5f));
  timer->setPercentage(25);
  const uint32_t calls = ccDrawCallCount;
  draw();
  EXPECT_GE(ccDrawCallCount, calls + 1);
  expectPixel(345, 505, {255, 255, 255, 255});
  expectPixel(295, 505, {0, 0, 0, 255});
  expectPixel(345, 455, {0, 0, 0, 255});
}
