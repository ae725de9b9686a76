#pragma once
// CCSpriteFrameCache: the shared store of sprite frames by name. It reads
// sprite-sheet property lists (formats 0 to 3), keeps format 3's aliases, and
// remembers which sheet files it has read so that each is read once.
//
// A sheet is a dictionary with "frames" (frame name to frame dictionary) and
// an optional "metadata" with "format" and "textureFileName"; all geometry in
// pixels. Names read from a sheet never reach outside the sheet's folder.

#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"
#include "platform/Value.h"

class CCSpriteFrame;
class CCTexture2D;

class CCSpriteFrameCache : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCSpriteFrameCache)

  // The shared cache, made on first use.
  static CCSpriteFrameCache* sharedSpriteFrameCache();
  // Drops the shared cache; the next use makes an empty one.
  static void purgeSharedSpriteFrameCache();

  CCSpriteFrameCache();
  bool init();

  // Reads the sheet `plist` with the texture it names ("textureFileName",
  // beside the sheet) or, without one, the sheet's name with the extension
  // "png". The image loads when a frame's texture is first asked for. False,
  // with a log line, when the sheet cannot be read or names a texture outside
  // its folder; a sheet that failed is not remembered as read.
  bool addSpriteFramesWithFile(const std::string& plist);
  bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFilename);
  bool addSpriteFramesWithFile(const std::string& plist, CCTexture2D* texture);
  // The frames of a sheet dictionary; records no file. False (logged) for an
  // unsupported format.
  bool addSpriteFramesWithDictionary(const platform::Value& dictionary, const std::string& textureFilename);
  bool addSpriteFramesWithDictionary(const platform::Value& dictionary, CCTexture2D* texture);
  // Stores the frame under the name, replacing any frame of that name.
  void addSpriteFrame(CCSpriteFrame* frame, const std::string& name);
  // The frame of that name or alias; otherwise logs "CCSpriteFrameCache: Frame
  // '%s' not found" and returns null.
  CCSpriteFrame* spriteFrameByName(const std::string& name);

  // Forgets every frame, alias and read sheet.
  void removeSpriteFrames();
  // Removes the frames only the cache holds (logged one by one); when any
  // went, every sheet may be read again.
  void removeUnusedSpriteFrames();
  // An alias removes its frame and itself; every sheet may be read again.
  void removeSpriteFrameByName(const std::string& name);
  void removeSpriteFramesFromFile(const std::string& plist);
  // Removes the frames named in the sheet's "frames"; aliases stay.
  void removeSpriteFramesFromDictionary(const platform::Value& dictionary);
  // Removes every frame whose texture is that object; aliases stay.
  void removeSpriteFramesFromTexture(CCTexture2D* texture);

  size_t frameCount() const { return spriteFrames_.size(); }
  bool isLoaded(const std::string& plist) const { return loadedFilenames_.count(plist) != 0; }
  std::string description() const override;

 protected:
  ~CCSpriteFrameCache() override;

 private:
  // Exactly one of filename and texture is set.
  bool addFrames(const platform::Value& dictionary, const std::string* filename, CCTexture2D* texture);
  bool addFromFile(const std::string& plist, const std::string* filename, CCTexture2D* texture);
  static std::optional<platform::Value> readSheet(const std::string& plist);

  std::map<std::string, platform::Ptr<CCSpriteFrame>> spriteFrames_;
  std::map<std::string, std::string> spriteFramesAliases_;
  std::set<std::string> loadedFilenames_;
};
