#pragma once
// CCTileMapAtlas: a rectangular tile map whose cells come from a 24-bit TGA
// image. Every pixel is one cell; its red byte selects a tile of the tile
// image (0 is an empty cell), green and blue are kept but not drawn. Every
// non-empty cell is one quad of the atlas node, numbered column by column from
// the bottom of each column. Cells can be read and replaced afterwards, but a
// cell that is empty stays empty: it has no quad.

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "CCAtlasNode.h"
#include "Support/TGAlib.h"
#include "ccTypes.h"

class CCTileMapAtlas : public CCAtlasNode {
 public:
  OBJECT_DECLARE_CLASS(CCTileMapAtlas)

  // Tile width and height in points. A map that cannot be read, or that is
  // not 24-bit, throws "TileMapAtlasLoadTGA"; a tile image that cannot be
  // loaded gives null.
  static platform::Ptr<CCTileMapAtlas> tileMapAtlasWithTileFile(const std::string& tile, const std::string& mapFile,
                                                                int tileWidth, int tileHeight);
  bool initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight);

  // The cell at (x, y), y counted from the bottom row.
  ccColor3B tileAt(ccGridSize position) const;
  // Replaces a filled cell's tile; an empty cell only logs.
  void setTile(ccColor3B tile, ccGridSize position);
  // Frees the map; the quads keep drawing, but cells can no longer be read or changed.
  void releaseMap();
  void updateAtlasValues() override;

  const sImageTGA* tgaInfo() const { return tgaInfo_; }
  int itemsToRender() const { return itemsToRender_; }
  // The quad number of a non-empty cell; -1 for none.
  int atlasIndexAt(ccGridSize position) const;

 protected:
  ~CCTileMapAtlas() override;

 private:
  void loadTGAfile(const std::string& file);
  void calculateItemsToRender();
  void updateAtlasValueAt(ccGridSize position, ccColor3B value, unsigned index);
  ccColor3B* cellAt(ccGridSize position) const;
  void assertPosition(ccGridSize position) const;

  sImageTGA* tgaInfo_ = nullptr;  // owned
  bool hasIndex_ = false;         // posToAtlasIndex_ is kept until releaseMap
  std::map<std::pair<int, int>, unsigned> posToAtlasIndex_;
  int itemsToRender_ = 0;
};
