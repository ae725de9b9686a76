/*
 * A process-wide map from name to CCAnimation is filled from dictionaries read from property-list
 * files. addAnimationsWithFile loads and checks the file. addAnimationsWithDictionary then works
 * out format 1 or 2 and loads the listed sprite sheets into the sprite frame cache. Finally the
 * matching parser builds each animation from frames already held in that cache. The parsers skip,
 * with a log line, any animation without a frames key or with timing that cannot be played, and
 * format 2 also skips loop counts outside 32 bits. The rest go into the shared cache under their
 * dictionary key.
 */
#include "CCAnimationCache.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "CCAnimation.h"
#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "Support/CCArray.h"
#include "Support/CCFileUtils.h"
#include "ccMacros.h"
#include "platform/LogExcerpt.h"

OBJECT_DEFINE_CLASS(CCAnimationCache, platform::Object)

namespace {

// Set on the first sharedAnimationCache call and cleared by purge; the next call after a purge
// builds a new cache.
platform::Ptr<CCAnimationCache> gSharedAnimationCache;

void logWithoutFrames(const std::string& name) {
  CCLOG("CCAnimationCache: Animation '%s' found in dictionary without any frames - cannot add to animation cache.",
        platform::shownInLog(name).c_str());
}

// The sprite frame of that name, or null after the "refers to frame" line.
CCSpriteFrame* findFrame(const std::string& animationName, const std::string& frameName) {
  // Frames come only from the shared sprite frame cache, so sheets must already be loaded;
  // addAnimationsWithDictionary loads them before parsing.
  CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName);
  if (!frame) {
    CCLOG(
        "CCAnimationCache: Animation '%s' refers to frame '%s' which is not currently in the CCSpriteFrameCache. "
        "This frame will not be added to the animation.",
        platform::shownInLog(animationName).c_str(), platform::shownInLog(frameName).c_str());
  }
  return frame;
}

// A delay read from a file must be a finite time that is not negative: a NaN
// or infinite one would give an animate action that never ends.
bool isPlayableDelay(float delay) { return std::isfinite(delay) && delay >= 0; }

// Refuses, with a log line, an animation whose delays cannot be played or
// whose whole length (one pass times the loops) is not a finite time.
bool hasPlayableTiming(const std::string& name, const CCAnimation& animation) {
  // For example, delayPerUnit 1e30 with 1e10 total units overflows float to infinity and is
  // refused, although each value is finite. A loop count of 0 gives 0 and passes.
  bool playable = isPlayableDelay(animation.delayPerUnit()) &&
                  std::isfinite(animation.duration() * static_cast<float>(animation.loops()));
  if (CCArray* frames = animation.frames()) {
    for (platform::Object* object : *frames) {
      auto* entry = static_cast<CCAnimationFrame*>(object);
      // The loop does not stop early, but && keeps the result false, so one bad entry refuses the
      // whole animation.
      playable = playable && isPlayableDelay(entry->delayUnits());
    }
  }
  if (!playable) {
    CCLOG("CCAnimationCache: Animation '%s' has a delay that is not a finite time - cannot add to animation cache.",
          platform::shownInLog(name).c_str());
  }
  return playable;
}

}  // namespace

CCAnimationCache* CCAnimationCache::sharedAnimationCache() {
  if (!gSharedAnimationCache) {
    gSharedAnimationCache = platform::makeObject<CCAnimationCache>();
    gSharedAnimationCache->init();
  }
  return gSharedAnimationCache.get();
}

void CCAnimationCache::purgeSharedAnimationCache() { gSharedAnimationCache.reset(); }

CCAnimationCache::CCAnimationCache() {
  // gSharedAnimationCache is assigned only after makeObject returns, so the first shared instance
  // passes this check and any later construction trips it.
  CCAssert(!gSharedAnimationCache, "Attempted to allocate a second instance of a singleton.");
}

CCAnimationCache::~CCAnimationCache() = default;

bool CCAnimationCache::init() {
  animations_.clear();
  return true;
}

std::string CCAnimationCache::description() const {
  return platform::format("<%s = %p | num of animations =  %lu>", classInfo()->name().c_str(),
                          static_cast<const void*>(this), static_cast<unsigned long>(animations_.size()));
}

// A second animation under the same name replaces the first.
void CCAnimationCache::addAnimation(CCAnimation* animation, const std::string& name) { animations_[name] = animation; }

void CCAnimationCache::removeAnimationByName(const std::string& name) {
  // An empty name is ignored, and erasing a name that is not stored does nothing.
  if (!name.empty()) animations_.erase(name);
}

CCAnimation* CCAnimationCache::animationByName(const std::string& name) const {
  auto found = animations_.find(name);
  // Null for a name that is not stored.
  return found == animations_.end() ? nullptr : found->second.get();
}

