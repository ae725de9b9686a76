/*
 * Fixture that gives each test a fresh shell environment on top of the director fixture. SetUp
 * creates home_, points the bundle at the source Resources folder, sets English and the app name
 * in defaults, loads the Balsamiq UI config, clears alerts and counts click notifications in
 * clicks. TearDown undoes this and purges the shared ad and version managers. The helpers run a
 * scene, push a layer over a base game scene, and inspect the running transition and the visible
 * alert.
 */
#include "ShellScreenFixture.h"

#include "AdMenuManager.h"
#include "BalsamiqLayerGlobals.h"
#include "ClickMonitor.h"
#include "GameVersionsController.h"
#include "Support/CCArray.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"

OBJECT_DEFINE_CLASS(ShellTestSettingLayer, CCLayer)

namespace shelltest {

void ShellScreenFixture::SetUp() {
  DirectorTestFixture::SetUp();
  // If the base setup failed, the rest of the setup is skipped.
  if (HasFatalFailure()) return;
  home_.emplace();
  platform::Bundle::overrideResourcePath(std::string(QUORVIN_SOURCE_DIR) + "/Resources");
  defaults().setObject(platform::Value(platform::Value::Array{"en"}), "AppleLanguages");
  defaults().setString("ShellTest", "QuorvinName");
  BalsamiqLayerGlobals& globals = BalsamiqLayerGlobals::shared();
  globals.reset();
  globals.setBalsamiqCommonDir("UI-Common");
  globals.setBalsamiqRootDir("UI-Quorvin");
  globals.setBalsamiqConfigWithPropertyListFile("BalsamiqConfig.plist");
  platform::UIAlertView::removeAllAlerts();
  // The lambda captures this, so TearDown must remove the observer before the fixture goes away.
  platform::NotificationCenter::defaultCenter().addObserver(this, kOnClickEventNotification,
                                                            [this](const platform::Notification&) { ++clicks; });
}

void ShellScreenFixture::TearDown() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  platform::UIAlertView::removeAllAlerts();
  if (director) director->stopAnimation();
  game = nullptr;
  DirectorTestFixture::TearDown();
  // The next test is a new run of the app: a new configuration client and
  // version bookkeeping.
  AdMenuManager::purgeSharedManager();
  GameVersionsController::purgeSharedController();
  BalsamiqLayerGlobals::shared().reset();
  platform::Bundle::overrideResourcePath("");
  home_.reset();
}

void ShellScreenFixture::runScene(CCScene* scene) {
  ASSERT_NE(scene, nullptr);
  director->runWithScene(scene);
  director->startAnimation();
  stepFrames(1);
}

void ShellScreenFixture::pushOverGame(CCLayer* layer) {
  ASSERT_NE(layer, nullptr);
  // The first push builds and runs a base scene holding a ShellTestSettingLayer, so every pushed
  // scene has a scene beneath it; game keeps that base alive across calls.
  if (!game) {
    game = CCScene::node();
    game->addChild(ShellTestSettingLayer::node().get());
    runScene(game.get());
  }
  platform::Ptr<CCScene> scene = CCScene::node();
  scene->addChild(layer);
  director->pushScene(scene.get());
  stepFrames(2);
}

CCScene* ShellScreenFixture::incomingScene() const {
  CCScene* running = director->runningScene();
  // While a transition runs, the running scene is the transition itself, so the scene it brings in
  // is returned.
  if (auto* transition = dynamic_cast<CCTransitionScene*>(running)) return transition->inScene();
  return running;
}

std::string ShellScreenFixture::transitionName() const {
  auto* transition = dynamic_cast<CCTransitionScene*>(director->runningScene());
  // Returns an empty string when no transition is running.
  return transition ? transition->classInfo()->name() : "";
}

platform::UIAlertView* ShellScreenFixture::onlyAlert() const {
  const auto& alerts = platform::UIAlertView::visibleAlerts();
  // Returns null when no alert or more than one alert is visible.
  return alerts.size() == 1 ? alerts.front().get() : nullptr;
}

}  // namespace shelltest
