#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "CCScene.h"
#include "CCSprite.h"
#include "DiceLayer.h"
#include "LudoRecordingScreen.h"
#include "Support/CCArray.h"
#include "Support/CCFileUtils.h"
#include "Support/CGPointExtension.h"
#include "platform/Bundle.h"
#include "platform/ImageIO.h"
#include "platform/Random.h"
#include "support/DirectorTestFixture.h"
#include "support/TempDir.h"
#include "support/TouchInjector.h"

namespace {

using testsupport::Rgba;

// The die's places on the 320 x 480 screen: seats 0 to 3, then the resting
// place. Seat 0 lies below and left of the resting place (both offsets
// negative), seat 1 above and left, seat 2 above and right, seat 3 below and right.
constexpr std::array<CGPoint, 5> kPlaces{{{60, 100}, {60, 380}, {260, 380}, {260, 100}, {160, 240}}};
constexpr CGPoint kRest = kPlaces[4];

constexpr Rgba kRollColour{128, 128, 128, 255};
Rgba faceColour(int value) { return {uint8_t(40 * value), uint8_t(255 - 40 * value), 64, 255}; }

// A square picture of one colour with a transparent edge, so that a frame
// larger than the picture shows nothing beyond it.
void writePicture(const std::string& path, Rgba colour) {
  constexpr int kSide = 18;
  platform::Image image{kSide, kSide, std::vector<uint8_t>(kSide * kSide * 4, 0)};
  for (int y = 1; y < kSide - 1; ++y)
    for (int x = 1; x < kSide - 1; ++x)
      std::copy(colour.begin(), colour.end(), image.rgba.begin() + (y * kSide + x) * 4);
  ASSERT_TRUE(platform::writePng(path, image));
}

class DiceLayerTest : public testsupport::DirectorTestFixture {
 protected:
  void SetUp() override {
    package.write("Info.plist",
                  "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>BalsamiqConfig</key><dict>"
                  "<key>RootDir</key><string>UI-Test</string></dict></dict></plist>");
    package.write("UI-Test/4-Game/dice/.keep", "");
    for (int n = 0; n <= 20; ++n)
      writePicture(package.file(platform::format("UI-Test/4-Game/dice/ludo-image-dice%02d.png", n)),
                   n < 15 ? kRollColour : faceColour(n - 14));
    platform::Bundle::overrideResourcePath(package.path());
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    DirectorTestFixture::SetUp();
    if (HasFatalFailure()) return;
    scene = CCScene::node();
    director->runWithScene(scene.get());
    director->startAnimation();
    touches = std::make_unique<testsupport::TouchInjector>(view.get());
    dice = DiceLayer::instance();
    dice->attachToScene(gameScreenConfig());
    stepFrames(1);
  }
  void TearDown() override {
    DiceLayer::setThrowSource({});
    DiceLayer::purgeSharedDiceLayer();
    LudoPlayerController::instance()->setLayerDelegate(nullptr);
    touches.reset();
    scene.reset();
    DirectorTestFixture::TearDown();
    platform::Bundle::overrideResourcePath("");
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
  }

  // As the game screen attaches the die.
  DiceAttachConfig gameScreenConfig() {
    DiceAttachConfig config;
    config.playTime = 0.8;
    config.diceCount = 1;
    config.scene = scene.get();
    config.point = kRest;
    config.zOrder = 4;
    std::copy(kPlaces.begin(), kPlaces.end(), config.dicePoint.begin());
    return config;
  }

  // Starts a game whose turn is `seat`'s and hands the die to that seat.
  void startGame(std::array<int8_t, 4> types, int seat) {
    ASSERT_TRUE(LudoPlayerController::instance()->gameStartWith(makeSeats(types, seat), &screen));
    dice->playerDice();
    callsBefore = screen.calls.size();
  }
  // A tap at a point in GL coordinates (the touch's y runs from the top).
  void tap(CGPoint point) { touches->tap(point.x, 480 - point.y); }
  // The die reported a throw: the turn controller acted on the screen.
  bool reported() const { return screen.calls.size() > callsBefore; }
  Rgba pixelAt(CGPoint point) { return readPixel(int(point.x * 2), int(point.y * 2)); }

