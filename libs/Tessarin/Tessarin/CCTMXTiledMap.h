#pragma once
// CCTMXTiledMap: the node that shows a TMX tile map. It reads the map with
// CCTMXMapInfo, makes one CCTMXLayer per visible layer (each with the tileset
// its cells use) and adds them as children in file order, z order and tag
// counting the visible layers from 0. It keeps the map's object groups, its
// properties and the per-tile properties for look-ups by name or GID.
//
// Reading the map and building its layers is one load (platform/LoadBudget.h):
// a map whose reading or layers would cost more than one load may is refused
// whole, with a log line, before its layers are built.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CCNode.h"
#include "CCTMXObjectGroup.h"
#include "CCTMXXMLParser.h"

class CCTMXLayer;

class CCTMXTiledMap : public CCNode {
 public:
  OBJECT_DECLARE_CLASS(CCTMXTiledMap)

  // Null for a map refused by its budget.
  static platform::Ptr<CCTMXTiledMap> tiledMapWithTMXFile(const std::string& tmxFile);
  static platform::Ptr<CCTMXTiledMap> tiledMapWithXML(const std::string& tmxString, const std::string& resourcePath);

  // A map without any tileset (also a file that cannot be read) is the
  // assertion "TMXTiledMap: Map not found. Please check the filename."; a map
  // refused by its budget is false.
  bool initWithTMXFile(const std::string& tmxFile);
  bool initWithXML(const std::string& tmxString, const std::string& resourcePath);

  CCTMXLayer* layerNamed(const std::string& name) const;
  CCTMXObjectGroup* objectGroupNamed(const std::string& name) const;
  std::optional<std::string> propertyNamed(const std::string& name) const {
    return ccTMXPropertyNamed(properties_, name);
  }
  // The tile's properties by plain GID; a GID with flag bits finds nothing.
  const CCTMXProperties* propertiesForGID(uint32_t gid) const;

  CGSize mapSize() const { return mapSize_; }
  CGSize tileSize() const { return tileSize_; }
  int mapOrientation() const { return mapOrientation_; }
  std::vector<platform::Ptr<CCTMXObjectGroup>>& objectGroups() { return objectGroups_; }
  CCTMXProperties& properties() { return properties_; }

  // The tileset of the layer's cells: the last of the map's tilesets whose
  // first GID the largest id of a non-empty cell reaches; null (logged) for a
  // layer without tiles.
  static CCTMXTilesetInfo* tilesetForLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo);

 private:
  // Checks that the reader found a tileset, then builds the layers; false
  // when the budget refused the map. `what` names the map in log lines.
  bool initWithMapInfo(CCTMXMapInfo* mapInfo, const std::string& what);
  bool buildWithMapInfo(CCTMXMapInfo* mapInfo, const std::string& what);
  platform::Ptr<CCTMXLayer> parseLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo);

  CGSize mapSize_{0, 0};
  CGSize tileSize_{0, 0};
  int mapOrientation_ = kCCTMXOrientationOrthogonal;
  std::vector<platform::Ptr<CCTMXObjectGroup>> objectGroups_;
  CCTMXProperties properties_;
  std::map<uint32_t, CCTMXProperties> tileProperties_;
};
