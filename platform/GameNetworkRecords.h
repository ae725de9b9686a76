#pragma once
// What the game network's stand-in keeps for its players: each player's
// achievements and each leaderboard's best score per player, in one property
// list, "<home folder>/GameNetwork.plist":
//   {"achievements": {alias: {identifier: {"percentComplete": real,
//                                          "lastReportedDate": date}}},
//    "scores": {category: {alias: {"value": integer, "date": date}}}}
// Every change is read, applied and written back at once (atomically), so two
// reports never lose each other. A damaged file is moved aside and the records
// start again empty; while it cannot be moved, nothing new is kept (a change
// fails) rather than written over it. A stored percentage that is not a number
// from 0 to 100 is logged and read as 0. Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Value.h"

namespace platform {

struct GameScore {
  std::string playerID;
  std::string category;
  int64_t value = 0;
  int rank = 0;  // 1 for the best score of the query's result, 0 before a query ranks it
  Value::Date date;
};

struct ScoreQuery {
  enum class PlayerScope { Global, FriendsOnly };
  enum class TimeScope { Today, Week, AllTime };
  // Only these players when not empty; otherwise every player in the scope.
  std::vector<std::string> playerIDs;
  PlayerScope playerScope = PlayerScope::Global;
  TimeScope timeScope = TimeScope::AllTime;
  // Empty: every leaderboard.
  std::string category;
  // The ranks wanted: from `location` (1 is the best), `length` of them.
  int location = 1;
  int length = 25;
};

struct AchievementRecord {
  std::string identifier;
  double percentComplete = 0;
  Value::Date lastReportedDate;
};

class GameNetworkRecords {
 public:
  // The file is read at most this large; anything larger is treated as damaged.
  static constexpr size_t kMaxFileBytes = 4u << 20;

  explicit GameNetworkRecords(std::string path) : path_(std::move(path)) {}
  // <home folder>/GameNetwork.plist
  static std::string defaultPath();

  std::vector<AchievementRecord> achievements(const std::string& player) const;
  // Keeps the higher of the stored and the reported percentage. False when the
  // records could not be written.
  bool reportAchievement(const std::string& player, const AchievementRecord& achievement);
  bool resetAchievements(const std::string& player);
  // Keeps a player's best score per leaderboard.
  bool reportScore(const GameScore& score);
  // The scores the query asks for, best first, ranked from 1 over everything
  // that matched before the range was cut; `now` places today and this week.
  std::vector<GameScore> scores(const ScoreQuery& query, Value::Date now) const;

 private:
  // The records, empty when there is no file; nullopt when the file is damaged
  // and could not be moved aside.
  std::optional<Value> read() const;
  bool write(const Value& records) const;

  std::string path_;
};

}  // namespace platform
