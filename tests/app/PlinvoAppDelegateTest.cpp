// The application delegate on a headless phone screen: the first-run settings
// and the device id, the logo fading to the main menu, the click sound, the
// life cycle, the URL-scheme check, the match manager's alerts and the
// tablet's scale.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>

#include "BalsamiqLayerGlobals.h"
#include "BoardTemporarySave.h"
#include "CCBalsamiqLayer.h"
#include "CCTransition.h"
#include "CDAudioManager.h"
#include "GameMatchManager.h"
#include "GameSound.h"
#include "LogoLayer.h"
#include "Platforms/CCDirectorIOS.h"
#include "PlinvoAppDelegate.h"
#include "ReadWritRecord.h"
#include "Support/CCArray.h"
#include "game/LudoRecordingScreen.h"
#include "platform/AudioDevice.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/LocalNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/RatingPrompt.h"
#include "platform/TaskQueue.h"
#include "platform/URLOpener.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "support/GLTestFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TouchInjector.h"

namespace {

const std::string kResources = std::string(QUORVIN_SOURCE_DIR) + "/Resources";

// Answers a chosen question and records what it was asked.
class RecordingOpener : public platform::URLOpener {
 public:
  bool canOpen = true;
  std::vector<std::string> asked;
  bool canOpenURL(const std::string& url) override {
    asked.push_back(url);
    return canOpen;
  }
  bool openURL(const std::string& url) override { return canOpenURL(url); }
};

class AppDelegateTest : public testsupport::GLTestFixture {
 protected:
  void SetUp() override {
    // The resource path and the phone idiom are set before the fixture's own SetUp runs. The
    // shared director is purged so that each test's launch makes a new one.
    platform::Bundle::overrideResourcePath(kResources);
    platform::Device::configure(platform::UserInterfaceIdiom::Phone);
    GLTestFixture::SetUp();
    CCDirector::purgeSharedDirector();
    // The opener is a fixture member shared by pointer, so TearDown unsets it before the fixture
    // is destroyed.
    platform::URLOpener::setShared(&opener);
    platform::RatingPrompt::shared().reset();
    GameSound::resetSwitches();
    // The logo sets the screen kit up once per process.
    CCBalsamiqLayer::globals().reset();
    // A new delegate for every test, built after the screen kit's globals are cleared, so that its
    // logo sets them up again.
    app.emplace();
    app->setLaunchPause(0);
  }
  void TearDown() override {
    // Tasks still queued on the main queue run here, while the delegate exists. The temporary
    // save's delegate is cleared because the life-cycle test points it at the Ludo controller.
    platform::mainQueue().drain();
    BoardTemporarySave::instance()->set_boardTemporaryDelegate(nullptr);
    // The director is purged before the delegate is destroyed, the same order the disconnect-alert
    // test uses.
    CCDirector::purgeSharedDirector();
    app.reset();
    platform::URLOpener::setShared(nullptr);
    CCBalsamiqLayer::globals().reset();
    GLTestFixture::TearDown();
    platform::Device::resetConfiguration();
    // Puts back the package's resources, since the URL-scheme test points the bundle at a
    // temporary package.
    platform::Bundle::overrideResourcePath(kResources);
  }

  void launch() {
    // An ASSERT in this helper returns only from the helper: when the launch fails, the test goes
    // on with `director` still null.
    ASSERT_TRUE(app->launchOnSurface(&surface()));
    director = app->director();
  }
  // The class name of the running scene's first layer.
  std::string runningLayerClass() const {
    CCScene* scene = director->runningScene();
    // A transition scene is running while the fade lasts, so only a settled scene's layer is
    // named. Otherwise this returns empty.
    if (!scene || dynamic_cast<CCTransitionScene*>(scene)) return "";
    if (!scene->children() || scene->children()->count() == 0) return "";
    return scene->children()->objectAtIndex(0)->classInfo()->name();
  }
  platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

  testsupport::ScopedAppHome home;
  testsupport::LogCapture log;
  RecordingOpener opener;
  // Optional, so a test can build a new delegate with emplace and destroy it with reset. The audio
  // test does this to end a run without willTerminate.
  std::optional<PlinvoAppDelegate> app;
  // Null until launch() sets it.
  CCDirectorIOS* director = nullptr;
};

}  // namespace

