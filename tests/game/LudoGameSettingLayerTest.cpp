// The seat set-up screen built from a small layout of its own (four seat
// groups of three items, a first-seat group, Start and Back) with generated
// images, driven by touches: the first run's choices, the refused choices,
// the seat table handed to the turn controller, the slides to the game and
// back to the menu, and a Start that cannot open the game.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CCAlertLayer.h"
#include "CCBalsamiqLayer.h"
#include "CCBalsamiqScene.h"
#include "CCDirector.h"
#include "CCMenuEX/CCMenuItemButton.h"
#include "CCScene.h"
#include "CCTransition.h"
#include "GameMatchManager.h"
#include "LudoBytes.h"
#include "LudoGameBack.h"
#include "LudoRecordingScreen.h"
#include "MatchMessage.h"
#include "QuorvinSettingLayer.h"
#include "RadioManager.h"
#include "Support/CCArray.h"
#include "WaitingBluetoothMatch.h"
#include "platform/Bundle.h"
#include "platform/Image.h"
#include "platform/ImageIO.h"
#include "platform/UserDefaults.h"
#include "screenkit/LayoutPackage.h"
#include "support/DirectorTestFixture.h"
#include "support/TouchInjector.h"

using platform::Ptr;
using screenkittest::control;
using screenkittest::mockup;

namespace {

// Stand-ins for the game screen and the main menu, which the set-up screen
// finds by class name.
class SetupTestGameScreen : public CCLayer, public LudoRecordingScreen {
 public:
  OBJECT_DECLARE_CLASS(SetupTestGameScreen)
  static inline int made = 0;
  // Counts every game screen built, so a test can check that repeated Start presses built exactly
  // one. SetUp sets it back to zero because the static outlives each test.
  bool init() override {
    ++made;
    return CCLayer::init();
  }
};

class SetupTestMainMenu : public CCLayer {
 public:
  OBJECT_DECLARE_CLASS(SetupTestMainMenu)
};

// The game's set-up screen opening the stand-ins.
class SetupScreenProbe : public QuorvinSettingLayer {
 public:
  OBJECT_DECLARE_CLASS(SetupScreenProbe)
  static inline std::string gameClass = "SetupTestGameScreen";
  static inline std::string menuClass = "SetupTestMainMenu";
  // These are raw pointers that the layout owns, so they are usable only while this screen's
  // layout lives. A later button with the same control name replaces the earlier entry.
  std::map<std::string, CCMenuItemButton*> buttons;  // kept by the layout
  void onButtonCreated(CCMenuItemButton* button, const std::string& name) override { buttons[name] = button; }
  // Records each message the screen would send, in order, in place of sending it, so tests can
  // compare the exact sequence.
  std::vector<std::string> sends;
  void sendCheckInfoMessage() override { sends.push_back("check info"); }
  void sendRandomNumber() override { sends.push_back("random number"); }

 protected:
  // Both names are read from the statics each time they are asked for, so the value set when the
  // screen is made is the one it uses.
  std::string gameScreenClassName() const override { return gameClass; }
  std::string mainMenuClassName() const override { return menuClass; }
};

}  // namespace

OBJECT_DEFINE_CLASS(SetupTestGameScreen, CCLayer)
OBJECT_DEFINE_CLASS(SetupTestMainMenu, CCLayer)
OBJECT_DEFINE_CLASS(SetupScreenProbe, QuorvinSettingLayer)

