/*
 * Implements the shared game-network helper. Each public request checks that the network is
 * available and forwards to platform::GameNetwork. The network's callbacks then find the helper
 * again through the file-level sharedHelper pointer, record lastError and hand the result to
 * whatever delegate is set at that moment. Achievement reports that fail go into
 * cachedAchievements_; that map is written to an archive file on every change and sent again after
 * sign-in. The helper owns the current match and passes its connection and data events on to the
 * delegate.
 */
#include "GameKitHelper.h"

#include "platform/Assert.h"
#include "platform/GameNetwork.h"
#include "platform/KeyedObjectArchiver.h"
#include "platform/KeyedObjectUnarchiver.h"
#include "platform/LocalNotifications.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/TaskQueue.h"

OBJECT_DEFINE_CLASS(GameKitHelper, platform::Object)

namespace {
// Set by the constructor and cleared by the destructor. Callbacks read it instead of capturing
// this, so a result that arrives after the helper is gone is dropped.
GameKitHelper* sharedHelper = nullptr;
platform::GameNetwork& network() { return platform::GameNetwork::shared(); }

// Hands a result that arrived later to whoever is the delegate by then.
void tellDelegate(const std::function<void(GameKitHelperProtocol&)>& call) {
  // Both checks are needed: the helper may be gone, and the delegate slot may have been nulled by
  // a destroyed delegate through the watch mechanism.
  if (sharedHelper && sharedHelper->delegate()) call(*sharedHelper->delegate());
}
}  // namespace

GameKitHelper* GameKitHelper::sharedGameKitHelper() {
  // Function-local static: made on the first call and released at exit, where the destructor saves
  // the achievement cache.
  static platform::Ptr<GameKitHelper> helper = platform::makeObject<GameKitHelper>();
  return helper.get();
}

GameKitHelper::GameKitHelper() {
  // Constructing a helper directly while the shared one lives trips this assertion.
  PLATFORM_ASSERT(sharedHelper == nullptr, "Attempted to allocate a second instance of the singleton: GameKitHelper");
  sharedHelper = this;
  // Registers delegate_ so that a delegate being destroyed nulls it. The destructor unwatches it
  // before the member itself goes.
  GameKitHelperProtocol::watch(&delegate_);
  available_ = network().isAvailable();
  platform::logLine(platform::format("GameCenter available = %s", available_ ? "YES" : "NO"));
  // The observer is added only when the network is available, but the destructor removes it
  // unconditionally.
  if (available_)
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::GameNetwork::kAuthenticationDidChangeNotification,
        [this](const platform::Notification&) { onLocalPlayerAuthenticationChanged(); });
  // Loaded whatever the availability, because the destructor always saves. Saving a cache that was
  // never loaded would write an empty archive over the file.
  loadCachedAchievements();
}

GameKitHelper::~GameKitHelper() {
  platform::logLine(platform::format("dealloc %s", description().c_str()));
  saveCachedAchievements();
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  disconnectCurrentMatch();
  GameKitHelperProtocol::unwatch(&delegate_);
  sharedHelper = nullptr;
}

void GameKitHelper::setDelegate(GameKitHelperProtocol* delegate) {
  delegate_ = delegate;
  // delegateObject_ holds a reference only when the delegate is also a platform::Object. Passing
  // null releases the previous one.
  delegateObject_ = dynamic_cast<platform::Object*>(delegate);
}

void GameKitHelper::onLocalPlayerAuthenticationChanged() {
  if (delegate_) delegate_->onLocalPlayerAuthenticationChanged();
}

std::string GameKitHelper::cachedAchievementsFile() {
  return platform::Paths::homeDirectory() + "/CachedAchievements.archive";
}

void GameKitHelper::authenticateLocalPlayer() {
  // Nothing is requested when the player is already signed in, so the follow-up steps below run
  // only after a fresh sign-in.
  if (!available_ || network().isAuthenticated()) return;
  network().authenticate([](bool signedIn) {
    if (!sharedHelper) return;
    // An empty string clears lastError after a successful sign-in.
    sharedHelper->setLastError(signedIn ? "" : "the local player could not sign in");
    if (!signedIn) return;
    // The invitation handler is installed only after a successful sign-in. The cached reports go
    // out before the achievements are reloaded.
    network().setInvitationHandler([](platform::Ptr<platform::GameMatch> match) {
      if (sharedHelper) sharedHelper->invitationArrived(match.get());
    });
    sharedHelper->reportCachedAchievements();
    sharedHelper->loadAchievements();
  });
}