TEST_F(AppDelegateTest, FreshStartWritesTheSettingsAndKeepsTheDeviceId) {
  launch();
  stepFrames(1);
  const std::string id = defaults().stringForKey("DEVICE_ID");
  // The id is streamed so a failure shows what was written.
  EXPECT_TRUE(platform::isUuidString(id)) << id;
  EXPECT_EQ(defaults().stringForKey("KEY_DEVICE_MODAL"), platform::Device::machineName());
  EXPECT_EQ(defaults().objectForKey("KEY_CPU_LEVEL"), platform::Value(2));
  EXPECT_EQ(defaults().objectForKey("IsAllInOne"), platform::Value(false));
  const std::pair<const char*, platform::Value> firstRun[] = {
      {"GameInfoKey", platform::Value(1)},
      {"ValidPosKey", platform::Value(1)},
      {"ClockTimeKey", platform::Value(0)},
      {"LimitTimeKey", platform::Value(0)},
      {"AddToTimeKey", platform::Value(0)},
      {"CheckersForceJump", platform::Value(0)},
      {"GomokuOffsetSetting", platform::Value(false)},
      {"PlaySoundKey", platform::Value(1)},
      {"BackgroundKey", platform::Value(0)},
  };
  // Each key is streamed with its failure, which names the setting that differs.
  for (const auto& [key, value] : firstRun) EXPECT_EQ(defaults().objectForKey(key), value) << key;
  // The id was written to disk at once.
  defaults().reloadFromDisk();
  EXPECT_EQ(defaults().stringForKey("DEVICE_ID"), id);

  // A second layout keeps the id, tells the rating prompt again and starts no
  // second logo; a later start keeps what the options screen changed.
  CCScene* running = director->runningScene();
  // A second reshape stands for a second layout. The rating prompt's launch count goes to 2, while
  // the id and the running scene stay the same.
  app->directorDidReshapeProjection(director);
  EXPECT_EQ(defaults().stringForKey("DEVICE_ID"), id);
  EXPECT_EQ(platform::RatingPrompt::shared().launches(), 2);
  EXPECT_EQ(director->runningScene(), running);
  defaults().setInteger(0, "ValidPosKey");
  // A new logo loads the settings over an existing value. The 0 kept shows that first-run values
  // do not overwrite what is already set.
  platform::makeObject<LogoLayer>()->loadSetting();
  EXPECT_EQ(defaults().objectForKey("ValidPosKey"), platform::Value(0));
}

TEST_F(AppDelegateTest, TheLogoFadesToTheMainMenuInOneSecond) {
  launch();
  stepFrames(1);
  // The logo's white at the first frame, while a fade is already the running scene.
  expectPixel(320, 480, {255, 255, 255, 255}, 8);
  EXPECT_NE(dynamic_cast<CCTransitionFade*>(director->runningScene()), nullptr);
  // At 1/60 s a frame, 1 + 50 frames is 51/60 = 0.85 s, so the fade is still running. The 15
  // frames after bring it to 66/60 = 1.1 s, past its one second.
  stepFrames(50);  // 0.85 s into the fade
  EXPECT_NE(dynamic_cast<CCTransitionFade*>(director->runningScene()), nullptr);
  stepFrames(15);
  EXPECT_EQ(runningLayerClass(), LogoLayer::kMainMenuClass);
}

TEST_F(AppDelegateTest, EveryClickPlaysTheClickSoundOnce) {
  launch();
  stepFrames(1);
  app->directorDidReshapeProjection(director);  // a second layout registers no second observer
  // Lines logged before the post are left out of the count. The difference of 1 shows that two
  // layouts registered one observer.
  const int before = log.count("play sound");
  platform::NotificationCenter::defaultCenter().postNotification(PlinvoAppDelegate::kClickNotification);
  EXPECT_EQ(log.count("play sound") - before, 1);
}

