// Scene changes made while a transition runs, at its first frame, half-way and
// after it finished but before it handed over, for every transition family:
// a replace, a push and its pop or pop to root, a pop and a pop to root of a
// pushed transition, a second transition forward, back, pushed then popped
// after it handed over and popped before it did, and the director ended. Each
// ends with one running scene entered once, touches reaching it, the others
// left and every scene freed. Also a fade whose animation never ends, and the
// direction each slide-in and move-in comes from, read as pixels half-way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "CCGrid.h"
#include "CCLayer.h"
#include "CCTransition.h"
#include "CCTransitionFlip.h"
#include "CCTransitionGrid.h"
#include "CCTransitionPageTurn.h"
#include "CCTransitionProgress.h"
#include "LifecycleRecordingScene.h"
#include "Platforms/CCTouchDispatcher.h"
#include "Support/CGPointExtension.h"
#include "TransitionTestSupport.h"
#include "support/RecordingTouchLayer.h"
#include "support/TouchInjector.h"

using platform::Ptr;
using testsupport::Rgba;

namespace {

// A scene filling the window with a colour, with a touch layer in it, that
// records its life cycle, the touches that reach it and its end.
class SceneChangeProbe : public tessarintest::LifecycleRecordingScene {
 public:
  OBJECT_DECLARE_CLASS(SceneChangeProbe)

  static Ptr<SceneChangeProbe> probe(std::vector<std::string>* log, std::string name, ccColor4B color) {
    Ptr<SceneChangeProbe> scene = recording<SceneChangeProbe>(log, std::move(name));
    scene->addChild(CCLayerColor::layerWithColor(color).get());
    Ptr<testsupport::RecordingTouchLayer> layer = testsupport::RecordingTouchLayer::node(&scene->touches);
    layer->setIsTouchEnabled(true);
    scene->addChild(layer.get());
    return scene;
  }

