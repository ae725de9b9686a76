// MatchSetup: one device of a two-player set-up, headless. It shows the
// recording set-up screen (or, with --base, a signed-in base screen that an
// invitation turns into the set-up screen) and runs until told to quit, its
// input closes or --seconds pass (kRunSeconds when not given). Everything it does goes to the log (stderr);
// the hooks log with "MatchSetup: ".
//
//   MatchSetup [--mode N] [--version V] [--base] [--seconds S]
//
// The environment gives QUORVIN_HOME (settings and the package), QUORVIN_PEER
// and QUORVIN_ALIAS. Commands on stdin, one a line:
//   start        press Start
//   send TEXT    send TEXT to the other device
//   labels       log the two seat labels
//   quit         end the run
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "BoardGameBaseLayer.h"
#include "CCBalsamiqScene.h"
#include "CCDirector.h"
#include "GameKitFacade.h"
#include "GameKitHelper.h"
#include "GameMatchManager.h"
#include "Platforms/CCDirectorIOS.h"
#include "Platforms/CCGLView.h"
#include "matchsetup/MatchSetupLimits.h"
#include "matchsetup/MatchSetupScreen.h"
#include "platform/AutoreleasePool.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/SanitizerOptions.h"
#include "platform/TaskQueue.h"
#include "platform/UserDefaults.h"
#include "platform/headless/HeadlessDisplay.h"
#include "platform/headless/HeadlessSurface.h"

// Sanitizer builds check for leaks at exit, as the runtime does by default.
QUORVIN_SANITIZER_OPTIONS("")

namespace {

void record(const std::string& event) { platform::logLine(MatchSetupSettingLayer::kLogPrefix + event); }

// A common screen as the main menu is one: it reacts to an invitation.
class InvitableScreen : public BoardGameBaseLayer {
 public:
  static platform::Ptr<BoardGameBaseLayer> node() { return create<BoardGameBaseLayer>(); }
};

// Hands the match manager's events to a base screen, as the main menu hears
// them.
struct BaseScreenRelay : GameMatchManagerDelegate {
  platform::Ptr<BoardGameBaseLayer> screen;
  void onMatchFound() override { screen->onMatchFound(); }
  void onUserCancleMatch() override { screen->onUserCancleMatch(); }
  void onUserInviteMatch() override { screen->onUserInviteMatch(); }
  void onPlayerConnected(const std::string& id) override { screen->onPlayerConnected(id); }
  void onPlayerDisconnected(const std::string& id) override { screen->onPlayerDisconnected(id); }
  void onReceivedData(const std::vector<uint8_t>& data, const std::string& id) override {
    screen->onReceivedData(data, id);
  }
};

// Reads whole lines from stdin without waiting; false once it is closed.
bool readCommands(std::string& pending, std::vector<std::string>& lines) {
  pollfd in{STDIN_FILENO, POLLIN, 0};
  while (::poll(&in, 1, 0) > 0) {
    char buffer[256];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) return false;
    pending.append(buffer, size_t(got));
  }
  for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
    lines.push_back(pending.substr(0, end));
  return true;
}

// Runs a command; false for quit.
bool runCommand(const std::string& line) {
  MatchSetupSettingLayer* screen = MatchSetupSettingLayer::current();
  if (line == "quit") return false;
  if (line == "start" && screen) {
    screen->onStartClick(nullptr);
  } else if (line == "labels" && screen) {
    screen->logSeatLabels();
  } else if (line.rfind("send ", 0) == 0) {
    GameMatchManager::instance()->sendDataToAllPlayers(std::vector<uint8_t>(line.begin() + 5, line.end()));
  } else {
    record("cannot " + line);
  }
  return true;
}

int run(int argc, char** argv) {
  int mode = 2, version = 7005;
  double seconds = matchsetup::kRunSeconds;
  bool base = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--base")
      base = true;
    else if (arg == "--mode" && i + 1 < argc)
      mode = std::atoi(argv[++i]);
    else if (arg == "--version" && i + 1 < argc)
      version = std::atoi(argv[++i]);
    else if (arg == "--seconds" && i + 1 < argc)
      seconds = std::atof(argv[++i]);
    else
      return 2;
  }
  // The phone's 320 x 480 points at twice the pixels: the defaults.
  std::unique_ptr<platform::GLSurface> surface = platform::headless::createSurface(platform::SurfaceConfig{});
  if (!surface) return 1;
  platform::mainQueue().setOwnerThread(std::this_thread::get_id());
  auto* director = static_cast<CCDirectorIOS*>(CCDirector::sharedDirector());
  platform::Ptr<CCGLView> view =
      CCGLView::viewWithSurface(surface.get(), CGRectMake(0, 0, 320, 480), kEAGLColorFormatRGBA8);
  director->setView(view.get());
  director->setProjection(CCProjectionKindOrtho2D);
  director->enableRetinaDisplay(true);
  view->layoutIfNeeded();

  matchsetup::preparePackage(platform::Paths::homeDirectory(), version);
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setObject(platform::Value(platform::Value::Array{"en"}), "AppleLanguages");
  BoardGameBaseLayer::storePlayMode(static_cast<int16_t>(mode));
  GameMatchManager::setAlertPresenter([](const std::string& title, const std::string&) { record("alert " + title); });
  if (std::getenv("QUORVIN_ALIAS")) {
    // Signed in before any link opens, so the other device learns the alias.
    GameKitHelper::sharedGameKitHelper()->authenticateLocalPlayer();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(matchsetup::kRunSeconds);
    while (GameKitFacade::instance()->playerName().empty() && std::chrono::steady_clock::now() < limit) {
      platform::mainQueue().waitForTask(0.05);
      platform::mainQueue().drain();
    }
    record("signed in as " + GameKitFacade::instance()->playerName());
  }

  BaseScreenRelay relay;
  platform::Ptr<CCBalsamiqScene> scene = CCBalsamiqScene::node();
  if (base) {
    relay.screen = InvitableScreen::node();
    scene->addChild(relay.screen.get());
    GameMatchManager::instance()->setDelegate(&relay);
    GameMatchManager::instance()->setGameKitHelperDelegate();
  } else {
    scene->addChild(MatchSetupSettingLayer::node().get());
  }
  director->runWithScene(scene.get());
  director->startAnimation();

  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  double clock = 1.0;
  std::string pending;
  bool running = true;
  while (running && std::chrono::steady_clock::now() < end) {
    platform::AutoreleasePool pool;
    std::vector<std::string> lines;
    running = readCommands(pending, lines);
    for (const std::string& line : lines) running = running && runCommand(line);
    platform::mainQueue().waitForTask(1.0 / 60);
    clock += 1.0 / 60;
    platform::mainQueue().drain();
    platform::headless::tick(clock);
  }
  GameMatchManager::instance()->stopMatch();
  GameMatchManager::instance()->setDelegate(nullptr);
  platform::mainQueue().drain();
  director->stopAnimation();
  CCDirector::purgeSharedDirector();
  matchsetup::releasePackage();
  record("ended");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    platform::logLine(std::string("MatchSetup: ") + error.what());
    return 1;
  }
}
