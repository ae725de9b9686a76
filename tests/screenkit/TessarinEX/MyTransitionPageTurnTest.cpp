// The corner page turn: its grid follows the window's size and shape, the
// curl is the page turn mirrored to the chosen corner (flat at the start,
// flat throughout for an unknown corner), and what draws after the two-sided
// page draws with its own colours.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CCSprite.h"
#include "CCTexture2D.h"
#include "Support/CGPointExtension.h"
#include "ccMyPageTurn/ccMyGrid3D.h"
#include "ccMyPageTurn/ccMyPageTurn3d.h"
#include "ccMyPageTurn/ccMyTransitionPageTurn.h"
#include "tessarin/GridTestSupport.h"
#include "tessarin/PageTurnTestSupport.h"

using platform::Ptr;
using testsupport::Rgba;

namespace {

using MyTransitionPageTurnTest = pageturntest::PageTurnTest;
using MyPageTurn3dTest = gridtest::GridTest;

TEST_F(MyTransitionPageTurnTest, GridFollowsTheWindowAndTheTurnEndsWithTheIncomingSceneAtRest) {
  struct Case {
    CGSize window;
    int corner;
    bool backwards;
    ccGridSize grid;
  };
  // The grid follows the window's shape: landscape windows get more columns than rows, portrait
  // windows the reverse, and a square window gets the portrait grid 24 x 32. The counts scale with
  // size, e.g. 480 x 320 gives 16 x 12.
  const Case cases[] = {
      {CGSizeMake(1024, 768), 0, false, ccg(32, 24)},  {CGSizeMake(768, 1024), 1, true, ccg(24, 32)},
      {CGSizeMake(1024, 1024), 2, false, ccg(24, 32)}, {CGSizeMake(480, 320), 3, true, ccg(16, 12)},
      {CGSizeMake(320, 480), 0, false, ccg(12, 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window.width << "x" << c.window.height << " corner " << c.corner
                                    << (c.backwards ? " backwards" : " forwards"));
    useWindow(c.window);
    bool outFreed = false;
    Ptr<pageturntest::ColourScene> out = pageturntest::ColourScene::scene(ccc4(255, 0, 0, 255), &outFreed);
    Ptr<pageturntest::ColourScene> in = pageturntest::ColourScene::scene(ccc4(0, 0, 255, 255));
    show(out.get());
    Ptr<ccMyTransitionPageTurn> transition =
        ccMyTransitionPageTurn::transitionWithDuration(0.25f, in.get(), c.corner, c.backwards);
    // Turning backwards puts the incoming scene on top.
    EXPECT_EQ(transition->isInSceneOnTop(), c.backwards);
    start(transition.get());

    // The grid sits on the scene that curls: the incoming one when backwards, otherwise the
    // outgoing one.
    auto* grid = dynamic_cast<ccMyGrid3D*>((c.backwards ? in : out)->grid());
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->active());
    EXPECT_EQ(grid->gridSize(), c.grid);

    runUntilGone(transition.get());
    expectAtRest(in.get());
    // After the turn only the blue incoming scene shows.
    expectPixel(10, 10, Rgba{0, 0, 255, 255});
    // Once the transition and the test's own reference are released, the outgoing scene must be
    // freed, so nothing else still holds it.
    transition.reset();
    out.reset();
    EXPECT_TRUE(outFreed);
  }
}

TEST_F(MyTransitionPageTurnTest, ShortFormsTurnFromTheBottomRightCorner) {
  Ptr<pageturntest::ColourScene> in = pageturntest::ColourScene::scene(ccc4(0, 0, 255, 255));
  // Both short forms must turn from corner 0.
  for (const Ptr<ccMyTransitionPageTurn>& t : {ccMyTransitionPageTurn::transitionWithDuration(1, in.get()),
                                               ccMyTransitionPageTurn::transitionWithDuration(1, in.get(), true)}) {
    EXPECT_EQ(t->turnCorner(), 0);
  }
  // The form without a direction flag turns forwards.
  EXPECT_FALSE(ccMyTransitionPageTurn::transitionWithDuration(1, in.get())->backwards());
}

// Every vertex where the flat page has it, z raised to 0.5.
void expectFlat(const CCGrid3D& grid, float tolerance) {
  // x and y are compared within a tolerance, but z must be exactly 0.5.
  for (size_t k = 0; k < grid.vertices().size(); ++k) {
    const ccVertex3F v = grid.vertices()[k];
    const ccVertex3F o = grid.originalVertices()[k];
    EXPECT_NEAR(v.x, o.x, tolerance) << "vertex " << k;
    EXPECT_NEAR(v.y, o.y, tolerance) << "vertex " << k;
    EXPECT_EQ(v.z, 0.5f) << "vertex " << k;
  }
}

TEST_F(MyPageTurn3dTest, FlatPagesAtTheStartAndForAnUnknownCorner) {
  struct Case {
    int corner;
    float t;
    float tolerance;
  };
  // The curl of a flat page reproduces it to within float rounding; an
  // unknown corner leaves the vertices untouched.
  const Case cases[] = {{0, 0, 1e-3f}, {1, 0, 1e-3f}, {2, 0, 1e-3f}, {3, 0, 1e-3f},
                        {4, 0, 0},     {4, 0.5f, 0},  {4, 1, 0},     {-1, 0.5f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "corner " << c.corner << " t " << c.t);
    runAt(ccMyPageTurn3d::actionWithSize(ccg(12, 16), 1, c.corner), c.t);
    auto* grid = dynamic_cast<ccMyGrid3D*>(node->grid());
    ASSERT_NE(grid, nullptr);
    // The grid records the progress the action was last updated with.
    EXPECT_EQ(grid->animationProgress(), c.t);
    expectFlat(*grid, c.tolerance);
  }
}

TEST_F(MyPageTurn3dTest, EachCornerIsTheBottomRightCurlMirrored) {
  constexpr int gx = 12, gy = 16;
  const float t = 0.5f;
  runAt(ccMyPageTurn3d::actionWithSize(ccg(gx, gy), 1, 0), t);
  const std::vector<ccVertex3F> bottomRight = grid3D()->vertices();
  // Vertices are stored column by column with gy + 1 per column, so (i, j) is at index i × (gy +
  // 1) + j.
  auto at = [&](int i, int j) { return bottomRight[size_t(i) * (gy + 1) + j]; };
  struct Case {
    int corner;
    bool fromRight, fromTop;
  };
  // Corner 1 mirrors the bottom-right curl left to right, corner 2 top to bottom, and corner 3
  // both ways.
  for (const Case& c : {Case{1, true, false}, Case{2, false, true}, Case{3, true, true}}) {
    SCOPED_TRACE(testing::Message() << "corner " << c.corner);
    runAt(ccMyPageTurn3d::actionWithSize(ccg(gx, gy), 1, c.corner), t);
    CCGrid3D* grid = grid3D();
    ASSERT_NE(grid, nullptr);
    bool curled = false;
    for (int i = 0; i <= gx; ++i) {
      for (int j = 0; j <= gy; ++j) {
        const ccVertex3F v = grid->vertex(ccg(i, j));
        const ccVertex3F m = at(c.fromRight ? gx - i : i, c.fromTop ? gy - j : j);
        // Mirroring uses the 320 x 480 point page: a mirrored x is 320 minus the reference x, a
        // mirrored y is 480 minus the reference y, while z is unchanged.
        EXPECT_NEAR(v.x, c.fromRight ? 320 - m.x : m.x, 0.05f) << i << "," << j;
        EXPECT_NEAR(v.y, c.fromTop ? 480 - m.y : m.y, 0.05f) << i << "," << j;
        EXPECT_NEAR(v.z, m.z, 0.05f) << i << "," << j;
        // Requiring some z above 1 makes sure the compared curl is not just a flat page.
        curled = curled || v.z > 1;
      }
    }
    EXPECT_TRUE(curled);
  }
}

TEST_F(MyTransitionPageTurnTest, SpriteDrawnAfterTheTwoSidedPageKeepsItsColours) {
  // The outgoing scene draws a sprite and a colour layer into the grab; the
  // incoming scene's sprite is the first thing drawn in the next frame.
  std::vector<uint8_t> green(8 * 8 * 4, 0);
  // Only odd byte indices are set to 255, giving an opaque green 8 x 8 texture.
  for (size_t k = 1; k < green.size(); k += 2) green[k] = 255;  // G and A of every pixel
  Ptr<CCTexture2D> texture =
      CCTexture2D::textureWithData(green.data(), kCCTexture2DPixelFormat_RGBA8888, 8, 8, CGSizeMake(8, 8));
  Ptr<pageturntest::ColourScene> out = pageturntest::ColourScene::scene(ccc4(255, 0, 0, 255));
  Ptr<CCSprite> outSprite = CCSprite::spriteWithTexture(texture.get());
  outSprite->setPosition(ccp(100, 100));
  out->addChild(outSprite.get());
  Ptr<CCScene> in = CCScene::node();
  Ptr<CCSprite> sprite = CCSprite::spriteWithTexture(texture.get());
  sprite->setPosition(ccp(160, 240));
  // Scaled to 80 x 80 points around the centre, so pixel (320, 480) lies on this sprite.
  sprite->setScale(10);
  in->addChild(sprite.get());
  show(out.get());

  Ptr<ccMyTransitionPageTurn> transition = ccMyTransitionPageTurn::transitionWithDuration(0.5f, in.get(), 1, false);
  start(transition.get());
  CCGridBase* grid = out->grid();
  ASSERT_NE(grid, nullptr);
  int frames = 0;
  // Steps one frame at a time until the grid turns off, capped at 20 frames.
  for (; grid->active() && frames < 20; ++frames) stepFrames(1, kStep);
  ASSERT_FALSE(grid->active());
  EXPECT_GT(frames, 5) << "the page turned over several frames";
  // The first frame after the last turned page.
  expectPixel(320, 480, Rgba{0, 255, 0, 255});
  runUntilGone(transition.get());
  expectPixel(320, 480, Rgba{0, 255, 0, 255});
}

}  // namespace
