// Records a touch file of a whole person-against-computer game for
// `Quorvin --headless --seed N --touches FILE`.
//
//   QuorvinReplayRecorder --seed N --out FILE
//
// It runs the real game headless with the seed, as Quorvin does, and plays
// the person as one would: "Play vs Computer" on the main menu, seats 3 and 4
// set to nobody and Start on the set-up screen, then on the game screen a tap
// on the die whenever it waits for the person and a tap on the first movable
// piece whenever the person must choose. Every tap is added to the running
// replay, so the game reaches it exactly as Quorvin reaches the same line of
// the file, and is written to FILE with its time. The run ends a few seconds
// after the winner pop-up shows; the file's header says how many frames the
// replay needs and when the game started and ended.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "CCAlertLayer.h"
#include "CCDirector.h"
#include "CCMenuItem.h"
#include "CCScene.h"
#include "CCSprite.h"
#include "CCTransition.h"
#include "CommandLine.h"
#include "DiceLayer.h"
#include "GameMainLayer.h"
#include "LudoGameSettingLayer.h"
#include "LudoLayer.h"
#include "LudoPlayerController.h"
#include "PlinvoAppDelegate.h"
#include "QuorvinRun.h"
#include "SceneSearch.h"
#include "platform/AutoreleasePool.h"
#include "platform/DisplayLink.h"
#include "platform/Log.h"
#include "platform/Memory.h"
#include "platform/SanitizerOptions.h"

// Sanitizer builds check for leaks at exit, as the runtime does by default.
QUORVIN_SANITIZER_OPTIONS("")

namespace {

// A person's pace: the time from seeing what to do to the finger coming down,
// and how long the finger stays down. Multiples of three frames, so that the
// times written to the file are exact.
constexpr double kReaction = 0.45;
constexpr double kPress = 0.10;
// How long the recording goes on after the winner pop-up shows.
constexpr double kAfterWinner = 3.0;
// A game that has not ended by then is not recorded.
constexpr double kLongestGame = 3600.0;

// Set-up screen taps, in points from the top left (the centres of the layout's
// controls): seats 3 and 4 set to nobody, then Start.
const platform::Point kSeat3Nobody{270, 285};
const platform::Point kSeat4Nobody{270, 369};
const platform::Point kStart{234, 430};

class RecordingDelegate : public PlinvoAppDelegate {
 public:
  bool didFinishLaunching(platform::Application& app) override {
    if (!PlinvoAppDelegate::didFinishLaunching(app)) return false;
    watcher_ = platform::DisplayLink::displayLinkWithCallback([this, &app](platform::DisplayLink&) { watch(app); });
    watcher_->addToRunLoop();
    return true;
  }

  const std::vector<std::string>& lines() const { return lines_; }
  double gameStart() const { return gameStart_; }
  double winnerShown() const { return winnerShown_; }

 private:
  enum class Step { Menu, Setup, Game, Done };

  // Once a frame, after the screens have moved on: what would a person do now?
  void watch(platform::Application& app) {
    const double now = app.elapsed();
    if (now < busyUntil_) return;
    CCScene* scene = CCDirector::sharedDirector()->runningScene();
    // Nobody taps a screen that is still sliding in.
    if (!scene || dynamic_cast<CCTransitionScene*>(scene)) return;
    switch (step_) {
      case Step::Menu:
        if (findLayer<GameMainLayer>(scene)) {
          tap(app, {160, 134});  // "Play vs Computer"
          step_ = Step::Setup;
        }
        break;
      case Step::Setup:
        if (findLayer<LudoGameSettingLayer>(scene)) {
          tap(app, kSeat3Nobody);
          tap(app, kSeat4Nobody);
          tap(app, kStart);
          step_ = Step::Game;
        }
        break;
      case Step::Game:
        if (LudoLayer* game = findLayer<LudoLayer>(scene)) playGame(app, *game);
        if (now > kLongestGame) {
          platform::logLine("ReplayRecorder: the game did not end in time");
          app.terminate();
        }
        break;
      case Step::Done:
        if (now >= winnerShown_ + kAfterWinner) app.terminate();
        break;
    }
  }

