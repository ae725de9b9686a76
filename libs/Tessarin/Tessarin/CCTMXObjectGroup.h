#pragma once
// CCTMXObjectGroup: one object group of a TMX tile map: its name, its offset
// in pixels, its objects in file order and its properties. An object is a map
// of the texts the file gave ("name", "type", "width", "height", "gid",
// "polygonPoints", "polylinePoints", its own properties) and the numbers "x"
// and "y" (pixels, y measured upward from the map's bottom edge to the
// object's bottom edge); a key is present only when the file gave it.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Support/CGGeometry.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"
#include "platform/Value.h"

using CCTMXProperties = std::map<std::string, std::string>;

// The property's text, or nullopt when there is none.
inline std::optional<std::string> ccTMXPropertyNamed(const CCTMXProperties& properties, const std::string& name) {
  auto found = properties.find(name);
  if (found == properties.end()) return std::nullopt;
  return found->second;
}

class CCTMXObjectGroup : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCTMXObjectGroup)

  const std::string& groupName() const { return groupName_; }
  void setGroupName(const std::string& name) { groupName_ = name; }
  CGPoint positionOffset() const { return positionOffset_; }
  void setPositionOffset(CGPoint offset) { positionOffset_ = offset; }
  std::vector<platform::Value::Dictionary>& objects() { return objects_; }
  const std::vector<platform::Value::Dictionary>& objects() const { return objects_; }
  CCTMXProperties& properties() { return properties_; }
  const CCTMXProperties& properties() const { return properties_; }

  // The first object, in file order, whose "name" equals `name`; null when none does.
  const platform::Value::Dictionary* objectNamed(const std::string& name) const;
  std::optional<std::string> propertyNamed(const std::string& name) const {
    return ccTMXPropertyNamed(properties_, name);
  }

 private:
  std::string groupName_;
  CGPoint positionOffset_{0, 0};
  std::vector<platform::Value::Dictionary> objects_;
  CCTMXProperties properties_;
};
