// The application's life cycle and run loop on the headless back-end, and the
// Quorvin executable's automation options run for real.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/Application.h"
#include "platform/DisplayLink.h"
#include "platform/ImageIO.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/TaskQueue.h"
#include "support/TempDir.h"

using platform::Application;

namespace {

class Watched : public platform::Object {
 public:
  explicit Watched(bool* gone) : gone_(gone) {}
  ~Watched() override { *gone_ = true; }

 private:
  bool* gone_;
};

// Records the life cycle and draws from a display link. Scripted actions run
// from the main queue, one step per run-loop iteration (the queue is drained
// every iteration, also in the background).
class RecordingDelegate : public platform::ApplicationDelegate, public platform::TouchReceiver {
 public:
  std::vector<std::string> calls;
  std::vector<double> stamps;
  std::vector<bool> drawsFrame;
  std::vector<std::function<void(Application&)>> atIteration;
  int frameInterval = 1;

  bool didFinishLaunching(Application& app) override {
    calls.push_back("launch");
    if (!app.openWindow(platform::ColorFormat::RGBA8, platform::DepthFormat::None)) return false;
    app.setTouchReceiver(this);
    link_ = platform::DisplayLink::displayLinkWithCallback([this, &app](platform::DisplayLink& link) {
      stamps.push_back(link.timestamp());
      drawsFrame.push_back(link.drawsFrame());
      glClearColor(0, 0, 1, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      app.window()->present();
    });
    link_->setFrameInterval(frameInterval);
    link_->addToRunLoop();
    platform::mainQueue().post([this, &app] { step(app); });
    return true;
  }
  void willResignActive(Application&) override { calls.push_back("resign"); }
  void didEnterBackground(Application&) override { calls.push_back("background"); }
  void willEnterForeground(Application&) override { calls.push_back("foreground"); }
  void didBecomeActive(Application&) override { calls.push_back("active"); }
  void willTerminate(Application&) override {
    calls.push_back("terminate");
    terminated_ = true;
    link_->invalidate();
  }
  void didReceiveMemoryWarning(Application&) override { calls.push_back("memory"); }
  void significantTimeChange(Application&) override { calls.push_back("time"); }

  void touchesBegan(const platform::TouchSet& t, const platform::TouchEvent&) override { touch("began", t); }
  void touchesMoved(const platform::TouchSet& t, const platform::TouchEvent&) override { touch("moved", t); }
  void touchesEnded(const platform::TouchSet& t, const platform::TouchEvent&) override { touch("ended", t); }
  void touchesCancelled(const platform::TouchSet& t, const platform::TouchEvent&) override { touch("cancelled", t); }

 private:
  void touch(const char* phase, const platform::TouchSet& touches) {
    const auto p = touches.front()->locationInView();
    calls.push_back(platform::format("%s %g %g at %.3f", phase, p.x, p.y, Application::shared().elapsed()));
  }

  void step(Application& app) {
    if (terminated_) return;
    const size_t now = iteration_++;
    if (now < atIteration.size() && atIteration[now]) atIteration[now](app);
    platform::mainQueue().post([this, &app] { step(app); });
  }

  platform::Ptr<platform::DisplayLink> link_;
  size_t iteration_ = 0;
  bool terminated_ = false;
};

platform::RunOptions headless(long frames, double step = 1.0 / 60.0) {
  platform::RunOptions options;
  options.backend = platform::Backend::Headless;
  options.frames = frames;
  options.timeStep = step;
  return options;
}

}  // namespace

TEST(ApplicationTest, HeadlessRunRefreshesOnTheChosenClock) {
  RecordingDelegate app;
  app.frameInterval = 2;
  ASSERT_EQ(Application::shared().run(app, headless(6, 0.1)), 0);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"launch", "active", "terminate"}));
  // Every second refresh of 1.0, 1.1, ... 1.5.
  ASSERT_EQ(app.stamps.size(), 3u);
  EXPECT_DOUBLE_EQ(app.stamps[0], 1.0);
  EXPECT_DOUBLE_EQ(app.stamps[1], 1.2);
  EXPECT_DOUBLE_EQ(app.stamps[2], 1.4);
  EXPECT_EQ(Application::shared().state(), platform::ApplicationState::NotRunning);
  EXPECT_EQ(Application::shared().window(), nullptr);
}

