// Scene transitions driven headless by the director with fixed time steps:
// the life-cycle messages both scenes receive across a replace and a push,
// touches held off from a transition's creation until a hand-over (also when
// transitions are dropped or replaced half-way, which must free their scenes),
// the slide's geometry and the fade's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "CCLayer.h"
#include "CCScene.h"
#include "CCTransition.h"
#include "CCTransitionFlip.h"
#include "CCTransitionGrid.h"
#include "LifecycleRecordingScene.h"
#include "Platforms/CCDirectorIOS.h"
#include "Platforms/CCTouchDispatcher.h"
#include "Support/CCArray.h"
#include "Support/CGPointExtension.h"
#include "support/DirectorTestFixture.h"

using platform::Ptr;
using testsupport::Rgba;

namespace {

// A scene that records its life cycle (and its end) and may fill the window
// with a colour.
class TransitionProbeScene : public tessarintest::LifecycleRecordingScene {
 public:
  // Paired with OBJECT_DEFINE_CLASS below, which registers the class with CCScene as the parent it
  // names.
  OBJECT_DECLARE_CLASS(TransitionProbeScene)

  static Ptr<TransitionProbeScene> probe(std::vector<std::string>* log, std::string name) {
    // Each entry is the name, a space and the message, as in "A exitWillStart", and the scene's
    // end is logged as "<name> gone", so the log must outlive the scene.
    return recording<TransitionProbeScene>(log, std::move(name));
  }
  static Ptr<TransitionProbeScene> filled(std::vector<std::string>* log, std::string name, ccColor4B color) {
    Ptr<TransitionProbeScene> scene = probe(log, std::move(name));
    // The colour layer is the scene's first child, which is why the cross-fade test reaches it as
    // children()->objectAtIndex(0).
    scene->addChild(CCLayerColor::layerWithColor(color).get());
    return scene;
  }
};

OBJECT_DEFINE_CLASS(TransitionProbeScene, CCScene)

class TransitionTest : public testsupport::DirectorTestFixture {
 protected:
  // After a fatal failure in the base set-up, returns before making any scene, so a and b stay
  // null.
  void SetUp() override {
    DirectorTestFixture::SetUp();
    if (HasFatalFailure()) return;
    a = TransitionProbeScene::filled(&log, "A", ccc4(255, 0, 0, 255));
    b = TransitionProbeScene::filled(&log, "B", ccc4(0, 255, 0, 255));
    director->runWithScene(a.get());
    director->startAnimation();
    // The first frame delivers A's own entering messages; clearing the log afterwards leaves each
    // test only the messages its own scene changes cause.
    stepFrames(1, kStep);
    log.clear();
  }
  void TearDown() override {
    // The scenes' last entries ("gone") go into log, a member that is still alive at this point.
    a.reset();
    b.reset();
    DirectorTestFixture::TearDown();
  }

  bool touchesOn() const { return director->touchDispatcher()->dispatchEvents(); }
  // Steps until the transition has left the screen, at most `limit` frames;
  // checks the touches on every frame it is still running.
  void runUntilGone(CCScene* transition, int limit = 200) {
    // 200 frames of 1/16 s give 12.5 s of scene time, enough for the longest transition here (4 s)
    // to hand over.
    for (int i = 0; i < limit && director->runningScene() == transition; ++i) {
      EXPECT_FALSE(touchesOn()) << "frame " << i;
      stepFrames(1, kStep);
    }
    // Fails here if the limit ran out with the transition still on screen.
    EXPECT_NE(director->runningScene(), transition);
  }

