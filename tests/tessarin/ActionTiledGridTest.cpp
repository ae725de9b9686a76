// Effects on a tiled grid: switching tiles off in a seeded order, the
// window-sized grids the tile transitions use, splits, fade-outs and the
// shake range.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <limits>

#include "CCActionTiledGrid.h"
#include "CCDirector.h"
#include "GridTestSupport.h"
#include "Platforms/CCGLView.h"

using platform::Ptr;

namespace {

using ActionTiledGridTest = gridtest::GridTest;

// The tile numbers (i * rows + j) that are switched off.
std::vector<int> tilesOff(const CCTiledGrid3D& grid) {
  std::vector<int> off;
  const ccGridSize size = grid.gridSize();
  for (int i = 0; i < size.x; ++i) {
    for (int j = 0; j < size.y; ++j) {
      if (gridtest::isSwitchedOff(grid.tile(ccg(i, j)))) off.push_back(i * size.y + j);
    }
  }
  return off;
}

}  // namespace

TEST_F(ActionTiledGridTest, HalfwayTurnOffSwitchesOffExactlyTheFirstHalfOfTheSeededOrder) {
  Ptr<CCTurnOffTiles> first = CCTurnOffTiles::actionWithSeed(7, ccg(16, 12), 1);
  runAt(first, 0.5f);
  std::vector<int> expected(first->tilesOrder().begin(), first->tilesOrder().begin() + 96);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(tilesOff(*tiledGrid()), expected);

  for (float t : {0.0f, 1.0f}) {
    first->update(t);
    EXPECT_EQ(tilesOff(*tiledGrid()).size(), t == 0 ? 0u : 192u) << "t " << t;
  }

  // The same seed gives the same order, whatever rand was asked in between;
  // so does seed 0, which actions made by size alone reseed with.
  rand();
  Ptr<CCTurnOffTiles> again = CCTurnOffTiles::actionWithSeed(7, ccg(16, 12), 1);
  runAt(again, 0.5f);
  EXPECT_EQ(again->tilesOrder(), first->tilesOrder());
  Ptr<CCTurnOffTiles> bySize = CCTurnOffTiles::actionWithSize(ccg(16, 12), 1);
  runAt(bySize, 0);
  const std::vector<int> order = bySize->tilesOrder();
  rand();
  runAt(CCTurnOffTiles::actionWithSize(ccg(16, 12), 1), 0);
  runAt(bySize, 0);
  EXPECT_EQ(bySize->tilesOrder(), order);
  EXPECT_NE(order, first->tilesOrder());
}

TEST_F(ActionTiledGridTest, TurnOffGridsOfTwelveRowsCoverPhoneAndTabletWindows) {
  struct Case {
    CGSize window;
    ccGridSize grid;
    float tile;
  };
  for (const Case& c :
       {Case{CGSizeMake(320, 480), ccg(8, 12), 40}, Case{CGSizeMake(768, 1024), ccg(9, 12), 85.333336f}}) {
    SCOPED_TRACE(testing::Message() << c.window.width << "x" << c.window.height);
    Ptr<CCGLView> screen = CCGLView::viewWithSurface(&surface(), CGRectMake(0, 0, c.window.width, c.window.height),
                                                     kEAGLColorFormatRGB565);
    director->setView(screen.get());
    Ptr<CCTurnOffTiles> action = CCTurnOffTiles::actionWithSeed(3, c.grid, 1);
    runAt(action, 0);
    CCTiledGrid3D* grid = tiledGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_FLOAT_EQ(grid->step().x, c.tile);
    EXPECT_FLOAT_EQ(grid->step().y, c.tile);
    const ccQuad3 last = grid->tile(ccg(c.grid.x - 1, c.grid.y - 1));
    EXPECT_FLOAT_EQ(last.tr.x, c.window.width);
    EXPECT_FLOAT_EQ(last.tr.y, c.window.height);
    EXPECT_TRUE(tilesOff(*grid).empty());
    action->update(1);
    EXPECT_EQ(tilesOff(*grid).size(), size_t(c.grid.x * c.grid.y));
    // The extra view's first layout runs (and lets it go) while the surface lives.
    director->setView(view.get());
    stepFrames(1);
  }
}

