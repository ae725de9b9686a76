// The director's statistics display: three character-map labels from
// "fps_images.png" (here a generated map in a temporary app package), placed
// in the lower-left corner, rebuilt every 0.1 s of frames, drawn over the
// scene, with the draw-call count reset every frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CCDirector.h"
#include "CCLabelAtlas.h"
#include "CCLayer.h"
#include "CCTexture2D.h"
#include "GLDrawCounter.h"
#include "LayerTestFixture.h"
#include "Support/CCFileUtils.h"
#include "Support/CGPointExtension.h"
#include "platform/Bundle.h"
#include "platform/ImageIO.h"
#include "support/TempDir.h"

using platform::Ptr;
using testsupport::Rgba;

namespace {

// Cell i of the map: a colour RGBA4444 keeps exactly (multiples of 17).
Rgba cellColour(int i) { return Rgba{uint8_t(i * 17), uint8_t(255 - i * 17), 136, 255}; }

class LabelAtlasStatsTest : public layertest::DirectorSceneTest {
 protected:
  void SetUp() override {
    DirectorSceneTest::SetUp();
    // ". / 0 1 ... 9" in 12 cells of 24 x 64 pixels: 12 x 32 points at scale 2.
    platform::Image map;
    map.width = 12 * 24;
    map.height = 64;
    map.rgba.resize(size_t(map.width) * map.height * 4);
    for (int y = 0; y < map.height; ++y) {
      for (int x = 0; x < map.width; ++x) {
        const Rgba c = cellColour(x / 24);
        std::copy(c.begin(), c.end(), map.rgba.begin() + (size_t(y) * map.width + x) * 4);
      }
    }
    ASSERT_TRUE(platform::writePng(package.file("fps_images.png"), map));
    platform::Bundle::overrideResourcePath(package.path());
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
  }
  void TearDown() override {
    DirectorSceneTest::TearDown();
    platform::Bundle::overrideResourcePath("");
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
  }

  testsupport::TempDir package;
};

}  // namespace

TEST_F(LabelAtlasStatsTest, StatisticsLabelsShowInTheLowerLeftCorner) {
  // Off: no labels are built.
  EXPECT_EQ(director->FPSLabel(), nullptr);

  Ptr<CCLayerColor> background = CCLayerColor::layerWithColor(ccc4(0, 0, 255, 255));
  scene->addChild(background.get());
  director->setDisplayStats(true);
  run();
  ASSERT_NE(director->FPSLabel(), nullptr);
  ASSERT_NE(director->SPFLabel(), nullptr);
  ASSERT_NE(director->drawsLabel(), nullptr);
  EXPECT_EQ(director->FPSLabel()->position(), ccp(0, 0));
  EXPECT_EQ(director->SPFLabel()->position(), ccp(0, 17));
  EXPECT_EQ(director->drawsLabel()->position(), ccp(0, 34));
  EXPECT_EQ(director->FPSLabel()->texture()->pixelFormat(), kCCTexture2DPixelFormat_RGBA4444);
  EXPECT_EQ(CCTexture2D::defaultAlphaPixelFormat(), kCCTexture2DPixelFormat_RGBA8888);
  EXPECT_EQ(director->FPSLabel()->string(), "00.0");
  EXPECT_EQ(director->SPFLabel()->string(), "0.000");
  EXPECT_EQ(director->drawsLabel()->string(), "000");

  // Past 0.1 s of 60-a-second frames the strings are rebuilt.
  director->startAnimation();
  stepFrames(8, 1.0 / 60);
  const std::string fps = director->FPSLabel()->string();
  ASSERT_EQ(fps.size(), 4u) << fps;
  EXPECT_EQ(fps[2], '.') << fps;
  EXPECT_GT(std::atof(fps.c_str()), 50) << fps;  // counted frames over the time they took
  EXPECT_EQ(director->SPFLabel()->string().size(), 5u);
  EXPECT_EQ(director->drawsLabel()->string().size(), 4u);
  EXPECT_EQ(ccDrawCallCount, 0u);

  // Over the scene: the FPS label's first cell in its colour at the origin.
  const int firstCell = fps[0] - '.';
  expectPixel(12, 32, cellColour(firstCell));
  expectPixel(320, 480, Rgba{0, 0, 255, 255});

  // Switching the statistics off stops drawing them.
  director->setDisplayStats(false);
  stepFrames(1, 1.0 / 60);
  expectPixel(12, 32, Rgba{0, 0, 255, 255});
}

// The game's own map: a retina phone takes the double-size variant, and the
// labels show light digits over a dark scene.
using ShippedStatsMapTest = layertest::DirectorSceneTest;

TEST_F(ShippedStatsMapTest, TheBundledCharacterMapDrawsTheStatistics) {
  Ptr<CCLayerColor> background = CCLayerColor::layerWithColor(ccc4(0, 0, 0, 255));
  scene->addChild(background.get());
  director->setDisplayStats(true);
  run();
  ASSERT_NE(director->FPSLabel(), nullptr);
  EXPECT_EQ(director->FPSLabel()->texture()->pixelsWide(), 288u);
  EXPECT_EQ(director->FPSLabel()->texture()->pixelsHigh(), 64u);

  // Some pixel of the FPS label's "00.0" is lit.
  int lit = 0;
  for (int y = 4; y < 60; y += 2) {
    for (int x = 2; x < 96; x += 2) {
      if (readPixel(x, y)[0] > 160) ++lit;
    }
  }
  EXPECT_GT(lit, 20);
  director->setDisplayStats(false);
}

TEST_F(LabelAtlasStatsTest, DrawsLabelShowsTheScenesGLDrawCalls) {
  scene->addChild(CCLayerColor::layerWithColor(ccc4(0, 0, 255, 255)).get());
  scene->addChild(CCLayerColor::layerWithColor(ccc4(0, 255, 0, 255), 50, 50).get());
  director->setDisplayStats(true);
  run();
  director->startAnimation();
  const uint64_t before = gldraw::callCount();
  stepFrames(1, 1.0 / 60);
  // One frame: the scene's draws, then one for each of the three labels.
  const uint64_t sceneCalls = gldraw::callCount() - before - 3;
  EXPECT_EQ(sceneCalls, 2u);
  stepFrames(12, 1.0 / 60);  // past 0.1 s: the strings are rebuilt
  EXPECT_EQ(director->drawsLabel()->string(), platform::format("%4lu", static_cast<unsigned long>(sceneCalls)));
}
