// The game network's stand-in records: leaderboards and achievements kept in
// the home folder, and the keyed archive of a dictionary of achievements that
// the game-network helper caches its unsent reports in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

#include "platform/GameAchievement.h"
#include "platform/GameNetworkRecords.h"
#include "platform/KeyedObjectArchiver.h"
#include "platform/KeyedObjectUnarchiver.h"
#include "platform/LoadBudget.h"
#include "platform/Paths.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using platform::GameAchievement;
using platform::GameNetworkRecords;
using platform::GameScore;
using platform::ScoreQuery;
using platform::Value;

namespace {

// Dates are seconds since 2001, and daysAgo subtracts whole days of seconds from kNow.
constexpr double kDay = 24 * 60 * 60;
const Value::Date kNow{800'000'000};

Value::Date daysAgo(double days) { return Value::Date{kNow.secondsSince2001 - days * kDay}; }

// Formats each score as "rank player value", e.g. "2 Ana 1234".
std::vector<std::string> describe(const std::vector<GameScore>& scores) {
  std::vector<std::string> out;
  for (const GameScore& s : scores)
    out.push_back(std::to_string(s.rank) + " " + s.playerID + " " + std::to_string(s.value));
  return out;
}

}  // namespace

// Ana's lower later report (900) is dropped, and the kept 1234 keeps its own date ten days back.
// So the week and today scopes leave Ana's Playtime out.
TEST(GameNetworkRecordsTest, LeaderboardsKeepEachPlayersBestAndAnswerQueriesByRank) {
  testsupport::TempDir dir;
  GameNetworkRecords records(dir.file("GameNetwork.plist"));
  ASSERT_TRUE(records.reportScore({"Ana", "Playtime", 1234, 0, daysAgo(10)}));
  ASSERT_TRUE(records.reportScore({"Ana", "Playtime", 900, 0, kNow}));  // lower: the best stays
  ASSERT_TRUE(records.reportScore({"Bea", "Playtime", 2000, 0, daysAgo(3)}));
  ASSERT_TRUE(records.reportScore({"Cid", "Playtime", 50, 0, kNow}));
  ASSERT_TRUE(records.reportScore({"Ana", "Wins", 7, 0, kNow}));

  struct Case {
    const char* name;
    ScoreQuery query;
    std::vector<std::string> expected;
  };
  auto query = [](std::string category, ScoreQuery::TimeScope time, int location, int length,
                  std::vector<std::string> players = {}) {
    ScoreQuery q;
    q.category = std::move(category);
    q.timeScope = time;
    q.location = location;
    q.length = length;
    q.playerIDs = std::move(players);
    return q;
  };
  // Ranks are counted within the filtered set: Cid is rank 2 this week but 3 all time. `location`
  // is the first rank wanted, counted from 1, and `length` is how many. "named players" ranks only
  // Ana and Cid. An empty category ranks every board together, so Cid's 50 Playtime comes before
  // Ana's 7 Wins. Negative ranges give nothing.
  const Case cases[] = {
      {"all time", query("Playtime", ScoreQuery::TimeScope::AllTime, 1, 10), {"1 Bea 2000", "2 Ana 1234", "3 Cid 50"}},
      {"this week", query("Playtime", ScoreQuery::TimeScope::Week, 1, 10), {"1 Bea 2000", "2 Cid 50"}},
      {"today", query("Playtime", ScoreQuery::TimeScope::Today, 1, 10), {"1 Cid 50"}},
      {"second rank only", query("Playtime", ScoreQuery::TimeScope::AllTime, 2, 1), {"2 Ana 1234"}},
      {"past the end", query("Playtime", ScoreQuery::TimeScope::AllTime, 4, 10), {}},
      {"named players",
       query("Playtime", ScoreQuery::TimeScope::AllTime, 1, 10, {"Cid", "Ana"}),
       {"1 Ana 1234", "2 Cid 50"}},
      {"every board", query("", ScoreQuery::TimeScope::Today, 1, 10), {"1 Cid 50", "2 Ana 7"}},
      {"nonsense range", query("Playtime", ScoreQuery::TimeScope::AllTime, -5, -1), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(describe(records.scores(c.query, kNow)), c.expected);
  }
}

// Ana's 20 is lower than her 50 and is dropped. Her 1e9 is kept as 100. Resetting Ana leaves Bea's
// entry.
TEST(GameNetworkRecordsTest, AchievementsKeepTheHighestReportAndResetPerPlayer) {
  testsupport::TempDir dir;
  GameNetworkRecords records(dir.file("GameNetwork.plist"));
  ASSERT_TRUE(records.reportAchievement("Ana", {"first.win", 50, kNow}));
  ASSERT_TRUE(records.reportAchievement("Ana", {"first.win", 20, kNow}));
  ASSERT_TRUE(records.reportAchievement("Ana", {"six.sixes", 1e9, kNow}));
  ASSERT_TRUE(records.reportAchievement("Bea", {"first.win", 100, kNow}));
  auto ana = records.achievements("Ana");
  ASSERT_EQ(ana.size(), 2u);
  EXPECT_EQ(ana[0].identifier, "first.win");
  EXPECT_EQ(ana[0].percentComplete, 50);
  EXPECT_EQ(ana[1].percentComplete, 100);
  ASSERT_TRUE(records.resetAchievements("Ana"));
  EXPECT_TRUE(records.achievements("Ana").empty());
  EXPECT_EQ(records.achievements("Bea").size(), 1u);
}

// A file that still reads but holds a percentage that is no number from 0 to
// 100: that value alone counts as damaged (a log line, read as 0), and a later
// report raises it and is kept. Each file is written as the records write it.
TEST(GameNetworkRecordsTest, ADamagedPercentageReadsAsZeroAndALaterReportRaisesIt) {
  // Every case writes one entry in a file that still reads. Expected: damaged values read as 0 and
  // log a line; the report of 40 then keeps max(read, 40). So 62.5 and 100 stay, while 0 and each
  // damaged value become 40.
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    Value stored;
    bool damaged;
  };
  const Case cases[] = {
      {"NaN", std::nan(""), true}, {"infinity", inf, true},           {"minus infinity", -inf, true},
      {"below 0", -1, true},       {"above 100", 100.5, true},        {"an integer above 100", 1000, true},
      {"text", "75", true},        {"a boolean", true, true},         {"0", 0.0, false},
      {"in range", 62.5, false},   {"100 as an integer", 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    const std::string path = dir.file("GameNetwork.plist");
    // The layout read is achievements, then player, then identifier, then the entry's fields.
    const Value entry(Value::Dictionary{{"percentComplete", c.stored}, {"lastReportedDate", daysAgo(1)}});
    const Value file(
        Value::Dictionary{{"achievements", Value::Dictionary{{"Ana", Value::Dictionary{{"first.win", entry}}}}}});
    ASSERT_TRUE(file.writeToFile(path, Value::Format::Binary));
    testsupport::LogCapture log;
    GameNetworkRecords records(path);
    const double read = c.damaged ? 0 : c.stored.doubleValue();
    auto before = records.achievements("Ana");
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].percentComplete, read);
    EXPECT_EQ(log.contains("damaged percentage for Ana's first.win"), c.damaged) << log.text();
    ASSERT_TRUE(records.reportAchievement("Ana", {"first.win", 40, kNow}));
    auto after = records.achievements("Ana");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].percentComplete, std::max(read, 40.0));
    const auto written = Value::fromFile(path);
    ASSERT_TRUE(written);
    // The kept value is also written back to disk, so what is stored matches what is read.
    EXPECT_EQ((*written)["achievements"]["Ana"]["first.win"]["percentComplete"], Value(std::max(read, 40.0)));
    EXPECT_FALSE(platform::fileExists(path + ".corrupt"));  // the file as a whole was sound
  }
}

