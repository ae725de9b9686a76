// The page curl: flat at the start, never below z 0.5 while it turns, gone at
// the end.
#include <gtest/gtest.h>

#include <cmath>

#include "CCActionPageTurn3D.h"
#include "GridTestSupport.h"

using platform::Ptr;

namespace {

using ActionPageTurn3DTest = gridtest::GridTest;

}  // namespace

TEST_F(ActionPageTurn3DTest, PageStartsFlatCurlsAboveHalfAPointAndVanishesAtTheEnd) {
  Ptr<CCPageTurn3D> page = CCPageTurn3D::actionWithSize(ccg(12, 16), 1);
  runAt(page, 0);
  CCGrid3D* grid = grid3D();
  ASSERT_NE(grid, nullptr);
  for (size_t k = 0; k < grid->vertices().size(); ++k) {
    const ccVertex3F v = grid->vertices()[k];
    const ccVertex3F o = grid->originalVertices()[k];
    EXPECT_NEAR(v.x, o.x, 1e-3f);
    EXPECT_NEAR(v.y, o.y, 1e-3f);
    EXPECT_EQ(v.z, 0.5f);
  }

  for (float t : {0.1f, 0.25f, 0.5f, 0.9f, 0.999f}) {
    page->update(t);
    bool curled = false;
    for (size_t k = 0; k < grid->vertices().size(); ++k) {
      const ccVertex3F v = grid->vertices()[k];
      EXPECT_GE(v.z, 0.5f) << "t " << t << " vertex " << k;
      curled = curled || v.z > 0.5f;
    }
    // Near the end the page lies flat against the left edge again.
    EXPECT_EQ(curled, t < 0.99f) << "t " << t;
    // The left edge stays on the left edge.
    EXPECT_NEAR(grid->vertex(ccg(0, 0)).x, 0, 1e-3f) << "t " << t;
  }

  page->update(1);
  const ccVertex3F corner = grid->vertex(ccg(12, 0));
  EXPECT_EQ(corner.x, 0);
  EXPECT_TRUE(std::isnan(corner.y));
  EXPECT_TRUE(std::isnan(corner.z));
}
