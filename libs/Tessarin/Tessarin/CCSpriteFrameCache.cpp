/*
 * Keeps a process-wide map from frame names to sprite frames, filled from sprite sheet
 * dictionaries in four layouts (formats 0 to 3) and read back by name or by alias. Loading from a
 * file resolves the plist path, works out a texture file name when none is given, turns each frame
 * entry into pixel geometry with readFrame, and stores one CCSpriteFrame per entry. The names of
 * sheets read in full are remembered so that loading them again does nothing; every removal that
 * could take out one of their frames clears or trims that record so the sheet can be read again.
 */
#include "CCSpriteFrameCache.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "CCSpriteFrame.h"
#include "CCTexture2D.h"
#include "Support/CCFileUtils.h"
#include "Support/ccCheckedCast.h"
#include "ccMacros.h"
#include "platform/LogExcerpt.h"

OBJECT_DEFINE_CLASS(CCSpriteFrameCache, platform::Object)

namespace {

// Created lazily by sharedSpriteFrameCache and released by purgeSharedSpriteFrameCache; the next
// call after a purge builds a new cache.
platform::Ptr<CCSpriteFrameCache> gSharedSpriteFrameCache;

constexpr const char* kReadingMethod = "-[CCSpriteFrameCache addSpriteFramesWithDictionary:textureReference:]";

// "sheets/hero.plist" gives "sheets"; a path with no slash gives an empty string.
std::string deletingLastPathComponent(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A dot counts only after the last slash: "dir/x.plist" gives "dir/x.png", while "a.b/c" has no
// extension and gives "a.b/c.png".
std::string withExtension(const std::string& path, const std::string& extension) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? path.substr(0, dot) : path) + "." + extension;
}

// One frame's pixel geometry as a sheet of the given format describes it.
struct FrameGeometry {
  CGRect rect;
  bool rotated = false;
  CGPoint offset;
  CGSize originalSize;
};

// A format-0 untrimmed length: an integer (fraction dropped), taken positive.
// Nothing when no integer holds the number.
std::optional<float> untrimmedLength(const platform::Value& v) {
  const std::optional<int32_t> length = ccCheckedIntegerFromFloat<int32_t>(v.doubleValue());
  if (!length) return std::nullopt;
  // Widened to 64 bits before abs, so the lowest 32-bit value can be negated without overflow; -12
  // becomes 12.
  return static_cast<float>(std::abs(int64_t{*length}));
}

// Nothing (with a log line) when the frame cannot be read.
std::optional<FrameGeometry> readFrame(const std::string& name, const platform::Value& f, int format,
                                       bool* missingOriginalSize) {
  FrameGeometry g;
  switch (format) {
    // Format 0 stores numbers instead of strings; an untrimmed length of zero still yields a
    // frame, but it is flagged so the caller can warn.
    case 0: {
      g.rect = CGRectMake(f["x"].floatValue(), f["y"].floatValue(), f["width"].floatValue(), f["height"].floatValue());
      g.offset = CGPointMake(f["offsetX"].floatValue(), f["offsetY"].floatValue());
      const std::optional<float> width = untrimmedLength(f["originalWidth"]);
      const std::optional<float> height = untrimmedLength(f["originalHeight"]);
      if (!width || !height) {
        CCLOG("CCSpriteFrameCache: frame '%s' has an untrimmed size no integer holds (%s x %s); skipped",
              platform::shownInLog(name).c_str(), platform::shownInLog(f["originalWidth"].stringValue()).c_str(),
              platform::shownInLog(f["originalHeight"].stringValue()).c_str());
        return std::nullopt;
      }
      *missingOriginalSize = *width == 0 || *height == 0;
      g.originalSize = CGSizeMake(*width, *height);
      break;
    }
    case 1:
    case 2:
      // Formats 1 and 2 share one layout; only format 2 reads the rotated flag.
      g.rect = CGRectFromString(f["frame"].stringValue());
      g.rotated = format == 2 && f["rotated"].boolValue();
      g.offset = CGPointFromString(f["offset"].stringValue());
      g.originalSize = CGSizeFromString(f["sourceSize"].stringValue());
      break;
    case 3: {
      const CGSize size = CGSizeFromString(f["spriteSize"].stringValue());
      const CGRect textureRect = CGRectFromString(f["textureRect"].stringValue());
      // Takes its origin from textureRect and its size from spriteSize.
      g.rect = CGRect{textureRect.origin, size};
      g.rotated = f["textureRotated"].boolValue();
      g.offset = CGPointFromString(f["spriteOffset"].stringValue());
      g.originalSize = CGSizeFromString(f["spriteSourceSize"].stringValue());
      break;
    }
  }
  return g;
}

}  // namespace