  testsupport::ScopedAppHome home;
  testsupport::TempDir package;
  platform::Ptr<CCScene> scene;
  std::unique_ptr<testsupport::TouchInjector> touches;
  DiceLayer* dice = nullptr;
  LudoRecordingScreen screen;
  size_t callsBefore = 0;
};

constexpr std::array<int8_t, 4> kFourPeople{kLudoPlayerPerson, kLudoPlayerPerson, kLudoPlayerPerson, kLudoPlayerPerson};

TEST_F(DiceLayerTest, APersonsTouchRollsForPointEightSecondsAndShowsTheFaceItReports) {
  struct Case {
    int thrown;
    const char* reportSeen;  // what the turn controller did with the throw
  };
  for (const Case& c : {Case{6, "showCanMoveChess:211"}, Case{3, "onTurnBegin:1"}}) {
    SCOPED_TRACE(c.thrown);
    DiceLayer::setThrowSource([&] { return c.thrown; });
    startGame({kLudoPlayerPerson, kLudoPlayerComputer, kLudoPlayerNobody, kLudoPlayerNobody}, 0);
    EXPECT_TRUE(dice->canClick());

    tap(kPlaces[0]);
    EXPECT_TRUE(dice->isDiceRoll());
    EXPECT_FALSE(dice->canClick());
    EXPECT_EQ(dice->dicePoint(0), c.thrown);  // drawn when the roll starts
    stepFrames(8, 0.05);
    tap(kPlaces[0]);  // a second touch during the roll starts nothing
    stepFrames(6, 0.05);
    EXPECT_FALSE(reported()) << "at 0.7 s";
    stepFrames(4, 0.05);
    ASSERT_TRUE(reported()) << "at 0.9 s";
    EXPECT_EQ(std::count(screen.calls.begin() + long(callsBefore), screen.calls.end(), c.reportSeen), 1)
        << testing::PrintToString(screen.calls);

    CCSprite* die = dice->diceSprite(0);
    EXPECT_TRUE(die->isFrameDisplayed(dice->faceFrame(c.thrown)));
    EXPECT_EQ(die->position(), CGPointZero);
    EXPECT_EQ(die->scale(), 1.0f);
    stepFrames(1);
    EXPECT_TRUE(pixelMatches(int(kRest.x * 2), int(kRest.y * 2), faceColour(c.thrown)));
  }
}

TEST_F(DiceLayerTest, OnlyATouchAroundTheWaitingDieRollsIt) {
  struct Case {
    int seat;
    CGPoint touch;
    bool rolls;
  } cases[] = {
      {0, kPlaces[0], true},   // offsets negative: the area spans towards smaller x and y
      {0, {95, 149}, true},    // 0.65 of the way from the rest
      {0, {100, 156}, false},  // 0.6 of the way: the area's far edge is open
      {0, {5, 23}, false},     // 1.55 of the way
      {0, kRest, false},      {1, kPlaces[1], true},  {1, kPlaces[0], false},
      {2, kPlaces[2], true},  {2, {312, 453}, false},  // 1.52 of the way
      {3, kPlaces[3], true},
  };
  for (const Case& c : cases) {
    startGame(kFourPeople, c.seat);
    tap(c.touch);
    EXPECT_EQ(dice->isDiceRoll(), c.rolls) << "seat " << c.seat << " at (" << c.touch.x << ", " << c.touch.y << ")";
    EXPECT_EQ(dice->canClick(), !c.rolls);
  }
}

// After "GameBack", "New" or "HomeBack" in a person's turn the die takes
// touches again; when the next game begins with a seat that does not throw
// here, neither a touch nor the roll button may throw for it.
TEST_F(DiceLayerTest, ATouchOnAComputerOrPeerTurnStartsNothingWhateverTheDieTookBefore) {
  for (int8_t other : {kLudoPlayerComputer, kLudoPlayerBluetooth, kLudoPlayerGameNetwork}) {
    SCOPED_TRACE(int(other));
    startGame({kLudoPlayerPerson, other, kLudoPlayerNobody, kLudoPlayerNobody}, 0);
    dice->initData();
    ASSERT_TRUE(dice->canClick());

    startGame({kLudoPlayerPerson, other, kLudoPlayerNobody, kLudoPlayerNobody}, 1);
    EXPECT_FALSE(dice->canClick());
    tap(kPlaces[1]);
    EXPECT_FALSE(dice->isDiceRoll());
    stepFrames(20, 0.05);
    EXPECT_FALSE(reported());
    EXPECT_EQ(dice->diceSprite(0)->position(), ccpSub(kPlaces[1], kRest));  // still waiting at the seat
  }
}

TEST_F(DiceLayerTest, ThrowsComeFromTheSeededRandomSourceOrAScript) {
  startGame({kLudoPlayerComputer, kLudoPlayerPerson, kLudoPlayerNobody, kLudoPlayerNobody}, 0);
  std::array<std::vector<int>, 2> runs;
  for (auto& throws : runs) {
    platform::seedArc4randomForTesting(20261214);
    for (int i = 0; i < 12; ++i) {
      dice->startRoll(0, 0);  // as the screen rolls for the computer
      throws.push_back(dice->dicePoint(0));
      EXPECT_GE(throws.back(), 1);
      EXPECT_LE(throws.back(), 6);
    }
  }
  EXPECT_EQ(runs[0], runs[1]) << "the same seed, the same throws";

  struct Case {
    int scripted;
    std::optional<int> thrown;  // none: a random face
  };
  for (const Case& c : {Case{1, 1}, Case{6, 6}, Case{0, std::nullopt}, Case{9, std::nullopt}}) {
    DiceLayer::setThrowSource([&] { return c.scripted; });
    dice->startRoll(0, 0);
    if (c.thrown) {
      EXPECT_EQ(dice->dicePoint(0), *c.thrown);
    } else {
      EXPECT_TRUE(
          logged(platform::format("DiceLayer: scripted throw %d is not a face; a random one is used", c.scripted)));
      EXPECT_GE(dice->dicePoint(0), 1);
      EXPECT_LE(dice->dicePoint(0), 6);
    }
  }
  // A value given to the roll is not drawn.
  dice->startRoll(2, 0);
  EXPECT_EQ(dice->dicePoint(0), 2);
}

TEST_F(DiceLayerTest, RollFramesCarryTheDieFromTheSeatToTheRestingPlace) {
  startGame(kFourPeople, 2);
  tap(kPlaces[2]);
  ASSERT_TRUE(dice->isDiceRoll());
  stepFrames(2);  // a new action takes its first step at its second frame
  CCSprite* die = dice->diceSprite(0);
  EXPECT_TRUE(die->isFrameDisplayed(dice->rollFrame(2, 0)));
  EXPECT_EQ(die->position(), CGPointZero);  // the sprite jumps to the rest; the picture starts at the seat
  EXPECT_TRUE(pixelMatches(int(kPlaces[2].x * 2), int(kPlaces[2].y * 2), kRollColour));
  EXPECT_FALSE(pixelMatches(int(kRest.x * 2), int(kRest.y * 2), kRollColour));
  stepFrames(15, 0.05);  // the last roll frame, a fifteenth of the way from the rest
  EXPECT_TRUE(die->isFrameDisplayed(dice->rollFrame(2, 14)));
  CGPoint last = ccpAdd(kRest, ccpMult(ccpSub(kPlaces[2], kRest), 1.0f / 15));
  EXPECT_TRUE(pixelMatches(int(last.x * 2), int(last.y * 2), kRollColour));
}

TEST_F(DiceLayerTest, ShowingAThrowWithoutRollingStopsTheBlinking) {
  startGame(kFourPeople, 1);
  CCSprite* die = dice->diceSprite(0);
  EXPECT_EQ(die->numberOfRunningActions(), 1u);
  stepFrames(45, 0.05);  // 2.25 s: hidden by the blinking
  EXPECT_FALSE(die->visible());
  dice->setDicePoint(4);
  EXPECT_TRUE(die->visible());
  EXPECT_EQ(die->numberOfRunningActions(), 0u);
  EXPECT_EQ(die->position(), CGPointZero);
  EXPECT_EQ(die->scale(), 1.4f);  // keeps the waiting scale
  EXPECT_TRUE(die->isFrameDisplayed(dice->faceFrame(4)));
  EXPECT_EQ(dice->dicePoint(0), 4);
}

TEST_F(DiceLayerTest, CallsOutsideTheDiceChangeNothing) {
  for (int count : {0, 5}) {
    DiceAttachConfig config = gameScreenConfig();
    config.diceCount = count;
    platform::Ptr<CCScene> other = CCScene::node();
    config.scene = other.get();
    dice->attachToScene(config);
    EXPECT_TRUE(logged(platform::format("playConfig.diceCount = %d, 无效", count)));
    EXPECT_EQ(dice->parent(), scene.get());
  }
  startGame(kFourPeople, 0);
  dice->startRoll(3, 1);  // die 1 of one die
  dice->startRoll(7, 0);
  dice->startRoll(3, 0, 0, "noSuchStep:");
  EXPECT_EQ(dice->diceSprite(0)->position(), ccpSub(kPlaces[0], kRest));  // still waiting at the seat
  EXPECT_EQ(dice->dicePoint(1), 0);
  dice->setDicePoint(0);
  dice->setDicePoint(7);
  dice->setDiceSprite(nullptr, 3);
  dice->setCurPlayerIndex(9);
  tap(kPlaces[0]);
  EXPECT_FALSE(dice->isDiceRoll());
  EXPECT_EQ(dice->dicePoint(0), 0);
}

}  // namespace