TEST_F(ActionTiledGridTest, SplitRowsMovesEvenRowsLeftAndOddRowsRight) {
  runAt(CCSplitRows::actionWithRows(3, 1), 0.5f);
  CCTiledGrid3D* grid = tiledGrid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->gridSize(), ccg(1, 3));
  // Half the window's width in pixels (640) at t = 0.5.
  const float expected[3] = {-320, 320, -320};
  for (int j = 0; j < 3; ++j) {
    const ccQuad3 moved = grid->tile(ccg(0, j));
    const ccQuad3 original = grid->originalTile(ccg(0, j));
    EXPECT_FLOAT_EQ(moved.bl.x - original.bl.x, expected[j]) << "row " << j;
    EXPECT_FLOAT_EQ(moved.tr.x - original.tr.x, expected[j]) << "row " << j;
    EXPECT_EQ(moved.bl.y, original.bl.y);
  }
}

TEST_F(ActionTiledGridTest, FadeOutTowardsTopRightSwitchesOffTheFirstTileForEveryLaterTime) {
  Ptr<CCFadeOutTRTiles> fade = CCFadeOutTRTiles::actionWithSize(ccg(4, 6), 1);
  runAt(fade, 0);
  EXPECT_TRUE(tilesOff(*tiledGrid()).empty());
  for (float t : {1e-6f, 0.01f, 0.3f, 0.7f, 1.0f}) {
    fade->update(t);
    EXPECT_TRUE(gridtest::isSwitchedOff(tiledGrid()->tile(ccg(0, 0)))) << "t " << t;
    // The far tile is whole until the end.
    const ccQuad3 far = tiledGrid()->tile(ccg(3, 5));
    if (t < 1) {
      EXPECT_EQ(far.tr.x, 320) << "t " << t;
    }
  }
  // A shrinking tile keeps its centre.
  fade->update(0.5f);
  const ccQuad3 shrunk = tiledGrid()->tile(ccg(1, 2));
  EXPECT_LT(shrunk.br.x - shrunk.bl.x, 80);
  EXPECT_FLOAT_EQ((shrunk.bl.x + shrunk.br.x) / 2, 120);
}

TEST_F(ActionTiledGridTest, ShakeRangesBelowOneAreRefusedAtCreation) {
  for (int range : {0, -4, INT_MAX}) {
    SCOPED_TRACE(range);
    EXPECT_EQ(CCShakyTiles3D::actionWithRange(range, true, ccg(2, 2), 1), nullptr);
    EXPECT_EQ(CCShatteredTiles3D::actionWithRange(range, true, ccg(2, 2), 1), nullptr);
  }
  EXPECT_TRUE(logged("Tessarin: CCShakyTiles3D: a shake range of 0 cannot be used; it must be from 1 to 1073741823"));

  // Range 1 shakes by -1 or 0.
  runAt(CCShakyTiles3D::actionWithRange(1, true, ccg(2, 2), 1), 0.5f);
  const ccQuad3 shaken = tiledGrid()->tile(ccg(1, 1));
  const ccQuad3 original = tiledGrid()->originalTile(ccg(1, 1));
  for (float d : {shaken.bl.x - original.bl.x, shaken.tr.y - original.tr.y, shaken.tl.z - original.tl.z}) {
    EXPECT_TRUE(d == 0 || d == -1) << d;
  }
}

TEST_F(ActionTiledGridTest, ShufflingEffectsOnAGridThatCannotBeMadeHaveNoTiles) {
  // The tile count of these sizes does not fit an int; the grid refuses them.
  for (const ccGridSize size : {ccg(65536, 65537), ccg(INT_MAX, INT_MAX), ccg(-3, -4), ccg(0, 12)}) {
    SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
    for (float t : {0.0f, 0.5f, 1.0f}) {
      Ptr<CCTurnOffTiles> turnOff = CCTurnOffTiles::actionWithSeed(5, size, 1);
      runAt(turnOff, t);
      EXPECT_TRUE(turnOff->tilesOrder().empty());
      Ptr<CCShuffleTiles> shuffle = CCShuffleTiles::actionWithSeed(5, size, 1);
      runAt(shuffle, t);
      EXPECT_TRUE(shuffle->tilesOrder().empty());
      EXPECT_EQ(tiledGrid(), nullptr);
    }
  }
  // An eased time outside 0 to 1, or not a number, switches off none or all.
  Ptr<CCTurnOffTiles> turnOff = CCTurnOffTiles::actionWithSeed(5, ccg(4, 3), 1);
  runAt(turnOff, 0);
  struct Case {
    float t;
    size_t off;
  };
  for (const Case& c : {Case{-1e30f, 0}, Case{std::numeric_limits<float>::quiet_NaN(), 0}, Case{1e30f, 12},
                        Case{std::numeric_limits<float>::infinity(), 12}}) {
    SCOPED_TRACE(c.t);
    turnOff->update(c.t);
    EXPECT_EQ(tilesOff(*tiledGrid()).size(), c.off);
  }
}