namespace {

using Seats = std::array<int, 4>;

// A 40 x 40 control at the top-left corner (x, y).
std::string image(const std::string& customID, const std::string& src, int x, int y, int w = 40, int h = 40) {
  // The customID becomes the control's name, such as radio_player2_3, and src names one of the PNG
  // files written in SetUp. Every control gets zOrder 1.
  return control("Image", platform::format("x=\"%d\" y=\"%d\" w=\"%d\" h=\"%d\" zOrder=\"1\"", x, y, w, h),
                 "<customID>" + customID + "</customID><src>" + src + "</src>");
}

// Seat s's item i sits in row s, column i; the first-seat group in row 5.
CGPoint itemCentre(int row, int item) { return {30.0f + 50 * (item - 1), 30.0f + 50 * (row - 1)}; }
// Start spans x 10..90 and y 400..440, so its centre is (50, 420). Back spans x 110..190, so its
// centre is (150, 420).
const CGPoint kStart{50, 420};
const CGPoint kBack{150, 420};

// Each test gets a freshly written layout package, a running empty scene and a new screen made by
// open().
class LudoGameSettingLayerTest : public testsupport::DirectorTestFixture {
 protected:
  void SetUp() override {
    DirectorTestFixture::SetUp();
    // Nothing below can run without the director that the base fixture sets up.
    if (HasFatalFailure()) return;
    package.emplace();
    // A 320 x 480 modal screen covers the whole view as the background.
    std::string controls = control("ModalScreen", "x=\"0\" y=\"0\" w=\"320\" h=\"480\"");
    // Rows 1 to 4 are seats, and row 5 is the first-seat group, named plain "player". For example,
    // row 2 item 3 is radio_player2_3 at (110, 60), whose centre (130, 80) matches itemCentre(2,
    // 3).
    for (int row = 1; row <= 5; ++row) {
      const std::string group = row <= 4 ? "player" + std::to_string(row) : "player";
      // Each seat row has three items and the first-seat row has four.
      for (int item = 1; item <= (row <= 4 ? 3 : 4); ++item)
        controls += image("radio_" + group + "_" + std::to_string(item), "radio.png", 10 + 50 * (item - 1),
                          10 + 50 * (row - 1));
    }
    // Start and Back sit below the five rows, each 80 x 40, so taps on them cannot land on a radio
    // item.
    controls +=
        image("Start", "start-normal.png", 10, 400, 80, 40) + image("Back", "back-normal.png", 110, 400, 80, 40);
    package->write("Ludo/3-GameSetting.bmml", mockup(controls));
    package->write("UI-Common/0-alert-gamematch.bmml", mockup(image("Back", "back-normal.png", 110, 200, 80, 40)));
    // Each image is an 80 x 80 RGBA picture with every byte 255, which is opaque white. writePng
    // writes it to the path returned by package->write.
    for (const char* name : {"radio.png", "start-normal.png", "back-normal.png"}) {
      platform::Image img{80, 80, std::vector<uint8_t>(80 * 80 * 4, 255)};
      ASSERT_TRUE(platform::writePng(package->write(std::string("Ludo/") + name, ""), img));
    }
    package->index();
    // The statics and the counter are reset here because the previous test may have changed them.
    SetupScreenProbe::gameClass = "SetupTestGameScreen";
    SetupScreenProbe::menuClass = "SetupTestMainMenu";
    SetupTestGameScreen::made = 0;
    // An empty first scene runs before the screen is added, so the screen has a scene to live in
    // and a slide has a scene to leave. One frame is stepped before any test begins.
    first = CCScene::node();
    director->runWithScene(first.get());
    director->startAnimation();
    stepFrames(1);
  }
  void TearDown() override {
    // The controller's layer delegate is cleared first, so it does not point at a game screen
    // released by the scene cleanup below.
    LudoPlayerController::instance()->setLayerDelegate(nullptr);
    if (first) first->removeAllChildrenWithCleanup(true);
    screen.reset();
    first.reset();
    package.reset();
    DirectorTestFixture::TearDown();
  }

  // Stores the seat choices (none: a first run) and puts a new screen on.
  void open(std::optional<Seats> stored) {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    // With no stored choices, every seat key is removed so the screen makes its first-run choices.
    // Otherwise each seat s gets stored[s-1].
    for (int seat = 1; seat <= 4; ++seat) {
      if (stored)
        defaults.setInteger((*stored)[seat - 1], LudoGameSettingLayer::seatChoiceKey(seat));
      else
        defaults.removeObjectForKey(LudoGameSettingLayer::seatChoiceKey(seat));
    }
    // Forgets the first-seat group's remembered item, so a tap on row 5 in one case does not carry
    // into the next.
    defaults.removeObjectForKey(RadioManager::rememberedChoiceKey("player"));
    // A screen from an earlier loop case is removed with cleanup first, so only one screen and one
    // layout are under the scene at any time.
    if (screen) screen->removeFromParentAndCleanup(true);
    screen = platform::makeObject<SetupScreenProbe>();
    ASSERT_TRUE(screen->init());
    first->addChild(screen.get());
  }
  // A tap a moment after the last one.
  void tap(CGPoint point) {
    // The touch injector is made on the first tap only, once the fixture's view exists, and is
    // kept for later taps.
    if (!touches) touches.emplace(view.get());
    touches->advance(0.5);
    touches->tap(point.x, point.y);
  }

