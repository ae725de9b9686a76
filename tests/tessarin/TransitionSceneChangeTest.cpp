// Scene changes made while a transition runs, at its first frame, half-way and
// after it finished but before it handed over, for every transition family:
// a replace, a push and its pop or pop to root, a pop and a pop to root of a
// pushed transition, a second transition forward, back, pushed then popped
// after it handed over and popped before it did, and the director ended. Each
// ends with one running scene entered once, touches reaching it, the others
// left and every scene freed. Also a change with a transition asked from a
// scene's life-cycle message during a switch, a fade whose animation never
// ends, and the direction each slide-in and move-in comes from, read as
// pixels half-way.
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

// Scene changes from the red scene, with taps put in through the view.
class SceneChangeFixture : public testsupport::TransitionPictureFixture {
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

  // Drops the case's references to its probes A, B and C: each is freed, once,
  // off the screen.
  static void expectFreedOnce(const std::vector<std::string>& log, Ptr<SceneChangeProbe>& a, Ptr<SceneChangeProbe>& b,
                              Ptr<SceneChangeProbe>& c) {
    a.reset();
    b.reset();
    c.reset();
    for (const char* name : {"A gone", "B gone", "C gone"}) {
      EXPECT_EQ(std::count(log.begin(), log.end(), name), 1) << name;
    }
    EXPECT_TRUE(enteredScenes(log).empty());
  }

  std::optional<testsupport::TouchInjector> touchInjector;
  // One log per case; a scene may outlive its case's locals.
  std::deque<std::vector<std::string>> caseLogs;
};

class TransitionSceneChangeTest : public SceneChangeFixture, public testing::WithParamInterface<Family> {
 protected:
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
    expectFreedOnce(log, a, b, c);
  }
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

using HeldTransitionTest = SceneChangeFixture;

// A change to C with a transition, asked from a scene's life-cycle message
// while the director switches from A to B (plainly, or at the hand-over of a
// transition to B), waits for the switch; the transition, made in the message
// while A or the transition to B ran, then leads B out, the scene running when
// the change is made. Each scene enters and leaves once, in turn; B's touch
// layer hears nothing once C runs; every scene is freed.
TEST_F(HeldTransitionTest, ATransitionAskedDuringASwitchLeadsOutTheSceneRunningWhenItIsMade) {
  struct Row {
    const char* name;
    bool handOver;      // A goes to B through a slide-in from the left (else plainly)
    const char* asker;  // the scene whose message asks
    const char* message;
    bool push;  // the transition to C is pushed (else it replaces)
  };
  const Row rows[] = {
      {"plain switch, A's exitWillStart", false, "A", "exitWillStart", false},
      {"plain switch, A's exit", false, "A", "exit", false},
      {"plain switch, A's cleanup", false, "A", "cleanup", false},
      {"plain switch, A's exit pushes", false, "A", "exit", true},
      {"hand-over, B's enterDidFinish", true, "B", "enterDidFinish", false},
      {"hand-over, A's exit", true, "A", "exit", false},
      {"hand-over, A's cleanup", true, "A", "cleanup", false},
      {"hand-over, B's enterDidFinish pushes", true, "B", "enterDidFinish", true},
  };
  using Messages = std::vector<std::string>;
  const Messages ranAndLeft{"enter", "enterDidFinish", "exitWillStart", "exit", "cleanup"};
  const Messages pushedOver{"enter", "enterDidFinish", "exitWillStart", "exit"};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string>& log = caseLogs.emplace_back();
    Ptr<SceneChangeProbe> a = SceneChangeProbe::probe(&log, "A", ccc4(255, 0, 0, 255));
    Ptr<SceneChangeProbe> b = SceneChangeProbe::probe(&log, "B", ccc4(0, 255, 0, 255));
    Ptr<SceneChangeProbe> c = SceneChangeProbe::probe(&log, "C", ccc4(255, 255, 0, 255));
    std::map<std::string, SceneChangeProbe*> probes{{"A", a.get()}, {"B", b.get()}, {"C", c.get()}};
    director->replaceScene(a.get());
    stepFrames(1, kStep);

    Ptr<CCTransitionScene> toC;
    probes[row.asker]->askDuring(row.message, [&] {
      toC = CCTransitionSlideInR::transitionWithDuration(kDuration, c.get());
      if (row.push) {
        director->pushScene(toC.get());
      } else {
        director->replaceScene(toC.get());
      }
    });
    Ptr<CCTransitionScene> toB;
    if (row.handOver) {
      toB = CCTransitionSlideInL::transitionWithDuration(kDuration, b.get());
      director->replaceScene(toB.get());
    } else {
      director->replaceScene(b.get());
    }
    settle();

    ASSERT_TRUE(toC);
    EXPECT_EQ(toC->outScene(), b.get()) << "B ran when the change was made";
    EXPECT_EQ(director->runningScene(), c.get());
    EXPECT_EQ(director->sceneStackCount(), row.push ? 2u : 1u);
    EXPECT_EQ(enteredScenes(log), std::vector<std::string>{"C"});
    std::map<std::string, Messages> own;
    for (const std::string& line : log) own[line.substr(0, 1)].push_back(line.substr(2));
    EXPECT_EQ(own["A"], ranAndLeft);
    EXPECT_EQ(own["B"], row.push ? pushedOver : ranAndLeft);
    EXPECT_EQ(own["C"], (Messages{"enter", "enterDidFinish"}));
    EXPECT_TRUE(touchesOn());
    touchInjector->tap(160, 240);
    EXPECT_EQ(a->touches.size(), 0u);
    EXPECT_EQ(b->touches.size(), 0u) << "B has left the screen";
    EXPECT_EQ(c->touches.size(), 1u);

    // Every scene goes once nothing of the case holds it.
    toB.reset();
    toC.reset();
    while (director->sceneStackCount() > 1) director->popScene();
    director->replaceScene(filledScene(ccc4(0, 0, 255, 255)).get());
    stepFrames(2, kStep);
    expectFreedOnce(log, a, b, c);
    // A layer whose scene never left stays registered, writing into its freed
    // scene: the next row starts without it.
    director->touchDispatcher()->removeAllDelegates();
  }
}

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