  // 1/16 = 0.0625 has no rounding error, so 8 steps are exactly 0.5 s and a one-second transition
  // is exactly half-way after them.
  static constexpr double kStep = 1.0 / 16;  // exact in binary: the times add up exactly
  std::vector<std::string> log;
  // One log per scene made by a table case; they outlive every scene.
  std::deque<std::vector<std::string>> caseLogs;
  Ptr<TransitionProbeScene> a;
  Ptr<TransitionProbeScene> b;
};

TEST_F(TransitionTest, ReplaceSendsEachMessageOnceAndIgnoresTouchesUntilTheHandOver) {
  // The transition takes the running scene, A, as its outgoing scene at creation.
  Ptr<CCTransitionScene> transition = CCTransitionSlideInR::transitionWithDuration(0.5f, b.get());
  EXPECT_EQ(transition->outScene(), a.get());
  EXPECT_FALSE(touchesOn()) << "off from the creation on, before the director runs it";
  director->replaceScene(transition.get());
  // This step makes the director switch to the transition: A is told its exit starts and B enters,
  // both in the same frame.
  stepFrames(1, kStep);
  EXPECT_EQ(director->runningScene(), transition.get());
  EXPECT_EQ(log, (std::vector<std::string>{"A exitWillStart", "B enter"}));
  log.clear();

  runUntilGone(transition.get());
  EXPECT_TRUE(touchesOn());
  EXPECT_EQ(director->runningScene(), b.get());
  // A is cleaned up only after B has finished entering, because a replace removes A from the
  // stack.
  EXPECT_EQ(log, (std::vector<std::string>{"A exit", "B enterDidFinish", "A cleanup"}));
  EXPECT_EQ(director->sceneStackCount(), 1u);
}

TEST_F(TransitionTest, PushKeepsTheOldSceneUncleanedAndVisibleBelow) {
  // Unlike a replace, a push leaves A on the stack below the transition.
  Ptr<CCTransitionScene> transition = CCTransitionMoveInL::transitionWithDuration(0.25f, b.get());
  director->pushScene(transition.get());
  stepFrames(1, kStep);
  runUntilGone(transition.get());
  // A gets no cleanup message, since it stays on the stack after the hand-over.
  EXPECT_EQ(log, (std::vector<std::string>{"A exitWillStart", "B enter", "A exit", "B enterDidFinish"}));
  EXPECT_TRUE(a->visible());
  // A and B are both on the stack.
  EXPECT_EQ(director->sceneStackCount(), 2u);
  // Popping B returns straight to A without a transition.
  director->popScene();
  stepFrames(1, kStep);
  EXPECT_EQ(director->runningScene(), a.get());
}

TEST_F(TransitionTest, TouchesComeBackWhenNoTransitionMadeSinceTheLastHandOverIsAlive) {
  // Created and dropped without ever running.
  {
    Ptr<CCTransitionScene> dropped = CCTransitionFade::transitionWithDuration(1, b.get());
    // A second transition made before the first is dropped.
    Ptr<CCTransitionScene> second = CCTransitionSlideInL::transitionWithDuration(1, b.get());
    dropped.reset();
    // Touches stay off while any transition made since the last hand-over is still alive.
    EXPECT_FALSE(touchesOn()) << "one is still alive";
  }
  // Leaving the block frees `second`, the last such transition, so touches are on again without
  // any hand-over.
  EXPECT_TRUE(touchesOn());

  // Replaced half-way by a second scene change: touches stay off until the
  // second hands over, and nothing of the first is left behind.
  Ptr<TransitionProbeScene> c = TransitionProbeScene::filled(&log, "C", ccc4(0, 0, 255, 255));
  {
    // A 4-second fade, so after 8 frames (0.5 s) it is still running.
    Ptr<CCTransitionScene> first = CCTransitionFade::transitionWithDuration(4, b.get());
    director->replaceScene(first.get());
    stepFrames(8, kStep);
    ASSERT_EQ(director->runningScene(), first.get());
    // Made while the fade is running, so the fade itself is this transition's outgoing scene.
    Ptr<CCTransitionScene> second = CCTransitionSlideInL::transitionWithDuration(0.5f, c.get());
    director->replaceScene(second.get());
    stepFrames(1, kStep);
    ASSERT_EQ(director->runningScene(), second.get());
    // Drops the test's reference so that only the engine can still keep the fade, and with it A
    // and B, alive.
    first.reset();
    runUntilGone(second.get());
  }
  EXPECT_TRUE(touchesOn());
  EXPECT_EQ(director->runningScene(), c.get());
  // Releasing the fixture's references lets A and B log "gone" if nothing else holds them.
  a.reset();
  b.reset();
  // Both scenes of the replaced transition left the screen and were freed.
  for (const char* line : {"A exit", "A cleanup", "A gone", "B exit", "B cleanup", "B gone"}) {
    EXPECT_EQ(std::count(log.begin(), log.end(), line), 1) << line;
  }
  // The fade was cut off before its hand-over, so B never finished entering.
  EXPECT_EQ(std::count(log.begin(), log.end(), "B enterDidFinish"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "C enter"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "C enterDidFinish"), 1);
}

TEST_F(TransitionTest, PopDuringAPushedTransitionReturnsToTheOldSceneAtRest) {
  {
    Ptr<CCTransitionScene> transition = CCTransitionSlideInR::transitionWithDuration(1, b.get());
    director->pushScene(transition.get());
    // 8 frames are 0.5 s of the one-second slide, so A is about half-way off to the left.
    stepFrames(8, kStep);
    ASSERT_EQ(director->runningScene(), transition.get());
    ASSERT_LT(a->position().x, -50) << "half-way out";
    // Pops while the pushed transition is still running, with A still below it on the stack.
    director->popScene();
    stepFrames(1, kStep);
  }
  EXPECT_EQ(director->runningScene(), a.get());
  EXPECT_TRUE(touchesOn());
  // The pop leaves A at the origin with its slide action stopped, not frozen at its half-way
  // position.
  EXPECT_EQ(a->position(), ccp(0, 0));
  EXPECT_TRUE(a->visible());
  EXPECT_EQ(a->numberOfRunningActions(), 0u);
  // 20 more frames are 1.25 s, longer than the slide had left to run.
  stepFrames(20, kStep);
  EXPECT_EQ(a->position(), ccp(0, 0)) << "nothing moves it any more";
  b.reset();
  // A never gets exit or cleanup, since it never left the stack, while B leaves, is cleaned up and
  // is freed once b is released.
  EXPECT_EQ(log, (std::vector<std::string>{"A exitWillStart", "B enter", "B exit", "B cleanup", "B gone"}));
}

TEST_F(TransitionTest, SlideFromTheRightMovesBothScenesByTheWindowLessHalfAPoint) {
  Ptr<CCTransitionScene> transition = CCTransitionSlideInR::transitionWithDuration(0.3f, b.get());
  director->replaceScene(transition.get());
  stepFrames(1, kStep);
  // On the first frame B sits a window width less half a point (319.5) to the right and A has not
  // moved yet.
  EXPECT_EQ(b->position(), ccp(319.5f, 0));
  EXPECT_EQ(a->position(), ccp(0, 0));
  EXPECT_TRUE(transition->isInSceneOnTop());
  float lastX = a->position().x;
  // These five frames bring the slide from 0 s to 0.25 s of its 0.3 s.
  for (int i = 0; i < 5; ++i) {  // progress 0 to 0.25 s
    stepFrames(1, kStep);
    // Both scenes move by the same amount each frame, so the gap between them stays 319.5.
    EXPECT_FLOAT_EQ(b->position().x - a->position().x, 319.5f);
    EXPECT_LE(a->position().x, lastX);
    lastX = a->position().x;
  }
  EXPECT_LT(lastX, -200);
  // The sixth frame reaches 0.3125 s, past the duration: both scenes are put back at the origin
  // and A is hidden.
  stepFrames(1, kStep);  // past 0.3 s: finish
  EXPECT_EQ(b->position(), ccp(0, 0));
  EXPECT_EQ(a->position(), ccp(0, 0));
  EXPECT_FALSE(a->visible());
  runUntilGone(transition.get());
  EXPECT_TRUE(a->visible()) << "shown again at the hand-over";
}

TEST_F(TransitionTest, FadeCoversNothingAtFirstAndShowsItsColourAtTheMiddle) {
  struct Case {
    const char* name;
    std::function<Ptr<CCTransitionScene>(CCScene*)> make;
    Rgba middle;
    // The colour layer blends unpremultiplied with (ONE, ONE_MINUS_SRC_ALPHA),
    // so only black is invisible at opacity 0.
    bool coversNothingAtFirst;
  };
  // Only the first case checks the first frame, because a blue layer at opacity 0 still adds its
  // colour.
  const Case cases[] = {
      {"default black", [](CCScene* s) { return CCTransitionFade::transitionWithDuration(1, s); }, Rgba{0, 0, 0, 255},
       true},
      {"blue", [](CCScene* s) { return CCTransitionFade::transitionWithDuration(1, s, ccc3(0, 0, 255)); },
       Rgba{0, 0, 255, 255}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A in the first case; in the second it is the green scene the first case left running.
    CCScene* from = director->runningScene();
    Ptr<TransitionProbeScene> to = TransitionProbeScene::filled(nullptr, "to", ccc4(0, 255, 0, 255));
    Ptr<CCTransitionScene> transition = c.make(to.get());
    director->replaceScene(transition.get());
    stepFrames(2, kStep);  // the switch, then the fade's first step (progress 0)
    // A is red; any other outgoing scene is the green `to` of the previous case.
    const Rgba fromColour = from == a.get() ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255};
    if (c.coversNothingAtFirst) expectPixel(320, 480, fromColour);
    // With the 2 frames above, 10 frames in all, which is 0.5 s of the one-second fade.
    stepFrames(8, kStep);  // 0.5 s
    expectPixel(320, 480, c.middle);
    // A corner pixel too, so the colour covers the whole window and not only its centre.
    expectPixel(5, 5, c.middle);
    runUntilGone(transition.get());
    // After the hand-over only the incoming green scene shows.
    expectPixel(320, 480, Rgba{0, 255, 0, 255});
  }
}

}  // namespace

