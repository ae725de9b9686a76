// The grid transitions half-way, read back as pixels: the red scene goes, the
// green one comes. On the 320 x 480 window the tile grid is 8 x 12 tiles of
// 40 x 40 points.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "CCCamera.h"
#include "CCDirector.h"
#include "CCGrid.h"
#include "CCTransitionFlip.h"
#include "CCTransitionGrid.h"
#include "TransitionTestSupport.h"

using platform::Ptr;
using testsupport::Rgba;

namespace {

// Shares the picture fixture's red and green scenes, its view, and its start, advance,
// finishTransition and pointPixel helpers with the other transition tests.
class TransitionGridTest : public testsupport::TransitionPictureFixture {};

// A spot to sample, given in window points as pointPixel takes them, and the colour it should read
// back.
struct Spot {
  float x, y;  // points
  Rgba colour;
};

using Make = std::function<Ptr<CCTransitionScene>(CCScene*)>;

// The expected columns match the window width divided by a tile side of height / 12: 480 / 12 = 40
// gives 320 / 40 = 8; 1024 / 12 ≈ 85.3 gives 768 / 85.3 = 9; 320 / 12 ≈ 26.7 gives 480 / 26.7 =
// 18.
TEST_F(TransitionGridTest, TheTileGridIsTwelveHighWithSquareTiles) {
  struct Case {
    CGSize window;  // points
    ccGridSize grid;
  };
  const Case cases[] = {
      {CGSizeMake(320, 480), ccg(8, 12)},
      {CGSizeMake(768, 1024), ccg(9, 12)},
      {CGSizeMake(480, 320), ccg(18, 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window.width << " x " << c.window.height);
    // Each size gets its own view on the fixture's surface, so windowTileGrid reads its size from
    // the view the director has just been given.
    Ptr<CCGLView> window = CCGLView::viewWithSurface(&surface(), CGRectMake(0, 0, c.window.width, c.window.height),
                                                     kEAGLColorFormatRGBA8);
    ASSERT_NE(window, nullptr);
    director->setView(window.get());
    EXPECT_EQ(CCTransitionTileEffect::windowTileGrid(), c.grid);
  }
  // The fixture's own view goes back before the test ends, so later tests keep drawing into the
  // window they expect.
  director->setView(view.get());
  stepFrames(1, kStep);  // the views' pending layouts run while the surface lives
}

// The three spots sit in the bottom-left tile, the top-right tile and tile (0, 7), which the
// diagonal and straight fades reach at different times.
TEST_F(TransitionGridTest, FadingTilesUncoverTheIncomingSceneFromTheirStartingSide) {
  struct Case {
    const char* name;
    Make make;
    std::vector<Spot> spots;
  };
  // Half-way: a tile is whole or shrunk around its centre by how far it is
  // from the starting side; (5, 285) lies off the centre of tile (0, 7).
  const Case cases[] = {
      {"bottom-left to top-right",
       [](CCScene* s) { return CCTransitionFadeTR::transitionWithDuration(1, s); },
       {{5, 5, kGreen}, {315, 475, kRed}, {5, 285, kGreen}}},
      {"top-right to bottom-left",
       [](CCScene* s) { return CCTransitionFadeBL::transitionWithDuration(1, s); },
       {{5, 5, kRed}, {315, 475, kGreen}, {5, 285, kRed}}},
      {"upwards",
       [](CCScene* s) { return CCTransitionFadeUp::transitionWithDuration(1, s); },
       {{5, 5, kGreen}, {315, 475, kRed}, {5, 285, kRed}}},
      {"downwards",
       [](CCScene* s) { return CCTransitionFadeDown::transitionWithDuration(1, s); },
       {{5, 5, kRed}, {315, 475, kGreen}, {5, 285, kGreen}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restartFromRed();
    Ptr<CCTransitionScene> transition = c.make(green.get());
    // Tile effects draw the incoming scene underneath, so the green shows only where the red
    // scene's tiles have shrunk away.
    EXPECT_FALSE(transition->isInSceneOnTop());
    start(transition.get());
    // The grid is put on the outgoing scene as soon as the transition starts, with the same 8 x 12
    // tiles as the window tile grid.
    ASSERT_NE(red->grid(), nullptr);
    EXPECT_EQ(red->grid()->gridSize(), ccg(8, 12));
    advance(0.5);
    for (const Spot& spot : c.spots) EXPECT_EQ(pointPixel(spot.x, spot.y), spot.colour) << spot.x << ", " << spot.y;
    finishTransition(transition.get());
    // The grid object stays on the red scene after finish and is only switched off, so red->grid()
    // is not null here.
    EXPECT_FALSE(red->grid()->active()) << "switched off after finish";
    EXPECT_EQ(pointPixel(5, 5), kGreen);
  }
}

// Each sample is a tile's centre (20 + 40 × index), so a tile is read whole and never on a
// boundary; 8 × 12 = 96 tiles, half of which is 48.
TEST_F(TransitionGridTest, TurningOffTilesHasSwitchedOffHalfOfThemHalfWay) {
  Ptr<CCTransitionScene> transition = CCTransitionTurnOffTiles::transitionWithDuration(1, green.get());
  EXPECT_FALSE(transition->isInSceneOnTop());
  start(transition.get());
  advance(0.5);
  int off = 0;
  for (int column = 0; column < 8; ++column) {
    for (int row = 0; row < 12; ++row) {
      const Rgba colour = pointPixel(20 + 40 * column, 20 + 40 * row);
      // A tile is either still drawn or switched off, so no colour other than red or green may
      // appear.
      ASSERT_TRUE(colour == kGreen || colour == kRed) << column << ", " << row;
      // A switched-off tile uncovers the incoming green scene beneath, so the green samples are
      // counted.
      off += colour == kGreen;
    }
  }
  EXPECT_EQ(off, 48);
  finishTransition(transition.get());
  EXPECT_EQ(pointPixel(160, 240), kGreen);
}

TEST_F(TransitionGridTest, SplitsOpenTheOutgoingSceneThenCloseTheIncomingOne) {
  struct Case {
    const char* name;
    Make make;
    // Where the scene shown still covers the window at a quarter and at three
    // quarters of the time (the parts are a split eighth of the way off), and
    // where it has left nothing.
    std::vector<Spot> spots;
  };
  // kScene is a marker no real colour uses; each spot holding it is checked against the colour of
  // the scene shown in that pass.
  const Rgba kScene{1, 1, 1, 1};  // stands for the scene shown in that half
  const Case cases[] = {
      {"columns: the middle one goes up, the outer ones down",
       [](CCScene* s) { return CCTransitionSplitCols::transitionWithDuration(1, s); },
       {{5, 5, kScene},
        {5, 475, kNothing},
        {160, 5, kNothing},
        {160, 475, kScene},
        {315, 5, kScene},
        {315, 475, kNothing}}},
      {"rows: the middle one goes right, the outer ones left",
       [](CCScene* s) { return CCTransitionSplitRows::transitionWithDuration(1, s); },
       {{5, 5, kScene},
        {315, 5, kNothing},
        {5, 240, kNothing},
        {315, 240, kScene},
        {5, 475, kScene},
        {315, 475, kNothing}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restartFromRed();
    Ptr<CCTransitionScene> transition = c.make(green.get());
    EXPECT_TRUE(transition->isInSceneOnTop());
    start(transition.get());
    // The first pass checks at 0.25 with red shown and then moves on to 0.5. The second checks at
    // 0.75 with green shown and ends at 1.0, before finishTransition.
    for (const Rgba shown : {kRed, kGreen}) {
      advance(0.25);
      for (const Spot& spot : c.spots) {
        EXPECT_EQ(pointPixel(spot.x, spot.y), spot.colour == kScene ? shown : spot.colour)
            << spot.x << ", " << spot.y << (shown == kRed ? " at a quarter" : " at three quarters");
      }
      advance(0.25);
    }
    finishTransition(transition.get());
    // Spots left bare at both quarters are green once the transition has finished.
    EXPECT_EQ(pointPixel(5, 475), kGreen);
    EXPECT_EQ(pointPixel(315, 5), kGreen);
  }
}

TEST_F(TransitionGridTest, PoppingHalfWayReturnsToTheOldSceneWholeAndAtRest) {
  const std::pair<const char*, Make> cases[] = {
      {"TurnOffTiles", [](CCScene* s) { return CCTransitionTurnOffTiles::transitionWithDuration(1, s); }},
      {"FadeTR", [](CCScene* s) { return CCTransitionFadeTR::transitionWithDuration(1, s); }},
      {"SplitCols", [](CCScene* s) { return CCTransitionSplitCols::transitionWithDuration(1, s); }},
      {"FlipY", [](CCScene* s) { return CCTransitionFlipY::transitionWithDuration(1, s); }},
      {"ZoomFlipAngular", [](CCScene* s) { return CCTransitionZoomFlipAngular::transitionWithDuration(1, s); }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    {
      // The braces drop the test's only reference to the transition, so the checks after them see
      // what the pop alone leaves behind.
      Ptr<CCTransitionScene> transition = make(green.get());
      director->pushScene(transition.get());
      stepFrames(2, kStep);
      advance(0.25);
      // The pop comes a quarter of the way in, while the grid, scale or camera of the red scene is
      // still changed.
      director->popScene();
      stepFrames(1, kStep);
    }
    ASSERT_EQ(director->runningScene(), red.get());
    // The flips give red no grid at all, and the tile effects leave theirs switched off, so either
    // state counts as at rest.
    EXPECT_TRUE(red->grid() == nullptr || !red->grid()->active());
    EXPECT_EQ(red->scale(), 1.0f);
    float eyeX, eyeY, eyeZ;
    red->camera()->eye(&eyeX, &eyeY, &eyeZ);
    EXPECT_EQ(eyeX, 0.0f);
    EXPECT_EQ(eyeY, 0.0f);
    // One more frame draws the restored scene before its pixels are read.
    stepFrames(1, kStep);
    for (const Spot& spot : {Spot{5, 5, kRed}, Spot{160, 240, kRed}, Spot{315, 475, kRed}}) {
      EXPECT_EQ(pointPixel(spot.x, spot.y), spot.colour) << spot.x << ", " << spot.y;
    }
  }
}

}  // namespace