TEST_F(DiceLayerTest, AttachingMovesTheLayerToTheNewScreenWhereEveryDieRollsTogether) {
  startGame(kFourPeople, 0);
  platform::Ptr<CCNode> board = CCNode::node();
  scene->addChild(board.get());
  DiceAttachConfig config = gameScreenConfig();
  config.scene = board.get();
  config.diceCount = 2;
  dice->attachToScene(config);
  EXPECT_EQ(dice->parent(), board.get());
  EXPECT_EQ(scene->getChildByTag(0), nullptr);
  ASSERT_EQ(dice->children()->count(), 2u);
  dice->randomDisplayDice();
  for (int i = 0; i < 2; ++i) {
    int shown = 0;
    for (int value = 1; value <= 6; ++value) shown += dice->diceSprite(i)->isFrameDisplayed(dice->faceFrame(value));
    EXPECT_EQ(shown, 1) << "die " << i;
  }

  dice->startRoll(std::vector<int>{3}, 1);  // not the number of dice
  EXPECT_EQ(dice->dicePoint(0), 0);
  dice->startRoll(std::vector<int>{3, 5}, 2);
  EXPECT_EQ(dice->dicePoint(0), 3);
  EXPECT_EQ(dice->dicePoint(1), 5);
  stepFrames(20, 0.05);
  EXPECT_TRUE(dice->diceSprite(0)->isFrameDisplayed(dice->faceFrame(3)));
  EXPECT_TRUE(dice->diceSprite(1)->isFrameDisplayed(dice->faceFrame(5)));
  EXPECT_FALSE(reported());  // rolling every die only shows the faces
}
