// The director and its frame loop, driven headless by the display link with
// chosen timestamps: the time-step rules, starting, replacing, pushing and
// popping scenes, pause and resume.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

TEST_F(DirectorTest, PopToRootSceneCleansUpEverySceneAbove) {
  Ptr<ProbeScene> a = ProbeScene::probe(&log, "A");
  Ptr<ProbeScene> b = ProbeScene::probe(&log, "B");
  Ptr<ProbeScene> c = ProbeScene::probe(&log, "C");
  director->runWithScene(a.get());
  director->startAnimation();
  director->pushScene(b.get());
  refresh(5.0);
  director->pushScene(c.get());
  log.clear();
  director->popToRootScene();
  // C never ran and leaves now; B runs until the switch, as with any change.
  EXPECT_EQ(log, (std::vector<std::string>{"C cleanup"}));
  log.clear();
  refresh(5.1);
  EXPECT_EQ(log, (std::vector<std::string>{"B exitWillStart", "B exit", "B cleanup", "A enter", "A enterDidFinish",
                                           "A draw"}));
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
  // running, at the switch when it is); one that stays is cleaned up when the
  // last change says so.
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
       Log{"A cleanup", "A gone", "B exitWillStart", "B exit", "B cleanup", "B gone", "C enter", "C enterDidFinish",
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

        // Each scene enters and leaves in turn and is freed. One the frame let
        // go was cleaned up once since it last ran; one that stayed (which the
        // last change may have cleaned up as it left the screen) once more when
        // the director let it go.
        for (const std::string& scene : made) {
          const bool stayed = std::find(stack.begin(), stack.end(), scene) != stack.end();
          std::vector<std::string> own;
          bool running = false, gone = false;
          int cleanups = 0, cleanupsAtPurge = 0;
          std::string problem;
          for (size_t i = 0; i < log.size() && problem.empty(); ++i) {
            if (log[i].rfind(scene + " ", 0) != 0 || log[i] == scene + " draw") continue;
            const std::string what = own.emplace_back(log[i].substr(scene.size() + 1));
            if (what == "enter") {
              if (running) problem = "entered twice";
              running = true;
              cleanups = 0;
            } else if (what == "exitWillStart" || what == "exit") {
              if (!running) problem = "sent " + what + " when not running";
              if (what == "exit") running = false;
            } else if (what == "cleanup") {
              if (running) problem = "cleaned up while running";
              ++cleanups;
              if (i >= purgedFrom) ++cleanupsAtPurge;
            } else if (what == "gone") {
              gone = true;
            }
          }
          if (problem.empty() && !gone) problem = "never freed";
          if (problem.empty() && !stayed && cleanups != 1) {
            problem = "cleaned up " + std::to_string(cleanups) + " times since it last ran";
          }
          if (problem.empty() && stayed && cleanupsAtPurge != 1) {
            problem = "cleaned up " + std::to_string(cleanupsAtPurge) + " times by the purge";
          }
          EXPECT_EQ(problem, "") << scene << ": " << testing::PrintToString(own);
        }
      }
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