void GameKitHelper::invitationArrived(platform::GameMatch* match) {
  // Holds the match across disconnectCurrentMatch in case it is the current match, which that call
  // would otherwise release.
  platform::Ptr<platform::GameMatch> keep(match);
  disconnectCurrentMatch();
  network().stopMatchmaking();
  if (delegate_) delegate_->onInviteMatch();
  // The match reaches the delegate later through a posted task, after onInviteMatch.
  showMatchmakerWithInvite(match);
}

void GameKitHelper::getLocalPlayerFriends() {
  if (!available_ || !network().isAuthenticated()) return;
  network().loadFriends([](std::vector<std::string> friends) {
    // friends is captured by reference; this is sound because tellDelegate calls the delegate
    // synchronously.
    tellDelegate([&](GameKitHelperProtocol& d) { d.onFriendListReceived(friends); });
  });
}

void GameKitHelper::getPlayerInfo(const std::vector<std::string>& playerIDs) {
  // The answer is posted to the main queue, so the delegate hears back only after this method
  // returns.
  if (!available_ || playerIDs.empty()) return;
  // Every player the stand-in knows is named by its alias.
  platform::mainQueue().post(
      [playerIDs] { tellDelegate([&](GameKitHelperProtocol& d) { d.onPlayerInfoReceived(playerIDs); }); });
}

void GameKitHelper::submitScore(int64_t score, const std::string& category) {
  if (!available_) return;
  network().reportScore(score, category, [](const std::string& error) {
    if (!sharedHelper) return;
    sharedHelper->setLastError(error);
    // Success is judged only by an empty error string.
    tellDelegate([&](GameKitHelperProtocol& d) { d.onScoresSubmitted(error.empty()); });
  });
}

void GameKitHelper::retrieveScoresForPlayers(const std::vector<std::string>& players, const std::string& category,
                                             int location, int length, platform::ScoreQuery::PlayerScope playerScope,
                                             platform::ScoreQuery::TimeScope timeScope) {
  if (!available_) return;
  platform::ScoreQuery query;
  query.playerIDs = players;
  query.playerScope = playerScope;
  query.timeScope = timeScope;
  query.category = category;
  query.location = location;
  query.length = length;
  // The query is moved into the call. The delegate is told even when an error came back.
  network().loadScores(std::move(query), [](std::vector<platform::GameScore> scores, const std::string& error) {
    if (!sharedHelper) return;
    sharedHelper->setLastError(error);
    tellDelegate([&](GameKitHelperProtocol& d) { d.onScoresReceived(scores); });
  });
}

void GameKitHelper::retrieveTopTenAllTimeGlobalScores() {
  // Ranks start at 1: location 1 with length 10 asks for ranks 1 through 10.
  retrieveScoresForPlayers({}, "", 1, 10, platform::ScoreQuery::PlayerScope::Global,
                           platform::ScoreQuery::TimeScope::AllTime);
}

void GameKitHelper::showLeaderboard() {
  if (!available_) return;
  network().presentLeaderboard([] { tellDelegate([](GameKitHelperProtocol& d) { d.onLeaderboardViewDismissed(); }); });
}

void GameKitHelper::showAchievements() {
  if (!available_) return;
  network().presentAchievements(
      [] { tellDelegate([](GameKitHelperProtocol& d) { d.onAchievementsViewDismissed(); }); });
}

platform::GameAchievement* GameKitHelper::getAchievementByID(const std::string& identifier) {
  if (!available_) return nullptr;
  // operator[] inserts an empty pointer for an unknown identifier, and the next line fills it, so
  // the map keeps no null entry.
  platform::Ptr<platform::GameAchievement>& achievement = achievements_[identifier];
  if (!achievement) achievement = platform::GameAchievement::achievementWithIdentifier(identifier);
  return achievement.get();
}

void GameKitHelper::reportAchievementWithID(const std::string& identifier, double percent) {
  if (!available_) return;
  // Not null here, because getAchievementByID returns null only when the network is unavailable,
  // which was checked above.
  platform::Ptr<platform::GameAchievement> achievement(getAchievementByID(identifier));
  // Written as not-less-than so that a NaN percent is rejected too. An equal or lower value, such
  // as 50 after 75, sends nothing.
  if (!(achievement->percentComplete() < percent)) return;
  achievement->setPercentComplete(percent);
  achievement->setLastReportedDate(platform::LocalNotifications::now());
  // The lambda keeps the achievement alive until the network answers.
  network().reportAchievement(achievement, [achievement](const std::string& error) {
    if (!sharedHelper) return;
    sharedHelper->setLastError(error);
    // Only a failed report is cached. This same object is what uncacheAchievement later compares
    // by pointer.
    if (!error.empty()) sharedHelper->cacheAchievement(achievement.get());
    tellDelegate([&](GameKitHelperProtocol& d) { d.onAchievementReported(achievement.get()); });
  });
}

