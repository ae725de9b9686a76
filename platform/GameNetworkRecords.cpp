/*
 * Keeps achievements and best scores for each player in one binary property list: "achievements"
 * maps player, then identifier, to percentComplete and lastReportedDate, and "scores" maps
 * category, then player, to value and date. Each operation reads the whole file, changes the
 * dictionary and writes it all back; nothing is cached between calls. A missing file counts as no
 * records. An unreadable one is moved aside; if that also fails, reads give nothing and every
 * change is refused, so the damaged file stays untouched.
 */
#include "platform/GameNetworkRecords.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/Log.h"
#include "platform/LogExcerpt.h"
#include "platform/Paths.h"

namespace platform {

namespace {
constexpr double kDaySeconds = 24 * 60 * 60;

// Age is measured back from now: Today keeps scores under 86400 s old, so one exactly 86400 s old
// is left out; Week keeps those under 604800 s. A date later than now passes both.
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

// A stored percentage is a number from 0 to 100. Anything else there (NaN, an
// infinity, a value out of range, text) is damage: it is logged and read as 0,
// so that a later report raises it again. A missing one is 0 as well: nothing
// was reported yet.
double storedPercent(const Value& entry, const std::string& path, const std::string& player,
                     const std::string& identifier) {
  const Value& stored = entry["percentComplete"];
  // No stored value means nothing was reported yet.
  if (stored.isNull()) return 0;
  const bool number = stored.type() == Value::Type::Integer || stored.type() == Value::Type::Real;
  const double percent = stored.doubleValue();
  // A stored 42 is returned as is; 150, -1 or text is logged and read as 0.
  if (number && percent >= 0 && percent <= 100) return percent;  // NaN fails both comparisons
  std::ostringstream shown;
  shown << stored;
  logLine("GameNetwork: the records in " + path + " hold a damaged percentage for " + shownInLog(player) + "'s " +
          shownInLog(identifier) + " (" + shown.str() + "); reading it as 0");
  return 0;
}
}  // namespace

std::string GameNetworkRecords::defaultPath() { return Paths::homeDirectory() + "/GameNetwork.plist"; }

std::optional<Value> GameNetworkRecords::read() const {
  // A missing file is an empty record set, not an error.
  if (!fileExists(path_)) return Value(Value::Dictionary{});
  // A file over kMaxFileBytes, or one that cannot be read, yields no bytes and is handled as
  // damaged.
  auto bytes = readFileBytes(path_, kMaxFileBytes);
  std::optional<Value> records = bytes ? Value::fromPlistData(bytes->data(), bytes->size()) : std::nullopt;
  // A root that is not a dictionary is damage as well.
  if (records && records->isDictionary()) return *records;
  if (auto aside = moveFileAside(path_)) {
    logLine("GameNetwork: the records in " + path_ + " cannot be read; moved to " + *aside +
            " and starting again without them");
    return Value(Value::Dictionary{});
  }
  // Written over, the damaged file would be lost: nothing is kept until it can be moved.
  logLine("GameNetwork: the records in " + path_ + " cannot be read nor moved aside; keeping nothing new");
  return std::nullopt;
}

bool GameNetworkRecords::write(const Value& records) const {
  if (records.writeToFile(path_, Value::Format::Binary)) return true;
  logLine("GameNetwork: cannot write " + path_);
  return false;
}

std::vector<AchievementRecord> GameNetworkRecords::achievements(const std::string& player) const {
  std::vector<AchievementRecord> out;
  // Records that cannot be read count as empty, so the list comes back empty.
  const Value records = read().value_or(Value());
  const Value& mine = records["achievements"][player];
  if (!mine.isDictionary()) return out;
  for (const auto& [identifier, entry] : mine.asDictionary())
    out.push_back({identifier, storedPercent(entry, path_, player, identifier), entry["lastReportedDate"].asDate()});
  return out;
}

bool GameNetworkRecords::reportAchievement(const std::string& player, const AchievementRecord& achievement) {
  std::optional<Value> records = read();
  if (!records) return false;
  Value& entry = records->dictionary()["achievements"].dictionary()[player].dictionary()[achievement.identifier];
  const double stored = storedPercent(entry, path_, player, achievement.identifier);
  const double percent = std::isfinite(achievement.percentComplete) ? achievement.percentComplete : 0.0;
  // The percentage never goes down: with 60 stored, a report of 40 keeps 60, while 150 stores 100
  // and NaN stores the 60 again.
  entry.dictionary()["percentComplete"] = std::max(stored, std::clamp(percent, 0.0, 100.0));
  // The date is replaced even when the percentage is not raised.
  entry.dictionary()["lastReportedDate"] = achievement.lastReportedDate;
  return write(*records);
}

bool GameNetworkRecords::resetAchievements(const std::string& player) {
  std::optional<Value> records = read();
  if (!records) return false;
  // Removes the player's whole achievement dictionary; other players' entries stay.
  records->dictionary()["achievements"].dictionary().erase(player);
  return write(*records);
}

bool GameNetworkRecords::reportScore(const GameScore& score) {
  std::optional<Value> records = read();
  if (!records) return false;
  Value& entry = records->dictionary()["scores"].dictionary()[score.category].dictionary()[score.playerID];
  // Only a higher score is written: with 500 stored, a report of 500 succeeds without writing, and
  // 600 replaces it with the new date.
  if (entry.isDictionary() && entry["value"].integerValue() >= score.value) return true;
  entry = Value::Dictionary{{"value", Value(static_cast<long long>(score.value))}, {"date", Value(score.date)}};
  return write(*records);
}

std::vector<GameScore> GameNetworkRecords::scores(const ScoreQuery& query, Value::Date now) const {
  std::vector<GameScore> matched;
  const Value records = read().value_or(Value());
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
  // Sorted from the highest value down; stable_sort keeps equal values in the order the dictionary
  // gave them.
  std::stable_sort(matched.begin(), matched.end(),
                   [](const GameScore& a, const GameScore& b) { return a.value > b.value; });
  // Ranks are 1-based over the whole matched board before paging, so a page's ranks show its place
  // on the full board.
  for (size_t i = 0; i < matched.size(); ++i) matched[i].rank = static_cast<int>(i + 1);
  // location is 1-based, and anything below 1 counts as 1: with 25 matches, location 11 and length
  // 10 return ranks 11 to 20, and a negative length returns nothing.
  const size_t first = static_cast<size_t>(std::max(query.location, 1) - 1);
  const size_t count = static_cast<size_t>(std::max(query.length, 0));
  // A page starting past the last match is empty.
  if (first >= matched.size()) return {};
  const size_t end = std::min(matched.size(), first + count);
  return {matched.begin() + static_cast<std::ptrdiff_t>(first), matched.begin() + static_cast<std::ptrdiff_t>(end)};
}

}  // namespace platform