TEST_F(AppDelegateTest, LifeCycleMovesTheDirectorAndTheSuspendedGame) {
  launch();
  stepFrames(2);
  platform::Application& application = platform::Application::shared();

  app->willResignActive(application);
  EXPECT_TRUE(director->isPaused());
  // Resigning slows the director to 0.25 s a frame. didBecomeActive below brings it back to 1/60.
  EXPECT_DOUBLE_EQ(director->animationInterval(), 0.25);

  // A game under way goes to the background: it is saved as the suspended
  // game and the reminder is scheduled; the display link stops.
  LudoRecordingScreen screen;
  LudoPlayerController& controller = *LudoPlayerController::instance();
  ASSERT_TRUE(controller.gameStartWith(makeSeats({1, 1, 0, 0}, 0), &screen));
  controller.onUserDicePoint(6);
  // Picks the first movable piece after the six, or 0 when none can move.
  controller.onUserSelectChess(screen.movable.empty() ? 0 : screen.movable.front());
  // With the controller as its delegate, the temporary save has a game to write when the app goes
  // to the background.
  BoardTemporarySave::instance()->set_boardTemporaryDelegate(&controller);
  app->didEnterBackground(application);
  EXPECT_TRUE(ReadWritRecord::instance()->isTemporaryFile());
  EXPECT_EQ(platform::LocalNotifications::scheduledLocalNotifications().size(), 1u);
  EXPECT_FALSE(director->isAnimating());
  app->willEnterForeground(application);
  EXPECT_TRUE(director->isAnimating());

  // A badge of 3 set first, so becoming active visibly clears it to 0 and cancels the reminder.
  platform::LocalNotifications::setApplicationIconBadgeNumber(3);
  app->didBecomeActive(application);
  EXPECT_EQ(platform::LocalNotifications::applicationIconBadgeNumber(), 0);
  EXPECT_TRUE(platform::LocalNotifications::scheduledLocalNotifications().empty());
  EXPECT_FALSE(director->isPaused());
  EXPECT_DOUBLE_EQ(director->animationInterval(), 1.0 / 60);
  // The controller is a shared instance and `screen` is local, so the controller's layer delegate
  // is cleared before the screen goes.
  controller.setLayerDelegate(nullptr);
}

// With the music on, the end of the run stops the music and closes the sound
// engine's context and device, whether the run ends (willTerminate) or an
// exception ends it (the delegate goes without hearing willTerminate): OpenAL
// must find nothing open when the process exits.
TEST_F(AppDelegateTest, EveryEndOfTheRunStopsTheMusicAndClosesTheDevice) {
  // In loopback mode the test can ask whether the sound device is open.
  platform::setAudioDeviceMode(platform::AudioDeviceMode::Loopback);
  for (const bool terminated : {true, false}) {
    SCOPED_TRACE(terminated ? "willTerminate" : "an exception");
    defaults().setInteger(1, GameSound::kBackgroundKey);
    // Each pass rebuilds what SetUp builds: no director, cleared screen-kit globals and a new
    // delegate.
    CCDirector::purgeSharedDirector();
    CCBalsamiqLayer::globals().reset();
    app.emplace();
    app->setLaunchPause(0);
    launch();
    stepFrames(2);
    ASSERT_NE(CDAudioManager::existingManager(), nullptr);
    EXPECT_TRUE(CDAudioManager::existingManager()->isBackgroundMusicPlaying());
    EXPECT_TRUE(platform::loopbackDeviceOpen());
    if (terminated) {
      app->willTerminate(platform::Application::shared());
    } else {
      // Destroying the delegate without willTerminate stands for an exception ending the run. The
      // music and the device must still be closed afterwards.
      app.reset();
    }
    EXPECT_EQ(CDAudioManager::existingManager(), nullptr);
    EXPECT_FALSE(platform::loopbackDeviceOpen());
    EXPECT_EQ(platform::audioOutputDevice(), nullptr);
  }
  platform::setAudioDeviceMode(platform::AudioDeviceMode::System);
}