// The bytes start like a binary property list but do not parse. The records start empty and the
// file moves to path + ".corrupt", so a new report writes a fresh file.
TEST(GameNetworkRecordsTest, ADamagedFileIsMovedAsideAndTheRecordsStartAgain) {
  testsupport::TempDir dir;
  const std::string path = dir.write("GameNetwork.plist", "bplist00 this is not a property list");
  testsupport::LogCapture log;
  GameNetworkRecords records(path);
  EXPECT_TRUE(records.achievements("Ana").empty());
  EXPECT_TRUE(log.contains("cannot be read"));
  EXPECT_TRUE(platform::fileExists(path + ".corrupt"));
  ASSERT_TRUE(records.reportScore({"Ana", "Playtime", 5, 0, kNow}));
  EXPECT_EQ(records.scores({}, kNow).size(), 1u);
}

// A damaged file that cannot be moved aside stays as it is: every change fails
// rather than writing over it, and the records read as empty meanwhile.
TEST(GameNetworkRecordsTest, ADamagedFileThatCannotBeMovedAsideIsNotWrittenOver) {
  // The constructor has already run when the failure is armed. The move aside therefore happens at
  // the first change, and that is where the EACCES lands.
  testsupport::TempDir dir;
  const std::string damaged = "bplist00 this is not a property list";
  const std::string path = dir.write("GameNetwork.plist", damaged);
  testsupport::LogCapture log;
  GameNetworkRecords records(path);
  platform::failNextMoveAsideForTesting(EACCES);
  EXPECT_FALSE(records.reportScore({"Ana", "Playtime", 5, 0, kNow}));
  EXPECT_TRUE(log.contains("cannot be read nor moved aside")) << log.text();
  auto kept = platform::readFileBytes(path);
  ASSERT_TRUE(kept);
  EXPECT_EQ(std::string(kept->begin(), kept->end()), damaged);
  EXPECT_FALSE(platform::fileExists(path + ".corrupt"));
  // Once it can be moved, it is, and the change is kept.
  ASSERT_TRUE(records.reportScore({"Ana", "Playtime", 5, 0, kNow}));
  // The second report moves the untouched damaged bytes aside and writes the new score.
  auto aside = platform::readFileBytes(path + ".corrupt");
  ASSERT_TRUE(aside);
  EXPECT_EQ(std::string(aside->begin(), aside->end()), damaged);
  EXPECT_EQ(records.scores({}, kNow).size(), 1u);
}