// Drawing every third frame headless: the links still run at every refresh,
// told which frames are drawn: every third, the one a screenshot is due at
// (0.4 s) and the last.
TEST(ApplicationTest, HeadlessRunDrawsEveryChosenFrameAndThoseScreenshotsAreTakenOf) {
  testsupport::TempDir dir;
  RecordingDelegate app;
  platform::RunOptions options = headless(8, 0.1);
  options.drawEvery = 3;
  options.timedScreenshots.push_back({0.4, dir.file("shot.png")});
  ASSERT_EQ(Application::shared().run(app, options), 0);
  EXPECT_EQ(app.stamps.size(), 8u);
  EXPECT_EQ(app.drawsFrame, (std::vector<bool>{true, false, false, true, true, false, true, true}));
  EXPECT_TRUE(std::filesystem::exists(dir.file("shot.png")));
}

TEST(ApplicationTest, BackgroundForegroundMemoryWarningAndTimeChange) {
  RecordingDelegate app;
  app.atIteration.resize(6);
  app.atIteration[1] = [](Application& a) { a.postMemoryWarning(); };
  app.atIteration[2] = [](Application& a) { a.enterBackground(); };
  app.atIteration[4] = [](Application& a) {
    a.enterForeground();
    a.postSignificantTimeChange();
  };
  // Observers hear every event through the notification centre too.
  std::vector<std::string> posted;
  int token = 0;
  for (const char* name :
       {"UIApplicationDidFinishLaunchingNotification", "UIApplicationDidBecomeActiveNotification",
        "UIApplicationWillResignActiveNotification", "UIApplicationDidEnterBackgroundNotification",
        "UIApplicationWillEnterForegroundNotification", "UIApplicationDidReceiveMemoryWarningNotification",
        "UIApplicationSignificantTimeChangeNotification", "UIApplicationWillTerminateNotification"}) {
    platform::NotificationCenter::defaultCenter().addObserver(
        &token, name, [&](const platform::Notification& n) { posted.push_back(n.name.substr(13)); });
  }
  ASSERT_EQ(Application::shared().run(app, headless(8)), 0);
  platform::NotificationCenter::defaultCenter().removeObserver(&token);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"launch", "active", "memory", "resign", "background", "foreground",
                                                 "active", "time", "terminate"}));
  EXPECT_EQ(posted,
            (std::vector<std::string>{
                "DidFinishLaunchingNotification", "DidBecomeActiveNotification", "DidReceiveMemoryWarningNotification",
                "WillResignActiveNotification", "DidEnterBackgroundNotification", "WillEnterForegroundNotification",
                "DidBecomeActiveNotification", "SignificantTimeChangeNotification", "WillTerminateNotification"}));
  // Iterations 2 and 3 were in the background, where links do not run.
  EXPECT_EQ(app.stamps.size(), 6u);
}

// The player leaving (the window closed, a signal) sends the app to the
// background before it terminates, so that the delegate keeps what a trip to
// the background keeps; an app already there goes straight on to terminate.
// A run that simply ends (its frames done, terminate) does not go there.
TEST(ApplicationTest, LeavingGoesToTheBackgroundBeforeTerminating) {
  const auto leave = [](Application& a) { a.leave(); };
  RecordingDelegate leaving;
  leaving.atIteration = {nullptr, nullptr, leave};
  ASSERT_EQ(Application::shared().run(leaving, headless(100)), 0);
  EXPECT_EQ(leaving.calls, (std::vector<std::string>{"launch", "active", "resign", "background", "terminate"}));

  RecordingDelegate minimised;
  minimised.atIteration = {nullptr, [](Application& a) { a.enterBackground(); }, nullptr, leave};
  ASSERT_EQ(Application::shared().run(minimised, headless(100)), 0);
  EXPECT_EQ(minimised.calls, (std::vector<std::string>{"launch", "active", "resign", "background", "terminate"}));

  RecordingDelegate ended;
  ended.atIteration = {nullptr, nullptr, [](Application& a) { a.terminate(); }};
  ASSERT_EQ(Application::shared().run(ended, headless(100)), 0);
  EXPECT_EQ(ended.calls, (std::vector<std::string>{"launch", "active", "terminate"}));
}