  // The screen's first child is taken to be its layout. dynamic_cast gives null when that child is
  // of another kind.
  CCBalsamiqLayer* layout() const { return dynamic_cast<CCBalsamiqLayer*>(screen->children()->objectAtIndex(0)); }
  // Group "player2" with number 3 looks up the control radio_player2_3 inside that group's radio
  // manager.
  CCMenuItem* item(const std::string& group, int number) const {
    return layout()
        ->groupAndRadioDic()
        .at(group)
        ->infoAndItemDic()
        .at("radio_" + group + "_" + std::to_string(number))
        .get();
  }
  // Seat s is read into index s-1, as open() stored it.
  Seats storedSeats() const {
    Seats seats{};
    for (int seat = 1; seat <= 4; ++seat)
      seats[seat - 1] = static_cast<int>(
          platform::UserDefaults::standardUserDefaults().integerForKey(LudoGameSettingLayer::seatChoiceKey(seat)));
    return seats;
  }
  // Frames until a slide has ended; the class of the transition seen on the
  // way, empty when none.
  std::string slide() {
    // The transition's class is read after one 0.05 s frame, while a started slide is the running
    // scene. Eight more frames, 0.4 s in all, then let it end.
    stepFrames(1, 0.05);
    auto* transition = dynamic_cast<CCTransitionScene*>(director->runningScene());
    std::string name = transition ? transition->classInfo()->name() : "";
    stepFrames(8, 0.05);
    return name;
  }

  // These are optional so SetUp and TearDown decide when each is built and destroyed. TearDown
  // drops the package only after the screen and scene.
  std::optional<screenkittest::LayoutPackage> package;
  std::optional<testsupport::TouchInjector> touches;
  Ptr<CCScene> first;
  Ptr<SetupScreenProbe> screen;
};

TEST_F(LudoGameSettingLayerTest, AFirstRunStoresAPersonAndThreeComputersAndStartOpensTheGameOnce) {
  open(std::nullopt);
  // A stored value is the chosen item's number minus one. A first run stores item 1 (0) for seat 1
  // and item 2 (1) for each other seat.
  EXPECT_EQ(storedSeats(), (Seats{0, 1, 1, 1}));
  for (int seat = 1; seat <= 4; ++seat) {
    SCOPED_TRACE(seat);
    const std::string group = "player" + std::to_string(seat);
    for (int number = 1; number <= 3; ++number)
      EXPECT_EQ(item(group, number)->isSelected(), number == (seat == 1 ? 1 : 2)) << number;
  }

  CCMenuItem* start = screen->buttons.at("Start");
  ASSERT_NE(start, nullptr);
  tap(kStart);
  // A second press: the slide has turned touches off, so press the button
  // as the menu would.
  start->activate();
  // The first press disables Start, so the second activate() builds no second game screen.
  EXPECT_FALSE(start->isEnabled());
  EXPECT_EQ(SetupTestGameScreen::made, 1);
  // Start hands the game to the turn controller, whose layer delegate is the one new game screen,
  // started once.
  auto* game = dynamic_cast<SetupTestGameScreen*>(LudoPlayerController::instance()->layerDelegate());
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->gameStarts, 1);

  EXPECT_EQ(slide(), "CCTransitionSlideInR");
  auto* gameScene = dynamic_cast<CCBalsamiqScene*>(director->runningScene());
  ASSERT_NE(gameScene, nullptr);
  // The game screen is the first child of the scene that the slide brings in.
  EXPECT_EQ(gameScene->children()->objectAtIndex(0), static_cast<CCNode*>(game));
}