// The NaN percentage comes back as 0, while the date and 42.5 come back exactly.
TEST(GameNetworkRecordsTest, ADictionaryOfAchievementsRoundTripsThroughAKeyedArchive) {
  auto first = GameAchievement::achievementWithIdentifier("first.win");
  first->setPercentComplete(42.5);
  first->setLastReportedDate(kNow);
  auto second = GameAchievement::achievementWithIdentifier("six.sixes");
  second->setPercentComplete(std::nan(""));
  const std::map<std::string, platform::Ptr<platform::Object>> entries{{"first.win", first}, {"six.sixes", second}};
  const Value::Data archive = platform::KeyedObjectArchiver::archivedDataWithRootDictionary(entries);
  auto back = platform::KeyedObjectUnarchiver::unarchiveDictionaryWithData(archive.data(), archive.size());
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 2u);
  auto* read = dynamic_cast<GameAchievement*>(back->at("first.win").get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->identifier(), "first.win");
  EXPECT_EQ(read->percentComplete(), 42.5);
  EXPECT_EQ(read->lastReportedDate(), kNow);
  EXPECT_EQ(dynamic_cast<GameAchievement*>(back->at("six.sixes").get())->percentComplete(), 0);
}

// Objects are indexed as 0 "$null", 1 root, 2 key "a", 3 achievement, 4 achievement class and 5
// dictionary class, and each uid picks one of them. uid 3 as a key is not a string. uid 0 as a
// member is $null. uid 99 lies past the six objects. Class 4 makes the root an achievement. A
// member of uid 1 is the root itself.
TEST(GameNetworkRecordsTest, DamagedDictionaryArchivesAreRefused) {
  auto uid = [](uint64_t n) { return Value(Value::Uid{n}); };
  const Value dictClass(Value::Dictionary{{"$classname", "NSMutableDictionary"},
                                          {"$classes", Value::Array{"NSMutableDictionary", "NSDictionary"}}});
  const Value achievementClass(
      Value::Dictionary{{"$classname", "GameAchievement"}, {"$classes", Value::Array{"GameAchievement"}}});
  const Value achievement(Value::Dictionary{{"identifier", "a"}, {"$class", uid(4)}});
  auto archive = [&](Value root) {
    Value::Array objects{"$null", std::move(root), "a", achievement, achievementClass, dictClass};
    return Value(Value::Dictionary{{"$archiver", "NSKeyedArchiver"},
                                   {"$version", 100000},
                                   {"$top", Value::Dictionary{{"root", uid(1)}}},
                                   {"$objects", std::move(objects)}})
        .toBinary();
  };
  auto dict = [&](Value::Array keys, Value::Array members, uint64_t cls = 5) {
    return Value(
        Value::Dictionary{{"NS.keys", std::move(keys)}, {"NS.objects", std::move(members)}, {"$class", uid(cls)}});
  };
  struct Case {
    const char* name;
    Value root;
  };
  const Case cases[] = {
      {"key is not a string", dict({uid(3)}, {uid(3)})},
      {"nil member", dict({uid(2)}, {uid(0)})},
      {"more keys than members", dict({uid(2), uid(2)}, {uid(3)})},
      {"key out of range", dict({uid(99)}, {uid(3)})},
      {"member out of range", dict({uid(2)}, {uid(99)})},
      {"root is not a dictionary", dict({uid(2)}, {uid(3)}, 4)},
      {"member refers to the dictionary itself", dict({uid(2)}, {uid(1)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::LogCapture log;
    const Value::Data bytes = archive(c.root);
    EXPECT_FALSE(platform::KeyedObjectUnarchiver::unarchiveDictionaryWithData(bytes.data(), bytes.size()));
    EXPECT_TRUE(log.contains("KeyedObjectUnarchiver: "));
  }
  // The same layout with key 2 and member 3 reads, so each refusal above comes from its one
  // change.
  const Value::Data good = archive(dict({uid(2)}, {uid(3)}));
  EXPECT_TRUE(platform::KeyedObjectUnarchiver::unarchiveDictionaryWithData(good.data(), good.size()));
}

// Achievements that name one long string make a copy of it each: an archive
// whose objects would make more than the unarchiver's budget allows, or more
// than a load the caller has open allows, is refused with a log line, while
// a cache as the game writes it reads within a small load.
TEST(GameNetworkRecordsTest, AnArchiveWhoseObjectsCopyOneStringPastItsBudgetIsRefused) {
  auto uid = [](uint64_t n) { return Value(Value::Uid{n}); };
  // "$null", the root dictionary, its class, the achievement class, the long
  // string, then a key and an achievement for each entry.
  auto namingOneString = [&](uint64_t count, size_t length) {
    Value::Array objects{
        "$null", Value(),
        Value::Dictionary{{"$classname", "NSMutableDictionary"},
                          {"$classes", Value::Array{"NSMutableDictionary", "NSDictionary"}}},
        Value::Dictionary{{"$classname", "GameAchievement"}, {"$classes", Value::Array{"GameAchievement"}}},
        std::string(length, 'x')};
    Value::Array keys, members;
    for (uint64_t i = 0; i < count; ++i) {
      // Keys and members take the next free indices: for i = 0 the key is object 5 and the
      // achievement object 6.
      keys.push_back(uid(objects.size()));
      objects.push_back("a" + std::to_string(i));
      members.push_back(uid(objects.size()));
      objects.push_back(Value::Dictionary{{"$class", uid(3)}, {"identifier", uid(4)}, {"percentComplete", 100.0}});
    }
    // The root is filled in last, once the key and member indices are known.
    objects[1] = Value::Dictionary{{"NS.keys", keys}, {"NS.objects", members}, {"$class", uid(2)}};
    return Value(Value::Dictionary{{"$archiver", "NSKeyedArchiver"},
                                   {"$version", 100000},
                                   {"$top", Value::Dictionary{{"root", uid(1)}}},
                                   {"$objects", std::move(objects)}})
        .toBinary();
  };
  // Fifty achievements, each with its own identifier, archived the way the game writes its cache.
  std::map<std::string, platform::Ptr<platform::Object>> written;
  for (int i = 0; i < 50; ++i) {
    const std::string identifier = "com.quorvin.achievement." + std::to_string(i);
    written[identifier] = GameAchievement::achievementWithIdentifier(identifier);
  }
  struct Case {
    const char* what;
    Value::Data archive;
    uint64_t load;  // the limit of a load open around the read, or 0 for none
    bool read;
  };
  const Case cases[] = {
      {"200 achievements naming one 400 KB string", namingOneString(200, 400'000), 0, false},
      {"20 naming one 100 KB string in a load of 1 MiB", namingOneString(20, 100'000), 1 << 20, false},
      {"20 naming one 10 KB string in a load of 1 MiB", namingOneString(20, 10'000), 1 << 20, true},
      {"50 achievements as the game writes them in a load of 1 MiB",
       platform::KeyedObjectArchiver::archivedDataWithRootDictionary(written), 1 << 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::LogCapture log;
    std::optional<platform::LoadBudget> load;
    // The budget lives until the end of the iteration, so it spans the unarchive call. With a load
    // of 0 none is opened.
    if (c.load) load.emplace("the test's load", c.load);
    auto read = platform::KeyedObjectUnarchiver::unarchiveDictionaryWithData(c.archive.data(), c.archive.size());
    EXPECT_EQ(read.has_value(), c.read);
    // Each refusal, with or without a caller's load, logs both lines. A successful read logs
    // neither.
    EXPECT_EQ(log.contains("LoadBudget: object "), !c.read) << log.text();
    EXPECT_EQ(log.contains("KeyedObjectUnarchiver: the objects would make more than the archive may"), !c.read);
  }
}