void GameKitHelper::resetAchievements() {
  if (!available_) return;
  // The cache file keeps its old contents until the next change, as the
  // network's own helper does.
  achievements_.clear();
  cachedAchievements_.clear();
  network().resetAchievements([](const std::string& error) {
    if (!sharedHelper) return;
    sharedHelper->setLastError(error);
    tellDelegate([&](GameKitHelperProtocol& d) { d.onResetAchievements(error.empty()); });
  });
}

void GameKitHelper::loadAchievements() {
  if (!available_) return;
  network().loadAchievements(
      [](std::vector<platform::Ptr<platform::GameAchievement>> loaded, const std::string& error) {
        if (!sharedHelper) return;
        sharedHelper->setLastError(error);
        // The loaded list replaces achievements_ outright, even when an error came with it.
        // Entries made locally by getAchievementByID are dropped.
        sharedHelper->achievements_.clear();
        for (auto& achievement : loaded) sharedHelper->achievements_[achievement->identifier()] = achievement;
        tellDelegate([&](GameKitHelperProtocol& d) { d.onAchievementsLoaded(sharedHelper->achievements_); });
      });
}

void GameKitHelper::reportCachedAchievements() {
  if (!available_ || cachedAchievements_.empty()) return;
  // Copied: a report that succeeds leaves the cache while others are sent.
  const auto waiting = cachedAchievements_;
  for (const auto& [identifier, achievement] : waiting) {
    // An init-capture: clang before 16 cannot capture a structured binding by name.
    network().reportAchievement(achievement, [achievement = achievement](const std::string& error) {
      // Only a success removes the entry; a failure leaves it for the next sign-in.
      if (sharedHelper && error.empty()) sharedHelper->uncacheAchievement(achievement.get());
    });
  }
}

void GameKitHelper::cacheAchievement(platform::GameAchievement* achievement) {
  // A later failure for the same identifier replaces the earlier entry and is saved at once.
  cachedAchievements_[achievement->identifier()] = achievement;
  saveCachedAchievements();
}

void GameKitHelper::uncacheAchievement(platform::GameAchievement* achievement) {
  auto cached = cachedAchievements_.find(achievement->identifier());
  // A newer report of the same achievement may have taken its place meanwhile.
  if (cached == cachedAchievements_.end() || cached->second.get() != achievement) return;
  cachedAchievements_.erase(cached);
  saveCachedAchievements();
}

void GameKitHelper::loadCachedAchievements() {
  cachedAchievements_.clear();
  // Cleared first. Only the branch below that cannot move a damaged file sets it.
  keepCacheFile_ = false;
  const std::string path = cachedAchievementsFile();
  if (!platform::fileExists(path)) return;
  auto bytes = platform::readFileBytes(path, kMaxCacheBytes);
  auto entries =
      bytes ? platform::KeyedObjectUnarchiver::unarchiveDictionaryWithData(bytes->data(), bytes->size()) : std::nullopt;
  if (!entries) {
    // Moved aside like the network's damaged records, so that the next save
    // does not write over the reports it may still hold.
    if (auto aside = platform::moveFileAside(path)) {
      platform::logLine("GameKitHelper: the achievement cache cannot be read; moved to " + *aside +
                        " and starting with an empty one");
    } else {
      keepCacheFile_ = true;
      platform::logLine(
          "GameKitHelper: the achievement cache cannot be read nor moved aside; starting with an "
          "empty one and leaving the file as it is");
    }
    return;
  }
  // Entries of another class, or filed under a key other than their own identifier, are left out.
  for (auto& [identifier, object] : *entries) {
    auto* achievement = dynamic_cast<platform::GameAchievement*>(object.get());
    if (achievement && achievement->identifier() == identifier) cachedAchievements_[identifier] = achievement;
  }
}

void GameKitHelper::saveCachedAchievements() const {
  // Once set, every save is skipped for the rest of the helper's life.
  if (keepCacheFile_) return;
  // Converted to the generic object map that the archiver takes.
  std::map<std::string, platform::Ptr<platform::Object>> entries(cachedAchievements_.begin(),
                                                                 cachedAchievements_.end());
  platform::Value::Data archive = platform::KeyedObjectArchiver::archivedDataWithRootDictionary(entries);
  // A failure is only logged; the reports stay in memory.
  if (archive.empty() || !platform::writeFileAtomically(cachedAchievementsFile(), archive.data(), archive.size()))
    platform::logLine("GameKitHelper: cannot write the achievement cache");
}

