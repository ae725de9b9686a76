/*
 * Tests the shared match manager over real loopback links, with every delegate callback and every
 * alert written as a string into one ordered list. Each test can then compare the exact sequence a
 * screen would see. A Peer opens the other end of a link on a free loopback port. Whether it has a
 * name picks a nearby-peer session or a game-network session. The QUORVIN_PEER setting tells the
 * manager's side whether to listen or connect on that port. The manager, helpers and game network
 * are process-wide singletons, so the fixture resets them, clears delegates and the alert
 * presenter, and drains the main queue around every test so no state or posted task leaks into the
 * next test.
 */
#include <gtest/gtest.h>

#include "BluetoothConnect.h"
#include "GameKitFacade.h"
#include "GameKitHelper.h"
#include "GameMatchManager.h"
#include "PeerTestSupport.h"
#include "platform/GameNetwork.h"
#include "platform/NotificationCenter.h"
#include "platform/PeerConnection.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"

using platform::PeerAddress;
using platform::PeerConnection;
using testsupport::ScopedEnv;

namespace {

// Everything the screens would see, in order: match events and alerts.
using Events = std::vector<std::string>;

// Each callback appends a fixed prefix plus its argument. An empty player id therefore yields
// entries like "connected " with a trailing space, which is how the nameless Bluetooth cases are
// told apart from named game-network players.
struct RecordingDelegate : GameMatchManagerDelegate {
  explicit RecordingDelegate(Events& events) : events(events) {}
  void onMatchFound() override { events.push_back("found"); }
  void onUserCancleMatch() override { events.push_back("cancelled"); }
  void onUserInviteMatch() override { events.push_back("invited"); }
  void onPlayerConnected(const std::string& id) override { events.push_back("connected " + id); }
  void onPlayerDisconnected(const std::string& id) override { events.push_back("disconnected " + id); }
  void onReceivedData(const std::vector<uint8_t>& data, const std::string& id) override {
    // Payload bytes are taken as characters unchanged, so tests send printable ASCII payloads and
    // match them literally, e.g. "data to the manager from " when the sender has no name.
    events.push_back("data " + std::string(data.begin(), data.end()) + " from " + id);
  }
  // Refers to the fixture's list, so a delegate must not outlive the Events it was built with.
  Events& events;
};

// The other game at the end of a link. A named peer is a game-network
// player; a nameless one a nearby peer.
struct Peer : peertest::Recorder {
  std::shared_ptr<PeerConnection> link;
  Peer(PeerAddress::Role role, uint16_t port, const std::string& name) {
    // A name is only meaningful on the game network, so an empty name is the sole switch to the
    // nearby-peer service.
    auto service = name.empty() ? PeerConnection::kPeerSessionService : PeerConnection::kGameNetworkService;
    // The recorder's handlers are passed in so that everything this end hears can later be checked
    // with has().
    link = PeerConnection::open({role, port}, service, name, handlers());
  }
};

bool contains(const Events& events, const std::string& event) {
  // Matches whole entries only, so "connected " does not match "connected Bea".
  return std::count(events.begin(), events.end(), event) > 0;
}

std::string peerSetting(PeerAddress::Role role, uint16_t port) {
  // The tests pass port 0 when building trace labels, so those labels show just the role.
  return (role == PeerAddress::Role::Listen ? "listen:" : "connect:") + std::to_string(port);
}

class GameMatchManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shared game network keeps sign-in and match state between tests, so it is reset first.
    platform::GameNetwork::shared().reset();
    // A delegate left by an earlier test would still point at that test's destroyed
    // RecordingDelegate.
    manager->setDelegate(nullptr);
    // Alerts go into the same list as delegate events, so a test can assert their relative order;
    // the format is "alert <title> [<button>]".
    GameMatchManager::setAlertPresenter([this](const std::string& title, const std::string& button) {
      events.push_back("alert " + title + " [" + button + "]");
    });
  }
  void TearDown() override {
    // The match is stopped and the helper's match dropped before the network reset, and the queue
    // is drained last, so tasks posted by these teardown calls also run now rather than in the
    // next test.
    manager->stopMatch();
    manager->setDelegate(nullptr);
    GameKitHelper::sharedGameKitHelper()->disconnectCurrentMatch();
    platform::GameNetwork::shared().reset();
    GameMatchManager::setAlertPresenter(nullptr);
    platform::mainQueue().drain();
  }
  // Runs the director's queue until nothing waits in it. With no link open
  // only this thread posts, so everything the calls so far set off has then
  // happened and nothing more will; false only on a hang.
  static bool settle() {
    // Returns false only when pumpUntil gives up waiting, which the tests treat as a hang.
    return peertest::pumpUntil([] { return platform::mainQueue().pending() == 0; });
  }
  // Signs in as `alias` (none: signed out) and waits for the answer.
  void signIn(const char* alias) {
    // A null alias unsets the variable. The settle below runs inside this scope, so the setting is
    // still in place while the sign-in answer is produced.
    ScopedEnv env("QUORVIN_ALIAS", alias);
    GameKitHelper::sharedGameKitHelper()->authenticateLocalPlayer();
    settle();
  }

  // Fetched once per fixture; IsOneSharedManager checks that instance() keeps returning this same
  // object.
  GameMatchManager* manager = GameMatchManager::instance();
  Events events;
  // Declared after events, so the list already exists when the delegate binds its reference.
  RecordingDelegate delegate{events};
};

}  // namespace

