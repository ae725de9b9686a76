// The director and its frame loop, driven headless by the display link with
// chosen timestamps: the time-step rules, starting, replacing, pushing and
// popping scenes, scene changes asked from a scene's life-cycle messages,
// pause and resume.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CCActionInterval.h"
#include "CCDirector.h"
#include "CCScene.h"
#include "CCScheduler.h"
#include "LifecycleRecordingScene.h"
#include "Platforms/CCDirectorIOS.h"
#include "platform/DisplayLink.h"
#include "platform/TaskQueue.h"
#include "support/LogCapture.h"

using platform::Ptr;

namespace {

// A scene that records its lifecycle and the time steps it is updated with.
class ProbeScene : public tessarintest::LifecycleRecordingScene {
 public:
  OBJECT_DECLARE_CLASS(ProbeScene)

  static Ptr<ProbeScene> probe(std::vector<std::string>* log, std::string name) {
    return recording<ProbeScene>(log, std::move(name));
  }

  void draw() override {
    record("draw");
    drawThread = std::this_thread::get_id();
  }
  void update(ccTime dt) override { steps.push_back(dt); }

  std::vector<ccTime> steps;
  std::thread::id drawThread;
};

OBJECT_DEFINE_CLASS(ProbeScene, CCScene)

// What is wrong with the life of `scene` in `log` ("" when nothing): it
// enters and leaves in turn, is never cleaned up while it runs, and is freed.
// One the director let go before the purge (the log from `purgedFrom` on) was
// cleaned up once since it last ran; one that `stayed` with the director
// (which a change may have cleaned up as it left the screen), once more by the
// purge. `own` receives the scene's messages.
std::string lifeCycleProblem(const std::vector<std::string>& log, const std::string& scene, size_t purgedFrom,
                             bool stayed, std::vector<std::string>* own) {
  bool running = false, gone = false;
  int cleanups = 0, cleanupsAtPurge = 0;
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].rfind(scene + " ", 0) != 0 || log[i] == scene + " draw") continue;
    const std::string what = own->emplace_back(log[i].substr(scene.size() + 1));
    if (what == "enter") {
      if (running) return "entered twice";
      running = true;
      cleanups = 0;
    } else if (what == "exitWillStart" || what == "exit") {
      if (!running) return "sent " + what + " when not running";
      if (what == "exit") running = false;
    } else if (what == "cleanup") {
      if (running) return "cleaned up while running";
      ++cleanups;
      if (i >= purgedFrom) ++cleanupsAtPurge;
    } else if (what == "gone") {
      gone = true;
    }
  }
  if (!gone) return "never freed";
  if (!stayed && cleanups != 1) return "cleaned up " + std::to_string(cleanups) + " times since it last ran";
  if (stayed && cleanupsAtPurge != 1) return "cleaned up " + std::to_string(cleanupsAtPurge) + " times by the purge";
  return "";
}

// A scene change that a scene asks for from one of its messages.
enum class Asked { Replace, Push, Pop, PopToRoot, End };

// The director's name for `change` in its log lines.
const char* askedName(Asked change) {
  static const char* const names[] = {"replaceScene", "pushScene", "popScene", "popToRootScene", "end"};
  return names[int(change)];
}

// Asks `director` for `change`; a replace or a push is given `scene`.
void askFor(CCDirector* director, Asked change, CCScene* scene) {
  switch (change) {
    case Asked::Replace:
      return director->replaceScene(scene);
    case Asked::Push:
      return director->pushScene(scene);
    case Asked::Pop:
      return director->popScene();
    case Asked::PopToRoot:
      return director->popToRootScene();
    case Asked::End:
      return director->end();
  }
}

// The log line of `change` asked while the director ends.
std::string refusedWhileEnding(Asked change) {
  return std::string("Tessarin: Director: ") + askedName(change) + " asked while the director ends is refused";
}

class DirectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh director: its display clock starts with no frame drawn.
    CCDirector::purgeSharedDirector();
    director = static_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector());
  }
  void TearDown() override {
    logCapture.reset();
    CCDirector::purgeSharedDirector();
  }

  // One display refresh at `timestamp` seconds.
  void refresh(double timestamp) { platform::DisplayLink::refreshAll(timestamp); }

  void captureLog() { logCapture.emplace(); }
  std::vector<std::string> lines() const { return logCapture ? logCapture->lines() : std::vector<std::string>{}; }
  // The captured lines of refused scene changes.
  std::vector<std::string> refusals() const {
    std::vector<std::string> refused;
    for (const std::string& line : lines()) {
      if (line.find("refused") != std::string::npos) refused.push_back(line);
    }
    return refused;
  }

  CCDirectorDisplayLink* director = nullptr;
  std::vector<std::string> log;
  std::optional<testsupport::LogCapture> logCapture;
};

}  // namespace

TEST_F(DirectorTest, TimeStepRules) {
  Ptr<ProbeScene> scene = ProbeScene::probe(&log, "A");
  scene->scheduleUpdate();
  director->runWithScene(scene.get());
  EXPECT_EQ(director->dt(), 0.0f);
  director->startAnimation();

  struct Step {
    double timestamp;
    ccTime dt;
    bool zeroNext;
    const char* why;
  };
  const Step steps[] = {
      {10.0, 0, false, "first frame of the link"},     {10.05, 0.05f, false, "timestamp difference"},
      {10.25, 0.2f, false, "0.2 s is not a stall"},    {10.55, 1 / 60.0f, false, "above 0.2 s: one nominal frame"},
      {10.50, 0, true, "going back in time gives 0"},  {10.60, 0, false, "after setNextDeltaTimeZero"},
      {10.61, 0.01f, false, "back to the difference"},
  };
  for (const Step& step : steps) {
    refresh(step.timestamp);
    EXPECT_NEAR(director->dt(), step.dt, 1e-6) << step.why;
    EXPECT_NEAR(scene->steps.back(), step.dt, 1e-6) << "the scheduler ticks with the frame's step: " << step.why;
    if (step.zeroNext) director->setNextDeltaTimeZero(true);
  }
  EXPECT_EQ(director->totalFrames(), 1u + std::size(steps));
}

TEST_F(DirectorTest, RunWithSceneEntersAndDrawsOneFrameWithoutStartingTheLink) {
  Ptr<ProbeScene> scene = ProbeScene::probe(&log, "A");
  const size_t links = platform::DisplayLink::scheduledCount();
  director->runWithScene(scene.get());
  EXPECT_EQ(director->runningScene(), scene.get());
  EXPECT_EQ(log, (std::vector<std::string>{"A enter", "A enterDidFinish", "A draw"}));
  EXPECT_EQ(director->totalFrames(), 1u);
  EXPECT_FALSE(director->isAnimating());
  EXPECT_EQ(platform::DisplayLink::scheduledCount(), links);
  EXPECT_THROW(director->runWithScene(scene.get()), platform::AssertionFailure);
  EXPECT_THROW(director->runWithScene(nullptr), platform::AssertionFailure);
}

TEST_F(DirectorTest, RunWithSceneFromAnotherThreadDrawsOnTheDirectorsThread) {
  Ptr<ProbeScene> scene = ProbeScene::probe(&log, "A");
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    director->runWithScene(scene.get());
    returned = true;
  });
  // The director's thread runs its queue until the call has come back.
  while (!returned) {
    if (platform::mainQueue().waitForTask(0.01)) platform::mainQueue().drain();
  }
  worker.join();
  EXPECT_EQ(log, (std::vector<std::string>{"A enter", "A enterDidFinish", "A draw"}));
  EXPECT_EQ(scene->drawThread, std::this_thread::get_id());
}

TEST_F(DirectorTest, TwoReplacesInOneFrameEnterOnlyTheLastScene) {
  Ptr<ProbeScene> a = ProbeScene::probe(&log, "A");
  Ptr<ProbeScene> b = ProbeScene::probe(&log, "B");
  Ptr<ProbeScene> c = ProbeScene::probe(&log, "C");
  EXPECT_THROW(director->replaceScene(a.get()), platform::AssertionFailure);
  director->runWithScene(a.get());
  director->startAnimation();
  log.clear();

  director->replaceScene(b.get());
  director->replaceScene(c.get());
  EXPECT_EQ(b->retainCount(), 1u) << "the stack let the replaced scene go";
  EXPECT_TRUE(director->sendCleanupToScene());
  refresh(5.0);
  EXPECT_EQ(director->runningScene(), c.get());
  EXPECT_EQ(log, (std::vector<std::string>{"B cleanup", "A exitWillStart", "A exit", "A cleanup", "C enter",
                                           "C enterDidFinish", "C draw"}));
  EXPECT_EQ(director->sceneStackCount(), 1u);
  EXPECT_EQ(a->retainCount(), 1u);
}

