/*
 * Answers version lookups by reading the plist from the app package on every call and finding one
 * integer in its dictionary. The current game's version is stored under the key
 * currentGameRemoteConnectionKey builds, and a game type's under one of ten fixed names. A missing
 * or malformed file gives an empty dictionary, so the lookups fall to their not-found values.
 */
#include "RemoteConnectionVersion.h"

#include <algorithm>
#include <array>
#include <limits>

#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/Value.h"

namespace {

constexpr const char* kFileName = "RemoteConnectionVersion";

// The list is ordered by game type: type n uses entry n - 1, so type 7 finds "Ludo".
constexpr std::array<const char*, 10> kGameKeys = {"Backgammon", "Chess", "Checkers", "ConnectFour", "Dots",
                                                   "Reversi",    "Ludo",  "Mancala",  "TicTacToe",   "Gomoku"};

// The file's dictionary; empty, with a log line, when it is missing or is not
// a dictionary. Logs the file's path when `logPath`.
platform::Value::Dictionary loadVersions(bool logPath) {
  std::string path = platform::Bundle::mainBundle().pathForResource(kFileName, "plist");
  if (path.empty()) {
    platform::logLine("RemoteConnectionVersion.plist is missing from the app package");
    return {};
  }
  if (logPath) platform::logLine(path);
  std::optional<platform::Value> list = platform::Value::fromFile(path);
  if (!list || !list->isDictionary()) {
    platform::logLine("RemoteConnectionVersion.plist is not a dictionary: " + path);
    return {};
  }
  return list->asDictionary();
}

// An entry's integer value, held within the 32-bit range.
int32_t versionOf(const platform::Value& entry) {
  int64_t value = entry.integerValue();
  // For example, a stored 5000000000 comes back as 2147483647.
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

std::string currentGameRemoteConnectionKey() {
  const std::string executable = platform::Bundle::mainBundle().executableName();
  platform::Value selected = platform::UserDefaults::standardUserDefaults().objectForKey(executable + "Name");
  std::string key = selected.isNull() ? executable : selected.stringValue();
  // Only one trailing "HD" is removed: "LudoHD" gives "Ludo", and "HDHD" gives "HD".
  if (key.size() >= 2 && key.compare(key.size() - 2, 2, "HD") == 0) key.resize(key.size() - 2);
  return key;
}

int32_t currentGameRemoteConnectionVersion() {
  platform::Value::Dictionary versions = loadVersions(true);
  auto entry = versions.find(currentGameRemoteConnectionKey());
  return entry == versions.end() ? -1 : versionOf(entry->second);
}

int32_t remoteConnectionVersionForGameType(int gameType) {
  // The range is checked before the file is read, so an unknown type costs no file access.
  if (gameType < 1 || gameType > static_cast<int>(kGameKeys.size())) return -1;
  platform::Value::Dictionary versions = loadVersions(false);
  auto entry = versions.find(kGameKeys[gameType - 1]);
  return entry == versions.end() ? 0 : versionOf(entry->second);
}