TEST_F(GameMatchManagerTest, IsOneSharedManager) {
  EXPECT_EQ(GameMatchManager::instance(), manager);
  // Model 9 has no special meaning here; the call still records the model number and the delegate.
  manager->requestMatch(&delegate, 9, "");
  EXPECT_EQ(manager->matchModel(), 9);
  EXPECT_EQ(manager->delegate(), &delegate);
}

TEST_F(GameMatchManagerTest, ShowsTheDisconnectAlertBeforeTheDelegateHears) {
  struct Case {
    int model;
    bool bluetooth;
    const char* alert;
    const char* heard;
  };
  // The alert title follows the model (1 Bluetooth, 2 game network, anything else generic with the
  // number), while the heard id follows the disconnect path. So model 5 via the Bluetooth path
  // still gets the generic title, and model 0 via the player path still names the player.
  const Case cases[] = {
      {1, true, "alert Bluetooth disconnected! [OK]", "disconnected "},
      {2, false, "alert GameCenter disconnected! [OK]", "disconnected Bea"},
      {0, false, "alert Disconnected with model 0! [OK]", "disconnected Bea"},
      {5, true, "alert Disconnected with model 5! [OK]", "disconnected "},
  };
  // With no peer setting, the picker that the request opens is cancelled, so no link exists when
  // the disconnect is simulated.
  ScopedEnv noPeer("QUORVIN_PEER", nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    manager->requestMatch(&delegate, c.model, "");
    // What the request sets off (a cancelled picker: there is no peer) is
    // over before the disconnect, so only the disconnect's events follow.
    ASSERT_TRUE(settle());
    // Cleared only after settling, so the cancellation events from the request are not counted.
    events.clear();
    if (c.bluetooth)
      manager->onDisconnected();
    else
      manager->onPlayerDisconnected("Bea");
    const Events expected{c.alert, c.heard};
    EXPECT_EQ(events, expected);
    // Nor does anything the disconnect posted add to them.
    ASSERT_TRUE(settle());
    EXPECT_EQ(events, expected);
  }
  // With no delegate the alert is still shown.
  manager->setDelegate(nullptr);
  events.clear();
  // Model 5 from the last case is still set, which gives the generic title.
  manager->onPlayerDisconnected("Bea");
  EXPECT_EQ(events, (Events{"alert Disconnected with model 5! [OK]"}));
}

