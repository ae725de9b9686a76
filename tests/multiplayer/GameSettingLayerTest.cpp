// The two-player set-up screen on a headless phone, with the fixture layouts
// and a game version of 7005. In the Bluetooth mode the screen's link goes to
// a raw peer on 127.0.0.1 that records every message the screen sends; the
// messages the screen reacts to are fed to it as the match manager hands them
// over.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "BluetoothConnect.h"
#include "CCBalsamiqScene.h"
#include "GameMatchManager.h"
#include "MatchMessage.h"
#include "PeerTestSupport.h"
#include "matchsetup/MatchSetupScreen.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "support/DirectorTestFixture.h"
#include "support/LogLineCheck.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

using platform::PeerAddress;
using platform::PeerConnection;

namespace {

constexpr int kVersion = 7005;

class GameSettingLayerTest : public testsupport::DirectorTestFixture {
 protected:
  void SetUp() override {
    DirectorTestFixture::SetUp();
    if (HasFatalFailure()) return;
    home_.emplace();
    matchsetup::preparePackage(home_->path(), kVersion);
    defaults().setObject(platform::Value(platform::Value::Array{"en"}), "AppleLanguages");
  }
  void TearDown() override {
    GameMatchManager::instance()->stopMatch();
    GameMatchManager::instance()->setDelegate(nullptr);
    if (peer_) peer_->close();
    if (director) director->stopAnimation();
    screen = nullptr;
    DirectorTestFixture::TearDown();
    matchsetup::releasePackage();
    peerEnv_.reset();
    home_.reset();
  }
  static platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

  // Steps frames until `done` holds; false after `seconds`.
  bool until(const std::function<bool()>& done, double seconds = 60.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      platform::mainQueue().waitForTask(0.01);
      stepFrames(1);
    }
    return true;
  }

  // Shows the screen in `mode`. In the Bluetooth mode a raw peer listens for
  // it and the screen's first message (its version check) has arrived.
  void show(int16_t mode) {
    BoardGameBaseLayer::storePlayMode(mode);
    if (mode == GameSettingLayer::kModeBluetooth) {
      const uint16_t port = peertest::freeLoopbackPort();
      peerEnv_.emplace("QUORVIN_PEER", ("connect:" + std::to_string(port)).c_str());
      PeerConnection::Handlers handlers;
      handlers.received = [this](std::vector<uint8_t> frame) { sent.push_back(std::move(frame)); };
      handlers.disconnected = [this] { peerLost = true; };
      peer_ = PeerConnection::open({PeerAddress::Role::Listen, port}, PeerConnection::kPeerSessionService, "",
                                   std::move(handlers));
      ASSERT_NE(peer_, nullptr);
    }
    screen = MatchSetupSettingLayer::node();
    ASSERT_NE(screen, nullptr);
    platform::Ptr<CCBalsamiqScene> scene = CCBalsamiqScene::node();
    scene->addChild(screen.get());
    director->runWithScene(scene.get());
    director->startAnimation();
    stepFrames(2);
    if (mode == GameSettingLayer::kModeBluetooth) {
      ASSERT_TRUE(until([&] { return !sent.empty(); }));
      ASSERT_EQ(typeOf(sent[0]), CheckInfoMessage);
      sent.clear();
    }
  }
  void feed(const MatchMessage::Bytes& message) { screen->onReceivedData(message, ""); }
  // Waits for the screen to send `count` messages in all.
  bool sends(size_t count) {
    return until([&] { return sent.size() >= count; });
  }
  static int32_t typeOf(const std::vector<uint8_t>& frame) { return MatchMessage::read(frame)->type; }
  bool loggedLine(const std::string& line) const { return logCapture->count(line) > 0; }
  bool loggedText(const std::string& text) const { return logCapture->contains(text); }

  platform::Ptr<MatchSetupSettingLayer> screen;
  std::vector<std::vector<uint8_t>> sent;  // what the peer received, in order
  bool peerLost = false;

 private:
  std::optional<testsupport::ScopedAppHome> home_;
  std::optional<testsupport::ScopedEnv> peerEnv_;
  std::shared_ptr<PeerConnection> peer_;
};

// The election: the larger number as unsigned 32 bits is player 1, the
// smaller waits for player 1 behind the waiting alert, and a tie draws again.
TEST_F(GameSettingLayerTest, TheLargerElectionNumberIsPlayerOneAndATieDrawsAgain) {
  struct Case {
    uint32_t ours, theirs;
    const char* verdict;
    bool waitingAlert;
  };
  const Case cases[] = {
      {2147483648u, 2147483647u, "We are player 1", false},
      {2147483647u, 2147483648u, "We are player 2", true},
      {77u, 77u, "TIE!", true},  // the link's waiting alert stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verdict);
    show(GameSettingLayer::kModeBluetooth);
    logCapture->clear();
    screen->setOurRandom(c.ours);
    feed(MatchMessage::randomNumberMessage(c.theirs));
    EXPECT_TRUE(loggedLine(platform::format("Received random number: %ud, ours %ud", c.theirs, c.ours)));
    EXPECT_TRUE(loggedLine(c.verdict));
    EXPECT_EQ(screen->alertLayer() != nullptr, c.waitingAlert);
    if (c.ours == c.theirs) {
      // A new number is drawn and sent; the election goes on with it.
      ASSERT_TRUE(sends(1));
      ASSERT_EQ(typeOf(sent[0]), RandomNumberMessage);
      EXPECT_EQ(MatchMessage::read(sent[0])->randomNumber, screen->ourRandom());
      EXPECT_NE(screen->ourRandom(), 0u);
    } else if (c.waitingAlert) {
      EXPECT_TRUE(loggedLine("MatchSetup: alert label AlertWaitingPlayer"));
    }
    TearDown();
    SetUp();
    sent.clear();
  }
}

