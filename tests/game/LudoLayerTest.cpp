// The game screen over a small game layout of placeholders (the arm grids,
// base and finish spots, die places, turn headers and a "Roll" button) with
// generated pictures, on the headless director with a fixed frame step and
// scripted throws: where squares and pieces stand, pieces walking square by
// square, the block held by running moves, the blinking header, the die
// handed over, the computer's delayed roll, a whole game of four computers up
// to the winner pop-up, and the calls about things the screen does not have.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BalsamiqLayerGlobals.h"
#include "CCAlertLayer.h"
#include "CCBalsamiqLayer.h"
#include "CCDirector.h"
#include "CCLabelFX/CCShadowLabel.h"
#include "CCMenu.h"
#include "CCMenuItem.h"
#include "CCScene.h"
#include "CCSprite.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "CDAudioManager.h"
#include "DiceLayer.h"
#include "GameSound.h"
#include "LudoController.h"
#include "LudoLayer.h"
#include "LudoRecordingScreen.h"
#include "LudoScreenFixture.h"
#include "SimpleAudioEngine.h"
#include "Support/CCArray.h"
#include "Support/CCFileUtils.h"
#include "Support/CGPointExtension.h"
#include "platform/AudioDevice.h"
#include "platform/Bundle.h"
#include "platform/ImageIO.h"
#include "platform/UserDefaults.h"
#include "screenkit/LayoutPackage.h"
#include "support/DirectorTestFixture.h"
#include "support/TempDir.h"
#include "support/TouchInjector.h"

using platform::Ptr;
using screenkittest::control;
using screenkittest::mockup;

