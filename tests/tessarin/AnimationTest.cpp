// Animations and the animation cache: durations, shared entries in copies,
// animation lists of formats 1 and 2 with their log lines for missing frames,
// invalid formats, and sheet names that leave the resource folder.
#include <filesystem>
#include <fstream>
#include <limits>

#include "CCAnimation.h"
#include "CCAnimationCache.h"
#include "CCSprite.h"
#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "SpriteTestSupport.h"
#include "Support/CCArray.h"
#include "support/TempDir.h"

using namespace spritetest;
using platform::Value;

namespace {

// SetUp puts two frames, "left" and "right", into the shared sprite frame cache, and the lists in
// these tests refer to them. "gone" is never added, so it always plays the missing frame.
class AnimationTest : public SpriteGLTest {
 protected:
  void SetUp() override {
    SpriteGLTest::SetUp();
    texture = quadrantTexture(20);
    // Two known frames: the left and the right half of the texture.
    frames()->addSpriteFrame(CCSpriteFrame::frameWithTexture(texture.get(), CGRectMake(0, 0, 5, 10)).get(), "left");
    frames()->addSpriteFrame(CCSpriteFrame::frameWithTexture(texture.get(), CGRectMake(5, 0, 5, 10)).get(), "right");
  }
  // The fixture's texture reference is dropped before the base class tears down.
  void TearDown() override {
    texture.reset();
    SpriteGLTest::TearDown();
  }
  CCSpriteFrameCache* frames() { return CCSpriteFrameCache::sharedSpriteFrameCache(); }
  CCAnimationCache* cache() { return CCAnimationCache::sharedAnimationCache(); }

  // The root dictionary always has "animations" and has "properties" only when they are given. A
  // list without "properties" is read as format 1.
  static Value list(Value::Dictionary animations, std::optional<Value::Dictionary> properties = std::nullopt) {
    Value::Dictionary root{{"animations", Value(std::move(animations))}};
    if (properties) root["properties"] = Value(std::move(*properties));
    return Value(std::move(root));
  }

  Ptr<CCTexture2D> texture;
};

// Builds the exact log line written when an animation names a frame that the sprite frame cache
// does not hold.
std::string refersTo(const std::string& animation, const std::string& frame) {
  return "Tessarin: CCAnimationCache: Animation '" + animation + "' refers to frame '" + frame +
         "' which is not currently in the CCSpriteFrameCache. This frame will not be added to the animation.";
}

}  // namespace

TEST_F(AnimationTest, DurationsAndSharedEntries) {
  Ptr<CCArray> spriteFrames = CCArray::array();
  for (const char* name : {"left", "right", "left"}) spriteFrames->addObject(frames()->spriteFrameByName(name));
  // Each of the three frames gets one delay unit, so there are 3 units, 0.3 s at 0.1 s per unit,
  // and the default of one loop.
  Ptr<CCAnimation> roll = CCAnimation::animationWithSpriteFrames(spriteFrames.get(), 0.1f);
  EXPECT_EQ(roll->frames()->count(), 3u);
  EXPECT_FLOAT_EQ(roll->totalDelayUnits(), 3);
  EXPECT_EQ(roll->loops(), 1u);
  EXPECT_NEAR(roll->duration(), 0.3f, 1e-6f);

  Ptr<CCArray> entries = CCArray::array();
  for (float units : {1.f, 2.f, 0.5f}) {
    auto entry = platform::makeObject<CCAnimationFrame>();
    entry->initWithSpriteFrame(frames()->spriteFrameByName("left"), units, Value());
    entries->addObject(entry.get());
  }
  // Units 1, 2 and 0.5 sum to 3.5; at 0.2 s per unit that is 0.7 s. The loop count of 2 does not
  // multiply the duration.
  Ptr<CCAnimation> uneven = CCAnimation::animationWithAnimationFrames(entries.get(), 0.2f, 2);
  EXPECT_FLOAT_EQ(uneven->totalDelayUnits(), 3.5f);
  EXPECT_NEAR(uneven->duration(), 0.7f, 1e-6f);

  // A copy shares the entries: a change through one shows through the other,
  // and neither total changes.
  uneven->setRestoreOriginalFrame(true);
  Ptr<CCAnimation> copy = uneven->copy();
  EXPECT_TRUE(copy->restoreOriginalFrame());
  // The copy's first entry is the original's first entry. Setting its units to 4 shows through the
  // original, while the stored totals stay at 3.5.
  static_cast<CCAnimationFrame*>(copy->frames()->objectAtIndex(0))->setDelayUnits(4);
  EXPECT_FLOAT_EQ(static_cast<CCAnimationFrame*>(uneven->frames()->objectAtIndex(0))->delayUnits(), 4);
  EXPECT_FLOAT_EQ(copy->totalDelayUnits(), 3.5f);
  // The test pins that setFrames with roll's entries, which sum to 3, leaves the copy's stored
  // total at 3.5.
  copy->setFrames(roll->frames());
  EXPECT_FLOAT_EQ(copy->totalDelayUnits(), 3.5f);

  // An empty animation is valid and lasts nothing.
  EXPECT_FLOAT_EQ(CCAnimation::animation()->duration(), 0);
}