CCSpriteFrameCache* CCSpriteFrameCache::sharedSpriteFrameCache() {
  if (!gSharedSpriteFrameCache) {
    gSharedSpriteFrameCache = platform::makeObject<CCSpriteFrameCache>();
    gSharedSpriteFrameCache->init();
  }
  return gSharedSpriteFrameCache.get();
}

void CCSpriteFrameCache::purgeSharedSpriteFrameCache() { gSharedSpriteFrameCache.reset(); }

// makeObject runs this before the result is assigned to the global, so the first creation passes
// and any direct second construction trips the assertion.
CCSpriteFrameCache::CCSpriteFrameCache() {
  CCAssert(!gSharedSpriteFrameCache, "Attempted to allocate a second instance of a singleton.");
}

CCSpriteFrameCache::~CCSpriteFrameCache() = default;

bool CCSpriteFrameCache::init() {
  spriteFrames_.clear();
  spriteFramesAliases_.clear();
  loadedFilenames_.clear();
  return true;
}

std::string CCSpriteFrameCache::description() const {
  return platform::format("<%s = %p | num of sprite frames =  %lu>", classInfo()->name().c_str(),
                          static_cast<const void*>(this), static_cast<unsigned long>(spriteFrames_.size()));
}

bool CCSpriteFrameCache::addFrames(const platform::Value& dictionary, const std::string* filename,
                                   CCTexture2D* texture) {
  const platform::Value* metadata = dictionary.find("metadata");
  // A sheet without metadata counts as format 0.
  const int format = metadata ? (*metadata)["format"].intValue() : 0;
  if (format < 0 || format > 3) {
    // A file's content, not a programming error: refused, nothing added.
    CCLOG("format is not supported for CCSpriteFrameCache addSpriteFramesWithDictionary:textureFilename: (%d)", format);
    return false;
  }
  const platform::Value* frames = dictionary.find("frames");
  // A dictionary with no frames key counts as success with nothing added.
  if (!frames) return true;
  // A bad entry is logged and skipped on its own, so false comes back only for an unsupported
  // format; a name already in the map is replaced.
  for (const auto& [name, frameDict] : frames->asDictionary()) {
    if (!frameDict.isDictionary()) {
      CCLOG("CCSpriteFrameCache: frame '%s' is not a dictionary; skipped", platform::shownInLog(name).c_str());
      continue;
    }
    bool missingOriginalSize = false;
    const std::optional<FrameGeometry> read = readFrame(name, frameDict, format, &missingOriginalSize);
    if (!read) continue;
    const FrameGeometry& g = *read;
    if (missingOriginalSize) {
      CCLOGWARN(kReadingMethod,
                "WARNING: originalWidth/Height not found on the CCSpriteFrame. AnchorPoint won't work as expected. "
                "Regenerate the .plist");
    }
    if (format == 3) {
      // Each alias maps to the frame's name rather than to the frame object, so a lookup always
      // reaches whatever frame is stored under that name at the time; a repeated alias is logged
      // and then overwritten.
      for (const platform::Value& alias : frameDict["aliases"].asArray()) {
        const std::string& aliasName = alias.asString();
        if (spriteFramesAliases_.count(aliasName))
          CCLOGWARN(kReadingMethod, "WARNING: an alias with name %s already exists",
                    platform::shownInLog(aliasName).c_str());
        spriteFramesAliases_[aliasName] = name;
      }
    }
    auto frame = platform::makeObject<CCSpriteFrame>();
    // With a file name the frame holds no texture and resolves it through the texture cache when
    // asked.
    if (filename)
      frame->initWithTextureFilename(*filename, g.rect, g.rotated, g.offset, g.originalSize);
    else
      frame->initWithTexture(texture, g.rect, g.rotated, g.offset, g.originalSize);
    spriteFrames_[name] = frame;
  }
  return true;
}

bool CCSpriteFrameCache::addSpriteFramesWithDictionary(const platform::Value& dictionary,
                                                       const std::string& textureFilename) {
  return addFrames(dictionary, &textureFilename, nullptr);
}

bool CCSpriteFrameCache::addSpriteFramesWithDictionary(const platform::Value& dictionary, CCTexture2D* texture) {
  CCAssert(texture != nullptr, "textureReference should not be nil");
  return addFrames(dictionary, nullptr, texture);
}

std::optional<platform::Value> CCSpriteFrameCache::readSheet(const std::string& plist) {
  const std::string path = CCFileUtils::sharedFileUtils()->fullPathFromRelativePath(plist);
  std::optional<platform::Value> dictionary = platform::Value::fromFile(path);
  if (!dictionary || !dictionary->isDictionary()) {
    CCLOG("CCSpriteFrameCache: could not read sprite sheet %s", plist.c_str());
    return std::nullopt;
  }
  return dictionary;
}