TEST_F(LudoGameSettingLayerTest, AChoiceLeavingNoPersonOrFewerThanTwoSeatsInPlayIsRefused) {
  struct Case {
    const char* what;
    Seats stored;
    int seat, item;
    bool accepted;
  };
  // Values 0, 1 and 2 are items 1, 2 and 3. In "one seat would be left", seat 4 taking item 3 (2)
  // would leave only seat 1 in play, so it is refused. Seat 3 taking item 2 in the last case gives
  // {0, 0, 1, 2}, with three seats in play.
  const Case cases[] = {
      {"the only person becomes nobody", {0, 1, 1, 1}, 1, 3, false},
      {"the only person becomes the computer", {0, 1, 1, 1}, 1, 2, false},
      {"one seat would be left", {0, 2, 2, 1}, 4, 3, false},
      {"a second person", {0, 2, 2, 1}, 2, 1, true},
      {"a third seat", {0, 0, 2, 2}, 3, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(c.stored);
    const std::string group = "player" + std::to_string(c.seat);
    // The item that was selected before the tap is the stored value plus one.
    const int before = c.stored[c.seat - 1] + 1;
    tap(itemCentre(c.seat, c.item));
    Seats expected = c.stored;
    // An accepted tap stores the tapped item's number minus one, and a refused tap stores nothing.
    if (c.accepted) expected[c.seat - 1] = c.item - 1;
    EXPECT_EQ(storedSeats(), expected);
    // seletePlayer() reports the same table that was stored.
    EXPECT_EQ(screen->seletePlayer(), (std::array<int32_t, 4>{expected[0], expected[1], expected[2], expected[3]}));
    EXPECT_EQ(item(group, c.item)->isSelected(), c.accepted);
    // A refused tap leaves the old item selected and the tapped one unselected.
    EXPECT_EQ(item(group, before)->isSelected(), !c.accepted);
  }
}

TEST_F(LudoGameSettingLayerTest, StartHandsTheChosenSeatsAndFirstSeatToTheTurnController) {
  struct Case {
    const char* what;
    std::optional<Seats> stored;
    int firstSeatItem;  // 0: not touched
    std::array<const char*, 4> names;
    std::array<int8_t, 4> types;
    int exchangeSeat, firstSeat;
  };
  // Stored 0, 1 and 2 become the types 1, 2 and 0, named Player, Computer and None. In "seat 3
  // first but nobody", first-seat item 3 picks index 2, which holds nobody, and the controller
  // reports index 3, the next seat, a computer, as the first seat.
  const Case cases[] = {
      {"first run", std::nullopt, 0, {"Player", "Computer", "Computer", "Computer"}, {1, 2, 2, 2}, 0, 0},
      {"seat 3 first but nobody", Seats{2, 0, 2, 1}, 3, {"None", "Player", "None", "Computer"}, {0, 1, 0, 2}, 2, 3},
      {"seat 2 first", Seats{1, 0, 0, 2}, 2, {"Computer", "Player", "Player", "None"}, {2, 1, 1, 0}, 1, 1},
      // Values no item stands for leave their seats empty.
      {"stored values out of range",
       Seats{0, 1, 99, -1},
       0,
       {"Player", "Computer", "None", "None"},
       {1, 2, 0, 0},
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(c.stored);
    // An item of 0 means the first-seat group is not touched, which leaves index 0 first.
    if (c.firstSeatItem) tap(itemCentre(5, c.firstSeatItem));
    tap(kStart);
    ASSERT_NE(LudoPlayerController::instance()->layerDelegate(), nullptr);
    const GameInfo& info = LudoPlayerController::instance()->currentGameInfo();
    for (int seat = 0; seat < 4; ++seat) {
      EXPECT_EQ(info.playerInfos[seat].name(), c.names[seat]) << seat;
      EXPECT_EQ(info.playerInfos[seat].playerType, c.types[seat]) << seat;
    }
    // The exchange code is taken from the chosen first-seat item's index (item minus one) even
    // when that seat is empty.
    EXPECT_EQ(info.exchangeModal, GameInfo::exchangeCodeForSeat(c.exchangeSeat));
    EXPECT_EQ(LudoPlayerController::instance()->firstSeat(), c.firstSeat);
    // The slide is let end and the delegate cleared, then the first scene is put back so each case
    // starts from the same scene.
    slide();
    LudoPlayerController::instance()->setLayerDelegate(nullptr);
    director->replaceScene(first.get());
    stepFrames(1);
  }
}

TEST_F(LudoGameSettingLayerTest, AStartThatCannotOpenTheGameStaysAndMayBePressedAgain) {
  struct Case {
    const char* what;
    Seats stored;
    const char* gameClass;
    const char* logLine;
  };
  // The three refusals come from the controller refusing a table with no seat in play, from a
  // class name that is not known, and from a known class that is not a game screen.
  const Case cases[] = {
      {"no seat in play", {2, 2, 2, 2}, "SetupTestGameScreen", "LudoPlayerController: seat table refused"},
      {"no game screen class", {0, 1, 1, 1}, "NoSuchScreen", "LudoGameSettingLayer: no screen class NoSuchScreen"},
      {"not a game screen",
       {0, 1, 1, 1},
       "SetupTestMainMenu",
       "QuorvinSettingLayer: SetupTestMainMenu is no game screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetupScreenProbe::gameClass = c.gameClass;
    open(c.stored);
    // The log is cleared so only lines written by this Start count.
    logCapture->clear();
    tap(kStart);
    EXPECT_TRUE(logCapture->contains(c.logLine));
    // After a refused Start, nothing is handed to the controller, Start is enabled again, no
    // transition starts and the first scene still runs.
    EXPECT_EQ(LudoPlayerController::instance()->layerDelegate(), nullptr);
    EXPECT_TRUE(screen->buttons.at("Start")->isEnabled());
    EXPECT_EQ(slide(), "");
    EXPECT_EQ(director->runningScene(), first.get());
  }
}

TEST_F(LudoGameSettingLayerTest, BackSlidesTheMainMenuInFromTheLeft) {
  open(std::nullopt);
  tap(kBack);
  // Back disables itself on the first press, like Start.
  EXPECT_FALSE(screen->buttons.at("Back")->isEnabled());
  EXPECT_EQ(slide(), "CCTransitionSlideInL");
  auto* menuScene = dynamic_cast<CCBalsamiqScene*>(director->runningScene());
  ASSERT_NE(menuScene, nullptr);
  EXPECT_NE(dynamic_cast<SetupTestMainMenu*>(menuScene->children()->objectAtIndex(0)), nullptr);
}

TEST_F(LudoGameSettingLayerTest, BackWithoutAMainMenuStaysAndMayBePressedAgain) {
  // The menu class is set before the screen is made and is restored by SetUp for later tests.
  SetupScreenProbe::menuClass = "NoSuchMenu";
  open(std::nullopt);
  tap(kBack);
  EXPECT_TRUE(logCapture->contains("LudoGameSettingLayer: no screen class NoSuchMenu"));
  EXPECT_TRUE(screen->buttons.at("Back")->isEnabled());
  EXPECT_EQ(slide(), "");
}

TEST_F(LudoGameSettingLayerTest, TheMenuFindsTheScreenByTheExecutableNameAndLeavingAGameOpensIt) {
  const std::string name = platform::Bundle::mainBundle().executableName() + "SettingLayer";
  // The executable's name plus "SettingLayer", looked up among subclasses of LudoGameSettingLayer,
  // resolves to QuorvinSettingLayer.
  EXPECT_EQ(platform::ClassInfo::classNamed(name, LudoGameSettingLayer::staticClass()),
            &QuorvinSettingLayer::staticClass());
  // The set-up screen's own scene and the scene for leaving a game are both checked. Each must
  // hold exactly one child whose class is QuorvinSettingLayer itself, not a subclass.
  for (auto makeScene : {&QuorvinSettingLayer::scene, &LudoGameBack::scene}) {
    Ptr<CCBalsamiqScene> scene = makeScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->children()->count(), 1u);
    auto* setup = dynamic_cast<QuorvinSettingLayer*>(scene->children()->objectAtIndex(0));
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->classInfo(), &QuorvinSettingLayer::staticClass());
    EXPECT_EQ(scene->balsamiqLayerArray().size(), 1u);  // its layout travels with the slide
  }

  // Without its layout the screen is not made.
  CCBalsamiqLayer::globals().reset();
  // Once the layout globals are reset, scene() returns null and logs which layout could not be
  // built.
  EXPECT_EQ(QuorvinSettingLayer::scene(), nullptr);
  EXPECT_TRUE(logCapture->contains("LudoGameSettingLayer: the layout 3-GameSetting.bmml cannot be built"));
}

}  // namespace