// A refresh whose frame is not drawn moves the game on as a drawn one does:
// the time step, the scheduler and the pending scene switch, with no draw.
TEST_F(DirectorTest, ARefreshThatDrawsNoFrameStillMovesTheGameOn) {
  Ptr<ProbeScene> a = ProbeScene::probe(&log, "A");
  Ptr<ProbeScene> b = ProbeScene::probe(&log, "B");
  b->scheduleUpdate();
  director->runWithScene(a.get());
  director->startAnimation();
  refresh(5.0);
  const auto drawn = director->totalFrames();
  log.clear();

  director->replaceScene(b.get());
  platform::DisplayLink::refreshAll(5.1, false);
  EXPECT_EQ(director->runningScene(), b.get());
  EXPECT_EQ(log, (std::vector<std::string>{"A exitWillStart", "A exit", "A cleanup", "B enter", "B enterDidFinish"}));
  platform::DisplayLink::refreshAll(5.2, false);
  EXPECT_NEAR(director->dt(), 0.1f, 1e-6);
  ASSERT_FALSE(b->steps.empty());
  EXPECT_NEAR(b->steps.back(), 0.1f, 1e-6);
  EXPECT_EQ(director->totalFrames(), drawn);
  refresh(5.3);
  EXPECT_EQ(log.back(), "B draw");
  EXPECT_EQ(director->totalFrames(), drawn + 1);
}

TEST_F(DirectorTest, PushKeepsTheOldSceneAndPopBringsItBack) {
  Ptr<ProbeScene> a = ProbeScene::probe(&log, "A");
  Ptr<ProbeScene> b = ProbeScene::probe(&log, "B");
  director->runWithScene(a.get());
  director->startAnimation();
  log.clear();

  director->pushScene(b.get());
  refresh(5.0);
  EXPECT_EQ(log, (std::vector<std::string>{"A exitWillStart", "A exit", "B enter", "B enterDidFinish", "B draw"}));
  EXPECT_EQ(director->sceneStackCount(), 2u);

  log.clear();
  director->popScene();
  refresh(5.1);
  EXPECT_EQ(log, (std::vector<std::string>{"B exitWillStart", "B exit", "B cleanup", "A enter", "A enterDidFinish",
                                           "A draw"}));
  EXPECT_EQ(b->retainCount(), 1u);

  // Push and pop before the next frame: the running scene leaves and comes
  // back; the popped one never ran.
  log.clear();
  director->pushScene(b.get());
  director->popScene();
  refresh(5.2);
  EXPECT_EQ(log, (std::vector<std::string>{"B cleanup", "A exitWillStart", "A exit", "A cleanup", "A enter",
                                           "A enterDidFinish", "A draw"}));
}

TEST_F(DirectorTest, PoppingTheLastSceneEndsTheDirector) {
  Ptr<ProbeScene> a = ProbeScene::probe(&log, "A");
  EXPECT_THROW(director->popScene(), platform::AssertionFailure);
  director->runWithScene(a.get());
  director->startAnimation();
  log.clear();
  director->popScene();
  EXPECT_EQ(director->runningScene(), nullptr);
  EXPECT_FALSE(director->isAnimating());
  EXPECT_EQ(director->view(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"A exitWillStart", "A exit", "A cleanup"}));
  EXPECT_EQ(a->retainCount(), 1u);
}

