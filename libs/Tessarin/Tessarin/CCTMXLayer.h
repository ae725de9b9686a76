#pragma once
// CCTMXLayer: one layer of a TMX tile map, drawn in one call. It is a sprite
// batch node over its single tileset's texture: every non-empty cell is one
// quad of the atlas, written by a single reused sprite, so no sprite exists
// for a cell until tileAt() asks for it. The layer keeps the cells (GIDs with
// their flip flags), places them for orthogonal, isometric and hexagonal maps,
// may give them a vertex Z for depth sorting, and keeps atlas, cells and cell
// sprites in step while cells are read, changed and removed.
//
// A cell coordinate counts cells from the map's top-left corner; a cell's
// index (and its sprite's tag) is x + y x layer width. atlasIndexArray_ lists
// the cell index of each quad in atlas order, rising strictly.

#include <cstdint>
#include <optional>
#include <string>

#include "CCSpriteBatchNode.h"
#include "CCTMXXMLParser.h"
#include "Support/ccCArray.h"

class CCSprite;

class CCTMXLayer : public CCSpriteBatchNode {
 public:
  OBJECT_DECLARE_CLASS(CCTMXLayer)

  // The tileset may be null (a layer without tiles, no texture).
  static platform::Ptr<CCTMXLayer> layerWithTilesetInfo(CCTMXTilesetInfo* tileset, CCTMXLayerInfo* layerInfo,
                                                        CCTMXMapInfo* mapInfo);
  bool initWithTilesetInfo(CCTMXTilesetInfo* tileset, CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo);

  // What the layer of this record costs once built and drawn: the node with
  // its atlas, buffers and reused tile sprite, the quads it reserves or grows
  // to for its filled cells, its index array and its properties.
  static uint64_t buildCost(const CCTMXLayerInfo* layerInfo);

  // Builds the quads of all non-empty cells; called once, right after creation.
  void setupTiles();
  // Frees the cells and the index array; the quads keep drawing, but every
  // later cell query or change is an assertion failure.
  void releaseMap();

  // The cell's sprite, made on first request with the cell's flips; null for
  // an empty cell.
  CCSprite* tileAt(CGPoint pos);
  uint32_t tileGIDAt(CGPoint pos) { return tileGIDAt(pos, nullptr); }
  // The GID without flags; the flags go to `flags` when given.
  uint32_t tileGIDAt(CGPoint pos, uint32_t* flags);
  void setTileGID(uint32_t gid, CGPoint pos) { setTileGID(gid, pos, 0); }
  // GID 0 empties the cell. A cell sprite takes the new flags (0 clears them).
  void setTileGID(uint32_t gid, CGPoint pos, uint32_t flags);
  void removeTileAt(CGPoint pos);
  // The cell's bottom-left corner in the layer, in points.
  CGPoint positionAt(CGPoint pos) const;
  std::optional<std::string> propertyNamed(const std::string& name) const {
    return ccTMXPropertyNamed(properties_, name);
  }

  // A layer takes no foreign children: always an assertion failure.
  void addChild(CCNode* child, int z, int tag) override;
  // Removes a cell sprite together with its cell.
  void removeChild(CCNode* child, bool cleanup) override;

  CGSize layerSize() const { return layerSize_; }
  void setLayerSize(CGSize size) { layerSize_ = size; }
  const std::string& layerName() const { return layerName_; }
  void setLayerName(const std::string& name) { layerName_ = name; }
  uint32_t* tiles() const { return tiles_; }
  CCTMXTilesetInfo* tileset() const { return tileset_.get(); }
  void setTileset(CCTMXTilesetInfo* tileset) { tileset_ = tileset; }
  unsigned layerOrientation() const { return layerOrientation_; }
  void setLayerOrientation(unsigned orientation) { layerOrientation_ = orientation; }
  CGSize mapTileSize() const { return mapTileSize_; }
  void setMapTileSize(CGSize size) { mapTileSize_ = size; }
  CCTMXProperties& properties() { return properties_; }
  const ccCArray* atlasIndexArray() const { return atlasIndexArray_; }
  uint8_t opacity() const { return opacity_; }
  uint32_t minGID() const { return minGID_; }
  uint32_t maxGID() const { return maxGID_; }
  int vertexZValue() const { return vertexZvalue_; }
  bool usesAutomaticVertexZ() const { return useAutomaticVertexZ_; }

 protected:
  ~CCTMXLayer() override;

 private:
  CCSprite* reusedTileWithRect(CGRect rect);
  void setupTileSprite(CCSprite* sprite, CGPoint pos, uint32_t gid);
  void appendTileForGID(uint32_t gid, CGPoint pos);
  CCSprite* insertTileForGID(uint32_t gid, CGPoint pos);
  CCSprite* updateTileForGID(uint32_t gid, CGPoint pos);
  unsigned atlasIndexForExistantZ(unsigned z) const;
  unsigned atlasIndexForNewZ(unsigned z) const;
  CGPoint calculateLayerOffset(CGPoint offset) const;
  CGPoint positionForOrthoAt(CGPoint pos) const;
  CGPoint positionForIsoAt(CGPoint pos) const;
  CGPoint positionForHexAt(CGPoint pos) const;
  int vertexZForPos(CGPoint pos) const;
  void parseInternalProperties();
  // The two assertions every cell query and change starts with.
  void assertCellAccess(CGPoint pos) const;
  unsigned cellIndex(CGPoint pos) const;
  // The GID's rectangle in the tileset image, in points.
  CGRect tileRect(uint32_t gid) const;
  // The quads the atlas of a layer of this size reserves up front.
  static unsigned reservedQuads(CGSize layerSize);
  // Moves the atlas index of every cell sprite at or after `from` by `delta`.
  void shiftChildAtlasIndexes(unsigned from, int delta);

  platform::Ptr<CCTMXTilesetInfo> tileset_;
  std::string layerName_;
  CGSize layerSize_{0, 0};
  CGSize mapTileSize_{0, 0};
  uint32_t* tiles_ = nullptr;  // owned
  unsigned layerOrientation_ = kCCTMXOrientationOrthogonal;
  CCTMXProperties properties_;
  uint8_t opacity_ = 255;
  uint32_t minGID_ = 0;
  uint32_t maxGID_ = 0;
  int vertexZvalue_ = 0;
  bool useAutomaticVertexZ_ = false;
  platform::Ptr<CCSprite> reusedTile_;
  ccCArray* atlasIndexArray_ = nullptr;  // owned
};