namespace {

// The Ludo form of a seat-table message: the type 2 and the table, cut to
// `length` bytes.
std::vector<uint8_t> seatTableMessage(const std::array<int8_t, 4>& types, size_t length) {
  GameInfo table;
  for (size_t seat = 0; seat < 4; ++seat) {
    table.playerInfos[seat].playerType = types[seat];
    table.playerInfos[seat].setName("Peer seat " + std::to_string(seat + 1));
  }
  // The buffer has the full Ludo length, with the int32 message type first and the table from
  // kTypeSize on. resize then cuts the table's tail, or would pad with zero bytes for a larger
  // length.
  std::vector<uint8_t> bytes(MatchMessage::kLudoBoardGameInfoLength);
  ludo_bytes::putInt32(bytes.data(), BoardGameInfoMessage);
  table.writeTo(bytes.data() + MatchMessage::kTypeSize);
  bytes.resize(length);
  return bytes;
}

// Only direct children are searched, and the first alert found is returned. It gives null when no
// child is an alert.
CCAlertLayer* alertOn(CCNode* node) {
  for (size_t i = 0; i < node->children()->count(); ++i)
    if (auto* alert = dynamic_cast<CCAlertLayer*>(node->children()->objectAtIndex(i))) return alert;
  return nullptr;
}

}  // namespace

