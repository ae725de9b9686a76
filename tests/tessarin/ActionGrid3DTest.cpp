// Effects on a shared grid, each checked where its shape is known exactly.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

#include "CCActionGrid3D.h"
#include "GridTestSupport.h"
#include "Support/CGPointExtension.h"

using platform::Ptr;

namespace {

using ActionGrid3DTest = gridtest::GridTest;

// Calls fn(i, j, vertex, original) for every vertex of the grid.
void forEachVertex(const CCGrid3D& grid,
                   const std::function<void(int, int, const ccVertex3F&, const ccVertex3F&)>& fn) {
  // The bounds are inclusive because a grid of n by m tiles has (n + 1) by (m + 1) vertices, so a
  // 4 x 6 grid gives 35 calls.
  for (int i = 0; i <= grid.gridSize().x; ++i) {
    for (int j = 0; j <= grid.gridSize().y; ++j) fn(i, j, grid.vertex(ccg(i, j)), grid.originalVertex(ccg(i, j)));
  }
}

}  // namespace

// Each case builds its action, runs it to the time t with runAt, then checks every vertex of the
// resulting 3D grid against its original position.
TEST_F(ActionGrid3DTest, EffectsGiveTheirKnownShapes) {
  struct Case {
    const char* name;
    std::function<Ptr<CCGrid3DAction>()> make;
    float t;
    std::function<void(int i, int j, const ccVertex3F& v, const ccVertex3F& o)> check;
  };
  const Case cases[] = {
      {"waves 3D at t = 0 already moves z", [] { return CCWaves3D::actionWithWaves(2, 10, ccg(4, 6), 1); }, 0,
       [](int, int, const ccVertex3F& v, const ccVertex3F& o) {
         // At t = 0 the time term of the wave drops out, so z is sin((x + y) * 0.01) scaled by the
         // amplitude 10; x must not move.
         EXPECT_FLOAT_EQ(v.z, sinf((o.x + o.y) * 0.01f) * 10);
         EXPECT_EQ(v.x, o.x);
       }},
      {"liquid keeps its border", [] { return CCLiquid::actionWithWaves(2, 10, ccg(4, 6), 1); }, 0.3f,
       [](int i, int j, const ccVertex3F& v, const ccVertex3F& o) {
         // On a 4 x 6 grid the border is columns 0 and 4 and rows 0 and 6; the check holds both
         // ways, so every inner vertex must have moved.
         const bool border = i == 0 || j == 0 || i == 4 || j == 6;
         EXPECT_EQ(border, v.x == o.x && v.y == o.y);
       }},
      {"flip X at t = 1 mirrors the columns 1 above and below", [] { return CCFlipX3D::actionWithDuration(1); }, 1,
       [](int i, int, const ccVertex3F& v, const ccVertex3F& o) {
         // A 1 x 1 grid has only columns 0 and 1; at the end of the flip column 0 ends at x 320
         // and column 1 at x 0, with z raised by 1 and lowered by 1 respectively.
         EXPECT_NEAR(v.x, i == 0 ? 320 : 0, 1e-3) << "column " << i;
         EXPECT_EQ(v.z, o.z + (i == 0 ? 1 : -1)) << "column " << i;
         EXPECT_EQ(v.y, o.y);
       }},
      {"flip X at t = 0 changes nothing", [] { return CCFlipX3D::actionWithDuration(1); }, 0,
       [](int, int, const ccVertex3F& v, const ccVertex3F& o) {
         EXPECT_EQ(v.x, o.x);
         EXPECT_EQ(v.z, o.z);
       }},
      {"twirl keeps the grid's centre vertex",
       [] { return CCTwirl::actionWithPosition(ccp(160, 240), 1, 3, ccg(4, 6), 1); }, 0.4f,
       [](int i, int j, const ccVertex3F& v, const ccVertex3F& o) {
         // Vertex (2, 3) is the middle of the 4 x 6 grid; it alone keeps x and y, and every other
         // vertex must move.
         const bool centre = i == 2 && j == 3;
         EXPECT_EQ(centre, v.x == o.x && v.y == o.y) << i << "," << j;
       }},
      {"ripple leaves a vertex on its radius",
       [] { return CCRipple3D::actionWithPosition(ccp(0, 0), 160, 2, 10, ccg(4, 6), 1); }, 0.3f,
       [](int i, int j, const ccVertex3F& v, const ccVertex3F& o) {
         // Only vertex (2, 0) and vertices whose original lie 160 or more from the origin are
         // checked; z stays unchanged there, and nearer vertices may take any value.
         if ((i == 2 && j == 0) || ccpLength(ccp(o.x, o.y)) >= 160) {
           EXPECT_EQ(v.z, o.z) << i << "," << j;
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runAt(c.make(), c.t);
    ASSERT_NE(grid3D(), nullptr);
    forEachVertex(*grid3D(), c.check);
  }
}

TEST_F(ActionGrid3DTest, LensIsComputedOncePerPosition) {
  Ptr<CCLens3D> lens = CCLens3D::actionWithPosition(ccp(160, 240), 100, ccg(4, 6), 1);
  runAt(lens, 0);
  CCGrid3D* grid = grid3D();
  // The vertex 80 points from the centre bulges; the centre itself and the
  // far corner do not.
  const float q = (100.0f - 80) / 100;
  // exp(log q * 0.7) is q raised to 0.7, so with q = 0.2 the expected bulge is 0.2^0.7 * 100 *
  // 0.7.
  EXPECT_FLOAT_EQ(grid->vertex(ccg(1, 3)).z, expf(logf(q) * 0.7f) * 100 * 0.7f);
  EXPECT_EQ(grid->vertex(ccg(2, 3)).z, 0);
  EXPECT_EQ(grid->vertex(ccg(0, 0)).z, 0);

  // Later frames, a new lens effect and the same position leave the vertices
  // as they are; a new position recomputes them.
  grid->setVertex(ccg(1, 3), ccVertex3F{1, 2, 3});
  // The vertex was overwritten with z = 3 as a marker, so any recompute would show; a new lens
  // effect and an unchanged position leave the marker in place.
  lens->setLensEffect(0.2f);
  lens->setPosition(ccp(160, 240));
  lens->update(0.5f);
  EXPECT_EQ(grid->vertex(ccg(1, 3)).z, 3);
  // At the new centre (80, 240), vertex (1, 3) lies on it and gets z 0, while (2, 3), now 80 away,
  // bulges.
  lens->setPosition(ccp(80, 240));
  lens->update(0.6f);
  EXPECT_EQ(grid->vertex(ccg(1, 3)).z, 0);  // now the centre
  EXPECT_GT(grid->vertex(ccg(2, 3)).z, 0);
}

TEST_F(ActionGrid3DTest, FlipNeedsAOneByOneGridAndShakeARangeOfAtLeastOne) {
  Ptr<CCFlipX3D> flip = platform::makeObject<CCFlipX3D>();
  // Any size other than 1 x 1 raises; the catch checks the exact message rather than only the
  // exception type.
  try {
    flip->initWithSize(ccg(2, 1), 1);
    FAIL() << "a 2 x 1 flip was made";
  } catch (const platform::AssertionFailure& e) {
    EXPECT_STREQ(e.what(), "FlipX3D: Grid size must be (1,1)");
  }
  // Each bad range makes the factory return null rather than raise; only the message logged for 0
  // is checked below.
  for (int range : {0, -1, INT_MAX}) EXPECT_EQ(CCShaky3D::actionWithRange(range, false, ccg(2, 2), 1), nullptr);
  EXPECT_TRUE(logged("Tessarin: CCShaky3D: a shake range of 0 cannot be used; it must be from 1 to 1073741823"));

  // With range 1 and the flag false, the check allows each x to move by 0 or -1 only, and z not at
  // all.
  runAt(CCShaky3D::actionWithRange(1, false, ccg(2, 2), 1), 0.5f);
  forEachVertex(*grid3D(), [](int, int, const ccVertex3F& v, const ccVertex3F& o) {
    EXPECT_TRUE(v.x - o.x == 0 || v.x - o.x == -1);
    EXPECT_EQ(v.z, o.z);
  });
}
