// The loading spinner: whole-leaf steps from the accumulated time while it
// is in a running scene, and its size.
#include "CCLoadingBar.h"
#include "CCScheduler.h"
#include "CCTexture2D.h"
#include "TextDrawFixture.h"

using platform::Ptr;

namespace {

class LoadingBarTest : public screenkittest::TextDrawTest {
 protected:
  Ptr<CCLoadingBar> spinner(unsigned side = 64) {
    const std::vector<uint8_t> pixels(size_t(side) * side * 4, 255);
    Ptr<CCTexture2D> texture = CCTexture2D::textureWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, side, side,
                                                            CGSizeMake(float(side), float(side)));
    // At scale 2 a texture of 64 pixels is 32 points.
    return CCLoadingBar::spriteWithTexture(texture.get());
  }
  // One frame of the scheduler.
  void tick(float dt) { director->scheduler()->update(dt); }
  // Puts the spinner on screen; a new timer spends its first frame starting.
  void enter(CCLoadingBar* bar) {
    scene->addChild(bar);
    tick(0);
  }
};

TEST_F(LoadingBarTest, TurnsOneLeafAStepFromTheAccumulatedTime) {
  struct Step {
    float at;  // seconds since the spinner entered
    float degrees;
  };
  struct Case {
    float cycle;
    int leaves;
    std::vector<Step> steps;
  } cases[] = {
      {1.0f, 12, {{0.05f, 0}, {0.09f, 30}, {0.5f, 180}, {0.99f, 330}, {1.01f, 0}}},
      {2.0f, 8, {{0.2f, 0}, {0.3f, 45}, {0.55f, 90}, {1.9f, 315}, {2.1f, 0}}},
      {7.0f, 7, {{0.5f, 0}, {1.5f, 51}, {6.5f, 306}, {7.2f, 0}}},  // 360 / 7 taken whole
      {1.0f, 12, {{0.01f, 0}, {0.6f, 210}}},                       // a long frame skips steps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cycle << " s, " << c.leaves << " leaves");
    Ptr<CCLoadingBar> bar = spinner();
    bar->setBarDisplayCycle(c.cycle, c.leaves);
    enter(bar.get());
    float now = 0;
    for (const Step& s : c.steps) {
      tick(s.at - now);
      now = s.at;
      EXPECT_FLOAT_EQ(bar->rotation(), s.degrees) << "at " << s.at;
    }
    bar->removeFromParentAndCleanup(true);
  }
}

TEST_F(LoadingBarTest, LeavingStopsTheTurnAndComingBackResumesIt) {
  Ptr<CCLoadingBar> bar = spinner();
  bar->setBarDisplayCycle(1.0f, 12);
  enter(bar.get());
  tick(0.1f);
  EXPECT_FLOAT_EQ(bar->rotation(), 30);
  bar->removeFromParentAndCleanup(false);
  tick(0.5f);
  EXPECT_FLOAT_EQ(bar->rotation(), 30);
  enter(bar.get());
  tick(0.1f);  // 0.2 s turned in all
  EXPECT_FLOAT_EQ(bar->rotation(), 60);
}

TEST_F(LoadingBarTest, SizeAndParameters) {
  Ptr<CCLoadingBar> bar = spinner(128);  // 64 x 64 points
  ASSERT_EQ(bar->contentSize(), CGSizeMake(64, 64));
  bar->setBarSize(40);
  EXPECT_FLOAT_EQ(bar->scaleX(), 0.625f);
  EXPECT_FLOAT_EQ(bar->scaleY(), 0.625f);

  struct Case {
    float cycle;
    int leaves;
  } refused[] = {{0, 12}, {-1, 12}, {1, 0}, {std::numeric_limits<float>::quiet_NaN(), 12}};
  for (const Case& c : refused) {
    try {
      bar->setBarDisplayCycle(c.cycle, c.leaves);
      ADD_FAILURE() << c.cycle << " s, " << c.leaves << " leaves accepted";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("CCLoadingBar#setBarDisplayCycle param error"), std::string::npos);
      EXPECT_NE(std::string(e.what()).find("TessarinEX/CCLoadingBar"), std::string::npos);
    }
  }
}

}  // namespace