void CCAnimationCache::parseVersion1(const platform::Value& animations) {
  // In format 1 each animation has a "frames" array of sprite frame names and a "delay" that
  // becomes seconds per frame.
  for (const auto& [name, animationDict] : animations.asDictionary()) {
    const platform::Value* frameNames = animationDict.find("frames");
    if (!frameNames) {
      logWithoutFrames(name);
      continue;
    }
    // The capacity is the number of names; names not found are skipped, so the final count can be
    // smaller.
    platform::Ptr<CCArray> entries = CCArray::arrayWithCapacity(static_cast<unsigned>(frameNames->size()));
    for (const platform::Value& frameName : frameNames->asArray()) {
      CCSpriteFrame* frame = findFrame(name, frameName.stringValue());
      if (!frame) continue;
      auto entry = platform::makeObject<CCAnimationFrame>();
      // Each found frame is one unit with no user info, so "delay" works out to seconds per frame.
      entry->initWithSpriteFrame(frame, 1, platform::Value());
      entries->addObject(entry.get());
    }
    // If no frame was found at all, this animation is dropped.
    if (entries->count() == 0) {
      CCLOG(
          "CCAnimationCache: None of the frames for animation '%s' were found in the CCSpriteFrameCache. "
          "Animation is not being added to the Animation Cache.",
          platform::shownInLog(name).c_str());
      continue;
    }
    // If only some frames are missing, the animation is still added with what was found; 5 names
    // with 3 found give 3 entries and 3 units.
    if (entries->count() != frameNames->size()) {
      CCLOG(
          "CCAnimationCache: An animation in your dictionary refers to a frame which is not in the "
          "CCSpriteFrameCache. Some or all of the frames for the animation '%s' may be missing.",
          platform::shownInLog(name).c_str());
    }
    auto animation = CCAnimation::animationWithAnimationFrames(entries.get(), animationDict["delay"].floatValue(), 1);
    if (!hasPlayableTiming(name, *animation)) continue;
    // Added to the shared cache, whichever instance is parsing.
    sharedAnimationCache()->addAnimation(animation.get(), name);
  }
}

void CCAnimationCache::parseVersion2(const platform::Value& animations) {
  for (const auto& [name, animationDict] : animations.asDictionary()) {
    // In format 2, the animation has delayPerUnit, optional loops and restoreOriginalFrame; each
    // entry has spriteframe, delayUnits and an optional notification.
    const platform::Value* loops = animationDict.find("loops");
    const bool restoreOriginalFrame = animationDict["restoreOriginalFrame"].boolValue();
    const platform::Value* frameArray = animationDict.find("frames");
    if (!frameArray) {
      logWithoutFrames(name);
      continue;
    }
    platform::Ptr<CCArray> entries = CCArray::arrayWithCapacity(static_cast<unsigned>(frameArray->size()));
    for (const platform::Value& entryDict : frameArray->asArray()) {
      const std::string frameName = entryDict["spriteframe"].stringValue();
      CCSpriteFrame* frame = findFrame(name, frameName);
      if (!frame) continue;
      auto entry = platform::makeObject<CCAnimationFrame>();
      // The notification becomes the entry's user info; without it the entry gets an empty Value
      // and posts nothing.
      const platform::Value* notification = entryDict.find("notification");
      entry->initWithSpriteFrame(frame, entryDict["delayUnits"].floatValue(),
                                 notification ? *notification : platform::Value());
      entries->addObject(entry.get());
    }
    // A missing loops key means 1. The range check refuses, for example, -1 or 4294967296 but
    // keeps 0.
    const int64_t loopValue = loops ? loops->integerValue() : 1;
    if (loopValue < 0 || loopValue > std::numeric_limits<uint32_t>::max()) {
      CCLOG("CCAnimationCache: Animation '%s' has a loop count out of range - cannot add to animation cache.",
            platform::shownInLog(name).c_str());
      continue;
    }
    // The check above guarantees the value fits in 32 bits before narrowing.
    const auto loopCount = static_cast<unsigned>(loopValue);
    auto animation = platform::makeObject<CCAnimation>();
    // Unlike format 1, empty entries are not refused; if every frame is missing, a zero-unit
    // animation is still added.
    animation->initWithAnimationFrames(entries.get(), animationDict["delayPerUnit"].floatValue(), loopCount);
    animation->setRestoreOriginalFrame(restoreOriginalFrame);
    // Checked after every field is set, so the test sees the final delays and loops.
    if (!hasPlayableTiming(name, *animation)) continue;
    sharedAnimationCache()->addAnimation(animation.get(), name);
  }
}

bool CCAnimationCache::addAnimationsWithDictionary(const platform::Value& dictionary) {
  const platform::Value* animations = dictionary.find("animations");
  if (!animations) {
    CCLOG("CCAnimationCache: No animations were found in provided dictionary.");
    return false;
  }
  // Without a "properties" entry the file is read as format 1.
  int version = 1;
  const platform::Value* properties = dictionary.find("properties");
  if (properties) version = (*properties)["format"].intValue();
  if (version != 1 && version != 2) {
    // The file's content, not a programming error: refused with a log line.
    CCLOG("CCAnimationCache: Invalid animation format %d", version);
    return false;
  }
  if (properties) {
    // Sheets are loaded before parsing so that findFrame can see their frames.
    for (const platform::Value& sheet : (*properties)["spritesheets"].asArray()) {
      // Sheet names come from the file: only names inside the resource folder.
      const std::string sheetName = sheet.stringValue();
      // An unsafe name skips only that sheet; the rest of the file is still parsed.
      if (!CCFileUtils::isSafeDataName(sheetName)) {
        CCLOG("CCAnimationCache: sprite sheet '%s' is outside the resource folder; not loaded",
              platform::shownInLog(sheetName).c_str());
        continue;
      }
      CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheetName);
    }
  }
  if (version == 1)
    parseVersion1(*animations);
  else
    parseVersion2(*animations);
  // True even when every animation was skipped; false only when "animations" is missing or the
  // format is neither 1 nor 2.
  return true;
}

bool CCAnimationCache::addAnimationsWithFile(const std::string& plist) {
  CCAssert(!plist.empty(), "Invalid texture file name");
  const std::string path = CCFileUtils::sharedFileUtils()->fullPathFromRelativePath(plist);
  std::optional<platform::Value> dictionary = platform::Value::fromFile(path);
  // A missing, unreadable or non-dictionary file all give the same log line and false.
  if (!dictionary || !dictionary->isDictionary()) {
    CCLOG("CCAnimationCache: File could not be found: %s", plist.c_str());
    return false;
  }
  return addAnimationsWithDictionary(*dictionary);
}