TEST_F(AnimationTest, FormatOneLoadsKnownFramesAndLogsMissingOnes) {
  logCapture->clear();
  // Format 1 lists frames by name and has one "delay" per frame. "half" keeps "left" and drops
  // "gone"; "none" has no frame found; "empty" has no "frames" key at all. Only "half" is added,
  // and each of the other outcomes writes its own log line.
  ASSERT_TRUE(cache()->addAnimationsWithDictionary(list({
      {"half", Value::Dictionary{{"frames", Value::Array{"left", "gone"}}, {"delay", 0.25}}},
      {"none", Value::Dictionary{{"frames", Value::Array{"gone"}}}},
      {"empty", Value::Dictionary{{"delay", 1}}},
  })));
  CCAnimation* half = cache()->animationByName("half");
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(half->frames()->count(), 1u);
  EXPECT_FLOAT_EQ(half->delayPerUnit(), 0.25f);
  EXPECT_TRUE(logged(refersTo("half", "gone")));
  EXPECT_TRUE(
      logged("Tessarin: CCAnimationCache: An animation in your dictionary refers to a frame which is not in "
             "the CCSpriteFrameCache. Some or all of the frames for the animation 'half' may be missing."));
  EXPECT_EQ(cache()->animationByName("none"), nullptr);
  EXPECT_TRUE(
      logged("Tessarin: CCAnimationCache: None of the frames for animation 'none' were found in the "
             "CCSpriteFrameCache. Animation is not being added to the Animation Cache."));
  EXPECT_EQ(cache()->animationByName("empty"), nullptr);
  EXPECT_TRUE(
      logged("Tessarin: CCAnimationCache: Animation 'empty' found in dictionary without any frames - cannot "
             "add to animation cache."));

  // Looking up a name that is not cached says nothing.
  logCapture->clear();
  EXPECT_EQ(cache()->animationByName("unknown"), nullptr);
  EXPECT_TRUE(logCapture->lines().empty());

  // A sprite can show one entry of a cached animation.
  Ptr<CCSprite> sprite = CCSprite::spriteWithTexture(texture.get());
  // Entry 0 of "half" is "left", the only frame that survived loading.
  sprite->setDisplayFrameWithAnimationName("half", 0);
  EXPECT_TRUE(sprite->isFrameDisplayed(frames()->spriteFrameByName("left")));
}