TEST_F(GameMatchManagerTest, BluetoothPeersExchangeAMessageEachWayWithNoSenderAndHearTheEnd) {
  struct Case {
    PeerAddress::Role role;
    const char* alias;  // a signed-in listener first waits for invitations on the port
  };
  const Case cases[] = {
      {PeerAddress::Role::Listen, nullptr}, {PeerAddress::Role::Connect, nullptr}, {PeerAddress::Role::Listen, "Ana"}};
  for (const auto& [role, alias] : cases) {
    SCOPED_TRACE(peerSetting(role, 0) + (alias ? alias : ""));
    events.clear();
    // Each case starts from a fresh network, so the previous case's sign-in does not decide this
    // one.
    platform::GameNetwork::shared().reset();
    // A new port per case, so a link still closing from the previous case cannot be picked up.
    uint16_t port = peertest::freeLoopbackPort();
    ScopedEnv env("QUORVIN_PEER", peerSetting(role, port).c_str());
    signIn(alias);
    // The peer always takes the opposite role, so exactly one side listens.
    auto theirs = role == PeerAddress::Role::Listen ? PeerAddress::Role::Connect : PeerAddress::Role::Listen;
    Peer peer(theirs, port, "");
    // Model 1 goes over the nearby-peer link; unlike model 2, no "found" event is expected before
    // "connected ".
    manager->requestMatch(&delegate, 1, "");
    // Both ends must report the link before anything is sent; otherwise the first message could be
    // sent before a link exists.
    ASSERT_TRUE(peertest::pumpUntil([&] { return contains(events, "connected ") && peer.has("connected "); }));
    manager->sendDataToAllPlayers(peertest::bytes("to the peer"));
    peer.link->send(peertest::bytes("to the manager"));
    // Two events here means "connected " plus the received data; the peer's check confirms the
    // other direction.
    ASSERT_TRUE(peertest::pumpUntil([&] { return peer.has("received to the peer") && events.size() >= 2; }));
    peer.link->close();
    // Four events means the alert and the disconnect have followed the two earlier ones.
    ASSERT_TRUE(peertest::pumpUntil([&] { return events.size() >= 4; }));
    EXPECT_EQ(events, (Events{"connected ", "data to the manager from ", "alert Bluetooth disconnected! [OK]",
                              "disconnected "}));
    // After the peer closes the link, the Bluetooth session is gone and the data arriver is
    // cleared.
    EXPECT_FALSE(BluetoothConnect::instance()->hasSession());
    EXPECT_EQ(BluetoothConnect::instance()->dataArriver(), nullptr);
  }
}

TEST_F(GameMatchManagerTest, GameNetworkMatchesNameTheSenderAndHearTheEnd) {
  const PeerAddress::Role ours[] = {PeerAddress::Role::Listen, PeerAddress::Role::Connect};
  for (auto role : ours) {
    SCOPED_TRACE(peerSetting(role, 0));
    events.clear();
    platform::GameNetwork::shared().reset();
    uint16_t port = peertest::freeLoopbackPort();
    ScopedEnv env("QUORVIN_PEER", peerSetting(role, port).c_str());
    signIn("Ana");
    auto theirs = role == PeerAddress::Role::Listen ? PeerAddress::Role::Connect : PeerAddress::Role::Listen;
    // A named peer uses the game-network service, and its name becomes the sender id in every
    // event.
    Peer peer(theirs, port, "Bea");
    manager->requestMatch(&delegate, 2, "Play Ludo?");
    ASSERT_TRUE(peertest::pumpUntil([&] { return contains(events, "connected Bea") && peer.has("connected Ana"); }));
    // The invitation text passed to requestMatch is handed on to the helper unchanged.
    EXPECT_EQ(GameKitHelper::sharedGameKitHelper()->invitationMessage(), "Play Ludo?");
    manager->sendDataToAllPlayers(peertest::bytes("to Bea"));
    peer.link->send(peertest::bytes("to Ana"));
    ASSERT_TRUE(
        peertest::pumpUntil([&] { return peer.has("received to Bea") && contains(events, "data to Ana from Bea"); }));
    peer.link->close();
    ASSERT_TRUE(peertest::pumpUntil([&] { return contains(events, "disconnected Bea"); }));
    EXPECT_EQ(events, (Events{"found", "connected Bea", "data to Ana from Bea", "alert GameCenter disconnected! [OK]",
                              "disconnected Bea"}));
  }
}