// What is posted before the run starts (a signal that arrives while the game
// starts up, its handlers already in place) reaches the run: the player
// leaving ends it as soon as it has launched, through the background, before
// a frame is drawn. It ends with that run: the next one runs its frames.
TEST(ApplicationTest, WhatIsPostedBeforeTheRunStartsReachesThatRun) {
  RecordingDelegate early;
  Application::shared().postMemoryWarning();
  Application::shared().leave();
  ASSERT_EQ(Application::shared().run(early, headless(100)), 0);
  EXPECT_EQ(early.calls, (std::vector<std::string>{"launch", "active", "memory", "resign", "background", "terminate"}));
  EXPECT_TRUE(early.stamps.empty());

  RecordingDelegate next;
  ASSERT_EQ(Application::shared().run(next, headless(3)), 0);
  EXPECT_EQ(next.calls, (std::vector<std::string>{"launch", "active", "terminate"}));
  EXPECT_EQ(next.stamps.size(), 3u);
}

TEST(ApplicationTest, ReplayedTouchesArriveOnTime) {
  RecordingDelegate app;
  platform::RunOptions options = headless(10, 0.1);
  options.touches = *platform::parseTouchScript("0.2 began 10 20\n0.25 moved 11 21\n0.5 ended 12 22\n", "test");
  ASSERT_EQ(Application::shared().run(app, options), 0);
  EXPECT_EQ(app.calls, (std::vector<std::string>{"launch", "active", "began 10 20 at 0.200", "moved 11 21 at 0.300",
                                                 "ended 12 22 at 0.500", "terminate"}));
}

TEST(ApplicationTest, EachIterationDrainsItsOwnAutoreleasePool) {
  RecordingDelegate app;
  bool gone = false;
  bool goneAfterOneRefresh = false;
  app.atIteration.resize(3);
  app.atIteration[0] = [&](Application&) { platform::makeObject<Watched>(&gone).detach()->autorelease(); };
  app.atIteration[1] = [&](Application&) { goneAfterOneRefresh = gone; };
  ASSERT_EQ(Application::shared().run(app, headless(3)), 0);
  EXPECT_TRUE(goneAfterOneRefresh);
}

TEST(ApplicationTest, ExceptionLeavesRunAndTheApplicationCanRunAgain) {
  RecordingDelegate app;
  app.atIteration.resize(2);
  app.atIteration[1] = [](Application&) { throw std::runtime_error("boom"); };
  EXPECT_THROW(Application::shared().run(app, headless(5)), std::runtime_error);
  EXPECT_EQ(Application::shared().state(), platform::ApplicationState::NotRunning);
  EXPECT_EQ(Application::shared().window(), nullptr);
  // willTerminate never ran; the application stopped the run's link itself.
  EXPECT_EQ(platform::DisplayLink::scheduledCount(), 0u);
  RecordingDelegate fresh;
  EXPECT_EQ(Application::shared().run(fresh, headless(2)), 0);
  EXPECT_EQ(fresh.stamps.size(), 2u);
}