TEST_F(AnimationTest, FormatTwoKeepsLoopsRestoreAndNotifications) {
  const Value::Dictionary notification{{"sound", "dice.wav"}};
  logCapture->clear();
  // Format 2 lists each frame as a dictionary with its own "delayUnits" and an optional
  // "notification". The "gone" entry is skipped, so "right" moves to index 1, and the units are 2
  // + 1 = 3.
  ASSERT_TRUE(cache()->addAnimationsWithDictionary(list(
      {
          {"roll",
           Value::Dictionary{{"frames", Value::Array{Value::Dictionary{{"spriteframe", "left"}, {"delayUnits", 2}},
                                                     Value::Dictionary{{"spriteframe", "gone"}},
                                                     Value::Dictionary{{"spriteframe", "right"},
                                                                       {"delayUnits", 1},
                                                                       {"notification", notification}}}},
                             {"delayPerUnit", 0.1},
                             {"loops", 3},
                             {"restoreOriginalFrame", true}}},
          {"lost", Value::Dictionary{{"frames", Value::Array{Value::Dictionary{{"spriteframe", "gone"}}}}}},
      },
      Value::Dictionary{{"format", 2}})));
  CCAnimation* roll = cache()->animationByName("roll");
  ASSERT_NE(roll, nullptr);
  EXPECT_EQ(roll->frames()->count(), 2u);
  EXPECT_FLOAT_EQ(roll->totalDelayUnits(), 3);
  EXPECT_EQ(roll->loops(), 3u);
  EXPECT_TRUE(roll->restoreOriginalFrame());
  EXPECT_TRUE(static_cast<CCAnimationFrame*>(roll->frames()->objectAtIndex(0))->userInfo().isNull());
  // The notification dictionary becomes the entry's userInfo; an entry without one has a null
  // userInfo.
  EXPECT_EQ(static_cast<CCAnimationFrame*>(roll->frames()->objectAtIndex(1))->userInfo(), Value(notification));
  EXPECT_TRUE(logged(refersTo("roll", "gone")));
  // Format 2 adds an animation even when none of its frames was found.
  CCAnimation* lost = cache()->animationByName("lost");
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ(lost->frames()->count(), 0u);
  EXPECT_EQ(lost->loops(), 1u);
  EXPECT_FLOAT_EQ(lost->duration(), 0);
}

TEST_F(AnimationTest, FilesWithBadFormatsOrEscapingSheetsAreRefused) {
  testsupport::TempDir dir;
  const Value::Dictionary one{{"a", Value::Dictionary{{"frames", Value::Array{"left"}}}}};

  // Without "properties" a list is format 1; with one lacking "format" it is invalid.
  const std::string plain = dir.file("plain.plist");
  ASSERT_TRUE(list(one).writeToFile(plain));
  EXPECT_TRUE(cache()->addAnimationsWithFile(plain));
  EXPECT_NE(cache()->animationByName("a"), nullptr);
  // "a" is removed so the next check can show whether the invalid file adds it again.
  cache()->removeAnimationByName("a");

  const std::string invalid = dir.file("invalid.plist");
  // "properties" without "format" reads as format 0, which is refused and logged; nothing from the
  // file is added.
  ASSERT_TRUE(list(one, Value::Dictionary{{"spritesheets", Value::Array{}}}).writeToFile(invalid));
  EXPECT_FALSE(cache()->addAnimationsWithFile(invalid));
  EXPECT_TRUE(logged("Tessarin: CCAnimationCache: Invalid animation format 0"));
  EXPECT_EQ(cache()->animationByName("a"), nullptr);

  // A missing file and a dictionary without "animations" both return false; only the second is
  // checked for a log line.
  EXPECT_FALSE(cache()->addAnimationsWithFile(dir.file("missing.plist")));
  EXPECT_FALSE(cache()->addAnimationsWithDictionary(Value(Value::Dictionary{{"other", 1}})));
  EXPECT_TRUE(logged("Tessarin: CCAnimationCache: No animations were found in provided dictionary."));

  // Sheet names from the file stay inside the resource folder.
  logCapture->clear();
  // Both sheet names are refused with a "sprite sheet" log line before the frame cache is asked to
  // read them, so there is no "could not read" line. The animations are still added and the call
  // returns true.
  EXPECT_TRUE(cache()->addAnimationsWithDictionary(list(
      one, Value::Dictionary{{"format", 1}, {"spritesheets", Value::Array{"../../etc/sheet.plist", "/tmp/x.plist"}}})));
  EXPECT_EQ(countLogged("Tessarin: CCAnimationCache: sprite sheet"), 2);
  EXPECT_EQ(countLogged("Tessarin: CCSpriteFrameCache: could not read"), 0);
  EXPECT_NE(cache()->animationByName("a"), nullptr);
  EXPECT_EQ(cache()->description(),
            platform::format("<CCAnimationCache = %p | num of animations =  1>", static_cast<const void*>(cache())));
}