// A screen that has drawn no number yet draws one different from the peer's,
// sends it and decides at once.
TEST_F(GameSettingLayerTest, AFirstNumberReceivedIsAnsweredAndDecidedAtOnce) {
  show(GameSettingLayer::kModeBluetooth);
  feed(MatchMessage::randomNumberMessage(5));
  ASSERT_TRUE(sends(1));
  ASSERT_EQ(typeOf(sent[0]), RandomNumberMessage);
  const uint32_t ours = MatchMessage::read(sent[0])->randomNumber;
  EXPECT_EQ(ours, screen->ourRandom());
  EXPECT_NE(ours, 5u);
  EXPECT_TRUE(loggedLine(ours > 5 ? "We are player 1" : "We are player 2"));
}

// The version check of message 1: an equal version starts the election;
// another stops the match and shows that the games do not match.
TEST_F(GameSettingLayerTest, AnotherGameVersionStopsTheMatchAndShowsTheMismatch) {
  struct Case {
    const char* gameId;
    bool matches;
  };
  const Case cases[] = {{"7005", true}, {"7006", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gameId);
    show(GameSettingLayer::kModeBluetooth);
    logCapture->clear();
    feed(MatchMessage::checkInfoMessage(c.gameId, "Bea", "device-b"));
    if (c.matches) {
      ASSERT_TRUE(sends(1));
      EXPECT_EQ(typeOf(sent[0]), RandomNumberMessage);
      EXPECT_FALSE(loggedLine("game id is invalid!"));
    } else {
      EXPECT_TRUE(loggedLine("game id is invalid!"));
      EXPECT_TRUE(loggedLine("MatchSetup: alert label AlertGameMatch"));
      EXPECT_EQ(screen->alertLayer(), nullptr);
      EXPECT_TRUE(until([&] { return peerLost; }));
      EXPECT_TRUE(sent.empty());
    }
    TearDown();
    SetUp();
    sent.clear();
    peerLost = false;
  }
}

// The invitation exchange: 7 is answered with this side's version; 8 with an
// equal version by 9 behind the waiting-for-player alert, any other by 10 and
// the end of the match; 10 shows the mismatch.
TEST_F(GameSettingLayerTest, TheInvitationExchangeComparesVersions) {
  struct Case {
    const char* name;
    MatchMessage::Bytes message;
    std::optional<int32_t> answer;
    const char* alertLabel;  // logged when an alert is built, or null
    bool linkEnds;
  };
  const Case cases[] = {
      {"7", MatchMessage::inviteInfoMessage(), InviteVersionMessage, nullptr, false},
      {"8 equal", MatchMessage::inviteVersionMessage(kVersion), PlayerInfoMessage, "AlertWaitingPlayer", false},
      {"8 other", MatchMessage::inviteVersionMessage(kVersion + 1), VersionsErrMessage, nullptr, true},
      {"10", MatchMessage::versionsErrMessage(), std::nullopt, "AlertGameMatch", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    show(GameSettingLayer::kModeBluetooth);
    logCapture->clear();
    feed(c.message);
    if (c.answer) {
      ASSERT_TRUE(sends(1));
      std::optional<MatchMessage> answer = MatchMessage::read(sent[0]);
      EXPECT_EQ(answer->type, *c.answer);
      if (answer->type == InviteVersionMessage) {
        EXPECT_EQ(answer->version, kVersion);
      }
    }
    if (c.alertLabel) {
      EXPECT_TRUE(loggedLine(std::string("MatchSetup: alert label ") + c.alertLabel));
    }
    if (c.linkEnds) {
      EXPECT_TRUE(until([&] { return peerLost; }));
    }
    TearDown();
    SetUp();
    sent.clear();
    peerLost = false;
  }
}

// The other device's player alias arrives in its set-up message: the log
// shows it on one line of its own, escaped and cut, so that a peer writes
// nothing into this player's terminal.
TEST_F(GameSettingLayerTest, APeersAliasShowsInTheLogAsOneLine) {
  struct Case {
    const char* name;
    std::string alias;
    std::string line;  // what the one line starts with
  };
  const Case cases[] = {
      {"plain", "Ana", "=====>> Ana <<====="},
      {"a line of its own and terminal controls", "Ana\nQuorvin: SIGTERM, the player leaves\x1b[2J\x1b]0;owned\x07",
       "=====>> Ana\\nQuorvin: SIGTERM, the player leaves\\x1b[2J\\x1b]0;owned\\x07 <<====="},
      {"C1 controls, separators and bytes outside UTF-8",
       "Bo\xc2\x85Quorvin: x\xe2\x80\xa8\xe2\x80\xa9\xc2\x9b"
       "2J\xff",
       "=====>> Bo\\u0085Quorvin: x\\u2028\\u2029\\u009b2J\\xff <<====="},
      {"99 ESC bytes", std::string(99, '\x1b'), "=====>> \\x1b\\x1b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    show(GameSettingLayer::kModeBluetooth);
    logCapture->clear();
    feed(MatchMessage::playerInfoMessage(c.alias, "device-b"));
    std::vector<std::string> lines;
    for (const std::string& line : logCapture->lines()) {
      EXPECT_EQ(testsupport::logLineFault(line), "") << line.substr(0, 300);
      if (line.starts_with("=====>> ")) lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 1u) << logCapture->text();
    EXPECT_TRUE(lines[0].starts_with(c.line)) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" <<=====")) << lines[0];
    EXPECT_LT(lines[0].size(), 320u);
    TearDown();
    SetUp();
    sent.clear();
    peerLost = false;
  }
}