bool CCSpriteFrameCache::addFromFile(const std::string& plist, const std::string* filename, CCTexture2D* texture) {
  CCAssert(!plist.empty(), "plist filename should not be nil");
  // Keyed by the plist string as passed, not by the resolved path.
  if (loadedFilenames_.count(plist)) return true;
  std::optional<platform::Value> dictionary = readSheet(plist);
  if (!dictionary) return false;

  std::string texturePath;
  // With no texture given, the sheet's metadata may name one, taken relative to the plist's
  // folder: "sheets/hero.plist" naming "hero.png" gives "sheets/hero.png". With no name the plist
  // path is reused with a png extension.
  if (!filename && !texture) {
    const platform::Value* named = (*dictionary)["metadata"].find("textureFileName");
    if (named && !named->stringValue().empty()) {
      // A name that isSafeDataName rejects stops the whole sheet before any frame is added.
      if (!CCFileUtils::isSafeDataName(named->stringValue())) {
        CCLOG("CCSpriteFrameCache: sprite sheet %s names a texture outside its folder; not loaded", plist.c_str());
        return false;
      }
      const std::string folder = deletingLastPathComponent(plist);
      texturePath = folder.empty() ? named->stringValue() : folder + "/" + named->stringValue();
    } else {
      texturePath = withExtension(plist, "png");
      CCLOG("CCSpriteFrameCache: Trying to use file '%s' as texture", texturePath.c_str());
    }
    filename = &texturePath;
  }
  if (!addFrames(*dictionary, filename, texture)) return false;
  // Recorded only after addFrames succeeds, so a sheet that failed to read or parse is tried again
  // on the next call.
  loadedFilenames_.insert(plist);
  return true;
}

bool CCSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
  return addFromFile(plist, nullptr, nullptr);
}

bool CCSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFilename) {
  CCAssert(!textureFilename.empty(), "textureReference should not be nil");
  return addFromFile(plist, &textureFilename, nullptr);
}

bool CCSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, CCTexture2D* texture) {
  CCAssert(texture != nullptr, "textureReference should not be nil");
  return addFromFile(plist, nullptr, texture);
}

void CCSpriteFrameCache::addSpriteFrame(CCSpriteFrame* frame, const std::string& name) { spriteFrames_[name] = frame; }

// An exact frame name is tried before the alias table, so a frame and an alias sharing a name
// resolve to the frame.
CCSpriteFrame* CCSpriteFrameCache::spriteFrameByName(const std::string& name) {
  auto found = spriteFrames_.find(name);
  if (found == spriteFrames_.end()) {
    auto alias = spriteFramesAliases_.find(name);
    if (alias != spriteFramesAliases_.end()) found = spriteFrames_.find(alias->second);
  }
  if (found == spriteFrames_.end()) {
    CCLOG("CCSpriteFrameCache: Frame '%s' not found", name.c_str());
    return nullptr;
  }
  return found->second.get();
}

void CCSpriteFrameCache::removeSpriteFrames() {
  spriteFrames_.clear();
  spriteFramesAliases_.clear();
  loadedFilenames_.clear();
}

void CCSpriteFrameCache::removeUnusedSpriteFrames() {
  bool removed = false;
  for (auto it = spriteFrames_.begin(); it != spriteFrames_.end();) {
    // A count of 1 is the reference held by this map alone; only those frames are dropped.
    if (it->second->retainCount() == 1) {
      CCLOG("CCSpriteFrameCache: removing unused frame: %s", it->first.c_str());
      it = spriteFrames_.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  // Any removal clears the loaded-sheet record, since a sheet can no longer be assumed complete in
  // the map.
  if (removed) loadedFilenames_.clear();
}

void CCSpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
  if (name.empty()) return;
  // An alias name removes the frame it points to together with the alias; any other name is erased
  // directly.
  auto alias = spriteFramesAliases_.find(name);
  if (alias != spriteFramesAliases_.end()) {
    spriteFrames_.erase(alias->second);
    spriteFramesAliases_.erase(alias);
  } else {
    spriteFrames_.erase(name);
  }
  loadedFilenames_.clear();
}

void CCSpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
  // Re-reads the sheet to learn which frame names it lists; if it cannot be read nothing is
  // removed, though its name still leaves the loaded record.
  std::optional<platform::Value> dictionary = readSheet(plist);
  if (dictionary) removeSpriteFramesFromDictionary(*dictionary);
  loadedFilenames_.erase(plist);
}

void CCSpriteFrameCache::removeSpriteFramesFromDictionary(const platform::Value& dictionary) {
  for (const auto& entry : dictionary["frames"].asDictionary()) spriteFrames_.erase(entry.first);
}

void CCSpriteFrameCache::removeSpriteFramesFromTexture(CCTexture2D* texture) {
  for (auto it = spriteFrames_.begin(); it != spriteFrames_.end();) {
    // For frames named by file, texture() goes through the texture cache, which loads the image if
    // it is not already there.
    if (it->second->texture() == texture)
      it = spriteFrames_.erase(it);
    else
      ++it;
  }
}