// Every scene above the root leaves inside the call, the running one too: it
// is exited and cleaned up there, so it gets no further update or action step;
// the switch does not exit it again and the director frees it.
TEST_F(DirectorTest, PopToRootSceneLetsEverySceneAboveGoAtOnce) {
  Ptr<ProbeScene> a = ProbeScene::probe(&log, "A");
  Ptr<ProbeScene> b = ProbeScene::probe(&log, "B");
  Ptr<ProbeScene> c = ProbeScene::probe(&log, "C");
  director->runWithScene(a.get());
  director->startAnimation();
  director->pushScene(b.get());
  refresh(5.0);
  b->scheduleUpdate();
  b->runAction(CCRotateBy::actionWithDuration(10, 360).get());
  refresh(5.1);
  refresh(5.2);
  const size_t updates = b->steps.size();
  const float turned = b->rotation();
  ASSERT_EQ(updates, 2u);
  ASSERT_GT(turned, 0.0f);
  director->pushScene(c.get());
  log.clear();

  director->popToRootScene();
  // C never ran and is cleaned up; B runs and leaves at once.
  EXPECT_EQ(log, (std::vector<std::string>{"C cleanup", "B exitWillStart", "B exit", "B cleanup"}));
  EXPECT_FALSE(b->isRunning());
  EXPECT_EQ(b->numberOfRunningActions(), 0u);
  EXPECT_FALSE(director->sendCleanupToScene()) << "B is cleaned up already";
  log.clear();
  refresh(5.3);
  EXPECT_EQ(log, (std::vector<std::string>{"A enter", "A enterDidFinish", "A draw"}));
  EXPECT_EQ(b->steps.size(), updates) << "no update after the pop";
  EXPECT_EQ(b->rotation(), turned) << "no action step after the pop";
  log.clear();
  b.reset();
  EXPECT_EQ(log, (std::vector<std::string>{"B gone"})) << "the director let B go at the switch";
}

TEST_F(DirectorTest, TwoSceneChangesInOneFrameCleanUpTheRunningSceneOnce) {
  enum class Change { Replace, Push, Pop, PopToRoot };
  using Log = std::vector<std::string>;
  struct Row {
    const char* name;
    Change first, second;  // a replace or push is given a new scene: C, then D
    Log log;
  };
  // B runs over A with an update scheduled, which holds it in the scheduler
  // until it is cleaned up. A scene that leaves the stack never comes back: it
  // is cleaned up, once, whatever change comes after (at once when it is not
  // running or a pop to root takes it, at the switch otherwise); one that
  // stays is cleaned up when the last change says so.
  const Row rows[] = {
      {"replace, then push", Change::Replace, Change::Push,
       Log{"B exitWillStart", "B exit", "B cleanup", "B gone", "D enter", "D enterDidFinish", "D draw"}},
      {"replace, then replace", Change::Replace, Change::Replace,
       Log{"C cleanup", "C gone", "B exitWillStart", "B exit", "B cleanup", "B gone", "D enter", "D enterDidFinish",
           "D draw"}},
      {"push, then replace", Change::Push, Change::Replace,
       Log{"C cleanup", "C gone", "B exitWillStart", "B exit", "B cleanup", "D enter", "D enterDidFinish", "D draw"}},
      {"replace, then pop", Change::Replace, Change::Pop,
       Log{"C cleanup", "C gone", "B exitWillStart", "B exit", "B cleanup", "B gone", "A enter", "A enterDidFinish",
           "A draw"}},
      {"pop, then push", Change::Pop, Change::Push,
       Log{"B exitWillStart", "B exit", "B cleanup", "B gone", "C enter", "C enterDidFinish", "C draw"}},
      {"replace, then pop to root", Change::Replace, Change::PopToRoot,
       Log{"C cleanup", "C gone", "B exitWillStart", "B exit", "B cleanup", "B gone", "A enter", "A enterDidFinish",
           "A draw"}},
      {"pop to root, then replace", Change::PopToRoot, Change::Replace,
       Log{"B exitWillStart", "B exit", "B cleanup", "A cleanup", "A gone", "B gone", "C enter", "C enterDidFinish",
           "C draw"}},
      {"pop to root, then push", Change::PopToRoot, Change::Push,
       Log{"B exitWillStart", "B exit", "B cleanup", "B gone", "C enter", "C enterDidFinish", "C draw"}},
  };
  for (const Row& row : rows) {
    CCDirector::purgeSharedDirector();
    director = static_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector());
    Ptr<ProbeScene> a = ProbeScene::probe(&log, "A");
    Ptr<ProbeScene> b = ProbeScene::probe(&log, "B");
    std::vector<Ptr<ProbeScene>> given;
    director->runWithScene(a.get());
    director->startAnimation();
    director->pushScene(b.get());
    refresh(5.0);
    b->scheduleUpdate();
    log.clear();
    auto newScene = [&] {
      given.push_back(ProbeScene::probe(&log, given.empty() ? "C" : "D"));
      return given.back().get();
    };
    auto change = [&](Change what) {
      switch (what) {
        case Change::Replace:
          return director->replaceScene(newScene());
        case Change::Push:
          return director->pushScene(newScene());
        case Change::Pop:
          return director->popScene();
        case Change::PopToRoot:
          return director->popToRootScene();
      }
    };
    change(row.first);
    change(row.second);
    // The scenes the stack let go are gone now; the others when the director
    // lets them go.
    a.reset();
    b.reset();
    given.clear();
    refresh(5.1);
    EXPECT_EQ(log, row.log) << row.name;
    CCDirector::purgeSharedDirector();
    log.clear();
  }
}