namespace {

// An Image control of w x h points centred on (cx, cy) in GL coordinates of
// the 320 x 480 screen.
std::string placeholder(const std::string& name, double cx, double cy, double w = 2, double h = 2,
                        const std::string& src = "spot.png") {
  auto number = [](double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
  };
  std::string geometry = "x=\"" + number(cx - w / 2) + "\" y=\"" + number(480 - cy - h / 2) + "\" w=\"" + number(w) +
                         "\" h=\"" + number(h) + "\" zOrder=\"1\"";
  return control("Image", geometry, "<customID>" + name + "</customID><src>" + src + "</src>");
}

// The arm grids' corner cells: bottom arm 30 x 20 cells, right arm 10 x 30,
// top arm 30 x 20, left arm 10 x 30.
struct Corner {
  const char* name;
  CGPoint at;
};
const Corner kCorners[] = {
    {"image_index1_LeftBottom", {130, 10}},  {"image_index1_RightTop", {190, 150}},
    {"image_index2_LeftBottom", {200, 170}}, {"image_index2_RightTop", {270, 230}},
    {"image_index3_LeftBottom", {130, 250}}, {"image_index3_RightTop", {190, 390}},
    {"image_index4_LeftBottom", {50, 170}},  {"image_index4_RightTop", {120, 230}},
    {"image_player1_RightTop", {100, 100}},  {"image_player2_RightTop", {280, 100}},
    {"image_player3_RightTop", {100, 300}},  {"image_player4_RightTop", {280, 300}},
};
constexpr CGPoint kPlayer3LeftBottom{60.5f, 259.5f};
// Die places of seats 0 to 3, then its resting place.
constexpr std::array<CGPoint, 5> kDicePlaces{{{40, 40}, {40, 440}, {280, 440}, {280, 40}, {160, 240}}};
constexpr const char* kDiceNames[5] = {"image_dice_red", "image_dice_green", "image_dice_yellow", "image_dice_blue",
                                       "image_dice_stop"};
CGPoint finishSpot(int n) { return {float(140 + 2 * n), 236}; }

std::string gameLayout() {
  std::string controls = control("ModalScreen", "x=\"0\" y=\"0\" w=\"320\" h=\"480\"");
  for (const Corner& c : kCorners) controls += placeholder(c.name, c.at.x, c.at.y);
  controls += placeholder("image_player3_LeftBottom", kPlayer3LeftBottom.x, kPlayer3LeftBottom.y, 1, 1);
  for (int n = 1; n <= 16; ++n)
    controls += placeholder("image_finish_" + std::to_string(n), finishSpot(n).x, finishSpot(n).y);
  for (int i = 0; i < 5; ++i) controls += placeholder(kDiceNames[i], kDicePlaces[i].x, kDicePlaces[i].y);
  for (int i = 0; i < 4; ++i) controls += placeholder("image_Player" + std::to_string(i + 1), 20 + 90 * i, 470, 20, 10);
  controls += placeholder("Roll", 160, 460, 40, 20);
  return mockup(controls);
}

void writePng(const std::string& path, int side, std::array<uint8_t, 4> colour) {
  platform::Image image{side, side, {}};
  for (int i = 0; i < side * side; ++i) image.rgba.insert(image.rgba.end(), colour.begin(), colour.end());
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_TRUE(platform::writePng(path, image));
}

constexpr std::array<int8_t, 4> kFourComputers{kLudoPlayerComputer, kLudoPlayerComputer, kLudoPlayerComputer,
                                               kLudoPlayerComputer};

class LudoLayerTest : public gametest::LudoScreenFixture<LudoLayer> {
 protected:
  void SetUp() override {
    package.write("Resources/Info.plist",
                  "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>BalsamiqConfig</key><dict>"
                  "<key>RootDir</key><string>Ludo</string></dict></dict></plist>");
    package.write("Resources/UI-Common/0-Common/0-empty.bmml", mockup(""));
    package.write("Resources/Ludo/4-Game.bmml", gameLayout());
    package.write("Resources/Ludo/0-alert-gamedone.bmml",
                  mockup(control("ModalScreen", "x=\"0\" y=\"0\" w=\"200\" h=\"100\"") +
                         placeholder("image_Header", 100, 50, 20, 20)));
    writePng(package.file("Resources/Ludo/spot.png"), 4, {255, 255, 255, 255});
    writePng(package.file("Resources/ludGrid.png"), 4, {0, 0, 0, 0});
    for (const char* piece : {"red", "green", "yellow", "blue"})
      writePng(package.file(std::string("Resources/Ludo/4-Game/ludo-image-") + piece + ".png"), 16, {200, 0, 0, 255});
    for (int n = 1; n <= 4; ++n)
      writePng(package.file(platform::format("Resources/Ludo/3-GameSetting/ludo-button-piece%d-normal.png", n)), 40,
               {0, 200, 0, 255});
    for (int n = 0; n <= 20; ++n)
      writePng(package.file(platform::format("Resources/Ludo/4-Game/dice/ludo-image-dice%02d.png", n)), 18,
               {128, 128, 128, 255});
    for (const char* sound : {"GameWin.wav", "GameLose.wav", "RollLudo.wav", "moveLudo1Sound.wav"})
      std::filesystem::copy_file(std::string(QUORVIN_SOURCE_DIR) + "/Resources/" + sound,
                                 package.file(std::string("Resources/") + sound));
    platform::Bundle::overrideResourcePath(package.file("Resources"));
    platform::UserDefaults::standardUserDefaults().setObject(platform::Value(platform::Value::Array{"en"}),
                                                             "AppleLanguages");
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    BalsamiqLayerGlobals::shared().reset();
    BalsamiqLayerGlobals::shared().setBalsamiqCommonDir("UI-Common");
    BalsamiqLayerGlobals::shared().setBalsamiqRootDir("Ludo");
    platform::setAudioDeviceMode(platform::AudioDeviceMode::Loopback);
    GameSound::instance()->setPlaySound();
    LudoPlayerController::instance()->updateRoot();

    startDirectorWithScene();
  }
  void TearDown() override {
    closeScreen();
    DirectorTestFixture::TearDown();
    SimpleAudioEngine::end();
    GameSound::resetSwitches();
    BalsamiqLayerGlobals::shared().reset();
    platform::Bundle::overrideResourcePath("");
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
  }

