#include "CCTMXTiledMap.h"

#include <algorithm>

#include "CCTMXLayer.h"
#include "Support/CCArray.h"
#include "ccMacros.h"
#include "platform/LoadBudget.h"
#include "platform/LogExcerpt.h"

OBJECT_DEFINE_CLASS(CCTMXTiledMap, CCNode)

platform::Ptr<CCTMXTiledMap> CCTMXTiledMap::tiledMapWithTMXFile(const std::string& tmxFile) {
  auto map = platform::makeObject<CCTMXTiledMap>();
  if (!map->initWithTMXFile(tmxFile)) return nullptr;
  return map;
}

platform::Ptr<CCTMXTiledMap> CCTMXTiledMap::tiledMapWithXML(const std::string& tmxString,
                                                            const std::string& resourcePath) {
  auto map = platform::makeObject<CCTMXTiledMap>();
  if (!map->initWithXML(tmxString, resourcePath)) return nullptr;
  return map;
}

bool CCTMXTiledMap::initWithTMXFile(const std::string& tmxFile) {
  CCAssert(!tmxFile.empty(), "TMXTiledMap: tmx file should not bi nil");
  if (!init()) return false;
  platform::LoadBudget budget(tmxFile);
  return initWithMapInfo(CCTMXMapInfo::formatWithTMXFile(tmxFile).get(), tmxFile);
}

bool CCTMXTiledMap::initWithXML(const std::string& tmxString, const std::string& resourcePath) {
  if (!init()) return false;
  platform::LoadBudget budget("a TMX map text");
  return initWithMapInfo(CCTMXMapInfo::formatWithXML(tmxString, resourcePath).get(), "(text)");
}

bool CCTMXTiledMap::initWithMapInfo(CCTMXMapInfo* mapInfo, const std::string& what) {
  setContentSize(CGSizeMake(0, 0));
  // The reader is null only when the budget refused the map (logged).
  if (!mapInfo) return false;
  CCAssert(!mapInfo->tilesets().empty(), "TMXTiledMap: Map not found. Please check the filename.");
  return buildWithMapInfo(mapInfo, what);
}

bool CCTMXTiledMap::buildWithMapInfo(CCTMXMapInfo* mapInfo, const std::string& what) {
  // The layers are paid for before the first is built: a refused map costs
  // no node.
  uint64_t layersCost = 0;
  for (const platform::Ptr<CCTMXLayerInfo>& layerInfo : mapInfo->layers())
    if (layerInfo->visible_) layersCost += CCTMXLayer::buildCost(layerInfo.get());
  if (!platform::LoadBudget::charge(layersCost, "the layers")) {
    CCLOG("TMX: map %s is refused: its %zu layers would cost more than one load may", what.c_str(),
          mapInfo->layers().size());
    return false;
  }

  mapSize_ = mapInfo->mapSize();
  tileSize_ = mapInfo->tileSize();
  mapOrientation_ = mapInfo->orientation();
  objectGroups_ = mapInfo->objectGroups();
  properties_ = mapInfo->properties();
  // The reader goes when the map is built: its tile properties are taken
  // over, not copied.
  tileProperties_ = std::move(mapInfo->tileProperties());

  int index = 0;
  for (const platform::Ptr<CCTMXLayerInfo>& layerInfo : mapInfo->layers()) {
    if (!layerInfo->visible_) continue;
    platform::Ptr<CCTMXLayer> layer = parseLayer(layerInfo.get(), mapInfo);
    CCNode::addChild(layer.get(), index, index);
    const CGSize own = contentSize();
    const CGSize other = layer->contentSize();
    setContentSize(CGSizeMake(std::max(own.width, other.width), std::max(own.height, other.height)));
    ++index;
  }
  return true;
}

platform::Ptr<CCTMXLayer> CCTMXTiledMap::parseLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo) {
  CCTMXTilesetInfo* tileset = tilesetForLayer(layerInfo, mapInfo);
  platform::Ptr<CCTMXLayer> layer = CCTMXLayer::layerWithTilesetInfo(tileset, layerInfo, mapInfo);
  CCAssert(layer != nullptr, "TMXTiledMap: cannot create a layer");
  // The layer frees the cells from now on.
  layerInfo->ownTiles_ = false;
  layer->setupTiles();
  return layer;
}

CCTMXTilesetInfo* CCTMXTiledMap::tilesetForLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo) {
  // The last tileset that some non-empty cell's id reaches, that is the last
  // whose first GID the largest id reaches: one pass over the cells, then one
  // over the tilesets (a pass over the cells per tileset takes minutes for a
  // few thousand tilesets over a large layer).
  const uint64_t cells = layerInfo->tiles_ ? layerInfo->cellCount() : 0;
  bool anyTile = false;
  uint32_t largestId = 0;
  for (uint64_t i = 0; i < cells; ++i) {
    const uint32_t value = layerInfo->tiles_[i];
    if (value == 0) continue;
    anyTile = true;
    largestId = std::max(largestId, value & kCCTMXTileGIDMask);
  }
  if (anyTile) {
    std::vector<platform::Ptr<CCTMXTilesetInfo>>& tilesets = mapInfo->tilesets();
    for (auto it = tilesets.rbegin(); it != tilesets.rend(); ++it) {
      if (largestId >= (*it)->firstGid_) return it->get();
    }
  }
  CCLOG("Warning: TMX Layer '%s' has no tiles", platform::logExcerpt(layerInfo->name_).c_str());
  return nullptr;
}

CCTMXLayer* CCTMXTiledMap::layerNamed(const std::string& name) const {
  if (!children()) return nullptr;
  for (platform::Object* object : *children()) {
    auto* layer = dynamic_cast<CCTMXLayer*>(object);
    if (layer && layer->layerName() == name) return layer;
  }
  return nullptr;
}

CCTMXObjectGroup* CCTMXTiledMap::objectGroupNamed(const std::string& name) const {
  for (const platform::Ptr<CCTMXObjectGroup>& group : objectGroups_)
    if (group->groupName() == name) return group.get();
  return nullptr;
}

const CCTMXProperties* CCTMXTiledMap::propertiesForGID(uint32_t gid) const {
  auto found = tileProperties_.find(gid);
  return found == tileProperties_.end() ? nullptr : &found->second;
}
