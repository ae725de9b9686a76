// The page-turn transition: the grid follows the window's shape, the page
// curls on the outgoing scene (forwards) or the incoming one (backwards), and
// the transition ends with the incoming scene at rest and the outgoing freed.
#include <gtest/gtest.h>

#include "CCGrid3D.h"
#include "CCTransitionPageTurn.h"
#include "PageTurnTestSupport.h"

using platform::Ptr;
using testsupport::Rgba;

namespace {

using TransitionPageTurnTest = pageturntest::PageTurnTest;

TEST_F(TransitionPageTurnTest, GridFollowsTheWindowAndTheTurnEndsWithTheIncomingSceneAtRest) {
  struct Case {
    CGSize window;
    bool backwards;
    ccGridSize grid;
  };
  const Case cases[] = {
      {CGSizeMake(480, 320), false, ccg(16, 12)}, {CGSizeMake(480, 320), true, ccg(16, 12)},
      {CGSizeMake(320, 480), false, ccg(12, 16)}, {CGSizeMake(320, 480), true, ccg(12, 16)},
      {CGSizeMake(400, 400), false, ccg(12, 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window.width << "x" << c.window.height
                                    << (c.backwards ? " backwards" : " forwards"));
    useWindow(c.window);
    bool outFreed = false;
    Ptr<pageturntest::ColourScene> out = pageturntest::ColourScene::scene(ccc4(255, 0, 0, 255), &outFreed);
    Ptr<pageturntest::ColourScene> in = pageturntest::ColourScene::scene(ccc4(0, 0, 255, 255));
    show(out.get());
    Ptr<CCTransitionPageTurn> transition = CCTransitionPageTurn::transitionWithDuration(0.5f, in.get(), c.backwards);
    EXPECT_EQ(transition->isInSceneOnTop(), c.backwards);
    start(transition.get());

    CCScene* page = c.backwards ? in.get() : out.get();
    auto* grid = dynamic_cast<CCGrid3D*>(page->grid());
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->active());
    EXPECT_EQ(grid->gridSize(), c.grid);
    EXPECT_EQ((c.backwards ? out : in)->grid(), nullptr) << "only the page curls";

    runUntilGone(transition.get());
    expectAtRest(in.get());
    expectPixel(10, 10, Rgba{0, 0, 255, 255});
    transition.reset();
    out.reset();
    EXPECT_TRUE(outFreed) << "nothing holds the outgoing scene after the hand-over";
  }
}

TEST_F(TransitionPageTurnTest, HalfWayThePageCoversTheTurningEdgeAndUncoversTheLiftedCorner) {
  for (bool backwards : {false, true}) {
    SCOPED_TRACE(backwards ? "backwards" : "forwards");
    Ptr<pageturntest::ColourScene> out = pageturntest::ColourScene::scene(ccc4(255, 0, 0, 255));
    Ptr<pageturntest::ColourScene> in = pageturntest::ColourScene::scene(ccc4(0, 0, 255, 255));
    show(out.get());
    Ptr<CCTransitionPageTurn> transition = CCTransitionPageTurn::transitionWithDuration(1, in.get(), backwards);
    start(transition.get());
    stepFrames(8, kStep);  // 0.5 s
    // The page is the outgoing scene turning away, or the incoming one turning back.
    const Rgba page = backwards ? Rgba{0, 0, 255, 255} : Rgba{255, 0, 0, 255};
    const Rgba below = backwards ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
    expectPixel(20, 940, page);   // top left, by the edge the page turns about
    expectPixel(620, 20, below);  // bottom right, the corner that lifted first
    runUntilGone(transition.get());
    expectPixel(620, 20, Rgba{0, 0, 255, 255});
  }
}

}  // namespace