namespace {

TEST_F(TransitionTest, EveryTransitionEndsWithTheIncomingSceneAtRestAndFreesTheOutgoingOne) {
  using Make = Ptr<CCTransitionScene> (*)(ccTime, CCScene*);
  struct Case {
    const char* name;
    Make make;
    // The expected answer of isInSceneOnTop() for that transition.
    bool inSceneOnTop;
  };
  const Case cases[] = {
      {"RotoZoom",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> {
         return CCTransitionRotoZoom::transitionWithDuration(d, s);
       },
       true},
      {"JumpZoom",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> {
         return CCTransitionJumpZoom::transitionWithDuration(d, s);
       },
       true},
      {"MoveInL",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> { return CCTransitionMoveInL::transitionWithDuration(d, s); },
       true},
      {"MoveInR",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> { return CCTransitionMoveInR::transitionWithDuration(d, s); },
       true},
      {"MoveInT",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> { return CCTransitionMoveInT::transitionWithDuration(d, s); },
       true},
      {"MoveInB",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> { return CCTransitionMoveInB::transitionWithDuration(d, s); },
       true},
      {"SlideInL",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> {
         return CCTransitionSlideInL::transitionWithDuration(d, s);
       },
       false},
      {"SlideInR",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> {
         return CCTransitionSlideInR::transitionWithDuration(d, s);
       },
       true},
      {"SlideInT",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> {
         return CCTransitionSlideInT::transitionWithDuration(d, s);
       },
       false},
      {"SlideInB",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> {
         return CCTransitionSlideInB::transitionWithDuration(d, s);
       },
       true},
      {"ShrinkGrow",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> {
         return CCTransitionShrinkGrow::transitionWithDuration(d, s);
       },
       true},
      {"Fade",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> { return CCTransitionFade::transitionWithDuration(d, s); },
       true},
      {"CrossFade",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> {
         return CCTransitionCrossFade::transitionWithDuration(d, s);
       },
       true},
      {"TurnOffTiles",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> {
         return CCTransitionTurnOffTiles::transitionWithDuration(d, s);
       },
       false},
      {"SplitCols",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> {
         return CCTransitionSplitCols::transitionWithDuration(d, s);
       },
       true},
      {"SplitRows",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> {
         return CCTransitionSplitRows::transitionWithDuration(d, s);
       },
       true},
      {"FadeTR",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> { return CCTransitionFadeTR::transitionWithDuration(d, s); },
       false},
      {"FadeBL",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> { return CCTransitionFadeBL::transitionWithDuration(d, s); },
       false},
      {"FadeUp",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> { return CCTransitionFadeUp::transitionWithDuration(d, s); },
       false},
      {"FadeDown",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> {
         return CCTransitionFadeDown::transitionWithDuration(d, s);
       },
       false},
      {"FlipX",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> { return CCTransitionFlipX::transitionWithDuration(d, s); },
       true},
      {"FlipY",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> { return CCTransitionFlipY::transitionWithDuration(d, s); },
       true},
      {"FlipAngular",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> {
         return CCTransitionFlipAngular::transitionWithDuration(d, s);
       },
       true},
      {"ZoomFlipX",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> {
         return CCTransitionZoomFlipX::transitionWithDuration(d, s);
       },
       true},
      {"ZoomFlipY",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> {
         return CCTransitionZoomFlipY::transitionWithDuration(d, s);
       },
       true},
      {"ZoomFlipAngular",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> {
         return CCTransitionZoomFlipAngular::transitionWithDuration(d, s);
       },
       true},
      {"Oriented",
       [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> {
         return CCTransitionSceneOriented::transitionWithDuration(d, s);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh log per case, since `to` is freed only when the next case replaces it, and its exit
    // messages arrive after this case's checks.
    std::vector<std::string>& caseLog = caseLogs.emplace_back();
    // A in the first case, then each case's `to` left running by the case before.
    CCScene* from = director->runningScene();
    Ptr<TransitionProbeScene> to = TransitionProbeScene::filled(&caseLog, "to", ccc4(0, 0, 255, 255));
    Ptr<CCTransitionScene> transition = c.make(0.5f, to.get());
    EXPECT_EQ(transition->isInSceneOnTop(), c.inSceneOnTop);
    // This case is only created and queried: it is never run, and its `to` never enters.
    if (std::string(c.name) == "Oriented") {
      // Valid because the factory on this row is CCTransitionSceneOriented's own.
      EXPECT_EQ(static_cast<CCTransitionSceneOriented*>(transition.get())->orientation(), 0);
      continue;  // it has no animation of its own
    }
    director->replaceScene(transition.get());
    stepFrames(1, kStep);
    runUntilGone(transition.get());
    EXPECT_TRUE(touchesOn());
    EXPECT_EQ(director->runningScene(), to.get());
    // The incoming scene must end with no leftover position, scale, rotation or hidden state from
    // the transition's actions.
    EXPECT_EQ(to->position(), ccp(0, 0));
    EXPECT_EQ(to->scale(), 1.0f);
    EXPECT_EQ(to->rotation(), 0.0f);
    EXPECT_TRUE(to->visible());
    EXPECT_EQ(to->numberOfRunningActions(), 0u);
    // The outgoing scene must not keep any of the actions the transition gave it.
    EXPECT_EQ(from->numberOfRunningActions(), 0u);
    // Only the two entering messages are expected, because `to` is still running when the case
    // ends.
    EXPECT_EQ(caseLog, (std::vector<std::string>{"to enter", "to enterDidFinish"}));
    expectPixel(320, 480, Rgba{0, 0, 255, 255});
  }
}

TEST_F(TransitionTest, CrossFadeShowsTheScenesAsTheyWereWhenItEntered) {
  Ptr<CCTransitionScene> transition = CCTransitionCrossFade::transitionWithDuration(1, b.get());
  director->replaceScene(transition.get());
  // The snapshots are taken when the transition enters, so later changes to the scenes do not show
  // in them.
  stepFrames(2, kStep);  // the switch (the snapshots), then progress 0
  expectPixel(320, 480, Rgba{255, 0, 0, 255});
  // What the live scenes do from now on does not show.
  dynamic_cast<CCLayerColor*>(b->children()->objectAtIndex(0))->setColor(ccc3(0, 0, 255));
  dynamic_cast<CCLayerColor*>(a->children()->objectAtIndex(0))->setColor(ccc3(0, 0, 255));
  stepFrames(8, kStep);  // 0.5 s
  // At 0.5 s the pixel mixes red and green and has no blue, so only the snapshots are drawn.
  const Rgba middle = readPixel(320, 480);
  EXPECT_GT(middle[0], 20);
  EXPECT_GT(middle[1], 20);
  EXPECT_EQ(middle[2], 0);
  runUntilGone(transition.get());
  // After the hand-over B is drawn live again, now in the blue set above.
  expectPixel(320, 480, Rgba{0, 0, 255, 255});  // the live scene again
}

}  // namespace