// The app checks its own "<bundle identifier>://authorize" at every layout:
// the first scheme of the first URL type must begin it, and it must open.
TEST_F(AppDelegateTest, SetupErrorUnlessTheFirstSchemeBeginsTheAuthorizeAddress) {
  // The first and only scheme equals the bundle identifier.
  const std::string good =
      "<dict><key>CFBundleURLSchemes</key><array><string>com.plinvo.quorvin</string></array></dict>";
  // The matching scheme comes second, which counts as a failure.
  const std::string other =
      "<dict><key>CFBundleURLSchemes</key><array><string>org.other</string>"
      "<string>com.plinvo.quorvin</string></array></dict>";
  struct Case {
    const char* name;
    std::string types;  // the array's contents; empty: no key
    bool canOpen;
    bool alert;
  } cases[] = {
      {"valid", good, true, false},
      {"a later scheme matches", other, true, true},
      {"no URL types", "", true, true},
      {"a string instead of a dictionary", "<string>com.plinvo.quorvin</string>", true, true},
      {"the address cannot be opened", good, false, true},
  };
  testsupport::TempDir package;
  for (const Case& c : cases) {
    std::string plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
        "<key>CFBundleIdentifier</key><string>com.plinvo.quorvin</string>";
    // An empty `types` leaves CFBundleURLTypes out of the plist altogether.
    if (!c.types.empty()) plist += "<key>CFBundleURLTypes</key><array>" + c.types + "</array>";
    plist += "</dict></plist>";
    package.write("Info.plist", plist);
    platform::Bundle::overrideResourcePath(package.path());
    opener.canOpen = c.canOpen;
    opener.asked.clear();
    // Alerts are counted relative to what was visible before this case.
    const size_t shown = platform::UIAlertView::visibleAlerts().size();
    app->registrationGameURL();
    // Every case, failing ones included, asks exactly once about the address made from the bundle
    // identifier.
    EXPECT_EQ(opener.asked, std::vector<std::string>{"com.plinvo.quorvin://authorize"}) << c.name;
    ASSERT_EQ(platform::UIAlertView::visibleAlerts().size(), shown + (c.alert ? 1 : 0)) << c.name;
    if (!c.alert) continue;
    platform::Ptr<platform::UIAlertView> alert = platform::UIAlertView::visibleAlerts().back();
    EXPECT_EQ(alert->title(), "Setup Error");
    EXPECT_EQ(alert->message(), PlinvoAppDelegate::kSetupErrorMessage);
    EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"OK"});
    alert->dismissWithClickedButtonIndex(0);  // "OK": the app goes on
    EXPECT_FALSE(alert->isVisible());
  }
}

TEST_F(AppDelegateTest, TheSetupErrorShowsOverTheGameAndOkClosesIt) {
  // The check at launch then fails, so the setup error appears as the game starts.
  opener.canOpen = false;
  launch();
  stepFrames(1);
  ASSERT_EQ(platform::UIAlertView::visibleAlerts().size(), 1u);
  platform::Ptr<platform::UIAlertView> alert = platform::UIAlertView::visibleAlerts().back();
  EXPECT_EQ(alert->superview(), app->view()->overlayRoot());
  // Lifting a finger on "OK" closes it.
  const platform::Rect frame = alert->frame();
  // Walks down the alert's middle in steps of 2 points to the first point on button 0. It then
  // goes 10 points further to land inside the button. It stays -1 when no point hits the button.
  float okY = -1;
  for (float y = 0; y < frame.height && okY < 0; y += 2) {
    if (alert->buttonIndexAt({frame.width / 2, y}) == 0) okY = y + 10;
  }
  ASSERT_GE(okY, 0);
  testsupport::TouchInjector touches(app->view());
  touches.tap(frame.width / 2, okY);
  EXPECT_FALSE(alert->isVisible());
  EXPECT_TRUE(platform::UIAlertView::visibleAlerts().empty());
}