  // The screen on the running scene, with the seat name labels the layout
  // would hand it.
  void buildScreen() {
    layer = LudoLayer::node();
    ASSERT_NE(layer, nullptr);
    for (int i = 0; i < 4; ++i) {
      labels[i] = CCShadowLabel::labelWithString("", "DejaVu Sans", 12, CGSizeMake(0, -1), ccColor4B{0, 0, 0, 255},
                                                 ccColor3B{255, 255, 255});
      layer->onLabelCreated(labels[i].get(), "Player" + std::to_string(i + 1));
    }
    scene->addChild(layer.get());
    stepFrames(1);
  }
  void startGame(std::array<int8_t, 4> types, int firstSeat) {
    ASSERT_TRUE(LudoPlayerController::instance()->gameStartWith(makeSeats(types, firstSeat), layer.get()));
  }

  // The layer's squares, by number.
  std::vector<int> squareNumbers() const {
    std::vector<int> numbers;
    for (unsigned i = 0; i < layer->children()->count(); ++i) {
      auto* node = static_cast<CCNode*>(layer->children()->objectAtIndex(i));
      if (dynamic_cast<CCMenuItemImage*>(node)) numbers.push_back(node->tag());
    }
    return numbers;
  }
  CGPoint squareAt(int number) const {
    CCNode* node = layer->square(number);
    EXPECT_NE(node, nullptr) << number;
    return node ? node->position() : CGPointZero;
  }
  static bool soundLoaded(const std::string& file) {
    return CDAudioManager::existingManager() &&
           SimpleAudioEngine::sharedEngine()->bufferManager()->bufferForFile(file, false) != -1;
  }

  // Puts a piece on a square for the rules and the screen and makes that
  // square the start the controller reports for its next move.
  void standOn(int tag, int square) {
    LudoController::instance()->moveChess(tag, square);
    LudoController::instance()->targetGridTag(tag, 1);
    LudoController::instance()->getTargetGridTag(tag, 1);
    layer->loadChess(tag, square);
    ASSERT_EQ(LudoController::instance()->getChessPoint(), square);
  }