TEST_F(AnimationTest, DelaysThatAreNotFiniteTimesAreRefused) {
  // A format-1 file straight from XML: "nan" is a valid <real>.
  testsupport::TempDir dir;
  const std::string path = dir.file("nan.plist");
  {
    std::ofstream out(path);
    out << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>animations</key><dict>
<key>bad</key><dict><key>frames</key><array><string>left</string></array><key>delay</key><real>nan</real></dict>
<key>good</key><dict><key>frames</key><array><string>left</string></array><key>delay</key><real>0.5</real></dict>
</dict></dict></plist>)";
  }
  logCapture->clear();
  // The call returns true although "bad" is refused; refusing one animation does not fail the
  // whole file.
  EXPECT_TRUE(cache()->addAnimationsWithFile(path));
  EXPECT_EQ(cache()->animationByName("bad"), nullptr);
  EXPECT_TRUE(
      logged("Tessarin: CCAnimationCache: Animation 'bad' has a delay that is not a finite time - cannot add to "
             "animation cache."));
  ASSERT_NE(cache()->animationByName("good"), nullptr);

  // Format 2: every delay and the whole length must be finite, loops in range.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  auto entry = [](double units) { return Value::Dictionary{{"spriteframe", "left"}, {"delayUnits", units}}; };
  struct Case {
    const char* name;
    Value::Dictionary animation;
  };
  const Case cases[] = {
      {"nanPerUnit", {{"frames", Value::Array{entry(1)}}, {"delayPerUnit", nan}}},
      {"infPerUnit", {{"frames", Value::Array{entry(1)}}, {"delayPerUnit", inf}}},
      {"negativePerUnit", {{"frames", Value::Array{entry(1)}}, {"delayPerUnit", -0.1}}},
      {"nanUnits", {{"frames", Value::Array{entry(1), entry(nan)}}, {"delayPerUnit", 0.1}}},
      {"negativeUnits", {{"frames", Value::Array{entry(-2)}}, {"delayPerUnit", 0.1}}},
      {"overflowing", {{"frames", Value::Array{entry(3e38)}}, {"delayPerUnit", 1e10}}},
      {"overflowingLoops", {{"frames", Value::Array{entry(1)}}, {"delayPerUnit", 3e38}, {"loops", 1000}}},
      {"negativeLoops", {{"frames", Value::Array{entry(1)}}, {"delayPerUnit", 0.1}, {"loops", -1}}},
      {"hugeLoops", {{"frames", Value::Array{entry(1)}}, {"delayPerUnit", 0.1}, {"loops", 1e20}}},
  };
  for (const Case& c : cases) {
    logCapture->clear();
    // The dictionary call still returns true for every case; the check is that the animation is
    // absent and that exactly one "has a" line names it.
    EXPECT_TRUE(cache()->addAnimationsWithDictionary(
        list(Value::Dictionary{{c.name, Value(c.animation)}}, Value::Dictionary{{"format", 2}})));
    EXPECT_EQ(cache()->animationByName(c.name), nullptr) << c.name;
    EXPECT_EQ(countLogged(std::string("Tessarin: CCAnimationCache: Animation '") + c.name + "' has a"), 1) << c.name;
  }
}