TEST_F(LudoGameSettingLayerTest, APeerOfThisGameIsAnsweredAndAnotherIsRefusedWithTheMatchStopped) {
  struct Case {
    const char* gameId;
    size_t length;
    bool accepted, refused;
  };
  // Only ids exactly "Quorvin" or "QuorvinHD" are accepted. "QuorvinHDHD" begins with an accepted
  // id and is still refused.
  const Case cases[] = {
      {"Quorvin", MatchMessage::kInfoLength, true, false},
      {"QuorvinHD", MatchMessage::kInfoLength, true, false},
      {"7005", MatchMessage::kInfoLength, false, true},
      {"QuorvinHDHD", MatchMessage::kInfoLength, false, true},
      // Too short to hold the identification: dropped unread.
      {"7005", MatchMessage::kInfoLength - 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gameId << ", " << c.length << " bytes");
    open(std::nullopt);
    // A waiting Bluetooth match is open, so a refusal can be seen stopping it.
    gametest::startWaitingBluetoothMatch();
    logCapture->clear();
    std::vector<uint8_t> message = MatchMessage::checkInfoMessage(c.gameId, "Ann", "device-1");
    message.resize(c.length);
    screen->onReceivedData(message, "");
    // An accepted peer is answered with our random number only. A refused or dropped one gets
    // nothing.
    EXPECT_EQ(screen->sends, c.accepted ? std::vector<std::string>{"random number"} : std::vector<std::string>{});
    EXPECT_EQ(logCapture->contains("game id is invalid!"), c.refused);
    EXPECT_EQ(alertOn(screen.get()) != nullptr, c.refused) << "0-alert-gamematch.bmml";
    EXPECT_EQ(gametest::bluetoothMatchOpen(), !c.refused);
    // The match is stopped so the next case starts without one open.
    GameMatchManager::instance()->stopMatch();
  }
}

TEST_F(LudoGameSettingLayerTest, TheElectionMakesAFreshScreenPlayerTwoAndATieDrawsANewNumber) {
  open(std::nullopt);
  // A fresh screen's number is 0, so a peer's 7 is larger and makes us player 2 without our
  // sending anything.
  EXPECT_EQ(screen->ourRandom(), 0u);
  screen->onReceivedData(MatchMessage::randomNumberMessage(7), "");
  EXPECT_TRUE(logCapture->contains("Received random number: 7d, ours 0d"));
  EXPECT_TRUE(logCapture->contains("We are player 2"));
  EXPECT_TRUE(screen->sends.empty());

  // The peer's number equal to ours.
  logCapture->clear();
  // An equal number is a tie. The screen draws a new, nonzero number and sends it.
  screen->onReceivedData(MatchMessage::randomNumberMessage(0), "");
  EXPECT_TRUE(logCapture->contains("TIE!"));
  const uint32_t ours = screen->ourRandom();
  EXPECT_NE(ours, 0u);
  EXPECT_EQ(screen->sends, std::vector<std::string>{"random number"});

  // Compared as unsigned numbers.
  struct Case {
    uint32_t peer;
    const char* result;
  };
  // ours - 1 is smaller, so we are player 1. 0xFFFFFFFF is larger than any other uint32, so we are
  // player 2, where a signed compare would read it as -1. A peer value equal to ours would be a
  // tie and is skipped.
  for (const Case& c : {Case{ours - 1, "We are player 1"}, Case{0xFFFFFFFFu, "We are player 2"}}) {
    if (c.peer == ours) continue;
    logCapture->clear();
    screen->onReceivedData(MatchMessage::randomNumberMessage(c.peer), "");
    EXPECT_TRUE(logCapture->contains(c.result)) << c.peer << " against " << ours;
  }
  // Numbers that do not tie leave our number unchanged.
  EXPECT_EQ(screen->ourRandom(), ours);

  // A short number is dropped.
  logCapture->clear();
  std::vector<uint8_t> shortNumber = MatchMessage::randomNumberMessage(5);
  // The message is cut one byte short of a number message, and nothing about it is logged.
  shortNumber.resize(MatchMessage::kNumberLength - 1);
  screen->onReceivedData(shortNumber, "");
  EXPECT_FALSE(logCapture->contains("Received random number"));
}

