#pragma once
// The TMX tile-map reader and the plain records it fills: tilesets
// (CCTMXTilesetInfo), layers with their decoded cells (CCTMXLayerInfo) and the
// map itself (CCTMXMapInfo) with its object groups and properties. The reader
// parses the XML with libxml2's SAX interface, once, inside its initialiser;
// it draws nothing and loads no texture. A tileset file is read and parsed on
// the first reference to it; each later reference of the same map applies
// what it holds again, with its own first GID.
//
// Reading a map is one load (platform/LoadBudget.h): the reader opens a
// budget for it and charges what the map and its tileset files make (their
// texts, tilesets, layers with their cells, properties); a map that would
// cost more than one load may is refused whole.
//
// A cell is an unsigned 32-bit GID: the top three bits are flip flags, the low
// 29 bits a tile id over all tilesets of the map (0 is an empty cell). A
// layer's cells are width x height GIDs, row-major, the top row first.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CCTMXObjectGroup.h"
#include "Support/CGGeometry.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

enum {
  kCCTMXOrientationOrthogonal = 0,
  kCCTMXOrientationHexagonal = 1,
  kCCTMXOrientationIsometric = 2,
};

inline constexpr uint32_t kCCTMXTileFlipHorizontal = 0x80000000u;
inline constexpr uint32_t kCCTMXTileFlipVertical = 0x40000000u;
inline constexpr uint32_t kCCTMXTileFlipDiagonal = 0x20000000u;
inline constexpr uint32_t kCCTMXTileFlipAll = 0xE0000000u;
inline constexpr uint32_t kCCTMXTileGIDMask = 0x1FFFFFFFu;

// The most cells all layers of a map may have together (and so each layer);
// a layer beyond them is refused (left empty) before anything is allocated
// for it. Every cell costs its word and its atlas-index entry, and a layer's
// quads (CPU copy and GL buffer, with their indices) about 240 bytes a filled
// cell; the atlas reserves 35 % of the cells up front and grows by a third,
// uploading its buffers again each time. Filled completely, a map of this
// size peaks at about 180 MB above what the game used and builds in 0.2 s
// (Release, one core), so the map's budget refuses the layers of more than
// about 150,000 filled cells (CCTMXLayer::buildCost); four 1024 x 1024 layers
// (22 KB of TMX) reserved 410 MB before drawing a tile.
inline constexpr uint64_t kCCTMXMaxMapCells = uint64_t(1) << 18;
inline constexpr uint64_t kCCTMXMaxLayerCells = kCCTMXMaxMapCells;
// The most attributes a tag of a map may have (TMX elements have at most
// about fifteen); libxml2 checks them for duplicates pair by pair, so more is
// refused before it parses the text.
inline constexpr size_t kCCTMXMaxAttributesPerTag = 64;
// The largest TMX or tileset file the reader takes. The reader keeps up to
// fourteen bytes for every byte of objects and properties: 32 MB of objects
// took 436 MB and 1.7 s, 4 MB take 48 MB and 0.2 s. A map of the cell budget
// in plain base64 is 1.4 MB.
inline constexpr size_t kCCTMXMaxFileSize = size_t(4) << 20;

class CCTMXTilesetInfo : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCTMXTilesetInfo)

  // The tile's rectangle in the tileset image, in pixels, y from the image's
  // top edge. An image narrower than one tile has no columns: the rectangle is
  // empty (logged once per tileset).
  CGRect rectForGID(uint32_t gid) const;

  std::string name_;
  uint32_t firstGid_ = 0;
  CGSize tileSize_{0, 0};
  uint32_t spacing_ = 0;
  uint32_t margin_ = 0;
  std::string sourceImage_;  // already resolved against the map's folder
  CGSize imageSize_{0, 0};   // set by the layer from its texture

 private:
  mutable bool warnedNoColumns_ = false;
};

class CCTMXLayerInfo : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCTMXLayerInfo)
  CCTMXLayerInfo() = default;
  CCTMXLayerInfo(const CCTMXLayerInfo&) = delete;
  CCTMXLayerInfo& operator=(const CCTMXLayerInfo&) = delete;

  std::string name_;
  CGSize layerSize_{0, 0};
  uint32_t* tiles_ = nullptr;  // malloc'd, width x height cells; freed here while ownTiles_
  bool visible_ = true;
  uint8_t opacity_ = 255;
  bool ownTiles_ = true;
  uint32_t minGID_ = 100000;
  uint32_t maxGID_ = 0;
  CCTMXProperties properties_;
  CGPoint offset_{0, 0};

  // Cells in the layer (width x height), 0 for a size the reader refused.
  uint64_t cellCount() const;

 protected:
  ~CCTMXLayerInfo() override;
};

// The bytes one property (a name and a value in a properties map) keeps.
uint64_t ccTMXPropertyBytes(const std::string& name, const std::string& value);
uint64_t ccTMXPropertiesBytes(const CCTMXProperties& properties);