TEST(ApplicationTest, LaunchRemovesWhatInterruptedWritesLeftBehind) {
  testsupport::ScopedAppHome home;
  const std::string root = platform::Paths::homeDirectory();
  const std::vector<std::string> leftovers = {
      "Documents/.quorvin1Info.tmp-a1B2c3",              // a saved game
      "Documents/.quorvin1TemporaryInfo.tmp-XXXXXX",     // a suspended game
      "Library/.identifierForVendor.tmp-000000",         // the device identifier
      ".LocalNotifications.plist.tmp-zzzzzz",            // a property list
      "Documents/12/resources/.layout.bmml.tmp-Q9q9Q9",  // deeper down
  };
  const std::vector<std::string> kept = {
      "Documents/quorvin1Info",
      "Documents/.hidden",
      "Documents/.notes.tmp-longer-suffix",
      "Documents/a.tmp-123456",
  };
  const std::string relative = root.substr(home.path().size() + 1) + "/";
  for (const std::string& name : leftovers) home.dir().write(relative + name, "x");
  for (const std::string& name : kept) home.dir().write(relative + name, "x");
  for (const std::string& name : leftovers) ASSERT_TRUE(platform::fileExists(root + "/" + name)) << name;

  RecordingDelegate app;
  ASSERT_EQ(Application::shared().run(app, headless(1)), 0);
  for (const std::string& name : leftovers) EXPECT_FALSE(platform::fileExists(root + "/" + name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(platform::fileExists(root + "/" + name)) << name;
}

namespace {

// Runs a Quorvin executable (the build's unless named) in `dir`, finding its
// package as a player's game does, not through the variable the test
// executables set, on a home folder of its own in `dir` (a game keeps every
// other off its home folder); returns its exit status, with stderr in `log`.
int runQuorvin(const std::string& arguments, const testsupport::TempDir& dir, std::string* log = nullptr,
               const std::string& executable = QUORVIN_BINARY_DIR "/Quorvin") {
  const std::string logPath = dir.file("quorvin.log");
  const std::string command = "cd '" + dir.path() + "' && env -u QUORVIN_RESOURCES QUORVIN_HOME='" + dir.file("home") +
                              "' '" + executable + "' " + arguments + " >/dev/null 2>'" + logPath + "'";
  const int status = std::system(command.c_str());
  if (log) {
    std::ifstream in(logPath);
    *log = {std::istreambuf_iterator<char>(in), {}};
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The game's first screen, the white logo, fills a phone-sized frame.
void expectFirstFrame(const std::string& screenshot, const std::string& log) {
  auto image = platform::readPng(screenshot);
  ASSERT_TRUE(image) << log;
  EXPECT_EQ(image->width, 640);
  EXPECT_EQ(image->height, 960);
  const uint8_t* p = image->pixel(320, 480);
  EXPECT_NEAR(p[0], 255, 8);
  EXPECT_NEAR(p[1], 255, 8);
  EXPECT_NEAR(p[2], 255, 8);
}

}  // namespace

TEST(QuorvinTest, HeadlessFramesWriteAPhoneSizedScreenshot) {
  testsupport::TempDir dir;
  const std::string out = dir.file("out.png");
  std::string log;
  ASSERT_EQ(runQuorvin("--headless --frames 3 --screenshot '" + out + "'", dir, &log), 0) << log;
  expectFirstFrame(out, log);
}

// Wherever the build folder is, the game in it runs with the source package,
// which the build stages beside it; its working folder does not matter.
TEST(QuorvinTest, BuildFolderGameFindsThePackageBesideIt) {
  EXPECT_TRUE(std::filesystem::exists(std::string(QUORVIN_BINARY_DIR) + "/Resources/Info.plist"));
  testsupport::TempDir dir;
  std::string log;
  EXPECT_EQ(runQuorvin("--headless --frames 1", dir, &log), 0) << log;
  EXPECT_EQ(log.find("no app package"), std::string::npos) << log;
}

// `cmake --install` lays the game out by the desktop conventions, the
// executable in bin/ and the package in share/quorvin/, and the installed game
// runs from there.
TEST(QuorvinTest, InstalledGameRunsWithItsPackage) {
  testsupport::TempDir dir;
  const std::string prefix = dir.file("prefix");
  const std::string install = std::string("'") + QUORVIN_CMAKE_COMMAND + "' --install '" + QUORVIN_BINARY_DIR +
                              "' --prefix '" + prefix + "' >'" + dir.file("install.log") + "' 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << std::ifstream(dir.file("install.log")).rdbuf();
  EXPECT_TRUE(std::filesystem::exists(prefix + "/share/quorvin/Info.plist"));
  const std::string out = dir.file("installed.png");
  std::string log;
  ASSERT_EQ(runQuorvin("--headless --frames 3 --screenshot '" + out + "'", dir, &log, prefix + "/bin/Quorvin"), 0)
      << log;
  expectFirstFrame(out, log);

  // Without its package the game says so and does not start.
  std::filesystem::rename(prefix + "/share/quorvin", prefix + "/share/elsewhere");
  EXPECT_EQ(runQuorvin("--headless --frames 1", dir, &log, prefix + "/bin/Quorvin"), 1);
  EXPECT_NE(log.find("Bundle: no app package"), std::string::npos) << log;
}

TEST(QuorvinTest, ReplayedTouchesRunWithTheGame) {
  testsupport::TempDir dir;
  const std::string touches = dir.write("touches.txt", "# a tap on the logo\n0.01 began 40 60\n0.05 ended 40 60\n");
  const std::string out = dir.file("touched.png");
  std::string log;
  ASSERT_EQ(runQuorvin("--headless --frames 3 --touches '" + touches + "' --screenshot '" + out + "'", dir, &log), 0)
      << log;
  expectFirstFrame(out, log);
}

TEST(QuorvinTest, BadArgumentsAndBadTouchFilesFail) {
  testsupport::TempDir dir;
  std::string log;
  EXPECT_EQ(runQuorvin("--frames many", dir, &log), 2);
  EXPECT_NE(log.find("Usage"), std::string::npos);
  // The usage says how to choose the language and the configuration server.
  for (const char* told :
       {"LC_ALL, LC_MESSAGES and LANG", "LANGUAGE", "English (en) and German (de)",
        "a language it lacks is passed over", "\"Ad Server\" -> \"BaseURL\"", "BaseURL/api/get.php"}) {
    EXPECT_NE(log.find(told), std::string::npos) << told << "\n" << log;
  }
  EXPECT_EQ(runQuorvin("--bogus", dir), 2);
  for (const char* bad : {"--seed", "--seed -1", "--seed 1x", "--screenshot-at 2.png", "--screenshot-at -1:a.png",
                          "--screenshot-at 1:", "--screenshot-at nan:a.png", "--draw-every 0", "--draw-every 61",
                          "--draw-every 2x"}) {
    EXPECT_EQ(runQuorvin(bad, dir, &log), 2) << bad;
  }
  const std::string bad = dir.write("bad.txt", "0.5 began 160\n");
  EXPECT_EQ(runQuorvin("--headless --frames 1 --touches '" + bad + "'", dir, &log), 1);
  EXPECT_NE(log.find("line 1"), std::string::npos) << log;
  EXPECT_EQ(runQuorvin("--help", dir), 0);
}

TEST(QuorvinTest, WindowWithoutADisplayFailsAndSaysWhy) {
  testsupport::TempDir dir;
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER QUORVIN_HOME='" + dir.file("home") +
                              "' '" + std::string(QUORVIN_BINARY_DIR) + "/Quorvin' --frames 1 2>'" + dir.file("log") +
                              "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream in(dir.file("log"));
  const std::string log{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(log.find("Xvfb"), std::string::npos) << log;
}

// A tablet asks for no retina display: one pixel a point.
TEST(QuorvinTest, TabletIsTheLargerScreen) {
  testsupport::TempDir dir;
  const std::string out = dir.file("tablet.png");
  std::string log;
  ASSERT_EQ(runQuorvin("--headless --tablet --frames 1 --screenshot '" + out + "'", dir, &log), 0) << log;
  auto image = platform::readPng(out);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 768);
  EXPECT_EQ(image->height, 1024);
}

TEST(DisplayLinkTest, FrameIntervalAndChangesMadeByCallbacks) {
  std::vector<std::string> calls;
  auto every3 = platform::DisplayLink::displayLinkWithCallback(
      [&](platform::DisplayLink& l) { calls.push_back(platform::format("a%g", l.timestamp())); });
  every3->setFrameInterval(3);
  every3->addToRunLoop();
  platform::Ptr<platform::DisplayLink> added;
  int bCalls = 0;
  auto selfEnding = platform::DisplayLink::displayLinkWithCallback([&](platform::DisplayLink& l) {
    calls.push_back(platform::format("b%g", l.timestamp()));
    if (++bCalls == 1) {
      added = platform::DisplayLink::displayLinkWithCallback(
          [&](platform::DisplayLink& c) { calls.push_back(platform::format("c%g", c.timestamp())); });
      added->addToRunLoop();  // from the next refresh on
    } else {
      l.invalidate();
    }
  });
  selfEnding->addToRunLoop();
  selfEnding.reset();  // the run loop keeps it while scheduled

  for (int t = 1; t <= 4; ++t) platform::DisplayLink::refreshAll(t);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "b2", "c2", "c3", "a4", "c4"}));
  EXPECT_EQ(platform::DisplayLink::scheduledCount(), 2u);
  every3->invalidate();
  added->invalidate();
  EXPECT_EQ(platform::DisplayLink::scheduledCount(), 0u);
  EXPECT_EQ(every3->frameInterval(), 3);
  every3->setFrameInterval(0);
  EXPECT_EQ(every3->frameInterval(), 1);
}