// Every ordering of two and three scene changes in one frame, with and
// without end() in the same frame, from stacks of one to three scenes that
// each have an update scheduled (which holds a scene in the scheduler until it
// is cleaned up). Each scene enters and leaves in turn, is cleaned up once
// when the stack lets it go, and is then freed.
TEST_F(DirectorTest, EveryOrderingOfSceneChangesLetsEachSceneGoOnce) {
  enum Change { Replace, Push, Pop, PopToRoot };
  const char* const changeNames[] = {"replace", "push", "pop", "pop to root"};
  std::vector<std::vector<Change>> orderings;
  for (int length : {2, 3}) {
    for (int code = 0; code < (length == 2 ? 16 : 64); ++code) {
      std::vector<Change> ordering;
      for (int i = 0, rest = code; i < length; ++i, rest /= 4) ordering.push_back(Change(rest % 4));
      orderings.push_back(ordering);
    }
  }
  const std::string names = "ABCDEF";  // the stack's, then those the changes bring

  for (size_t depth = 1; depth <= 3; ++depth) {
    for (const std::vector<Change>& ordering : orderings) {
      for (bool ends : {false, true}) {
        std::string name = "stack " + names.substr(0, 1);
        for (size_t i = 1; i < depth; ++i) name += std::string(",") + names[i];
        for (size_t i = 0; i < ordering.size(); ++i) name += (i ? ", " : "; ") + std::string(changeNames[ordering[i]]);
        if (ends) name += "; end";
        SCOPED_TRACE(name);

        CCDirector::purgeSharedDirector();
        director = static_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector());
        log.clear();
        std::vector<Ptr<ProbeScene>> scenes;
        std::vector<std::string> made;
        auto newScene = [&] {
          made.emplace_back(1, names[made.size()]);
          scenes.push_back(ProbeScene::probe(&log, made.back()));
          scenes.back()->scheduleUpdate();
          return scenes.back().get();
        };
        director->runWithScene(newScene());
        director->startAnimation();
        for (size_t i = 1; i < depth; ++i) {
          director->pushScene(newScene());
          refresh(5.0 + 0.1 * double(i));
        }

        // The names on the stack, as the changes leave it.
        std::vector<std::string> stack(made);
        for (Change change : ordering) {
          if (director->runningScene() == nullptr && change != Push) {
            // The stack emptied, which ended the director: only a push is taken.
            EXPECT_THROW(change == Replace ? director->replaceScene(ProbeScene::probe(nullptr, "X").get())
                         : change == Pop   ? director->popScene()
                                           : director->popToRootScene(),
                         platform::AssertionFailure);
            continue;
          }
          switch (change) {
            case Replace:
              director->replaceScene(newScene());
              stack.back() = made.back();
              break;
            case Push:
              director->pushScene(newScene());
              stack.push_back(made.back());
              break;
            case Pop:
              director->popScene();
              stack.pop_back();
              break;
            case PopToRoot:
              director->popToRootScene();
              stack.resize(stack.size() == 1 ? 0 : 1);
              break;
          }
        }
        if (ends) {
          director->end();
          stack.clear();
        } else {
          refresh(6.0);
        }
        EXPECT_EQ(director->sceneStackCount(), stack.size());

        // Only the director holds the scenes now: those it let go are gone.
        scenes.clear();
        for (const std::string& scene : made) {
          const bool onStack = std::find(stack.begin(), stack.end(), scene) != stack.end();
          const bool gone = std::find(log.begin(), log.end(), scene + " gone") != log.end();
          EXPECT_EQ(gone, !onStack) << scene
                                    << (onStack ? " is on the stack yet gone" : " was let go but is not freed");
        }
        const size_t purgedFrom = log.size();
        CCDirector::purgeSharedDirector();

        // Each scene enters and leaves in turn, is cleaned up once when the
        // director lets it go and is freed.
        for (const std::string& scene : made) {
          const bool stayed = std::find(stack.begin(), stack.end(), scene) != stack.end();
          std::vector<std::string> own;
          EXPECT_EQ(lifeCycleProblem(log, scene, purgedFrom, stayed, &own), "")
              << scene << ": " << testing::PrintToString(own);
        }
      }
    }
  }
}