// The player counts are not used.
void GameKitHelper::showMatchmakerWithRequest(int, int, const std::string& invitationMessage) {
  invitationMessage_ = invitationMessage;
  startMatchmaking(true);
}

void GameKitHelper::findMatchForRequest(int, int) {
  if (!available_) return;
  startMatchmaking(false);
}

// The first callback takes a found match. The second reports a dismissed view and the third a
// failure; both reach the delegate only when a view was asked for. lastError is set on failure
// either way.
void GameKitHelper::startMatchmaking(bool withView) {
  network().startMatchmaking({
      [](platform::Ptr<platform::GameMatch> match) {
        if (sharedHelper) sharedHelper->matchmakerFound(match.get());
      },
      [withView] {
        if (withView) tellDelegate([&](GameKitHelperProtocol& d) { d.onMatchmakingViewDismissed(); });
      },
      [withView] {
        if (!sharedHelper) return;
        sharedHelper->setLastError("the matchmaker found no other game");
        if (withView && sharedHelper->delegate_) sharedHelper->delegate_->onMatchmakingViewError();
      },
  });
}

void GameKitHelper::addPlayersToMatch(int, int) {
  if (!available_ || !currentMatch_) return;
  // The answer is always a failure, posted so that it arrives after this call returns.
  platform::mainQueue().post([] {
    if (!sharedHelper) return;
    sharedHelper->setLastError("no more players can join a two-player match");
    tellDelegate([](GameKitHelperProtocol& d) { d.onPlayersAddedToMatch(false); });
  });
}

void GameKitHelper::cancelMatchmakingRequest() {
  if (!available_) return;
  network().stopMatchmaking();
}

void GameKitHelper::showMatchmakerWithInvite(platform::GameMatch* invite) {
  platform::Ptr<platform::GameMatch> match(invite);
  // The captured Ptr keeps the match alive until the posted task runs.
  platform::mainQueue().post([match] {
    if (sharedHelper) sharedHelper->matchmakerFound(match.get());
  });
}

void GameKitHelper::matchmakerFound(platform::GameMatch* match) {
  // The match becomes current before the delegate hears of it, so currentMatch() already returns
  // it inside onMatchFound.
  setCurrentMatch(match);
  if (delegate_) delegate_->onMatchFound(match);
}

void GameKitHelper::queryMatchmakingActivity() {
  if (!available_) return;
  network().queryActivity(
      [](int activity) { tellDelegate([&](GameKitHelperProtocol& d) { d.onReceivedMatchmakingActivity(activity); }); });
}

void GameKitHelper::disconnectCurrentMatch() {
  if (!currentMatch_) return;
  // The match's callbacks are cleared before disconnecting, so the disconnect cannot call back
  // into a helper that is dropping it.
  currentMatch_->setDelegate({});
  currentMatch_->disconnect();
  currentMatch_.reset();
}

void GameKitHelper::setCurrentMatch(platform::GameMatch* match) {
  // Setting the same match again keeps its callbacks and does not disconnect it.
  if (match == currentMatch_.get()) return;
  // Held before the old match is disconnected, in case releasing the old one would release this
  // one too.
  platform::Ptr<platform::GameMatch> keep(match);
  disconnectCurrentMatch();
  currentMatch_ = keep;
  if (!match) return;
  match->setDelegate({
      [this](const std::string& playerID, int state) {
        if (state == platform::GameMatch::kPlayerStateConnected) {
          if (delegate_) delegate_->onPlayerConnected(playerID);
        } else if (state == platform::GameMatch::kPlayerStateDisconnected) {
          if (delegate_) delegate_->onPlayerDisconnected(playerID);
        }
        // onStartMatch fires at most once per matchStarted_ being false: on the first state change
        // after which the match expects no more players.
        if (!matchStarted_ && currentMatch_ && currentMatch_->expectedPlayerCount() == 0) {
          matchStarted_ = true;
          if (delegate_) delegate_->onStartMatch();
        }
      },
      [this](const std::vector<uint8_t>& data, const std::string& playerID) {
        if (delegate_) delegate_->onReceivedData(data, playerID);
      },
  });
}

bool GameKitHelper::sendDataToAllPlayers(const std::vector<uint8_t>& data) {
  if (!available_) return false;
  bool sent = currentMatch_ && currentMatch_->sendDataToAllPlayers(data);
  // The match's own send decides what fails, so one message covers both causes.
  setLastError(sent ? "" : "the message was not sent: no match, or more than 4 KiB");
  return sent;
}

void GameKitHelper::setLastError(const std::string& error) {
  lastError_ = error;
  if (!error.empty()) platform::logLine("GameKitHelper ERROR: " + error);
}