TEST_F(GameMatchManagerTest, AConnectionToASignedInGameThatIsNotMatchmakingIsAnAcceptedInvitation) {
  uint16_t port = peertest::freeLoopbackPort();
  ScopedEnv env("QUORVIN_PEER", peerSetting(PeerAddress::Role::Listen, port).c_str());
  signIn("Ana");
  // A screen takes the events without asking for a match.
  manager->setDelegate(&delegate);
  // Hooks the manager to the helper's events without a request, so an incoming connection counts
  // as an invitation.
  manager->setGameKitHelperDelegate();
  Peer peer(PeerAddress::Role::Connect, port, "Bea");
  ASSERT_TRUE(peertest::pumpUntil([&] { return contains(events, "connected Bea"); }));
  // The invitation is reported before the match is found and before the player connects.
  EXPECT_EQ(events, (Events{"invited", "found", "connected Bea"}));
  // The screen then takes the match as model 0 and talks over it.
  manager->requestMatch(&delegate, 0, "");
  manager->sendDataToAllPlayers(peertest::bytes("accepted"));
  EXPECT_TRUE(peertest::pumpUntil([&] { return peer.has("received accepted"); }));
}

TEST_F(GameMatchManagerTest, NothingIsSentAfterStopMatch) {
  const int models[] = {1, 2};
  for (int model : models) {
    SCOPED_TRACE(model);
    events.clear();
    platform::GameNetwork::shared().reset();
    uint16_t port = peertest::freeLoopbackPort();
    ScopedEnv env("QUORVIN_PEER", peerSetting(PeerAddress::Role::Listen, port).c_str());
    // The peer's name picks the service to match the model: nameless for model 1, named for model
    // 2.
    Peer peer(PeerAddress::Role::Connect, port, model == 1 ? "" : "Bea");
    manager->requestMatch(&delegate, model, "");
    // The Bluetooth link carries no names; this game is signed out, so it has none either.
    const std::string connected = model == 1 ? "connected " : "connected Bea";
    ASSERT_TRUE(peertest::pumpUntil([&] { return peer.has("connected ") && contains(events, connected); }));
    // The log is captured only from here, so only lines written by stopMatch and the late send are
    // checked.
    testsupport::LogCapture log;
    manager->stopMatch();
    manager->sendDataToAllPlayers(peertest::bytes("late"));
    ASSERT_TRUE(peertest::pumpUntil([&] { return peer.has("disconnected"); }));
    // Gives a frame sent after stopMatch a short window to arrive before its absence is asserted.
    peertest::pumpFor(0.05);
    EXPECT_FALSE(peer.has("received late"));
    // The end we asked for is no loss: no alert, and the delegate hears nothing more.
    EXPECT_EQ(events.back(), connected);
    // stopMatch keeps the model and the delegate; it only ends the link.
    EXPECT_EQ(manager->matchModel(), model);
    EXPECT_EQ(manager->delegate(), &delegate);
    // Over the game network the send is still logged.
    EXPECT_EQ(log.contains("sendDataToAllPlayers = <6c617465>"), model == 2);
    EXPECT_EQ(log.contains("GameKitHelper ERROR: the message was not sent"), model == 2);
  }
}