TEST_F(LudoGameSettingLayerTest, APeersSeatTableStartsTheGameWithTheFirstTwoSeatTypesExchanged) {
  struct Case {
    const char* what;
    std::array<int8_t, 4> types;
    size_t length;
    bool starts;
  };
  // The whole table (360 bytes) starts the game. The 188-byte form and a table with every seat
  // empty are ignored.
  const Case cases[] = {
      {"whole table", {kLudoPlayerPerson, 3, kLudoPlayerNobody, kLudoPlayerComputer}, 360, true},
      {"the two-player form", {kLudoPlayerPerson, 3, kLudoPlayerNobody, kLudoPlayerComputer}, 188, false},
      {"no seat in play", {0, 0, 0, 0}, 360, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(std::nullopt);
    SetupTestGameScreen::made = 0;
    // The screen is made the match delegate, so the test can see it dropped once the game starts
    // and kept otherwise.
    GameMatchManager::instance()->setDelegate(screen.get());
    screen->onReceivedData(seatTableMessage(c.types, c.length), "");
    EXPECT_EQ(SetupTestGameScreen::made, c.starts ? 1 : 0);
    EXPECT_EQ(LudoPlayerController::instance()->layerDelegate() != nullptr, c.starts);
    EXPECT_EQ(GameMatchManager::instance()->delegate(), c.starts ? nullptr : screen.get());
    GameMatchManager::instance()->setDelegate(nullptr);
    if (!c.starts) continue;
    const GameInfo& info = LudoPlayerController::instance()->currentGameInfo();
    // The first two seat types swap places while every name stays in its own seat.
    const std::array<int8_t, 4> swapped{c.types[1], c.types[0], c.types[2], c.types[3]};
    for (int seat = 0; seat < 4; ++seat) {
      EXPECT_EQ(info.playerInfos[seat].playerType, swapped[seat]) << seat;
      EXPECT_EQ(info.playerInfos[seat].name(), "Peer seat " + std::to_string(seat + 1)) << "names stay";
    }
    EXPECT_EQ(slide(), "CCTransitionSlideInR");
    LudoPlayerController::instance()->setLayerDelegate(nullptr);
    director->replaceScene(first.get());
    stepFrames(1);
  }
}

TEST_F(LudoGameSettingLayerTest, AConnectedPeerIsSentTheCheckAndACancelledOrLostOneLeavesForTheMenu) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because none of the lambdas captures anything.
    void (*event)(LudoGameSettingLayer&);
    std::vector<std::string> sends;
    const char* slide;
  };
  const Case cases[] = {
      {"connected", [](LudoGameSettingLayer& s) { s.onPlayerConnected(""); }, {"check info"}, ""},
      {"cancelled", [](LudoGameSettingLayer& s) { s.onUserCancleMatch(); }, {}, "CCTransitionSlideInL"},
      {"disconnected", [](LudoGameSettingLayer& s) { s.onPlayerDisconnected(""); }, {}, "CCTransitionSlideInL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(std::nullopt);
    gametest::startWaitingBluetoothMatch();
    c.event(*screen);
    EXPECT_EQ(screen->sends, c.sends);
    // An empty slide name means the screen stays, and then the match must still be open. Leaving
    // for the menu stops it.
    EXPECT_EQ(gametest::bluetoothMatchOpen(), c.slide[0] == '\0') << "leaving stops the match";
    EXPECT_EQ(slide(), c.slide);
    GameMatchManager::instance()->stopMatch();
    // The first scene is put back so each case starts from the same scene.
    director->replaceScene(first.get());
    stepFrames(1);
  }
}

TEST_F(LudoGameSettingLayerTest, AScreenThatGoesStopsBeingTheMatchDelegate) {
  open(std::nullopt);
  GameMatchManager::instance()->setDelegate(screen.get());
  // Removing the screen with cleanup and dropping the last pointer must clear it as the match
  // manager's delegate.
  screen->removeFromParentAndCleanup(true);
  screen.reset();
  EXPECT_EQ(GameMatchManager::instance()->delegate(), nullptr);
}
