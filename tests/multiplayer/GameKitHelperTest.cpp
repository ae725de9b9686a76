// The game-network helper's achievements, scores and views over the stand-in
// network: reports that fail wait in "CachedAchievements.archive" and go out
// at the next sign-in, also after the game was started again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "GameKitEventLog.h"
#include "GameKitHelper.h"
#include "PeerTestSupport.h"
#include "platform/GameMatch.h"
#include "platform/GameNetwork.h"
#include "platform/KeyedObjectUnarchiver.h"
#include "platform/Paths.h"
#include "platform/PeerConnection.h"
#include "platform/UIAlertView.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

using testsupport::ScopedEnv;

namespace {

using Events = std::vector<std::string>;

// The helper's results this test cares about, in order.
struct Recorder : GameKitEventLog {
  Events events;
  void onAchievementReported(platform::GameAchievement* a) override {
    events.push_back("reported " + a->identifier() + " " + std::to_string(int(a->percentComplete())));
  }
  void onAchievementsLoaded(const std::map<std::string, platform::Ptr<platform::GameAchievement>>& all) override {
    std::string text = "loaded";
    for (const auto& [id, a] : all) text += " " + id + "=" + std::to_string(int(a->percentComplete()));
    events.push_back(text);
  }
  void onScoresSubmitted(bool ok) override { events.push_back(std::string("submitted ") + (ok ? "YES" : "NO")); }
  void onScoresReceived(const std::vector<platform::GameScore>& scores) override {
    std::string text = "scores";
    for (const auto& s : scores)
      text += " " + std::to_string(s.rank) + ":" + s.playerID + "=" + std::to_string(s.value);
    events.push_back(text);
  }
  void onResetAchievements(bool ok) override { events.push_back(std::string("reset ") + (ok ? "YES" : "NO")); }
  void onLeaderboardViewDismissed() override { events.push_back("leaderboard closed"); }
  void onAchievementsViewDismissed() override { events.push_back("achievements closed"); }
  void onPlayersAddedToMatch(bool ok) override { events.push_back(std::string("added ") + (ok ? "YES" : "NO")); }
};

void settle() {
  peertest::pumpUntil([] { return platform::mainQueue().pending() == 0; });
}

// The identifiers in the cache file, or "unreadable".
std::vector<std::string> cacheFileEntries() {
  auto bytes = platform::readFileBytes(GameKitHelper::cachedAchievementsFile());
  if (!bytes) return {"unreadable"};
  auto entries = platform::KeyedObjectUnarchiver::unarchiveDictionaryWithData(bytes->data(), bytes->size());
  if (!entries) return {"unreadable"};
  std::vector<std::string> ids;
  for (const auto& entry : *entries) ids.push_back(entry.first);
  return ids;
}

class GameKitHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Paths::overrideRoot(home.path());
    platform::GameNetwork::shared().reset();
    helper->setDelegate(&recorder);
    // Start every test with nothing cached or known.
    helper->resetAchievements();
    settle();
    recorder.events.clear();
  }
  void TearDown() override {
    helper->setDelegate(nullptr);
    platform::GameNetwork::shared().reset();
    platform::UIAlertView::removeAllAlerts();
    settle();
    platform::Paths::overrideRoot("");
  }
  void signIn(const char* alias) {
    ScopedEnv env("QUORVIN_ALIAS", alias);
    helper->authenticateLocalPlayer();
    settle();
  }

  testsupport::TempDir home;
  GameKitHelper* helper = GameKitHelper::sharedGameKitHelper();
  Recorder recorder;
};

}  // namespace

TEST_F(GameKitHelperTest, AFailedReportIsCachedAndSentAtSignInBeforeTheAchievementsLoad) {
  // Signed out: the report fails, is told anyway, and waits in the file.
  helper->reportAchievementWithID("first.win", 40);
  settle();
  EXPECT_EQ(recorder.events, (Events{"reported first.win 40"}));
  EXPECT_FALSE(helper->lastError().empty());
  EXPECT_EQ(cacheFileEntries(), (Events{"first.win"}));
  // Not higher than what is known: nothing is sent.
  helper->reportAchievementWithID("first.win", 30);
  settle();
  EXPECT_EQ(recorder.events.size(), 1u);

  recorder.events.clear();
  signIn("Ana");
  // The cached report reached the network before the achievements were
  // loaded, so the load already holds it; the cache is empty again.
  EXPECT_TRUE(std::count(recorder.events.begin(), recorder.events.end(), "loaded first.win=40"))
      << ::testing::PrintToString(recorder.events);
  EXPECT_TRUE(helper->cachedAchievements().empty());
  EXPECT_EQ(cacheFileEntries(), Events{});

  // Signed in but unreachable: cached again; reachable and reported: sent.
  platform::GameNetwork::shared().setReachableForTesting(false);
  helper->reportAchievementWithID("six.sixes", 100);
  settle();
  EXPECT_EQ(cacheFileEntries(), (Events{"six.sixes"}));
  platform::GameNetwork::shared().setReachableForTesting(true);
  helper->reportAchievementWithID("first.win", 100);
  settle();
  EXPECT_EQ(cacheFileEntries(), (Events{"six.sixes"}));
  EXPECT_TRUE(helper->lastError().empty());
}

