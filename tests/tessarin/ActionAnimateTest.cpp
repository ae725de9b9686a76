// The frame-animation action on a real sprite (headless GL): which frame is
// shown on which step, loops, restoring the original frame, the notification
// for frames with user info, and the reverse; and the sprite flip actions.
#include <vector>

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCActionManager.h"
#include "CCAnimation.h"
#include "CCSprite.h"
#include "CCSpriteFrame.h"
#include "SpriteTestSupport.h"
#include "Support/CCArray.h"
#include "platform/NotificationCenter.h"
#include "support/LogCapture.h"

using namespace spritetest;
using platform::Value;

namespace {

// Records every display frame it is given, by the frame's left edge.
class FrameRecordingSprite : public CCSprite {
 public:
  OBJECT_DECLARE_CLASS(FrameRecordingSprite)
  void setDisplayFrame(CCSpriteFrame* frame) override {
    // A null frame is recorded as -2, kept apart from the -1 that stepsShowing uses for a step
    // with no frame change.
    shown.push_back(frame ? static_cast<int>(frame->rect().origin.x) : -2);
    CCSprite::setDisplayFrame(frame);
  }
  // Grows by one for each setDisplayFrame call; stepsShowing compares its size before and after
  // each update.
  std::vector<int> shown;
};

}  // namespace

OBJECT_DEFINE_CLASS(FrameRecordingSprite, CCSprite)

namespace {

// Runs CCAnimate on a FrameRecordingSprite through a private action manager that only the test
// steps.
class ActionAnimateTest : public SpriteGLTest {
 protected:
  void SetUp() override {
    SpriteGLTest::SetUp();
    texture = quadrantTexture(32);
    sprite = platform::makeObject<FrameRecordingSprite>();
    // The sprite starts on the rect at x = 24, which no animation frame here uses, so a restored
    // original frame can be told apart from any animation frame.
    ASSERT_TRUE(sprite->initWithTexture(texture.get(), CGRectMake(24, 0, 4, 4)));
  }
  void TearDown() override {
    // Actions are removed before the sprite and texture are released, so the manager runs nothing
    // on them during teardown.
    manager->removeAllActions();
    sprite.reset();
    texture.reset();
    SpriteGLTest::TearDown();
  }

  // Frames at x = 0, 4, 8 ... with the given delay units (and user info).
  Ptr<CCAnimation> animation(const std::vector<float>& units, float delayPerUnit, unsigned loops,
                             const std::vector<Value>& userInfo = {}) {
    Ptr<CCArray> frames = CCArray::array();
    for (size_t i = 0; i < units.size(); ++i) {
      // Frame i covers x = 4i, so a recorded left edge divided by 4 gives the frame's index.
      auto spriteFrame = CCSpriteFrame::frameWithTexture(texture.get(), CGRectMake(4.0f * i, 0, 4, 4));
      auto frame = platform::makeObject<CCAnimationFrame>();
      // Frames beyond the end of userInfo get an empty Value.
      frame->initWithSpriteFrame(spriteFrame.get(), units[i], i < userInfo.size() ? userInfo[i] : Value());
      frames->addObject(frame.get());
    }
    return CCAnimation::animationWithAnimationFrames(frames.get(), delayPerUnit, loops);
  }
  // Steps and answers, for each step, the frame shown in it (-1 for none).
  std::vector<int> stepsShowing(int steps, ccTime dt) {
    std::vector<int> perStep;
    for (int i = 0; i < steps; ++i) {
      const size_t before = sprite->shown.size();
      manager->update(dt);
      perStep.push_back(sprite->shown.size() > before ? sprite->shown.back() : -1);
      // If one step set two frames, the result would hide the first, so such a step fails the
      // test.
      EXPECT_LE(sprite->shown.size(), before + 1) << "one frame per step at most";
    }
    return perStep;
  }
  bool running() const { return manager->numberOfRunningActionsInTarget(sprite.get()) > 0; }

