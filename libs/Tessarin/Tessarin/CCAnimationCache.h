#pragma once
// CCAnimationCache: the shared store of animations by name, filled by code or
// from animation property lists. A list is a dictionary with "animations"
// (name to animation dictionary) and an optional "properties" with "format"
// (1 when "properties" is absent) and "spritesheets" (sheets to read first).
// Sheet names from a list never reach outside the resource folder.

#include <map>
#include <string>

#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"
#include "platform/Value.h"

class CCAnimation;

class CCAnimationCache : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCAnimationCache)

  static CCAnimationCache* sharedAnimationCache();
  static void purgeSharedAnimationCache();

  CCAnimationCache();
  bool init();

  // Replaces an animation of the same name.
  void addAnimation(CCAnimation* animation, const std::string& name);
  // An empty name does nothing.
  void removeAnimationByName(const std::string& name);
  // Null when absent, without a log line.
  CCAnimation* animationByName(const std::string& name) const;

  // Reads an animation list file; false with a log line when it cannot be read
  // or its format is not 1 or 2.
  bool addAnimationsWithFile(const std::string& plist);
  bool addAnimationsWithDictionary(const platform::Value& dictionary);
  // One format each, over the "animations" dictionary.
  void parseVersion1(const platform::Value& animations);
  void parseVersion2(const platform::Value& animations);

  size_t animationCount() const { return animations_.size(); }
  std::string description() const override;

 protected:
  ~CCAnimationCache() override;

 private:
  std::map<std::string, platform::Ptr<CCAnimation>> animations_;
};
