/*
 * Keeps one controller for the whole process that holds two version strings: the recorded one,
 * read from the user defaults, and the latest one the configuration client reported. init seeds
 * the record from the bundle, and followConfigurationReplies sends each reply into setNewVersions.
 * isVersionsCmp compares the two, and UpdateVersions makes the reported one the recorded one.
 */
#include "GameVersionsController.h"

#include "AdMenuManager.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"

OBJECT_DEFINE_CLASS(GameVersionsController, CCNode)

namespace {

platform::Ptr<GameVersionsController>& sharedController() {
  static platform::Ptr<GameVersionsController> shared;
  return shared;
}

}  // namespace

GameVersionsController* GameVersionsController::insert() {
  platform::Ptr<GameVersionsController>& shared = sharedController();
  // Built only when empty, so after purgeSharedController the next call runs init again and
  // re-reads the user defaults.
  if (!shared) shared = create<GameVersionsController>();
  return shared.get();
}

void GameVersionsController::purgeSharedController() { sharedController() = nullptr; }

void GameVersionsController::followConfigurationReplies() {
  // The hook looks up the shared instance when each reply arrives rather than capturing one, so a
  // reply after a purge reaches a fresh instance.
  AdMenuManager::insert()->setLatestVersionHook(
      [](const std::string& version) { GameVersionsController::insert()->setNewVersions(version); });
}

bool GameVersionsController::init() {
  if (!CCNode::init()) return false;
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  if (defaults.objectForKey(kVersionKey).isNull()) {
    defaults.setString(platform::Bundle::mainBundle().version(), kVersionKey);
  }
  gameVersions_ = defaults.stringForKey(kVersionKey);
  return true;
}

bool GameVersionsController::isVersionsCmp() const {
  // Example: running "2.0", recorded "2.0", reported "2.1" gives true; after UpdateVersions the
  // recorded value is "2.1" and this gives false.
  if (!gameNewVersions_) return false;
  if (*gameNewVersions_ == platform::Bundle::mainBundle().version()) return false;
  return *gameNewVersions_ != gameVersions_;
}

void GameVersionsController::UpdateVersions() {
  if (!gameNewVersions_) return;
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setString(*gameNewVersions_, kVersionKey);
  // Reads the value back from the defaults instead of keeping the copy in hand, so the field
  // always mirrors what is stored.
  gameVersions_ = defaults.stringForKey(kVersionKey);
}