// The cache outlives the process: a report that failed in one run is read
// back by the next run's helper and goes out when that run signs in. The
// second run is a fresh process: a death-test child, which runs this test's
// body again and, finding the first run's home in its environment, goes
// straight to the second run.
TEST(GameKitHelperRestartTest, TheCacheOutlivesARestart) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  static const char* kHomeVariable = "GAMEKIT_RESTART_HOME";
  auto secondRun = [] {
    GameKitHelper* fresh = GameKitHelper::sharedGameKitHelper();
    if (fresh->cachedAchievements().count("first.win") != 1) ::_exit(2);
    if (fresh->cachedAchievements().at("first.win")->percentComplete() != 40) ::_exit(3);
    ScopedEnv env("QUORVIN_ALIAS", "Ana");
    fresh->authenticateLocalPlayer();
    settle();
    if (!fresh->cachedAchievements().empty() || !cacheFileEntries().empty()) ::_exit(4);
    if (fresh->achievements().count("first.win") != 1) ::_exit(5);
    ::_exit(0);
  };

  std::optional<testsupport::TempDir> home;
  std::optional<ScopedEnv> passHome;
  GameKitHelper* helper = nullptr;
  if (const char* inherited = std::getenv(kHomeVariable)) {
    platform::Paths::overrideRoot(inherited);  // the child, before its helper is made
  } else {
    home.emplace();
    platform::Paths::overrideRoot(home->path());
    platform::GameNetwork::shared().reset();
    helper = GameKitHelper::sharedGameKitHelper();
    helper->resetAchievements();
    helper->reportAchievementWithID("first.win", 40);  // signed out: fails
    settle();
    ASSERT_EQ(cacheFileEntries(), (Events{"first.win"}));
    passHome.emplace(kHomeVariable, home->path().c_str());
  }
  EXPECT_EXIT(secondRun(), ::testing::ExitedWithCode(0), "");
  helper->resetAchievements();
  settle();
  platform::Paths::overrideRoot("");
}

// A cache file that cannot be read is moved aside, as the network's damaged
// records are, before a change writes a new cache: its bytes survive beside
// the new file. One that cannot be moved is left as it is and not written
// over. The helper reads its cache once, when it is made, so each case makes
// it in a fresh process: a death-test child, which runs this body again and,
// finding its home in the environment, goes straight to its part.
TEST(GameKitHelperRestartTest, ADamagedCacheIsMovedAsideBeforeANewOneIsWritten) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  static const char* kHomeVariable = "GAMEKIT_DAMAGED_CACHE_HOME";
  static const char* kMoveFailsVariable = "GAMEKIT_DAMAGED_CACHE_MOVE_FAILS";
  auto freshRun = [] {
    platform::Paths::overrideRoot(std::getenv(kHomeVariable));
    if (std::getenv(kMoveFailsVariable)) platform::failNextMoveAsideForTesting(EACCES);
    GameKitHelper* fresh = GameKitHelper::sharedGameKitHelper();
    fresh->reportAchievementWithID("first.win", 40);  // signed out: fails and is cached
    settle();
    ::_exit(fresh->cachedAchievements().count("first.win") == 1 ? 0 : 2);
  };
  if (std::getenv(kHomeVariable)) freshRun();  // the child
  const std::string damaged = "bplist00 not an archive";
  for (bool moveFails : {false, true}) {
    SCOPED_TRACE(moveFails ? "cannot be moved aside" : "moved aside");
    testsupport::TempDir home;
    platform::Paths::overrideRoot(home.path());
    const std::string cache = GameKitHelper::cachedAchievementsFile();
    ASSERT_TRUE(platform::writeFileAtomically(cache, damaged.data(), damaged.size()));
    {
      ScopedEnv passHome(kHomeVariable, home.path().c_str());
      ScopedEnv passMoveFails(kMoveFailsVariable, moveFails ? "1" : nullptr);
      EXPECT_EXIT(freshRun(), ::testing::ExitedWithCode(0), "");
    }
    auto kept = platform::readFileBytes(moveFails ? cache : cache + ".corrupt");
    ASSERT_TRUE(kept);
    EXPECT_EQ(std::string(kept->begin(), kept->end()), damaged);
    if (!moveFails) {
      EXPECT_EQ(cacheFileEntries(), (Events{"first.win"}));
    }
    platform::Paths::overrideRoot("");
  }
}

TEST_F(GameKitHelperTest, ScoresGoToTheLeaderboardAndComeBackRanked) {
  helper->submitScore(10, "Playtime");
  settle();
  EXPECT_EQ(recorder.events, (Events{"submitted NO"}));  // signed out
  signIn("Bea");
  recorder.events.clear();
  helper->submitScore(300, "Playtime");
  helper->submitScore(20, "Wins");
  helper->retrieveTopTenAllTimeGlobalScores();
  helper->retrieveScoresForPlayers({}, "Wins", 1, 5, platform::ScoreQuery::PlayerScope::FriendsOnly,
                                   platform::ScoreQuery::TimeScope::Today);
  settle();
  EXPECT_EQ(recorder.events,
            (Events{"submitted YES", "submitted YES", "scores 1:Bea=300 2:Bea=20", "scores 1:Bea=20"}));
}