  testsupport::ScopedAppHome home;
  testsupport::TempDir package;
  std::array<Ptr<CCShadowLabel>, 4> labels;
};

TEST_F(LudoLayerTest, PlacesSquaresAndPiecesFromTheLayoutPlaceholders) {
  buildScreen();
  ASSERT_FALSE(HasFatalFailure());
  startGame({kLudoPlayerPerson, kLudoPlayerNobody, kLudoPlayerComputer, kLudoPlayerNobody}, 0);

  struct Case {
    int value, row, col;
    CGPoint expected;
  };
  const Case cases[] = {
      {316, 15, 11, {160, 150}},                            // bottom arm, row 7, column 1
      {18, 8, 22, {270, 230}},                              // right arm, row 2, column 7
      {35, 0, 8, {130, 390}},                               // top arm, row 7, column 0
      {51, 11, 0, {50, 200}},                               // left arm, row 1, column 0
      {423, 0, 0, finishSpot(7)}, {242, 0, 0, {280, 300}},  // piece 2 of player 4 at its placeholder
      {-2, 3, 3, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    CGPoint at = layer->getPieceIndex(c.value, c.row, c.col);
    EXPECT_FLOAT_EQ(at.x, c.expected.x);
    EXPECT_FLOAT_EQ(at.y, c.expected.y);
    if (c.value != 242 && c.value > 0) {
      EXPECT_EQ(squareAt(c.value), c.expected);
    }
  }

  // dx = -39 and dy = -40 from player 3's placeholders shape every base block.
  const CGPoint p1{100, 100};
  const CGPoint base1[4] = {{p1.x, p1.y - 40}, p1, {p1.x - 39, p1.y}, {p1.x - 39, p1.y - 40}};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(layer->pieceStart(c), base1[c]) << "piece " << c + 1;
    EXPECT_EQ(squareAt(211 + c), base1[c]);
    ASSERT_NE(layer->piece(211 + c), nullptr);
    EXPECT_EQ(layer->piece(211 + c)->position(), base1[c]);
  }

  // Seats 1 and 3 in play: eight pieces, no square or piece on the other bases.
  EXPECT_EQ(layer->pieceMenu()->children()->count(), 8u);
  for (int tag : {221, 224, 241, 244}) {
    EXPECT_EQ(layer->piece(tag), nullptr) << tag;
    EXPECT_EQ(layer->square(tag), nullptr) << tag;
  }
  for (int tag : {211, 214, 231, 234}) EXPECT_NE(layer->piece(tag), nullptr) << tag;

  // The placeholders are invisible; the die rests at its placeholder.
  for (CCNode* node = layer->uiLayer(); node;) {
    CCArray* children = node->children();
    for (unsigned i = 0; children && i < children->count(); ++i) {
      auto* sprite = dynamic_cast<CCSprite*>(children->objectAtIndex(i));
      if (sprite && sprite->position() == kDicePlaces[4]) {
        EXPECT_EQ(sprite->opacity(), 0);
      }
    }
    node = nullptr;
  }
  EXPECT_EQ(DiceLayer::instance()->position(), kDicePlaces[4]);
  EXPECT_EQ(DiceLayer::instance()->parent(), layer.get());
}

TEST_F(LudoLayerTest, SquaresAreBuiltOncePerScreenAndMissingOnesAddedForSeatsNewlyInPlay) {
  buildScreen();
  ASSERT_FALSE(HasFatalFailure());
  startGame({kLudoPlayerPerson, kLudoPlayerNobody, kLudoPlayerComputer, kLudoPlayerNobody}, 0);
  std::vector<int> first = squareNumbers();

  struct Case {
    std::array<int, 4> seats;
    size_t addedSquares;
    unsigned pieces;
  };
  for (const Case& c : {Case{{1, 0, 1, 0}, 0, 8}, Case{{1, 1, 1, 1}, 8, 16}, Case{{1, 1, 1, 1}, 0, 16}}) {
    layer->cleanChessPiece();
    EXPECT_EQ(layer->pieceMenu()->children()->count(), 0u);
    size_t before = squareNumbers().size();
    layer->ludoDrawChess(c.seats);
    std::vector<int> now = squareNumbers();
    EXPECT_EQ(now.size(), before + c.addedSquares);
    std::sort(now.begin(), now.end());
    EXPECT_EQ(std::adjacent_find(now.begin(), now.end()), now.end()) << "a square number twice";
    EXPECT_EQ(layer->pieceMenu()->children()->count(), c.pieces);
  }
  // Drawing again without removing the pieces keeps one piece per tag.
  layer->ludoDrawChess({1, 1, 1, 1});
  EXPECT_EQ(layer->pieceMenu()->children()->count(), 16u);
  EXPECT_GT(first.size(), 100u);
}

TEST_F(LudoLayerTest, MovablePiecesGrowToDoubleSizeAndATouchMovesOne) {
  buildScreen();
  ASSERT_FALSE(HasFatalFailure());
  DiceLayer::setThrowSource([] { return 6; });
  startGame({kLudoPlayerPerson, kLudoPlayerComputer, kLudoPlayerNobody, kLudoPlayerNobody}, 0);
  LudoPlayerController::instance()->onUserDicePoint(6);
  layer->showCanMoveChess(211);  // again: still one entry
  ASSERT_EQ(layer->movablePieces().size(), 4u);
  stepFrames(11, 0.05);
  for (int tag = 211; tag <= 214; ++tag) {
    EXPECT_FLOAT_EQ(layer->piece(tag)->scale(), 2.0f) << tag;
    EXPECT_TRUE(layer->piece(tag)->isEnabled());
  }

  // A touch on a piece that may not move reaches nothing; one on a movable
  // piece moves it.
  testsupport::TouchInjector touches(view.get());
  auto tap = [&](CGPoint at) { touches.tap(at.x, 480 - at.y); };
  tap(layer->pieceStart(4));  // player 2 is the computer's
  EXPECT_EQ(layer->blockCount(), 0);
  EXPECT_EQ(layer->movablePieces().size(), 4u);
  tap(layer->piece(212)->position());
  EXPECT_EQ(layer->selectChessID(), -1);
  EXPECT_TRUE(layer->movablePieces().empty());
  EXPECT_EQ(layer->blockCount(), 1);
  stepFrames(20, 0.05);
  EXPECT_EQ(layer->piece(212)->position(), squareAt(6));  // a 6 out of the base: entry square 1 and on to 6
  EXPECT_EQ(layer->blockCount(), 0);
  for (int tag = 211; tag <= 214; ++tag) {
    EXPECT_FLOAT_EQ(layer->piece(tag)->scale(), 1.0f) << tag;
    EXPECT_FALSE(layer->piece(tag)->isEnabled());
  }

  // A loaded game's throw is shown and played again: its movable pieces come
  // back, and the die takes no second roll.
  startGame({kLudoPlayerPerson, kLudoPlayerComputer, kLudoPlayerNobody, kLudoPlayerNobody}, 0);
  layer->setDicePoint(6);
  EXPECT_EQ(layer->movablePieces().size(), 4u);
  EXPECT_FALSE(DiceLayer::instance()->canClick());
  EXPECT_EQ(DiceLayer::instance()->dicePoint(0), 6);

  // Removing the pieces (a load) mid-move ends that move and its block.
  layer->onChessClick(layer->piece(213));
  ASSERT_EQ(layer->blockCount(), 1);
  layer->cleanChessPiece();
  EXPECT_EQ(layer->blockCount(), 0);
  stepFrames(20, 0.05);
  EXPECT_EQ(layer->blockCount(), 0);
}

// Walks sampled every 10 ms: the squares a piece stands on in order, with
// the time it reached each, and the block counter at chosen times.
TEST_F(LudoLayerTest, PiecesWalkSquareByStepAtPointFifteenSecondsASquare) {
  buildScreen();
  ASSERT_FALSE(HasFatalFailure());
  startGame(kFourComputers, 0);
  DiceLayer::setThrowSource([] { return 1; });

  struct Move {
    int tag, from, to;
  };
  struct Case {
    const char* name;
    std::vector<Move> moves;                     // the mover first, a captured piece second
    std::vector<std::pair<int, double>> visits;  // square reached, at that time
    std::vector<std::pair<double, int>> blocks;  // time, blockCount then
  };
  const Case cases[] = {
      {"out of the base with a 6",
       {{221, 221, 23}},
       {{18, 0.15}, {19, 0.30}, {20, 0.45}, {21, 0.60}, {22, 0.75}, {23, 0.90}},
       {{0.0, 1}, {0.88, 1}, {0.92, 0}}},
      {"across the wrap", {{221, 66, 3}}, {{67, 0.15}, {68, 0.30}, {1, 0.45}, {2, 0.60}, {3, 0.75}}, {{0.77, 0}}},
      {"into the home column", {{211, 66, 312}}, {{312, 0.65}}, {{0.14, 1}, {0.63, 1}, {0.67, 0}}},
      {"a capture after 4 steps",
       {{231, 40, 44}, {212, 44, 212}},
       {{41, 0.15}, {42, 0.30}, {43, 0.45}, {44, 0.60}, {212, 1.10}},
       {{0.0, 2}, {0.58, 2}, {0.62, 1}, {1.08, 1}, {1.12, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    layer->cleanChessPiece();
    LudoController::instance()->gameStart(0);
    layer->ludoDrawChess({1, 1, 1, 1});
    for (const Move& m : c.moves) standOn(m.tag, m.from);
    standOn(c.moves[0].tag, c.moves[0].from);
    for (const Move& m : c.moves) layer->moveChess(m.tag, m.to);
    stepFrames(1, 0.01);  // the moves' first frame: time 0

    std::vector<std::pair<int, double>> visits;
    std::vector<std::pair<double, int>> blocks;
    size_t nextBlock = 0;
    std::vector<int> last(c.moves.size(), 0);
    for (int frame = 0; frame <= 130; ++frame) {
      double t = frame * 0.01;
      if (nextBlock < c.blocks.size() && std::abs(c.blocks[nextBlock].first - t) < 0.005) {
        blocks.push_back({c.blocks[nextBlock].first, layer->blockCount()});
        ++nextBlock;
      }
      for (size_t i = 0; i < c.moves.size(); ++i) {
        const Move& m = c.moves[i];
        CGPoint at = layer->piece(m.tag)->position();
        for (int square : {1, 2, 3, 18, 19, 20, 21, 22, 23, 41, 42, 43, 44, 67, 68, 212, 312}) {
          if (square == m.from || !layer->square(square)) continue;
          CGPoint s = layer->square(square)->position();
          bool on = std::abs(at.x - s.x) < 0.01f && std::abs(at.y - s.y) < 0.01f;
          if (on && last[i] != square) {
            visits.push_back({square, t});
            last[i] = square;
          }
        }
      }
      stepFrames(1, 0.01);
    }
    ASSERT_EQ(visits.size(), c.visits.size()) << testing::PrintToString(visits);
    for (size_t i = 0; i < visits.size(); ++i) {
      EXPECT_EQ(visits[i].first, c.visits[i].first);
      EXPECT_NEAR(visits[i].second, c.visits[i].second, 0.011) << visits[i].first;
    }
    EXPECT_EQ(blocks, c.blocks);
  }
}

TEST_F(LudoLayerTest, TheHeaderBlinksTheDieIsHandedOverAndTheComputerRollsAfterOnePointFiveSeconds) {
  buildScreen();
  ASSERT_FALSE(HasFatalFailure());
  int rolls = 0;  // a throw is drawn when a roll starts
  DiceLayer::setThrowSource([&] {
    ++rolls;
    return 6;
  });
  startGame({kLudoPlayerPerson, kLudoPlayerComputer, kLudoPlayerNobody, kLudoPlayerNobody}, 1);
  // Seat 1 (the computer) begins: its header blinks, the others are hidden.
  auto header = [&](int seat) {
    for (unsigned i = 0; i < layer->uiLayer()->children()->count(); ++i) {
      auto* sprite = dynamic_cast<CCSprite*>(layer->uiLayer()->children()->objectAtIndex(i));
      if (sprite && sprite->position().x == float(20 + 90 * seat) && sprite->position().y == 470.0f) return sprite;
    }
    return static_cast<CCSprite*>(nullptr);
  };
  ASSERT_NE(header(1), nullptr);
  stepFrames(1, 0.1);  // time 0 of the header and of the computer's wait
  struct Sample {
    double t;
    int opacity;  // of header 1
    int rolls;
  };
  // The computer rolls at 1.5 s for 0.8 s; its 6 gives it another throw,
  // 1.5 s after that roll, while its header goes on blinking.
  const Sample samples[] = {{0.5, 128, 0}, {1.0, 255, 0}, {1.4, 153, 0}, {1.6, 102, 1},
                            {2.0, 0, 1},   {2.5, 128, 1}, {3.7, 77, 1},  {3.9, 26, 2}};
  double t = 0;
  for (const Sample& s : samples) {
    while (t < s.t - 1e-6) {
      stepFrames(1, 0.1);
      t += 0.1;
      if (std::abs(t - 1.5) < 0.05) {
        EXPECT_EQ(layer->blockCount(), 0) << "held only while the roll starts";
      }
    }
    SCOPED_TRACE(s.t);
    EXPECT_NEAR(header(1)->opacity(), s.opacity, 2);
    EXPECT_EQ(header(0)->opacity(), 0);
    EXPECT_EQ(rolls, s.rolls);
    EXPECT_EQ(LudoPlayerController::instance()->curPlayerIndex(), 1);
  }

  // The die comes to the seat whose turn begins 1.0 s after the turn ends.
  startGame({kLudoPlayerPerson, kLudoPlayerComputer, kLudoPlayerNobody, kLudoPlayerNobody}, 0);
  DiceLayer::instance()->diceRoll();  // back at its resting place
  ASSERT_EQ(DiceLayer::instance()->diceSprite(0)->position(), CGPointZero);
  layer->onDiceRegain(0);
  stepFrames(1, 0.1);  // time 0
  stepFrames(9, 0.1);
  EXPECT_EQ(DiceLayer::instance()->diceSprite(0)->position(), CGPointZero) << "at 0.9 s";
  stepFrames(2, 0.1);
  EXPECT_EQ(DiceLayer::instance()->diceSprite(0)->position(), ccpSub(kDicePlaces[0], kDicePlaces[4])) << "at 1.1 s";

  // A new turn cancels a computer roll that has not started.
  startGame({kLudoPlayerComputer, kLudoPlayerPerson, kLudoPlayerNobody, kLudoPlayerNobody}, 0);
  int before = rolls;
  stepFrames(10, 0.1);
  layer->onTurnBegin(1);
  stepFrames(10, 0.1);
  EXPECT_EQ(rolls, before);
}

TEST_F(LudoLayerTest, FourComputersPlayAWholeGameToTheWinnerPopUp) {
  buildScreen();
  ASSERT_FALSE(HasFatalFailure());
  uint32_t state = 20261214;
  DiceLayer::setThrowSource([&] {
    state = state * 1664525u + 1013904223u;
    return int(state >> 16) % 6 + 1;
  });
  startGame(kFourComputers, 0);
  EXPECT_EQ(labels[0]->string(), "Computer");
  int frames = 0;
  while (!layer->isGameOver() && frames < 30000) {
    stepFrames(1, 0.2);
    ++frames;
  }
  ASSERT_TRUE(layer->isGameOver()) << "no winner after " << frames / 5 << " s";
  ASSERT_NE(layer->winnerAlert(), nullptr);
  EXPECT_EQ(layer->winnerAlert()->parent(), layer.get());
  EXPECT_EQ(layer->winnerText(), "Computer Win");
  EXPECT_TRUE(soundLoaded("GameLose.wav"));
  EXPECT_FALSE(soundLoaded("GameWin.wav"));
  // Every piece of the winner stands on its finish spot.
  int winner = LudoController::instance()->getBoardState();
  for (int c = 1; c <= 4; ++c) {
    stepFrames(10, 0.1);
    EXPECT_EQ(layer->piece(winner * 10 + 200 + c)->position(), layer->pieceFinish(4 * (winner - 1) + c - 1));
  }
  // A new game removes the pop-up.
  LudoPlayerController::instance()->onUserClickNew();
  EXPECT_EQ(layer->winnerAlert(), nullptr);
  EXPECT_FALSE(layer->isGameOver());
}

TEST_F(LudoLayerTest, TheWinnerTextAndSoundFollowTheWinnersSeatAndTheNextGameEventClosesThePopUp) {
  package.write("Resources/en.lproj/Localizable.strings", "\"Computer\" = \"Robot\";\n");
  buildScreen();
  ASSERT_FALSE(HasFatalFailure());
  startGame({kLudoPlayerPerson, kLudoPlayerComputer, kLudoPlayerNobody, kLudoPlayerNobody}, 0);
  EXPECT_EQ(labels[1]->string(), "Robot");
  EXPECT_EQ(labels[2]->string(), "");  // "None"

  struct Case {
    int seat;
    int8_t type;
    const char* text;
    const char* sound;
  };
  for (const Case& c : {Case{1, kLudoPlayerComputer, "Robot Win", "GameLose.wav"},
                        Case{0, kLudoPlayerPerson, "Player Win", "GameWin.wav"}}) {
    SCOPED_TRACE(c.text);
    SimpleAudioEngine::end();
    PlayerInfo info;
    info.playerThemeID = c.seat;
    info.playerType = c.type;
    layer->onGameDone(int16_t(c.seat), info);
    EXPECT_EQ(layer->winnerText(), c.text);
    EXPECT_TRUE(soundLoaded(c.sound));
    EXPECT_TRUE(logged(platform::format("playerInfo->playerThemeID = %d", c.seat)));
    ASSERT_NE(layer->winnerAlert(), nullptr);
    // The pop-up's "image_Header" shows the winner's picture.
    Ptr<CCTexture2D> picture =
        CCTextureCache::sharedTextureCache()->addImage(LudoPlayerController::instance()->getWinPicturePath(c.seat));
    std::function<bool(CCNode*)> shows = [&](CCNode* node) {
      auto* sprite = dynamic_cast<CCSprite*>(node);
      if (sprite && sprite->texture() == picture.get()) return true;
      CCArray* children = node->children();
      for (unsigned i = 0; children && i < children->count(); ++i) {
        if (shows(static_cast<CCNode*>(children->objectAtIndex(i)))) return true;
      }
      return false;
    };
    EXPECT_TRUE(shows(layer->winnerAlert()));
  }
  // Deferred button events: carried out and cleared; every call closes the
  // pop-up the screen holds.
  struct Event {
    int32_t code, after;
    bool gameOverAfter;
  };
  for (const Event& e : {Event{kLudoEventCleared, kLudoEventNone, true}, Event{7, 7, true},
                         Event{kLudoEventNewGame, kLudoEventNone, false}}) {
    SCOPED_TRACE(e.code);
    PlayerInfo info;
    layer->onGameDone(0, info);
    int32_t event = e.code;
    layer->onGameEvent(&event);
    EXPECT_EQ(event, e.after);
    EXPECT_EQ(layer->winnerAlert(), nullptr);
    EXPECT_EQ(layer->isGameOver(), e.gameOverAfter);
  }
}

TEST_F(LudoLayerTest, CallsAboutMissingPiecesSquaresPlaceholdersAndLabelsDoNothing) {
  // A layout with no placeholder at all, and no labels handed over.
  package.write("Resources/Ludo/4-Game.bmml", mockup(control("ModalScreen", "x=\"0\" y=\"0\" w=\"320\" h=\"480\"")));
  layer = LudoLayer::node();
  ASSERT_NE(layer, nullptr);
  scene->addChild(layer.get());
  startGame({kLudoPlayerPerson, kLudoPlayerNobody, kLudoPlayerComputer, kLudoPlayerNobody}, 0);
  EXPECT_EQ(layer->piece(211)->position(), CGPointZero);  // no placeholder: the origin

  for (auto call : std::vector<std::function<void()>>{
           [&] { layer->moveChess(221, 23); },  // a seat out of play
           [&] { layer->loadChess(221, 5); },
           [&] { layer->loadChess(211, 999); },
           [&] { layer->showCanMoveChess(241); },
           [&] { layer->onTurnBegin(2); },
           [&] { layer->onTurnBegin(7); },
           [&] { layer->onDiceRegain(9); },
           [&] { layer->soundType(3); },
           [&] { layer->setDicePoint(0); },
           [&] {
             PlayerInfo info;
             info.playerThemeID = 2;
             layer->onGameDone(2, info);
           },
       }) {
    call();
    stepFrames(2, 0.1);
  }
  EXPECT_EQ(layer->blockCount(), 0);
  EXPECT_TRUE(layer->movablePieces().empty());
  EXPECT_EQ(layer->winnerText(), " Win");

  // The screen clears the controller's delegate when it goes, if it is its.
  LudoRecordingScreen other;
  for (bool own : {true, false}) {
    Ptr<LudoLayer> screen = LudoLayer::node();
    LudoLayerDelegate* before = own ? static_cast<LudoLayerDelegate*>(screen.get()) : &other;
    LudoPlayerController::instance()->setLayerDelegate(before);
    screen.reset();
    EXPECT_EQ(LudoPlayerController::instance()->layerDelegate(), own ? nullptr : before);
  }
}

TEST_F(LudoLayerTest, TheRollButtonRollsForAPersonAndIsRefusedWhileAMoveRuns) {
  buildScreen();
  ASSERT_FALSE(HasFatalFailure());
  int rolls = 0;
  DiceLayer::setThrowSource([&] {
    ++rolls;
    return 3;
  });
  startGame({kLudoPlayerPerson, kLudoPlayerComputer, kLudoPlayerNobody, kLudoPlayerNobody}, 0);
  ASSERT_TRUE(DiceLayer::instance()->canClick());
  layer->inBlock();
  layer->onRollClick(nullptr);
  EXPECT_EQ(rolls, 0);
  layer->unBlock();
  layer->onRollClick(nullptr);
  EXPECT_EQ(rolls, 1);
  EXPECT_FALSE(DiceLayer::instance()->canClick());
  layer->onRollClick(nullptr);  // the die takes no second roll
  EXPECT_EQ(rolls, 1);
}

}  // namespace
