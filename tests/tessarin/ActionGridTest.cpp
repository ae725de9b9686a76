// Grid actions: installing, reusing and switching off a node's grid, and the
// amplitude wrappers.
#include <gtest/gtest.h>

#include <functional>

#include "CCActionGrid.h"
#include "CCActionGrid3D.h"
#include "CCActionTiledGrid.h"
#include "CCDirector.h"
#include "GridTestSupport.h"
#include "Support/kmGL.h"
#include "platform/Assert.h"

using platform::Ptr;

namespace {

using ActionGridTest = gridtest::GridTest;

// The wave formula checked below shows this is 1 wave of amplitude 20 lasting 1, on a 4 x 6 grid
// unless a size is given.
Ptr<CCWaves3D> waves(ccGridSize size = ccg(4, 6)) { return CCWaves3D::actionWithWaves(1, 20, size, 1); }

}  // namespace

// A count of 1 makes the next effect take the existing grid, drop the count to 0, and use the
// displaced vertices as its new originals.
TEST_F(ActionGridTest, ReuseCountOfOneKeepsTheGridAndStartsFromTheShapeLeft) {
  runAt(waves(), 0.25f);
  CCGrid3D* first = grid3D();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->active());
  const std::vector<ccVertex3F> left = first->vertices();
  // This guards the check below: if the vertices left at t = 0.25 equalled the originals, the
  // later equality would prove nothing.
  ASSERT_NE(left, first->originalVertices());

  runAt(CCReuseGrid::actionWithTimes(1), 1);
  EXPECT_EQ(first->reuseGrid(), 1);

  runAt(waves(), 0);
  EXPECT_EQ(grid3D(), first);
  EXPECT_EQ(first->reuseGrid(), 0);
  EXPECT_EQ(first->originalVertices(), left);

  // With the count at 0 the next effect installs a grid of its own and
  // switches the old one off.
  Ptr<CCGridBase> kept = first;
  runAt(waves(), 0);
  EXPECT_NE(node->grid(), kept.get());
  EXPECT_FALSE(kept->active());
  EXPECT_TRUE(node->grid()->active());
}