// A scene change asked from inside a life-cycle message that the director
// sends a scene: during the first switch, a replace's switch, a pop to root,
// an end, and the end that popping the last scene makes. During a switch or a
// change it is made once that has finished (a change that then finds no scene
// to change is refused with a log line, a push too); during an end it is
// refused with a log line. No scene leaves twice, and each is freed; an ended
// director started again shows nothing asked before its end.
TEST_F(DirectorTest, ASceneChangeAskedFromALifeCycleMessageWaitsOrIsRefused) {
  enum class Under { FirstSwitch, Switch, PopToRoot, End, EndOfTheLast, PopOfTheLast };
  using enum Asked;
  struct Moment {
    Under under;
    const char* name;
    const char* scene;  // the one that asks
    std::vector<std::string> messages;
  };
  // R is the root under A where there is one; B replaces A; C is what a
  // replace or push asks for.
  const std::vector<std::string> leaving = {"exitWillStart", "exit", "cleanup"};
  const Moment moments[] = {
      {Under::FirstSwitch, "the first switch", "A", {"enter", "enterDidFinish"}},
      {Under::Switch, "a replace's switch", "A", leaving},
      {Under::Switch, "a replace's switch", "B", {"enter", "enterDidFinish"}},
      {Under::PopToRoot, "pop to root", "A", leaving},
      {Under::End, "end", "A", leaving},
      {Under::End, "end", "R", {"cleanup"}},
      {Under::EndOfTheLast, "end with one scene", "A", leaving},
      {Under::PopOfTheLast, "popping the last scene", "A", leaving},
  };
  struct Ask {
    std::vector<Asked> changes;       // asked in this order
    const char* runs;                 // the scene running after the changes waited; nullptr: none
    const char* refusedAfterWaiting;  // a change that waited and found no scene to change
  };
  const Ask asks[] = {
      {{Replace}, "C", nullptr},           {{Push}, "C", nullptr},    {{Pop}, nullptr, nullptr},
      {{PopToRoot}, nullptr, nullptr},     {{End}, nullptr, nullptr}, {{End, Pop}, nullptr, "popScene"},
      {{End, Push}, nullptr, "pushScene"},
  };

  for (const Moment& moment : moments) {
    for (const std::string& message : moment.messages) {
      for (const Ask& ask : asks) {
        std::string name = std::string(moment.scene) + "'s " + message + " during " + moment.name + " asks";
        for (Asked change : ask.changes) name += std::string(" ") + askedName(change);
        SCOPED_TRACE(name);

        CCDirector::purgeSharedDirector();
        director = static_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector());
        captureLog();
        log.clear();
        // R, A and B have an update scheduled once they are given to the
        // director, which holds each until it is cleaned up; C, which a change
        // may refuse, has none.
        std::map<std::string, Ptr<ProbeScene>> scenes;
        for (const char* scene : {"R", "A", "B", "C"}) scenes[scene] = ProbeScene::probe(&log, scene);
        auto give = [&](const char* scene) {
          scenes[scene]->scheduleUpdate();
          return scenes[scene].get();
        };
        bool asked = false;
        scenes[moment.scene]->askDuring(message, [&] {
          asked = true;
          for (Asked change : ask.changes) askFor(director, change, scenes["C"].get());
        });

        switch (moment.under) {
          case Under::FirstSwitch:
            director->startAnimation();
            director->runWithScene(give("A"));
            break;
          case Under::Switch:
            director->runWithScene(give("A"));
            director->startAnimation();
            director->replaceScene(give("B"));
            break;
          case Under::PopToRoot:
          case Under::End:
            director->runWithScene(give("R"));
            director->startAnimation();
            director->pushScene(give("A"));
            refresh(5.0);
            if (moment.under == Under::End) {
              director->end();
            } else {
              director->popToRootScene();
            }
            break;
          case Under::EndOfTheLast:
          case Under::PopOfTheLast:
            director->runWithScene(give("A"));
            director->startAnimation();
            if (moment.under == Under::EndOfTheLast) {
              director->end();
            } else {
              director->popScene();
            }
            break;
        }
        refresh(6.0);
        refresh(6.1);
        ASSERT_TRUE(asked);

        const bool ending =
            moment.under == Under::End || moment.under == Under::EndOfTheLast || moment.under == Under::PopOfTheLast;
        const char* runs = ending ? nullptr : ask.runs;
        EXPECT_EQ(director->runningScene(), runs ? scenes[runs].get() : nullptr);
        std::vector<std::string> expectedRefusals;
        if (ending) {
          for (Asked change : ask.changes) expectedRefusals.push_back(refusedWhileEnding(change));
        } else if (ask.refusedAfterWaiting) {
          expectedRefusals.push_back(std::string("Tessarin: Director: ") + ask.refusedAfterWaiting +
                                     " asked during a scene change is refused: no scene runs after it");
        }
        EXPECT_EQ(refusals(), expectedRefusals);

        if (!director->runningScene()) {
          // Started again, the ended director shows the scene it is given and
          // nothing asked before its end.
          const size_t restartedFrom = log.size();
          {
            Ptr<ProbeScene> d = ProbeScene::probe(&log, "D");
            director->startAnimation();
            director->runWithScene(d.get());
            director->popScene();
            refresh(7.0);
          }
          EXPECT_EQ(director->runningScene(), nullptr);
          EXPECT_EQ(director->sceneStackCount(), 0u);
          EXPECT_EQ(std::vector<std::string>(log.begin() + restartedFrom, log.end()),
                    (std::vector<std::string>{"D enter", "D enterDidFinish", "D draw", "D exitWillStart", "D exit",
                                              "D cleanup", "D gone"}));
        }

        // Only the director holds the scenes now: those it still holds stay
        // until the purge.
        scenes.clear();
        std::vector<std::string> stayed;
        for (const char* scene : {"R", "A", "B", "C"}) {
          if (std::find(log.begin(), log.end(), std::string(scene) + " gone") == log.end()) stayed.push_back(scene);
        }
        const size_t purgedFrom = log.size();
        CCDirector::purgeSharedDirector();
        for (const char* scene : {"R", "A", "B", "C"}) {
          const bool given = std::any_of(log.begin(), log.end(), [&](const std::string& line) {
            return line.rfind(std::string(scene) + " ", 0) == 0 && line != std::string(scene) + " gone";
          });
          std::vector<std::string> own;
          const bool stays = std::find(stayed.begin(), stayed.end(), scene) != stayed.end();
          if (!given) {
            EXPECT_FALSE(stays) << scene << " was never used, yet not freed";
            continue;
          }
          EXPECT_EQ(lifeCycleProblem(log, scene, purgedFrom, stays, &own), "")
              << scene << ": " << testing::PrintToString(own);
        }
      }
    }
  }
}

