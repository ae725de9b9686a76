#include "GameVersionsController.h"

#include "platform/Bundle.h"
#include "platform/UserDefaults.h"

OBJECT_DEFINE_CLASS(GameVersionsController, CCNode)

GameVersionsController* GameVersionsController::insert() {
  static platform::Ptr<GameVersionsController> shared = create<GameVersionsController>();
  return shared.get();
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
  if (!gameNewVersions_) return false;
  if (*gameNewVersions_ == platform::Bundle::mainBundle().version()) return false;
  return *gameNewVersions_ != gameVersions_;
}

void GameVersionsController::UpdateVersions() {
  if (!gameNewVersions_) return;
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setString(*gameNewVersions_, kVersionKey);
  gameVersions_ = defaults.stringForKey(kVersionKey);
}