TEST_F(AppDelegateTest, TheMatchManagersDisconnectAlertIsAPlatformAlertOverTheGame) {
  launch();
  stepFrames(1);
  // Removes alerts left from the launch, so the count below is exactly one.
  platform::UIAlertView::removeAllAlerts();
  GameMatchManager::instance()->showDisconnectDialog(GameMatchManager::kMatchModelBluetooth);
  ASSERT_EQ(platform::UIAlertView::visibleAlerts().size(), 1u);
  platform::Ptr<platform::UIAlertView> alert = platform::UIAlertView::visibleAlerts().back();
  EXPECT_EQ(alert->title(), "Bluetooth disconnected!");
  EXPECT_FALSE(alert->message().has_value());
  EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"OK"});
  // No delegate: dismissing the alert runs no handler.
  EXPECT_EQ(alert->delegate(), nullptr);
  EXPECT_EQ(alert->superview(), app->view()->overlayRoot());
  alert->dismissWithClickedButtonIndex(0);
  // With the app running the alert is shown, not logged.
  EXPECT_FALSE(log.contains("Alert: Bluetooth disconnected!"));

  // Without the app the alert is only logged.
  CCDirector::purgeSharedDirector();
  app.reset();
  GameMatchManager::instance()->showDisconnectDialog(GameMatchManager::kMatchModelBluetooth);
  EXPECT_TRUE(platform::UIAlertView::visibleAlerts().empty());
  EXPECT_TRUE(log.contains("Alert: Bluetooth disconnected!"));
}

TEST_F(AppDelegateTest, RotationAnswersThePortraitOrientationsOnly) {
  launch();
  // The mask has bits 1 and 2 set, the two orientation values this test moves between.
  EXPECT_EQ(app->supportedInterfaceOrientations(), (1 << 1) | (1 << 2));
  EXPECT_TRUE(app->shouldAutorotate());
  EXPECT_EQ(PlinvoAppDelegate::currentInterfaceOrientation(), 1);
  const CGRect before = app->view()->frame();
  app->setInterfaceOrientation(2);
  EXPECT_EQ(PlinvoAppDelegate::currentInterfaceOrientation(), 2);
  // Orientation 2 rotates the view by pi, two quarter turns. Orientation 1 brings it back to none.
  EXPECT_FLOAT_EQ(app->viewRotation(), std::numbers::pi_v<float>);
  EXPECT_EQ(app->view()->quarterTurns(), 2) << "the view is turned upside down";
  app->setInterfaceOrientation(1);
  EXPECT_EQ(app->view()->quarterTurns(), 0);
  EXPECT_EQ(app->view()->frame().size.height, before.size.height) << "the desktop's status bar is 0 x 0";
}

namespace {

class TabletAppDelegateTest : public AppDelegateTest {
 protected:
  void SetUp() override {
    AppDelegateTest::SetUp();
    // The base SetUp has already configured the phone and built the delegate. The pad idiom is set
    // after it, before launch.
    platform::Device::configure(platform::UserInterfaceIdiom::Pad);
  }
  platform::SurfaceConfig surfaceConfig() const override {
    // Starts from the fixture's surface and changes only the size, 768 x 1024 points, and the
    // scale, 1.
    platform::SurfaceConfig config = GLTestFixture::surfaceConfig();
    config.widthPoints = 768;
    config.heightPoints = 1024;
    config.scale = 1;
    return config;
  }
};

}  // namespace

TEST_F(TabletAppDelegateTest, ATabletDrawsAtScaleOneWithItsOwnLayouts) {
  launch();
  stepFrames(1);
  // Drawn at scale one, so no retina warning is logged.
  EXPECT_FLOAT_EQ(director->contentScaleFactor(), 1.0f);
  EXPECT_FALSE(log.contains("Retina Display Not supported"));
  // The tablet's layout folders, named by the package, are in it.
  const platform::Value& config = platform::Bundle::mainBundle().objectForInfoDictionaryKey("BalsamiqConfig");
  ASSERT_TRUE(config.isDictionary());
  ASSERT_NE(config.find("RootDir-iPad"), nullptr);
  for (const std::string& folder : {config["RootDir-iPad"].stringValue(), std::string("UI-Common-iPad")}) {
    EXPECT_TRUE(std::filesystem::is_directory(kResources + "/" + folder)) << folder;
  }
  // The logo set the screen kit on them.
  EXPECT_EQ(CCBalsamiqLayer::globals().balsamiqCommonDirName(), "UI-Common-iPad");
  // The root directory the logo set is a path that contains the configured folder name, so only
  // containment is checked.
  EXPECT_NE(CCBalsamiqLayer::globals().balsamiqRootDir().find(config["RootDir-iPad"].stringValue()), std::string::npos);
}