// The running scene's destructor, run as end() lets the scene go, asks for a
// change when no scene runs any more: it is refused with a log line, as one
// asked from the scene's other messages during an end, and every scene is
// freed.
TEST_F(DirectorTest, ASceneChangeAskedFromTheRunningScenesDestructorDuringAnEndIsRefused) {
  for (Asked change : {Asked::Replace, Asked::Push, Asked::Pop, Asked::PopToRoot, Asked::End}) {
    SCOPED_TRACE(askedName(change));
    CCDirector::purgeSharedDirector();
    director = static_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector());
    captureLog();
    log.clear();
    // R and A have an update scheduled, which holds each until it is cleaned up.
    Ptr<ProbeScene> r = ProbeScene::probe(&log, "R");
    Ptr<ProbeScene> a = ProbeScene::probe(&log, "A");
    Ptr<ProbeScene> c = ProbeScene::probe(&log, "C");
    r->scheduleUpdate();
    a->scheduleUpdate();
    director->runWithScene(r.get());
    director->startAnimation();
    director->pushScene(a.get());
    refresh(5.0);
    ASSERT_EQ(director->runningScene(), a.get());
    CCScene* given = c.get();
    a->askDuring("gone", [this, change, given] { askFor(director, change, given); });
    // Only the director holds R and A now.
    r.reset();
    a.reset();

    director->end();
    EXPECT_EQ(director->runningScene(), nullptr);
    EXPECT_EQ(director->nextScene(), nullptr);
    EXPECT_EQ(director->sceneStackCount(), 0u);
    EXPECT_EQ(refusals(), std::vector<std::string>{refusedWhileEnding(change)});
    c.reset();
    for (const char* gone : {"R gone", "A gone", "C gone"}) {
      EXPECT_EQ(std::count(log.begin(), log.end(), gone), 1) << gone;
    }
  }
}

