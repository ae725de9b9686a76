#pragma once
// GameVersionsController: whether the update notice is due. The running
// version ("CFBundleVersion") is recorded under "GAME_NEW_VERSION" on the first
// run; the configuration server reports the newest version; the notice is due
// while the reported version is neither the running one nor the one recorded,
// and recording the reported version (the user dismissed the notice) ends it
// for that version. Versions are compared as whole strings, so an empty or an
// older reported version counts as different too.

#include <optional>
#include <string>

#include "CCNode.h"

class GameVersionsController : public CCNode {
 public:
  OBJECT_DECLARE_CLASS(GameVersionsController)

  static constexpr const char* kVersionKey = "GAME_NEW_VERSION";

  // The shared instance, made on the first call and kept for the process.
  static GameVersionsController* insert();
  // Ends the shared instance, so that the next one reads the user defaults
  // again (tests; a restart).
  static void purgeSharedController();
  // Makes every configuration reply's latest version reach the shared
  // instance (setNewVersions), through the configuration client's shared
  // manager as it is now.
  static void followConfigurationReplies();

  // Seeds "GAME_NEW_VERSION" with the running version when absent, then reads it.
  bool init() override;

  // The version the configuration server reported, replacing an earlier one.
  void setNewVersions(const std::string& version) { gameNewVersions_ = version; }
  bool isVersionsCmp() const;
  // Records the reported version as dismissed; nothing before a report.
  void UpdateVersions();

  const std::string& gameVersions() const { return gameVersions_; }
  const std::optional<std::string>& gameNewVersions() const { return gameNewVersions_; }

 protected:
  ~GameVersionsController() override = default;

 private:
  std::string gameVersions_;
  std::optional<std::string> gameNewVersions_;
};