TEST_F(GameMatchManagerTest, WithoutAPeerSettingThePickersAreCancelledAndNothingListens) {
  ScopedEnv noPeer("QUORVIN_PEER", nullptr);
  // Run once signed out and once signed in, so the result does not depend on sign-in.
  for (const char* alias : {static_cast<const char*>(nullptr), "Ana"}) {
    signIn(alias);
    for (int model : {1, 2}) {
      SCOPED_TRACE(model);
      events.clear();
      // Counted before the request, so an unchanged count shows that no listening socket was
      // opened.
      int sockets = peertest::openSocketCount();
      int pickerCancels = 0;
      platform::NotificationCenter::defaultCenter().addObserver(
          this, BluetoothConnect::kCancelConnectNotification, [&](const platform::Notification&) { ++pickerCancels; });
      manager->requestMatch(&delegate, model, "");
      ASSERT_TRUE(peertest::pumpUntil([&] { return !events.empty(); }));
      platform::NotificationCenter::defaultCenter().removeObserver(this);
      EXPECT_EQ(events, (Events{"cancelled"}));
      // Only the Bluetooth picker posts the cancel notification; the game-network picker reports
      // its cancellation only through the delegate.
      EXPECT_EQ(pickerCancels, model == 1 ? 1 : 0);
      EXPECT_EQ(peertest::openSocketCount(), sockets);
    }
  }
}

TEST_F(GameMatchManagerTest, TheAliasSettingSignsThePlayerIn) {
  struct Case {
    const char* alias;
    bool signedIn;
    const char* name;
  };
  // An empty alias is treated like an unset one, while a non-ASCII alias is kept byte for byte as
  // the player name.
  const Case cases[] = {{"Ana", true, "Ana"}, {nullptr, false, ""}, {"", false, ""}, {"Żaneta ✓", true, "Żaneta ✓"}};
  ScopedEnv noPeer("QUORVIN_PEER", nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::GameNetwork::shared().reset();
    // Without the helper delegate the sign-in chain would not reach the friend-list step that is
    // logged below.
    manager->setGameKitHelperDelegate();
    testsupport::LogCapture log;
    signIn(c.alias);
    EXPECT_EQ(GameKitFacade::instance()->isAuthenticated(), c.signedIn);
    EXPECT_EQ(GameKitFacade::instance()->playerName(), c.name);
    // Signed in, the chain asks for friends; with none it stops there.
    EXPECT_EQ(log.contains("LocalPlayer isAuthenticated changed to: YES"), c.signedIn);
    EXPECT_EQ(log.contains("onFriendListReceived: ()"), c.signedIn);
    // With no friends, no per-player information is requested.
    EXPECT_FALSE(log.contains("onPlayerInfoReceived"));
  }
}

TEST_F(GameMatchManagerTest, DelegatesThatGoAwayAreCleared) {
  {
    RecordingDelegate shortLived(events);
    manager->requestMatch(&shortLived, 1, "");
    // Registers the manager itself as the data arriver, so Bluetooth events reach it directly.
    BluetoothConnect::instance()->setDataArriver(manager);
  }
  // Destroying the delegate cleared the manager's pointer, so the later callbacks cannot reach it.
  EXPECT_EQ(manager->delegate(), nullptr);
  manager->onConnected();
  // Model 1 is still set, so the disconnect shows the Bluetooth alert even though no delegate
  // hears it.
  manager->onDisconnected();
  {
    struct Arriver : DataArriver {
      void onDataArrive(const std::vector<uint8_t>&) override {}
      void onConnected() override {}
      void onDisconnected() override {}
      void onCancelConnect() override {}
    } arriver;
    // The local arriver is destroyed at the end of this block, and BluetoothConnect is then
    // checked to have dropped it.
    BluetoothConnect::instance()->setDataArriver(&arriver);
  }
  EXPECT_EQ(BluetoothConnect::instance()->dataArriver(), nullptr);
  {
    GameKitEventLog helperDelegate;
    GameKitHelper::sharedGameKitHelper()->setDelegate(&helperDelegate);
  }
  EXPECT_EQ(GameKitHelper::sharedGameKitHelper()->delegate(), nullptr);
  {
    GameKitEventLog facadeDelegate;
    GameKitFacade::instance()->setDelegate(&facadeDelegate);
  }
  EXPECT_EQ(GameKitFacade::instance()->delegate(), nullptr);
  // Events after the delegates went reach nobody, without harm.
  peertest::pumpFor(0.05);
  // The alert from onDisconnected is the only entry; onConnected added nothing, and no callback
  // reached a destroyed delegate.
  EXPECT_EQ(events, (Events{"alert Bluetooth disconnected! [OK]"}));
}