class CCTMXMapInfo : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCTMXMapInfo)

  // Reads the file (resolved with CCFileUtils); a file that cannot be read
  // gives a reader without tilesets. Null (logged) when the map would cost
  // more than one load may.
  static platform::Ptr<CCTMXMapInfo> formatWithTMXFile(const std::string& tmxFile);
  // Reads TMX text; relative names resolve against `resourcePath`.
  static platform::Ptr<CCTMXMapInfo> formatWithXML(const std::string& tmxString, const std::string& resourcePath);

  // False (logged) when the load's budget refused the map.
  bool initWithTMXFile(const std::string& tmxFile);
  bool initWithXML(const std::string& tmxString, const std::string& resourcePath);

  int orientation() const { return orientation_; }
  CGSize mapSize() const { return mapSize_; }
  CGSize tileSize() const { return tileSize_; }
  std::vector<platform::Ptr<CCTMXLayerInfo>>& layers() { return layers_; }
  std::vector<platform::Ptr<CCTMXTilesetInfo>>& tilesets() { return tilesets_; }
  std::vector<platform::Ptr<CCTMXObjectGroup>>& objectGroups() { return objectGroups_; }
  CCTMXProperties& properties() { return properties_; }
  std::map<uint32_t, CCTMXProperties>& tileProperties() { return tileProperties_; }
  const std::string& filename() const { return filename_; }
  const std::string& resources() const { return resources_; }

  // Element and text callbacks of the parse (public for the SAX glue only).
  void startElement(const std::string& name, const std::map<std::string, std::string>& attributes);
  void endElement(const std::string& name);
  void foundCharacters(const char* text, size_t length);
  // Whether the load's budget refused a piece of the map: the parse stops.
  bool refused() const { return refused_; }

 private:
  // A start tag of a tileset file that matters to the map (tileset, image,
  // tile, property), kept so that the file is parsed once per load however
  // often the map names it.
  struct TilesetFileElement {
    std::string name;
    std::map<std::string, std::string> attributes;
  };

  // True unless the load's budget refused the map (then logged).
  bool acceptedWithinBudget() const;
  void internalInit(const std::string& tmxFileName, const std::string& resourcePath);
  void parseXMLFile(const std::string& path);
  // Parses the bytes with this reader as the SAX handler. A parse error is the
  // assertion "Error parsing TMX data: %s."; a failed assertion inside a
  // callback stops the parse and is thrown once the parser has returned.
  void parseXMLData(const std::string& data);
  // The folder relative names in the map resolve against.
  std::string mapDirectory() const;
  // `name` from the file resolved against the map's folder; empty (logged) when refused.
  std::string resolveDataName(const std::string& name) const;

  void startMap(const std::map<std::string, std::string>& attributes);
  void startTileset(const std::map<std::string, std::string>& attributes);
  // The tileset file at `path` (read and parsed on its first reference), its
  // elements applied for one reference whose first GID is `firstGid`.
  void addTilesetFile(const std::string& path, const std::string& source, uint32_t firstGid);
  void startLayer(const std::map<std::string, std::string>& attributes);
  void startObject(const std::map<std::string, std::string>& attributes);
  void startProperty(const std::map<std::string, std::string>& attributes);
  void startData(const std::map<std::string, std::string>& attributes);
  void endData();
  void endLayer();
  // The decoded (and, when compressed, inflated) bytes become the cells of
  // the last layer; false when they cannot.
  bool storeCells(CCTMXLayerInfo* layer, unsigned char* decoded, unsigned decodedLength);

  std::string currentString_;
  bool storingCharacters_ = false;
  int layerAttribs_ = 1;
  int parentElement_ = 0;
  uint32_t parentGID_ = 0;
  std::string filename_;
  std::string resources_;
  int orientation_ = kCCTMXOrientationOrthogonal;
  CGSize mapSize_{0, 0};
  CGSize tileSize_{0, 0};
  std::vector<platform::Ptr<CCTMXLayerInfo>> layers_;
  std::vector<platform::Ptr<CCTMXTilesetInfo>> tilesets_;
  std::vector<platform::Ptr<CCTMXObjectGroup>> objectGroups_;
  CCTMXProperties properties_;
  std::map<uint32_t, CCTMXProperties> tileProperties_;

  // External tilesets: how deep the parse is nested, and the first GID the
  // referencing element gave.
  int tilesetFileDepth_ = 0;
  uint32_t externalFirstGid_ = 0;
  // Cells of the layers accepted so far.
  uint64_t mapCells_ = 0;
  // The tileset files of this load by resolved path, and where the tags of
  // the file being parsed go.
  std::map<std::string, std::vector<TilesetFileElement>> tilesetFiles_;
  std::vector<TilesetFileElement>* recording_ = nullptr;

  // Charges the load's budget; a refusal refuses the map.
  bool charge(uint64_t bytes, const std::string& item);
  bool refused_ = false;
};
