/*
 * Builds a tile map from a 24-bit TGA image and draws one atlas quad for each cell whose red byte
 * is non-zero. Initialisation loads the map, counts its filled cells to size the atlas, then fills
 * every quad and records each cell's quad number in posToAtlasIndex_. tileAt and setTile read and
 * rewrite the image bytes in place through cellAt, and setTile redraws only that cell's quad.
 * releaseMap drops both the image and the index.
 */
#include "CCTileMapAtlas.h"

#include "CCDirector.h"
#include "CCTexture2D.h"
#include "Support/CCFileUtils.h"
#include "ccMacros.h"
#include "platform/Assert.h"

OBJECT_DEFINE_CLASS(CCTileMapAtlas, CCAtlasNode)

platform::Ptr<CCTileMapAtlas> CCTileMapAtlas::tileMapAtlasWithTileFile(const std::string& tile,
                                                                       const std::string& mapFile, int tileWidth,
                                                                       int tileHeight) {
  auto atlas = platform::makeObject<CCTileMapAtlas>();
  if (!atlas->initWithTileFile(tile, mapFile, tileWidth, tileHeight)) return nullptr;
  return atlas;
}

bool CCTileMapAtlas::initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth,
                                      int tileHeight) {
  // The map is loaded and counted before the atlas node is set up, because itemsToRender_ is the
  // quad count passed to it. A map that cannot be loaded throws here rather than returning false.
  loadTGAfile(mapFile);
  calculateItemsToRender();
  // This check comes before the unsigned casts below, where a negative size would become a huge
  // one.
  if (tileWidth <= 0 || tileHeight <= 0) {
    CCLOG("TileMapAtlas: tiles of %d x %d cannot be drawn", tileWidth, tileHeight);
    return false;
  }
  if (!CCAtlasNode::initWithTileFile(tile, static_cast<unsigned>(tileWidth), static_cast<unsigned>(tileHeight),
                                     static_cast<unsigned>(itemsToRender_)))
    return false;
  // No whole tile fits the tile image: there is no tile a cell could select.
  if (itemsPerRow_ == 0) {
    CCLOG("TileMapAtlas: tiles of %d x %d do not fit the tile image %s", tileWidth, tileHeight, tile.c_str());
    return false;
  }
  color_ = ccWHITE;
  hasIndex_ = true;
  updateAtlasValues();
  // The content size is tile size times map cells: 32 by 32 tiles on a 10 x 8 map give 320 x 256.
  setContentSize(
      CGSizeMake(float(itemWidth_ * unsigned(tgaInfo_->width)), float(unsigned(tgaInfo_->height) * itemHeight_)));
  return true;
}

CCTileMapAtlas::~CCTileMapAtlas() { ccTGAFree(tgaInfo_); }

void CCTileMapAtlas::releaseMap() {
  ccTGAFree(tgaInfo_);
  tgaInfo_ = nullptr;
  posToAtlasIndex_.clear();
  hasIndex_ = false;
}

void CCTileMapAtlas::loadTGAfile(const std::string& file) {
  CCAssert(!file.empty(), "file must be non-nil");
  const std::string path = CCFileUtils::sharedFileUtils()->fullPathFromRelativePath(file);
  // Any previous map is freed before the pointer is replaced, so loading again does not keep two
  // images.
  ccTGAFree(tgaInfo_);
  tgaInfo_ = ccTGALoadFile(path.c_str());
  // Cells are read as three bytes each: only a 24-bit map has that layout.
  if (!tgaInfo_ || tgaInfo_->status != kCCTGAStatusOK || tgaInfo_->pixelDepth != 24) {
    if (tgaInfo_ && tgaInfo_->status == kCCTGAStatusOK)
      CCLOG("TileMapAtlas: %s is a %d-bit image; a map must be 24-bit", file.c_str(), tgaInfo_->pixelDepth);
    // The pointer is cleared before the throw, so the destructor does not free the same image a
    // second time.
    ccTGAFree(tgaInfo_);
    tgaInfo_ = nullptr;
    throw platform::AssertionFailure("TileMapAtlasLoadTGA: TileMapAtas cannot load TGA file");
  }
}

void CCTileMapAtlas::calculateItemsToRender() {
  CCAssert(tgaInfo_, "tgaInfo must be non-nil");
  itemsToRender_ = 0;
  // Each cell is read as three bytes, r, g and b. The number of non-zero reds is the number of
  // quads the atlas needs.
  const auto* cells = reinterpret_cast<const ccColor3B*>(tgaInfo_->imageData);
  const size_t count = size_t(tgaInfo_->width) * size_t(tgaInfo_->height);
  for (size_t i = 0; i < count; ++i)
    if (cells[i].r != 0) ++itemsToRender_;
}

