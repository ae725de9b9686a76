/*
 * Checks that ChangeScene's two replace methods wrap the new scene in a 0.3 s slide transition,
 * entering from the right or the left. Once the transition ends, the director must run the bare
 * new scene. Both cases share one director, so the second case starts from the scene the first
 * left running.
 */
#include <gtest/gtest.h>

#include "CCDirector.h"
#include "CCScene.h"
#include "CCTransition.h"
#include "ChangeScene.h"
#include "support/DirectorTestFixture.h"

namespace {

class ChangeSceneTest : public testsupport::DirectorTestFixture {};

TEST_F(ChangeSceneTest, SlidesTheNewSceneInFromTheRightOrTheLeftInAThirdOfASecond) {
  struct Case {
    // A pointer to a member function, so one loop body can drive both methods.
    void (ChangeScene::*replace)(CCScene*);
    const char* transition;
    float side;  // where the new scene starts: +1 right of the screen, -1 left
  };
  platform::Ptr<CCScene> first = CCScene::node();
  director->runWithScene(first.get());
  director->startAnimation();
  stepFrames(1);
  for (const Case& c : {Case{&ChangeScene::replaceSceneR, "CCTransitionSlideInR", 1},
                        Case{&ChangeScene::replaceSceneL, "CCTransitionSlideInL", -1}}) {
    platform::Ptr<CCScene> next = CCScene::node();
    (ChangeScene::sharedChangeScene()->*c.replace)(next.get());
    stepFrames(1, 0.05);
    auto* transition = dynamic_cast<CCTransitionScene*>(director->runningScene());
    ASSERT_NE(transition, nullptr) << c.transition;
    EXPECT_EQ(transition->classInfo()->name(), c.transition);
    EXPECT_FLOAT_EQ(transition->duration(), 0.3f);
    EXPECT_EQ(transition->inScene(), next.get());
    stepFrames(1, 0.05);
    // One 0.05 s frame in, the new scene is still off to the side it enters from, so its x has the
    // case's sign.
    EXPECT_GT(next->position().x * c.side, 0) << c.transition;
    stepFrames(6, 0.05);  // 0.35 s in all, then the switch at the next frame
    stepFrames(1, 0.05);
    EXPECT_EQ(director->runningScene(), next.get()) << c.transition;
    // Once the transition is over, the new scene sits back at the origin.
    EXPECT_EQ(next->position().x, 0);
  }
  EXPECT_EQ(ChangeScene::sharedChangeScene(), ChangeScene::sharedChangeScene());
}

}  // namespace
