#include "platform/GameNetworkRecords.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/Paths.h"

namespace platform {

namespace {
constexpr double kDaySeconds = 24 * 60 * 60;

bool within(const ScoreQuery& query, Value::Date date, Value::Date now) {
  switch (query.timeScope) {
    case ScoreQuery::TimeScope::Today:
      return now.secondsSince2001 - date.secondsSince2001 < kDaySeconds;
    case ScoreQuery::TimeScope::Week:
      return now.secondsSince2001 - date.secondsSince2001 < 7 * kDaySeconds;
    case ScoreQuery::TimeScope::AllTime:
      break;
  }
  return true;
}
}  // namespace

std::string GameNetworkRecords::defaultPath() { return Paths::homeDirectory() + "/GameNetwork.plist"; }

Value GameNetworkRecords::read() const {
  if (!fileExists(path_)) return Value(Value::Dictionary{});
  auto bytes = readFileBytes(path_, kMaxFileBytes);
  std::optional<Value> records = bytes ? Value::fromPlistData(bytes->data(), bytes->size()) : std::nullopt;
  if (records && records->isDictionary()) return *records;
  logLine("GameNetwork: the records in " + path_ + " cannot be read; starting again without them");
  moveFileAside(path_);
  return Value(Value::Dictionary{});
}

bool GameNetworkRecords::write(const Value& records) const {
  if (records.writeToFile(path_, Value::Format::Binary)) return true;
  logLine("GameNetwork: cannot write " + path_);
  return false;
}

std::vector<AchievementRecord> GameNetworkRecords::achievements(const std::string& player) const {
  std::vector<AchievementRecord> out;
  const Value records = read();
  const Value& mine = records["achievements"][player];
  if (!mine.isDictionary()) return out;
  for (const auto& [identifier, entry] : mine.asDictionary())
    out.push_back({identifier, entry["percentComplete"].doubleValue(), entry["lastReportedDate"].asDate()});
  return out;
}

bool GameNetworkRecords::reportAchievement(const std::string& player, const AchievementRecord& achievement) {
  Value records = read();
  Value& entry = records.dictionary()["achievements"].dictionary()[player].dictionary()[achievement.identifier];
  const double stored = entry["percentComplete"].doubleValue();
  const double percent = std::isfinite(achievement.percentComplete) ? achievement.percentComplete : 0.0;
  entry.dictionary()["percentComplete"] = std::max(stored, std::clamp(percent, 0.0, 100.0));
  entry.dictionary()["lastReportedDate"] = achievement.lastReportedDate;
  return write(records);
}

bool GameNetworkRecords::resetAchievements(const std::string& player) {
  Value records = read();
  records.dictionary()["achievements"].dictionary().erase(player);
  return write(records);
}

bool GameNetworkRecords::reportScore(const GameScore& score) {
  Value records = read();
  Value& entry = records.dictionary()["scores"].dictionary()[score.category].dictionary()[score.playerID];
  if (entry.isDictionary() && entry["value"].integerValue() >= score.value) return true;
  entry = Value::Dictionary{{"value", Value(static_cast<long long>(score.value))}, {"date", Value(score.date)}};
  return write(records);
}

std::vector<GameScore> GameNetworkRecords::scores(const ScoreQuery& query, Value::Date now) const {
  std::vector<GameScore> matched;
  const Value records = read();
  const Value& boards = records["scores"];
  if (!boards.isDictionary()) return matched;
  for (const auto& [category, players] : boards.asDictionary()) {
    if (!query.category.empty() && category != query.category) continue;
    if (!players.isDictionary()) continue;
    for (const auto& [player, entry] : players.asDictionary()) {
      if (!query.playerIDs.empty() &&
          std::find(query.playerIDs.begin(), query.playerIDs.end(), player) == query.playerIDs.end())
        continue;
      GameScore score{player, category, entry["value"].integerValue(), 0, entry["date"].asDate()};
      if (within(query, score.date, now)) matched.push_back(std::move(score));
    }
  }
  std::stable_sort(matched.begin(), matched.end(),
                   [](const GameScore& a, const GameScore& b) { return a.value > b.value; });
  for (size_t i = 0; i < matched.size(); ++i) matched[i].rank = static_cast<int>(i + 1);
  const size_t first = static_cast<size_t>(std::max(query.location, 1) - 1);
  const size_t count = static_cast<size_t>(std::max(query.length, 0));
  if (first >= matched.size()) return {};
  const size_t end = std::min(matched.size(), first + count);
  return {matched.begin() + static_cast<std::ptrdiff_t>(first), matched.begin() + static_cast<std::ptrdiff_t>(end)};
}

}  // namespace platform