ccColor3B* CCTileMapAtlas::cellAt(ccGridSize position) const {
  auto* cells = reinterpret_cast<ccColor3B*>(tgaInfo_->imageData);
  // Cells are stored row by row, with no bounds check; callers assert the position first. On a map
  // 10 cells wide, (3, 2) is cell 23.
  return cells + position.x + position.y * tgaInfo_->width;
}

void CCTileMapAtlas::assertPosition(ccGridSize position) const {
  CCAssert(position.x >= 0 && position.x < tgaInfo_->width, "Invalid position.x");
  CCAssert(position.y >= 0 && position.y < tgaInfo_->height, "Invalid position.y");
}

ccColor3B CCTileMapAtlas::tileAt(ccGridSize position) const {
  CCAssert(tgaInfo_, "tgaInfo must not be nil");
  assertPosition(position);
  return *cellAt(position);
}

int CCTileMapAtlas::atlasIndexAt(ccGridSize position) const {
  auto found = posToAtlasIndex_.find({position.x, position.y});
  return found == posToAtlasIndex_.end() ? -1 : static_cast<int>(found->second);
}

void CCTileMapAtlas::setTile(ccColor3B tile, ccGridSize position) {
  CCAssert(tgaInfo_, "tgaInfo must not be nil");
  CCAssert(hasIndex_, "posToAtlasIndex must not be nil");
  assertPosition(position);
  CCAssert(tile.r != 0, "R component must be non 0");

  ccColor3B* cell = cellAt(position);
  // An empty cell has no quad to redraw, so a tile cannot be put there. The asserted non-zero red
  // keeps a filled cell filled, so its recorded quad number stays valid.
  if (cell->r == 0) {
    CCLOG("Value.r must be non 0.");
    return;
  }
  *cell = tile;
  const int index = atlasIndexAt(position);
  CCAssert(index >= 0, "TileMapAtlas: a filled cell has no quad");
  updateAtlasValueAt(position, tile, static_cast<unsigned>(index));
}

void CCTileMapAtlas::updateAtlasValueAt(ccGridSize position, ccColor3B value, unsigned index) {
  const float s = ccPointsToPixelsFactor;
  CCTexture2D* tex = textureAtlas_->texture();
  const float textureWide = static_cast<float>(tex->pixelsWide());
  const float textureHigh = static_cast<float>(tex->pixelsHigh());
  // The red byte counts tiles across the rows of the tile image: with 8 tiles per row, red 10 is
  // column 2, row 1. itemsPerRow_ is non-zero because initialisation refuses a tile image that
  // holds no whole tile.
  const unsigned column = value.r % itemsPerRow_;
  const unsigned row = value.r / itemsPerRow_;
  const float w = float(itemWidth_);
  const float h = float(itemHeight_);

  // Texture coordinates are the tile's size in pixels over the texture's full pixel size. With
  // 32-point tiles, factor 1 and a 256-pixel texture, column 2 gives left 0.25 and right 0.375.
  const float left = column * (w * s) / textureWide;
  const float right = left + (w * s) / textureWide;
  const float top = row * (h * s) / textureHigh;
  const float bottom = top + (h * s) / textureHigh;

  const int x = position.x;
  const int y = position.y;
  const int iw = static_cast<int>(itemWidth_);
  const int ih = static_cast<int>(itemHeight_);
  ccV3F_C4B_T2F_Quad quad;
  quad.bl.vertices = vertex3(float(x * iw), float(y * ih), 0);
  quad.br.vertices = vertex3(float(x * iw + iw), float(y * ih), 0);
  quad.tl.vertices = vertex3(float(x * iw), float(y * ih + ih), 0);
  quad.tr.vertices = vertex3(float(x * iw + iw), float(y * ih + ih), 0);
  // Texture rows count down from the top, so the upper corners take top and the lower corners take
  // bottom.
  quad.tl.texCoords = tex2(left, top);
  quad.tr.texCoords = tex2(right, top);
  quad.bl.texCoords = tex2(left, bottom);
  quad.br.texCoords = tex2(right, bottom);
  const ccColor4B colour{color_.r, color_.g, color_.b, opacity_};
  quad.tl.colors = colour;
  quad.tr.colors = colour;
  quad.bl.colors = colour;
  quad.br.colors = colour;
  textureAtlas_->updateQuad(&quad, index);
}

void CCTileMapAtlas::updateAtlasValues() {
  CCAssert(tgaInfo_, "tgaInfo must be non-nil");
  int total = 0;
  for (int x = 0; x < tgaInfo_->width; ++x) {
    // With x outside and y inside, quads are numbered column by column from the bottom. total
    // never passes the quad count the atlas was sized for.
    for (int y = 0; y < tgaInfo_->height && total < itemsToRender_; ++y) {
      const ccColor3B value = *cellAt(ccg(x, y));
      if (value.r == 0) continue;
      updateAtlasValueAt(ccg(x, y), value, static_cast<unsigned>(total));
      posToAtlasIndex_[{x, y}] = static_cast<unsigned>(total);
      ++total;
    }
  }
}