TEST_F(DirectorTest, FrameIntervalFollowsTheAnimationInterval) {
  captureLog();
  director->startAnimation();
  EXPECT_EQ(director->frameInterval(), 1);
  director->setAnimationInterval(1 / 30.0);
  EXPECT_EQ(director->frameInterval(), 2);
  // Shorter than one refresh: still one refresh, never 0.
  director->setAnimationInterval(1 / 120.0);
  EXPECT_EQ(director->frameInterval(), 1);
  director->setAnimationInterval(1 / 60.0);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "Tessarin: animation started with frame interval: 60.00",
                         "Tessarin: animation stopped",
                         "Tessarin: animation started with frame interval: 30.00",
                         "Tessarin: animation stopped",
                         "Tessarin: animation started with frame interval: 60.00",
                         "Tessarin: animation stopped",
                         "Tessarin: animation started with frame interval: 60.00",
                     }));
}

TEST_F(DirectorTest, ViewControllerCallbacksAndTheDefaultClass) {
  EXPECT_EQ(CCDirector::defaultDirector(), &CCDirectorDisplayLink::staticClass());
  EXPECT_EQ(director->classInfo(), CCDirector::defaultDirector());

  captureLog();
  director->viewDidLoad();
  director->viewWillAppear();  // starts the link
  director->viewDidAppear();
  EXPECT_TRUE(director->isAnimating());
  director->viewWillDisappear();
  EXPECT_TRUE(director->isAnimating());
  director->viewDidDisappear();  // stops it
  EXPECT_FALSE(director->isAnimating());
  director->viewDidUnload();
  EXPECT_TRUE(director->shouldAutorotateToInterfaceOrientation(1)) << "no delegate: yes";
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "Tessarin: viewDidLoad",
                         "Tessarin: animation started with frame interval: 60.00",
                         "Tessarin: animation stopped",
                         "Tessarin: viewDidUnload",
                     }));
}

TEST_F(DirectorTest, PauseSlowsTheLoopAndStopsTheGameClock) {
  Ptr<ProbeScene> a = ProbeScene::probe(&log, "A");
  Ptr<ProbeScene> b = ProbeScene::probe(&log, "B");
  a->scheduleUpdate();
  b->scheduleUpdate();
  director->runWithScene(a.get());
  director->startAnimation();
  refresh(5.0);
  const size_t ticks = a->steps.size();

  captureLog();
  director->pause();
  director->pause();  // keeps the interval saved by the first
  EXPECT_TRUE(director->isPaused());
  EXPECT_EQ(director->frameInterval(), 15);
  EXPECT_EQ(lines(), (std::vector<std::string>{"Tessarin: animation stopped",
                                               "Tessarin: animation started with frame interval: 4.00"}));

  // A pending switch still happens; nothing is ticked.
  director->replaceScene(b.get());
  log.clear();
  refresh(5.1);
  EXPECT_EQ(director->runningScene(), b.get());
  EXPECT_EQ(a->steps.size(), ticks);
  for (int i = 1; i < 15; ++i) refresh(5.1 + i / 60.0);  // one frame every 15 refreshes
  EXPECT_EQ(director->totalFrames(), 3u);

  logCapture->clear();
  director->resume();
  director->resume();  // not paused any more: nothing
  EXPECT_FALSE(director->isPaused());
  EXPECT_EQ(director->frameInterval(), 1);
  EXPECT_EQ(lines(), (std::vector<std::string>{"Tessarin: animation stopped",
                                               "Tessarin: animation started with frame interval: 60.00"}));
  // The first frame after resuming measures from the last paused frame.
  refresh(5.25);
  EXPECT_NEAR(director->dt(), 0.15f, 1e-6);
  ASSERT_EQ(b->steps.size(), 1u) << "B entered while paused and was never ticked until now";
  EXPECT_NEAR(b->steps[0], 0.15f, 1e-6);
}