  // Each fixture has its own manager, moved only by stepsShowing or direct update calls.
  Ptr<CCActionManager> manager = platform::makeObject<CCActionManager>();
  Ptr<CCTexture2D> texture;
  Ptr<FrameRecordingSprite> sprite;
};

TEST_F(ActionAnimateTest, OneTwoOneAnimationChangesFramesOnTheRightSteps) {
  auto animate = CCAnimate::actionWithAnimation(animation({1, 2, 1}, 0.1f, 1).get());
  // The duration is the units times the delay per unit: (1 + 2 + 1) x 0.1 = 0.4.
  EXPECT_NEAR(animate->duration(), 0.4f, 1e-6);
  manager->addAction(animate.get(), sprite.get(), false);
  // t = 0, 0.25, 0.5, 0.75, 1: frame 0, frame 1, nothing, frame 2, nothing.
  const std::vector<int> expected = {0, 4, -1, 8, -1};
  // The units 1, 2, 1 out of 4 put the frame starts at 0, 1/4 and 3/4, so the third step, still
  // inside frame 1's two units, shows nothing new.
  EXPECT_EQ(stepsShowing(5, 0.1f), expected);
  EXPECT_FALSE(running());
  EXPECT_EQ(sprite->textureRect().origin.x, 8);  // restore flag off: the last frame stays
}

TEST_F(ActionAnimateTest, LoopsStartAgainFromTheFirstFrame) {
  auto animate = CCAnimate::actionWithAnimation(animation({1, 2, 1}, 0.1f, 2).get());
  // Two loops double the duration: 0.4 x 2 = 0.8.
  EXPECT_NEAR(animate->duration(), 0.8f, 1e-6);
  manager->addAction(animate.get(), sprite.get(), false);
  // Each loop repeats the 0, 4, -1, 8 pattern, and the ninth step only ends the action.
  const std::vector<int> expected = {0, 4, -1, 8, 0, 4, -1, 8, -1};
  EXPECT_EQ(stepsShowing(9, 0.1f), expected);
  EXPECT_FALSE(running());
}

TEST_F(ActionAnimateTest, StepsLongerThanTheAnimationShowOneFrameEach) {
  manager->addAction(CCAnimate::actionWithAnimation(animation({1, 2, 1}, 0.1f, 1).get()).get(), sprite.get(), false);
  // The second 1 s step jumps past the whole 0.4 s, yet advances by just one frame, to x = 4, as
  // it ends the action.
  const std::vector<int> expected = {0, 4};
  EXPECT_EQ(stepsShowing(2, 1.0f), expected);  // frame 2 is never shown
  EXPECT_FALSE(running());
}

TEST_F(ActionAnimateTest, RestoringAnimationPutsTheOriginalFrameBack) {
  auto anim = animation({1, 1}, 0.1f, 1);
  anim->setRestoreOriginalFrame(true);
  manager->addAction(CCAnimate::actionWithAnimation(anim.get()).get(), sprite.get(), false);
  stepsShowing(3, 0.1f);
  EXPECT_FALSE(running());
  // With restore on, ending the action puts back the rect the sprite had when it started.
  EXPECT_EQ(sprite->textureRect(), CGRectMake(24, 0, 4, 4));
}

TEST_F(ActionAnimateTest, FrameWithUserInfoPostsTheNotificationOncePerLoop) {
  const Value info(Value::Dictionary{{"sound", Value("click")}});
  std::vector<platform::Notification> posted;
  platform::NotificationCenter::defaultCenter().addObserver(
      this, "CCAnimationFrameDisplayedNotification", [&](const platform::Notification& n) { posted.push_back(n); });
  // Only the second frame carries user info, and three loops show it three times, so three
  // notifications are expected.
  manager->addAction(CCAnimate::actionWithAnimation(animation({1, 1}, 0.1f, 3, {Value(), info}).get()).get(),
                     sprite.get(), false);
  // Eight steps of 0.1 more than cover the 0.6 s of three loops of two 0.1 s frames.
  stepsShowing(8, 0.1f);
  // The observer is removed before the ASSERT, which could return early and leave registered a
  // lambda that captures this local vector.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_FALSE(running());
  ASSERT_EQ(posted.size(), 3u);
  for (const auto& n : posted) {
    EXPECT_EQ(n.object.get(), sprite.get());
    EXPECT_EQ(n.userInfo, info);
  }
}

TEST_F(ActionAnimateTest, ReverseAndCopyPlayTheSameTimingOverTheirFrames) {
  auto animate = CCAnimate::actionWithAnimation(animation({1, 2, 1}, 0.1f, 1).get());
  animate->animation()->setRestoreOriginalFrame(true);
  // reverse must carry the restore flag over to the reversed animation.
  auto reversed = platform::ptr_cast<CCAnimate>(animate->reverse());
  ASSERT_TRUE(reversed);
  EXPECT_TRUE(reversed->animation()->restoreOriginalFrame());
  manager->addAction(reversed.get(), sprite.get(), false);
  // Splits 0, 0.25 and 0.75 over the frames in reverse order; the last step
  // ends the action, which puts the original frame (x = 24) back.
  const std::vector<int> expected = {8, 4, -1, 0, 24};
  EXPECT_EQ(stepsShowing(5, 0.1f), expected);

  auto copy = platform::ptr_cast<CCAnimate>(animate->copy());
  ASSERT_TRUE(copy);
  EXPECT_NE(copy->animation(), animate->animation());
  // The copy runs after the reversed action has finished, and its last step also puts x = 24 back,
  // so it kept the restore flag.
  manager->addAction(copy.get(), sprite.get(), false);
  const std::vector<int> forward = {0, 4, -1, 8, 24};
  EXPECT_EQ(stepsShowing(5, 0.1f), forward);
  // A null animation trips the engine's assertion, which these tests see as a thrown
  // AssertionFailure.
  EXPECT_THROW(CCAnimate::actionWithAnimation(nullptr), platform::AssertionFailure);
}

TEST_F(ActionAnimateTest, FramesAddedToTheSharedAnimationWaitForSetAnimation) {
  auto anim = animation({1, 1}, 0.1f, 1);
  auto animate = CCAnimate::actionWithAnimation(anim.get());
  // Another user of the shared animation appends a frame (x = 8) after the action was made.
  anim->addSpriteFrame(CCSpriteFrame::frameWithTexture(texture.get(), CGRectMake(8, 0, 4, 4)).get());
  manager->addAction(animate.get(), sprite.get(), false);
  // t = 0, 0.5, 1 over the two frames the action was made with.
  EXPECT_EQ(stepsShowing(3, 0.1f), (std::vector<int>{0, 4, -1}));
  EXPECT_FALSE(running());

  // setAnimation takes the frames as they are now (splits 0, 1/3, 2/3); the
  // action keeps its own duration.
  animate->setAnimation(anim.get());
  manager->addAction(animate.get(), sprite.get(), false);
  // The kept 0.2 s duration puts steps at t = 0, 0.5 and 1, and each passes one of the three
  // splits, so each step shows the next frame.
  EXPECT_EQ(stepsShowing(3, 0.1f), (std::vector<int>{0, 4, 8}));
  animate->setAnimation(animation({3, 1}, 0.1f, 1).get());
  manager->addAction(animate.get(), sprite.get(), false);
  // Units 3 and 1 put the second frame's start at 3/4, so t = 0.5 shows nothing new and t = 1
  // shows x = 4.
  EXPECT_EQ(stepsShowing(3, 0.1f), (std::vector<int>{0, -1, 4}));
  // A null animation is refused by assertion here as well.
  EXPECT_THROW(animate->setAnimation(nullptr), platform::AssertionFailure);
}

TEST_F(ActionAnimateTest, FrameWithoutASpriteFrameKeepsTheShownFrameAndStillPosts) {
  const Value info(Value::Dictionary{{"step", Value("middle")}});
  auto anim = animation({1, 1, 1}, 0.1f, 1, {Value(), info});
  // Clears the sprite frame of the middle entry, the one carrying user info.
  static_cast<CCAnimationFrame*>(anim->frames()->objectAtIndex(1))->setSpriteFrame(nullptr);
  int posted = 0;
  platform::NotificationCenter::defaultCenter().addObserver(this, "CCAnimationFrameDisplayedNotification",
                                                            [&](const platform::Notification&) { ++posted; });
  // Captures the engine's log so the warning about the empty entry can be checked at the end.
  testsupport::LogCapture log;
  manager->addAction(CCAnimate::actionWithAnimation(anim.get()).get(), sprite.get(), false);
  // t = 0, 1/3, 2/3, 1: the empty entry takes its turn without changing the sprite.
  EXPECT_EQ(stepsShowing(4, 0.1f), (std::vector<int>{0, -1, 8, -1}));
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_FALSE(running());
  // The empty entry still posts its notification even though it sets no frame.
  EXPECT_EQ(posted, 1);
  // The sprite ends on the third frame because the empty entry changed nothing.
  EXPECT_EQ(sprite->textureRect().origin.x, 8);
  EXPECT_TRUE(log.contains("Tessarin: CCAnimate: animation frame 1 has no sprite frame"));
}

TEST_F(ActionAnimateTest, ZeroLengthAnimationsFinishInTwoSteps) {
  struct Case {
    const char* name;
    std::vector<float> units;
    float delayPerUnit;
    unsigned loops;
    std::vector<int> shown;  // per step
  };
  // Every case has zero total time: no frames, zero delay, zero units or zero loops.
  const Case cases[] = {
      {"no frames", {}, 0.1f, 1, {-1, -1}},          {"no frames, no loops", {}, 0.1f, 0, {-1, -1}},
      {"no time per unit", {1, 1, 1}, 0, 1, {0, 4}}, {"no delay units", {0, 0}, 0.1f, 2, {0, 4}},
      {"no loops", {1, 1}, 0.1f, 0, {0, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool restore : {false, true}) {
      // Resets the rect on each pass, since an earlier case may have left another frame shown.
      sprite->setTextureRect(CGRectMake(24, 0, 4, 4));
      auto anim = animation(c.units, c.delayPerUnit, c.loops);
      anim->setRestoreOriginalFrame(restore);
      auto animate = CCAnimate::actionWithAnimation(anim.get());
      EXPECT_LT(animate->duration(), 1e-6f);
      manager->addAction(animate.get(), sprite.get(), false);
      if (restore) {
        // Restore cases are stepped without recording, since only the end state is checked: x = 24
        // is back.
        manager->update(0.1f);
        manager->update(0.1f);
        EXPECT_EQ(sprite->textureRect().origin.x, 24);
      } else {
        EXPECT_EQ(stepsShowing(2, 0.1f), c.shown);
        // When no frame was shown, the sprite keeps its reset rect at x = 24.
        EXPECT_EQ(sprite->textureRect().origin.x, c.shown.back() < 0 ? 24 : c.shown.back());
      }
      EXPECT_FALSE(running()) << restore;
      // Inside a sequence it is driven by progress alone.
      int calls = 0;
      // The same finished animate is reused; inside a sequence its zero length must still let the
      // following block run exactly once within two updates.
      manager->addAction(CCSequence::actions({animate, CCCallBlock::actionWithBlock([&] { ++calls; })}).get(),
                         sprite.get(), false);
      manager->update(0.1f);
      manager->update(0.1f);
      EXPECT_EQ(calls, 1) << restore;
      EXPECT_FALSE(running()) << restore;
    }
  }
}

TEST_F(ActionAnimateTest, FlipActionsMirrorTheSpriteAndReverseToTheOppositeFlag) {
  auto flipX = CCFlipX::actionWithFlipX(true);
  manager->addAction(CCSequence::actions({flipX, CCFlipY::actionWithFlipY(true)}).get(), sprite.get(), false);
  // One update runs both flips of the sequence.
  manager->update(0.1f);
  EXPECT_TRUE(sprite->flipX());
  EXPECT_TRUE(sprite->flipY());
  // Reversing a flip that sets the flag to true gives one that sets it to false.
  manager->addAction(CCSequence::actions({flipX->reverse(), CCFlipY::actionWithFlipY(true)->reverse()}).get(),
                     sprite.get(), false);
  manager->update(0.1f);
  EXPECT_FALSE(sprite->flipX());
  EXPECT_FALSE(sprite->flipY());
  // A node that is not a sprite cannot be flipped.
  Ptr<CCNode> plain = CCNode::node();
  auto flip = CCFlipX::actionWithFlipX(true);
  // startWithTarget is called directly, without a manager, so update(1) acts on the plain node at
  // once.
  flip->startWithTarget(plain.get());
  EXPECT_THROW(flip->update(1), platform::AssertionFailure);
}

}  // namespace