  void playGame(platform::Application& app, LudoLayer& game) {
    if (gameStart_ < 0) gameStart_ = app.elapsed();
    if (game.isGameOver()) {
      if (game.winnerAlert()) {
        winnerShown_ = app.elapsed();
        step_ = Step::Done;
      }
      return;
    }
    LudoPlayerController* turns = LudoPlayerController::instance();
    if (turns->curPlayerType() != kLudoPlayerPerson || game.blockCount() != 0) return;
    DiceLayer* dice = DiceLayer::instance();
    if (dice->canClick() && !dice->isDiceRoll()) {
      if (CCSprite* die = dice->diceSprite(0)) tap(app, screenPoint(dice, die->position()));
      return;
    }
    const auto& movable = game.movablePieces();
    if (!movable.empty()) {
      CCMenuItem* piece = movable.front().get();
      tap(app, screenPoint(piece->parent(), piece->position()));
    }
  }

  // A point of `node`'s space in touch coordinates (points, y from the top).
  static platform::Point screenPoint(CCNode* node, CGPoint point) {
    const CGPoint world = node->convertToWorldSpace(point);
    return {float(world.x), float(CCDirector::sharedDirector()->winSize().height - world.y)};
  }

  // A tap after the person's reaction time, handed to the running replay and
  // kept for the file.
  void tap(platform::Application& app, platform::Point at) {
    const double down = std::max(app.elapsed(), busyUntil_) + kReaction;
    add(app, down, platform::TouchPhase::Began, at);
    add(app, down + kPress, platform::TouchPhase::Ended, at);
    busyUntil_ = down + kPress;
  }

  void add(platform::Application& app, double time, platform::TouchPhase phase, platform::Point at) {
    // The line as the file will hold it, and the touch read back from it, so
    // that the replay sees the very same numbers.
    char line[96];
    std::snprintf(line, sizeof line, "%.2f %s %.1f %.1f", time, platform::touchPhaseName(phase), double(at.x),
                  double(at.y));
    auto touches = platform::parseTouchScript(line, "recorder");
    if (!touches || touches->size() != 1 || !app.addReplayedTouch(touches->front())) {
      throw std::runtime_error(std::string("ReplayRecorder: cannot replay ") + line);
    }
    lines_.push_back(line);
  }

  platform::Ptr<platform::DisplayLink> watcher_;
  Step step_ = Step::Menu;
  double busyUntil_ = 0;
  double gameStart_ = -1;
  double winnerShown_ = -1;
  std::vector<std::string> lines_;
};

int record(int argc, char** argv) {
  std::string seed;
  std::string out;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--seed") seed = argv[i + 1];
    if (arg == "--out") out = argv[i + 1];
  }
  if (seed.empty() || out.empty()) {
    std::fputs("Usage: QuorvinReplayRecorder --seed N --out FILE\n", stderr);
    return 2;
  }
  const auto frames = std::to_string(long(kLongestGame * 60) + 600);
  auto line = CommandLine::parse({"--headless", "--seed", seed, "--frames", frames});
  if (!line) return 2;
  RecordingDelegate delegate;
  const int status = runQuorvin(*line, delegate);
  if (status != 0 || delegate.winnerShown() < 0) {
    platform::logLine("ReplayRecorder: no game to the winner was recorded");
    return 1;
  }
  std::ofstream file(out);
  file << "# A person against the computer, from the logo to the winner pop-up, recorded by\n"
       << "# QuorvinReplayRecorder. Replay: Quorvin --headless --seed " << seed << " --frames N --touches FILE\n"
       << "# seed: " << seed << "\n"
       << "# frames: " << long((delegate.winnerShown() + kAfterWinner) * 60) << "\n"
       << "# game-start: " << delegate.gameStart() << "\n"
       << "# winner-shown: " << delegate.winnerShown() << "\n";
  for (const auto& l : delegate.lines()) file << l << "\n";
  file.close();
  if (!file) {
    platform::logLine("ReplayRecorder: cannot write " + out);
    return 1;
  }
  std::printf("recorded %zu touches, winner at %.2f s: %s\n", delegate.lines().size(), delegate.winnerShown(),
              out.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform::keepHeap();
  try {
    platform::AutoreleasePool pool;
    return record(argc, argv);
  } catch (const std::exception& e) {
    platform::logLine(std::string("ReplayRecorder: ") + e.what());
    return 1;
  }
}