TEST_F(GameKitHelperTest, TheViewsShowTheRecordsAndTellWhenTheyAreClosed) {
  signIn("Ana");
  helper->reportAchievementWithID("first.win", 100);
  settle();
  recorder.events.clear();
  helper->showAchievements();
  ASSERT_EQ(platform::UIAlertView::visibleAlerts().size(), 1u);
  const auto shown = platform::UIAlertView::visibleAlerts().back();
  EXPECT_EQ(shown->title(), "Achievements");
  EXPECT_NE(shown->message().value_or("").find("first.win 100%"), std::string::npos);
  // Showing the leaderboard closes the achievements first, as one modal view
  // replaces another.
  helper->showLeaderboard();
  EXPECT_EQ(platform::UIAlertView::visibleAlerts().back()->title(), "Leaderboard");
  platform::GameNetwork::shared().closePresentedView();
  EXPECT_EQ(recorder.events, (Events{"achievements closed", "leaderboard closed"}));
  EXPECT_EQ(platform::GameNetwork::shared().presentedViews(), (Events{"achievements", "leaderboard"}));
  EXPECT_TRUE(platform::UIAlertView::visibleAlerts().empty());
}

// The network's records hold NaN for an achievement (a damaged file that
// still reads): it loads as 0, and the next report raises it on the network.
TEST_F(GameKitHelperTest, ANaNPercentageOnTheNetworkIsRaisedByTheNextReport) {
  const platform::Value nan(std::nan(""));
  const platform::Value records(platform::Value::Dictionary{
      {"achievements", platform::Value::Dictionary{
                           {"Ana", platform::Value::Dictionary{
                                       {"first.win", platform::Value::Dictionary{{"percentComplete", nan}}}}}}}});
  ASSERT_TRUE(records.writeToFile(platform::GameNetworkRecords::defaultPath(), platform::Value::Format::Binary));
  signIn("Ana");
  EXPECT_EQ(recorder.events, (Events{"loaded first.win=0"}));
  helper->reportAchievementWithID("first.win", 40);
  settle();
  EXPECT_TRUE(helper->lastError().empty());
  helper->showAchievements();
  ASSERT_FALSE(platform::UIAlertView::visibleAlerts().empty());
  EXPECT_NE(platform::UIAlertView::visibleAlerts().back()->message().value_or("").find("first.win 40%"),
            std::string::npos);
  platform::GameNetwork::shared().closePresentedView();
}

TEST_F(GameKitHelperTest, ResetForgetsEverythingAndAMatchTakesNoMorePlayers) {
  signIn("Ana");
  helper->reportAchievementWithID("first.win", 50);
  settle();
  ASSERT_EQ(helper->achievements().size(), 1u);
  recorder.events.clear();
  helper->resetAchievements();
  helper->addPlayersToMatch(2, 4);  // no current match: nothing happens
  settle();
  EXPECT_EQ(recorder.events, (Events{"reset YES"}));
  EXPECT_TRUE(helper->achievements().empty());
  EXPECT_EQ(helper->getAchievementByID("first.win")->percentComplete(), 0);
}

// A delegate that stops the match when it hears the peer leave (every screen
// does) replaces the handler that is telling it; the handler must outlive its
// own call. The handler's captured name is long enough to live on the heap,
// so a handler destroyed too early is a use after free.
TEST(GameMatchTest, ADelegateMayLetTheMatchGoWhileItHearsThePeerLeave) {
  const uint16_t port = peertest::freeLoopbackPort();
  peertest::Recorder listenerEvents;
  auto listener =
      platform::PeerConnection::open({platform::PeerAddress::Role::Listen, port},
                                     platform::PeerConnection::kGameNetworkService, "Ana", listenerEvents.handlers());
  peertest::Recorder otherEvents;
  auto other =
      platform::PeerConnection::open({platform::PeerAddress::Role::Connect, port},
                                     platform::PeerConnection::kGameNetworkService, "Bea", otherEvents.handlers());
  ASSERT_TRUE(peertest::pumpUntil([&] { return listener->isConnected(); }));
  platform::Ptr<platform::GameMatch> match = platform::GameMatch::matchWithConnection(listener);
  listener.reset();
  Events heard;
  const std::string who = "the player who was in this match a moment ago";
  match->setDelegate({[&heard, &match, who](const std::string& id, int state) {
                        if (state != platform::GameMatch::kPlayerStateDisconnected) return;
                        match->setDelegate({});
                        heard.push_back(who + " " + id + " left");
                      },
                      nullptr});
  other.reset();
  ASSERT_TRUE(peertest::pumpUntil([&] { return !heard.empty(); }));
  EXPECT_EQ(heard, (Events{who + " Bea left"}));
}