// Each case gives one mismatch: another size, a tiled action on a 3D grid, or an inactive grid;
// with the count at 1 each must raise and keep the old grid.
TEST_F(ActionGridTest, MismatchedReuseRaisesAndKeepsTheOldGrid) {
  struct Case {
    const char* name;
    std::function<Ptr<CCGridAction>()> next;
    bool deactivate;
  };
  const Case cases[] = {
      {"other size", [] { return waves(ccg(5, 6)); }, false},
      {"other kind", [] { return CCFadeOutTRTiles::actionWithSize(ccg(4, 6), 1); }, false},
      {"inactive grid", [] { return waves(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runAt(waves(), 0.5f);
    CCGridBase* old = node->grid();
    old->setReuseGrid(1);
    if (c.deactivate) old->setActive(false);
    try {
      c.next()->startWithTarget(node.get());
      ADD_FAILURE() << "the grid was reused";
    } catch (const platform::AssertionFailure& e) {
      EXPECT_STREQ(e.what(), "GridBase: Cannot reuse grid");
    }
    EXPECT_EQ(node->grid(), old);
    // The count is cleared so the next case's waves installs a fresh grid instead of raising.
    old->setReuseGrid(0);
  }
}

TEST_F(ActionGridTest, StopGridReappliesTheProjectionAndLeavesTheGridAttached) {
  runAt(waves(), 0.5f);
  CCGridBase* grid = node->grid();
  kmMat4 projection;
  kmGLGetMatrix(KM_GL_PROJECTION, &projection);

  // The grab's projection: one unit per framebuffer pixel, twice the screen.
  grid->beforeDraw();
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 1280);
  EXPECT_EQ(viewport[3], 1920);
  // The grab begun by beforeDraw is closed first; the stop is then expected to restore the 640 x
  // 960 viewport and the projection read above.
  grid->grabber()->afterRender(grid->texture());

  // Stopping only deactivates the grid: it stays attached to the node, so a later reuse or effect
  // still finds it.
  runAt(CCStopGrid::action(), 1);
  EXPECT_EQ(node->grid(), grid);
  EXPECT_FALSE(grid->active());
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 640);
  EXPECT_EQ(viewport[3], 960);
  kmMat4 after;
  kmGLGetMatrix(KM_GL_PROJECTION, &after);
  EXPECT_TRUE(kmMat4AreEqual(&projection, &after));

  // Without an active grid both switches change nothing.
  runAt(CCReuseGrid::actionWithTimes(3), 1);
  // A reuse on an inactive grid leaves its count at 0.
  EXPECT_EQ(grid->reuseGrid(), 0);
  Ptr<CCNode> bare = CCNode::node();
  // A node with no grid accepts both actions without raising and still has none.
  CCStopGrid::action()->startWithTarget(bare.get());
  CCReuseGrid::actionWithTimes(3)->startWithTarget(bare.get());
  EXPECT_EQ(bare->grid(), nullptr);
}

// The waves last 1 second: after 4 steps of 0.1 the effect is running with an active grid, and 10
// more steps carry the sequence past its end, where the stop runs.
TEST_F(ActionGridTest, SequenceEndingInStopGridLeavesTheSceneWithoutAnActiveGrid) {
  run();
  director->startAnimation();
  Ptr<CCFiniteTimeAction> sequence = CCSequence::actions({waves(), CCStopGrid::action()});
  scene->runAction(sequence.get());
  stepFrames(4, 0.1);
  ASSERT_NE(scene->grid(), nullptr);
  EXPECT_TRUE(scene->grid()->active());
  stepFrames(10, 0.1);
  EXPECT_FALSE(scene->grid()->active());
}

// The table expects accel-deccel at rate 1 to rise 0, 0.5, 1 and fall back symmetrically, accel at
// rate 2 and t 0.5 to give 0.25, and deccel at rate 2 to give 0.25 at t 0.5 and 1 at t 0.
TEST_F(ActionGridTest, AmplitudeWrappersDriveTheEffectsRate) {
  struct Case {
    const char* name;
    std::function<Ptr<CCAmplitudeAction>(CCActionInterval*)> wrap;
    float rate;
    float t;
    float expected;
  };
  const Case cases[] = {
      {"accel-deccel", [](CCActionInterval* a) { return CCAccelDeccelAmplitude::actionWithAction(a, 1); }, 1, 0, 0},
      {"accel-deccel", [](CCActionInterval* a) { return CCAccelDeccelAmplitude::actionWithAction(a, 1); }, 1, 0.25f,
       0.5f},
      {"accel-deccel", [](CCActionInterval* a) { return CCAccelDeccelAmplitude::actionWithAction(a, 1); }, 1, 0.5f, 1},
      {"accel-deccel", [](CCActionInterval* a) { return CCAccelDeccelAmplitude::actionWithAction(a, 1); }, 1, 0.75f,
       0.5f},
      {"accel-deccel", [](CCActionInterval* a) { return CCAccelDeccelAmplitude::actionWithAction(a, 1); }, 1, 1, 0},
      {"accel", [](CCActionInterval* a) { return CCAccelAmplitude::actionWithAction(a, 1); }, 2, 0.5f, 0.25f},
      {"deccel", [](CCActionInterval* a) { return CCDeccelAmplitude::actionWithAction(a, 1); }, 2, 0.5f, 0.25f},
      {"deccel", [](CCActionInterval* a) { return CCDeccelAmplitude::actionWithAction(a, 1); }, 2, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " rate " << c.rate << " t " << c.t);
    Ptr<CCWaves3D> effect = waves();
    Ptr<CCAmplitudeAction> wrapper = c.wrap(effect.get());
    wrapper->setRate(c.rate);
    runAt(wrapper, c.t);
    EXPECT_FLOAT_EQ(effect->amplitudeRate(), c.expected);
    // The effect was updated with the same t at that strength.
    const ccVertex3F v = grid3D()->vertex(ccg(1, 1));
    // The z of sin(t * 2π + (x + y) * 0.01) * 20 * rate shows the wrapper passed its own t to the
    // effect and scaled its amplitude by the rate.
    EXPECT_FLOAT_EQ(v.z, sinf(c.t * kCCGridPi * 2 + (v.x + v.y) * 0.01f) * 20 * c.expected);
  }
}

// The tile fade accepts being wrapped and started; it raises only when the wrapper's update tries
// to set its amplitude.
TEST_F(ActionGridTest, ActionsWithoutAnAmplitudeRaiseWhenDrivenByAWrapper) {
  Ptr<CCFadeOutTRTiles> fade = CCFadeOutTRTiles::actionWithSize(ccg(2, 2), 1);
  Ptr<CCAccelAmplitude> wrapper = CCAccelAmplitude::actionWithAction(fade.get(), 1);
  wrapper->startWithTarget(node.get());
  EXPECT_THROW(wrapper->update(0.5f), platform::AssertionFailure);
}