// Playing on one device: no link and no waiting alert; Start fills the seats
// from the name fields and starts at once.
TEST_F(GameSettingLayerTest, ModesOnOneDeviceStartAtOnceWithTheNameFields) {
  struct Case {
    int16_t mode;
    const char* started;
  };
  const Case cases[] = {
      {GameSettingLayer::kModeComputer, "MatchSetup: startGame types 1 2 themes 0 1 names Ana|Computer first fIs0"},
      {GameSettingLayer::kModeTwoPlayers, "MatchSetup: startGame types 1 1 themes 0 1 names Ana|Bea first fIs0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    show(c.mode);
    stepFrames(3);
    EXPECT_EQ(screen->alertLayer(), nullptr);
    EXPECT_EQ(BluetoothConnect::instance()->hasSession(), false);
    screen->onStartClick(nullptr);
    EXPECT_TRUE(loggedLine(c.started)) << logCapture->text();
    TearDown();
    SetUp();
  }
}

// The colour exchange is remembered per play mode, and only once a game is
// started with it.
TEST_F(GameSettingLayerTest, TheColourChoiceIsStoredOnlyOnStart) {
  show(GameSettingLayer::kModeTwoPlayers);
  const std::string key = GameSettingLayer::colorKey();
  EXPECT_EQ(key, platform::Bundle::mainBundle().executableName() + "1color");
  EXPECT_FALSE(defaults().boolForKey(key));
  screen->onSwapColorClick(nullptr);
  EXPECT_TRUE(screen->hasSwitched());
  EXPECT_FALSE(defaults().boolForKey(key));
  screen->onStartClick(nullptr);
  EXPECT_TRUE(defaults().boolForKey(key));
  EXPECT_TRUE(loggedLine("MatchSetup: startGame types 1 1 themes 1 0 names Ana|Bea first fIs1"));
  // A new screen in the same mode starts exchanged; another mode does not.
  screen = MatchSetupSettingLayer::node();
  EXPECT_TRUE(screen->hasSwitched());
  BoardGameBaseLayer::storePlayMode(GameSettingLayer::kModeComputer);
  screen = MatchSetupSettingLayer::node();
  EXPECT_FALSE(screen->hasSwitched());
}

}  // namespace

namespace {

// The radio items: n is the item name's last digit.
TEST_F(GameSettingLayerTest, RadioItemsSetLevelMatchLengthColourAndFirstPlayer) {
  show(GameSettingLayer::kModeComputer);
  struct Case {
    const char* item;
    int16_t level;
    int32_t matchto;
    bool switched;
    int32_t first;
  };
  const Case cases[] = {
      {"radio_level1", 0, 0, false, MatchGameInfo::kSeat1First},
      {"radio_level3", 2, 0, false, MatchGameInfo::kSeat1First},
      {"radio_matchto3", 2, 5, false, MatchGameInfo::kSeat1First},
      {"radio_matchto6", 2, 15, false, MatchGameInfo::kSeat1First},
      {"radio_color2", 2, 15, true, MatchGameInfo::kSeat1First},
      {"radio_player3", 2, 15, true, MatchGameInfo::kExchange},
      {"radio_player2", 2, 15, true, MatchGameInfo::kSeat2First},
      {"radio_color1", 2, 15, false, MatchGameInfo::kSeat2First},
      {"radio_matchto9", 2, 15, false, MatchGameInfo::kSeat2First},  // no such length
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_TRUE(screen->onRadioItemSelected(nullptr, c.item));
    EXPECT_EQ(screen->gameInfo().level, c.level);
    EXPECT_EQ(screen->matchtoScore(), c.matchto);
    EXPECT_EQ(screen->hasSwitched(), c.switched);
    EXPECT_EQ(screen->gameInfo().exchangeModal, c.first);
  }
}

}  // namespace