  std::vector<std::string> touches;
};

OBJECT_DEFINE_CLASS(SceneChangeProbe, CCScene)

using MakeTransition = std::function<Ptr<CCTransitionScene>(ccTime, CCScene*)>;

template <class T>
MakeTransition maker() {
  return [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> { return T::transitionWithDuration(d, s); };
}

struct Family {
  const char* name;
  MakeTransition make;
};

const Family kFamilies[] = {
    {"RotoZoom", maker<CCTransitionRotoZoom>()},
    {"JumpZoom", maker<CCTransitionJumpZoom>()},
    {"MoveInL", maker<CCTransitionMoveInL>()},
    {"SlideInR", maker<CCTransitionSlideInR>()},
    {"SlideInT", maker<CCTransitionSlideInT>()},
    {"ShrinkGrow", maker<CCTransitionShrinkGrow>()},
    {"Fade", maker<CCTransitionFade>()},
    {"CrossFade", maker<CCTransitionCrossFade>()},
    {"TurnOffTiles", maker<CCTransitionTurnOffTiles>()},
    {"SplitCols", maker<CCTransitionSplitCols>()},
    {"FadeTR", maker<CCTransitionFadeTR>()},
    {"FlipX", maker<CCTransitionFlipX>()},
    {"ZoomFlipY", maker<CCTransitionZoomFlipY>()},
    {"ProgressRadialCCW", maker<CCTransitionProgressRadialCCW>()},
    {"ProgressInOut", maker<CCTransitionProgressInOut>()},
    {"PageTurn",
     [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> {
       return CCTransitionPageTurn::transitionWithDuration(d, s, false);
     }},
    {"PageTurnBack",
     [](ccTime d, CCScene* s) -> Ptr<CCTransitionScene> {
       return CCTransitionPageTurn::transitionWithDuration(d, s, true);
     }},
};

enum class Change {
  Replace,
  PushThenPop,
  PushThenPopToRoot,
  Pop,
  PopToRoot,
  SecondForward,
  SecondBack,
  SecondPushedThenPop,
  SecondPushedThenPopBeforeHandOver,
  End
};

struct ChangeCase {
  const char* name;
  Change change;
  bool pushed;       // the first transition was pushed over A (else it replaced A)
  const char* ends;  // the scene running at the end; nullptr: none
};

const ChangeCase kChanges[] = {
    {"replace", Change::Replace, false, "C"},
    {"push then pop", Change::PushThenPop, false, "B"},
    {"push then pop to root", Change::PushThenPopToRoot, false, "B"},
    {"pop", Change::Pop, true, "A"},
    {"pop to root", Change::PopToRoot, true, "A"},
    {"second transition forward", Change::SecondForward, false, "C"},
    {"second transition back", Change::SecondBack, false, "A"},
    {"second transition pushed, then popped", Change::SecondPushedThenPop, false, "B"},
    {"second transition pushed, then popped before it hands over", Change::SecondPushedThenPopBeforeHandOver, false,
     "B"},
    {"director ended", Change::End, false, nullptr},
};

// Frames of 1/16 s after the scene change to the transition: the switch, then
// its animation at progress 0, 0.5 and 1 (finish has run, the hand-over has not).
constexpr ccTime kDuration = 0.5f;
struct Moment {
  const char* name;
  int frames;
  bool finished;  // finish has run
};
const Moment kMoments[] = {{"start", 2, false}, {"middle", 6, false}, {"end", 10, true}};

class TransitionSceneChangeTest : public testsupport::TransitionPictureFixture,
                                  public testing::WithParamInterface<Family> {
 protected:
  void SetUp() override {
    TransitionPictureFixture::SetUp();
    if (HasFatalFailure()) return;
    touchInjector.emplace(view.get());
  }

  bool touchesOn() const { return director->touchDispatcher()->dispatchEvents(); }

  // Steps until no transition runs and no change is pending.
  void settle() {
    for (int i = 0; i < 40; ++i) {
      CCScene* running = director->runningScene();
      if (director->nextScene() == nullptr && !dynamic_cast<CCTransitionScene*>(running)) break;
      stepFrames(1, kStep);
    }
    stepFrames(1, kStep);
  }

  // After the end, the director runs again on the fixture's view.
  void restartDirector() {
    director->setView(view.get());
    director->setProjection(CCProjectionKindOrtho2D);
    director->runWithScene(filledScene(ccc4(0, 0, 255, 255)).get());
    director->startAnimation();
    stepFrames(1, kStep);
  }

  // Each probe entered at most once at a time and left only when entered;
  // returns the names of those still entered.
  static std::vector<std::string> enteredScenes(const std::vector<std::string>& log) {
    std::map<std::string, bool> entered;
    for (const std::string& line : log) {
      const std::string name = line.substr(0, line.find(' '));
      const std::string what = line.substr(line.find(' ') + 1);
      if (what == "enter") {
        EXPECT_FALSE(entered[name]) << name << " entered twice";
        entered[name] = true;
      } else if (what == "exit") {
        EXPECT_TRUE(entered[name]) << name << " left without having entered";
        entered[name] = false;
      }
    }
    std::vector<std::string> names;
    for (const auto& [name, in] : entered) {
      if (in) names.push_back(name);
    }
    return names;
  }

  void runCase(const Family& family, const Moment& moment, const ChangeCase& change) {
    std::vector<std::string>& log = caseLogs.emplace_back();
    Ptr<SceneChangeProbe> a = SceneChangeProbe::probe(&log, "A", ccc4(255, 0, 0, 255));
    Ptr<SceneChangeProbe> b = SceneChangeProbe::probe(&log, "B", ccc4(0, 255, 0, 255));
    Ptr<SceneChangeProbe> c = SceneChangeProbe::probe(&log, "C", ccc4(255, 255, 0, 255));
    director->replaceScene(a.get());
    stepFrames(1, kStep);

    Ptr<CCTransitionScene> first = family.make(kDuration, b.get());
    if (change.pushed) {
      director->pushScene(first.get());
    } else {
      director->replaceScene(first.get());
    }
    stepFrames(moment.frames, kStep);
    ASSERT_EQ(director->runningScene(), first.get()) << "still running before the change";
    if (moment.finished) {
      // finish has put the incoming scene at rest.
      EXPECT_TRUE(b->visible());
      EXPECT_EQ(b->position(), ccp(0, 0));
      EXPECT_EQ(b->scale(), 1.0f);
    }

    Ptr<CCTransitionScene> second;
    switch (change.change) {
      case Change::Replace:
        director->replaceScene(c.get());
        break;
      case Change::PushThenPop:
      case Change::PushThenPopToRoot:
        director->pushScene(c.get());
        stepFrames(2, kStep);
        ASSERT_EQ(director->runningScene(), c.get());
        EXPECT_TRUE(touchesOn()) << "the pushed scene hears touches";
        touchInjector->tap(160, 240);
        EXPECT_EQ(c->touches.size(), 1u);
        if (change.change == Change::PushThenPop) {
          director->popScene();
        } else {
          director->popToRootScene();
        }
        break;
      case Change::Pop:
        director->popScene();
        break;
      case Change::PopToRoot:
        director->popToRootScene();
        break;
      case Change::SecondForward:
        second = family.make(kDuration, c.get());
        director->replaceScene(second.get());
        break;
      case Change::SecondBack:
        second = family.make(kDuration, a.get());
        director->replaceScene(second.get());
        break;
      case Change::SecondPushedThenPop:
        second = family.make(kDuration, c.get());
        director->pushScene(second.get());
        settle();
        ASSERT_EQ(director->runningScene(), c.get());
        director->popScene();
        break;
      case Change::SecondPushedThenPopBeforeHandOver:
        // Popped while the second one runs: the first must start again.
        second = family.make(kDuration, c.get());
        director->pushScene(second.get());
        stepFrames(3, kStep);
        ASSERT_EQ(director->runningScene(), second.get());
        director->popScene();
        break;
      case Change::End:
        director->end();
        break;
    }
    if (change.change != Change::End) settle();

    std::map<std::string, SceneChangeProbe*> probes{{"A", a.get()}, {"B", b.get()}, {"C", c.get()}};
    const std::vector<std::string> entered = enteredScenes(log);
    EXPECT_TRUE(touchesOn());
    if (change.ends) {
      SceneChangeProbe* ends = probes[change.ends];
      EXPECT_EQ(director->runningScene(), ends);
      EXPECT_EQ(entered, std::vector<std::string>{change.ends});
      EXPECT_TRUE(ends->isRunning());
      EXPECT_EQ(ends->position(), ccp(0, 0));
      EXPECT_EQ(ends->scale(), 1.0f);
      EXPECT_EQ(ends->rotation(), 0.0f);
      EXPECT_TRUE(ends->visible());
      EXPECT_TRUE(ends->grid() == nullptr || !ends->grid()->active());
      EXPECT_EQ(ends->numberOfRunningActions(), 0u);
      // Its touch layer hears a tap, once.
      for (auto& [name, probe] : probes) probe->touches.clear();
      touchInjector->tap(160, 240);
      for (auto& [name, probe] : probes) {
        EXPECT_EQ(probe->touches.size(), probe == ends ? 1u : 0u) << name;
      }
      // Nothing of the transitions stays on screen.
      const std::map<std::string, Rgba> colours{
          {"A", Rgba{255, 0, 0, 255}}, {"B", Rgba{0, 255, 0, 255}}, {"C", Rgba{255, 255, 0, 255}}};
      for (const CGPoint spot : {ccp(5, 5), ccp(160, 240), ccp(315, 475)}) {
        EXPECT_TRUE(pixelMatches(int(spot.x * 2), int(spot.y * 2), colours.at(change.ends)));
      }
    } else {
      EXPECT_EQ(director->runningScene(), nullptr);
      EXPECT_TRUE(entered.empty());
    }

    // Every scene goes once nothing of the case holds it.
    first.reset();
    second.reset();
    if (change.change == Change::End) {
      restartDirector();
    } else {
      director->replaceScene(filledScene(ccc4(0, 0, 255, 255)).get());
      stepFrames(2, kStep);
    }
    a.reset();
    b.reset();
    c.reset();
    for (const char* name : {"A gone", "B gone", "C gone"}) {
      EXPECT_EQ(std::count(log.begin(), log.end(), name), 1) << name;
    }
    EXPECT_TRUE(enteredScenes(log).empty());
  }

  std::optional<testsupport::TouchInjector> touchInjector;
  std::deque<std::vector<std::string>> caseLogs;
};

TEST_P(TransitionSceneChangeTest, EndsWithOneSceneEnteredOnceHearingTouchesAndFreesTheRest) {
  for (const Moment& moment : kMoments) {
    for (const ChangeCase& change : kChanges) {
      SCOPED_TRACE(testing::Message() << change.name << " at the " << moment.name);
      runCase(GetParam(), moment, change);
      if (HasFatalFailure()) return;
    }
  }
}

void PrintTo(const Family& family, std::ostream* out) { *out << family.name; }

INSTANTIATE_TEST_SUITE_P(Families, TransitionSceneChangeTest, testing::ValuesIn(kFamilies),
                         [](const testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

using TransitionPictureTest = testsupport::TransitionPictureFixture;

TEST_F(TransitionPictureTest, AFadeWhoseAnimationNeverEndsStillFreesBothScenes) {
  std::vector<std::string> log;
  {
    Ptr<SceneChangeProbe> a = SceneChangeProbe::probe(&log, "A", ccc4(255, 0, 0, 255));
    Ptr<SceneChangeProbe> b = SceneChangeProbe::probe(&log, "B", ccc4(0, 255, 0, 255));
    director->replaceScene(a.get());
    stepFrames(1, kStep);
    Ptr<CCTransitionScene> fade =
        CCTransitionFade::transitionWithDuration(std::numeric_limits<float>::quiet_NaN(), b.get());
    director->replaceScene(fade.get());
    for (int i = 0; i < 40 && director->runningScene() != b.get(); ++i) stepFrames(1, kStep);
    EXPECT_EQ(director->runningScene(), b.get());
    director->replaceScene(red.get());
    stepFrames(2, kStep);
  }
  EXPECT_EQ(std::count(log.begin(), log.end(), "A gone"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "B gone"), 1);
}

// Half-way, the incoming green scene covers the side it comes from and the
// outgoing red one still shows on the other.
TEST_F(TransitionPictureTest, EverySlideAndMoveComesInFromTheSideItNames) {
  enum Side { Left, Right, Top, Bottom };
  struct Case {
    const char* name;
    MakeTransition make;
    Side from;
  };
  const Case cases[] = {
      {"MoveInL", maker<CCTransitionMoveInL>(), Left},   {"MoveInR", maker<CCTransitionMoveInR>(), Right},
      {"MoveInT", maker<CCTransitionMoveInT>(), Top},    {"MoveInB", maker<CCTransitionMoveInB>(), Bottom},
      {"SlideInL", maker<CCTransitionSlideInL>(), Left}, {"SlideInR", maker<CCTransitionSlideInR>(), Right},
      {"SlideInT", maker<CCTransitionSlideInT>(), Top},  {"SlideInB", maker<CCTransitionSlideInB>(), Bottom},
  };
  // A spot near each side, in points; the opposite side is index ^ 1.
  const CGPoint spots[] = {ccp(32, 240), ccp(288, 240), ccp(160, 432), ccp(160, 48)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restartFromRed();
    Ptr<CCTransitionScene> transition = c.make(1, green.get());
    start(transition.get());
    advance(0.5);
    const CGPoint near = spots[c.from];
    const CGPoint far = spots[c.from ^ 1];
    EXPECT_EQ(pointPixel(near.x, near.y), kGreen) << "where it comes from";
    EXPECT_EQ(pointPixel(far.x, far.y), kRed) << "the other side";
    finishTransition(transition.get());
  }
}

}  // namespace
