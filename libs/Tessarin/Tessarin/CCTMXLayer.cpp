/*
 * Builds and maintains a tile-map layer as one sprite batch. initWithTilesetInfo sizes the atlas
 * and copies the layer record, then setupTiles appends one quad per non-empty cell in row order
 * through a single reused sprite. Cell edits go through setTileGID, removeTileAt and removeChild.
 * Each keeps three things in step: the raw cell values in tiles_, the sorted cell-index list
 * atlasIndexArray_, and the atlas indexes of any cell sprites made by tileAt. Positions, offsets
 * and vertex Z are worked out in pixels per orientation, then divided by ccPointsToPixelsFactor.
 */
#include "CCTMXLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "CCDirector.h"
#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "CCSprite.h"
#include "CCTexture2D.h"
#include "CCTextureAtlas.h"
#include "CCTextureCache.h"
#include "Support/CCArray.h"
#include "Support/CGPointExtension.h"
#include "ccMacros.h"
#include "platform/LogExcerpt.h"

OBJECT_DEFINE_CLASS(CCTMXLayer, CCSpriteBatchNode)

platform::Ptr<CCTMXLayer> CCTMXLayer::layerWithTilesetInfo(CCTMXTilesetInfo* tileset, CCTMXLayerInfo* layerInfo,
                                                           CCTMXMapInfo* mapInfo) {
  auto layer = platform::makeObject<CCTMXLayer>();
  if (!layer->initWithTilesetInfo(tileset, layerInfo, mapInfo)) return nullptr;
  return layer;
}

namespace {

// One layer of one cell, built and drawn once, costs about 7.2 KB to build
// and 2.2 KB more at its first draw (the driver's buffer storage), measured on
// llvmpipe in a Release build with 10,000 such layers.
constexpr uint64_t kLayerNodeBytes = 9 * 1024;
// A reserved quad: its vertices and indices in memory and in the GL buffer.
constexpr uint64_t kQuadBytes = 2 * (sizeof(ccV3F_C4B_T2F_Quad) + 6 * sizeof(GLushort));
// A quad the atlas grew for: the atlas grows by a third at a time and uploads
// its buffers again, and the blocks it leaves stay with the process. Measured
// at about 420 bytes a filled cell with four full 256 x 256 layers.
constexpr uint64_t kGrownQuadBytes = 2 * kQuadBytes;

}  // namespace

// Reserves about a third of the cells plus one, so an empty layer still gets one quad; a 10 x 10
// layer reserves 100 x 0.35 + 1 = 36 quads.
unsigned CCTMXLayer::reservedQuads(CGSize layerSize) {
  return static_cast<unsigned>(layerSize.width * layerSize.height * 0.35f + 1);
}

// Only cells with a non-zero value count as filled, and a record without cells counts none; its
// index array is still priced at one entry per cell.
uint64_t CCTMXLayer::buildCost(const CCTMXLayerInfo* layerInfo) {
  const uint64_t cells = layerInfo->tiles_ ? layerInfo->cellCount() : 0;
  uint64_t filled = 0;
  for (uint64_t i = 0; i < cells; ++i) filled += layerInfo->tiles_[i] != 0;
  // The larger cost wins: a 100 x 100 layer with 5,000 filled cells reserves 3,501 quads but must
  // grow to hold 5,000, so the grown cost is charged.
  const uint64_t quads = std::max(reservedQuads(layerInfo->layerSize_) * kQuadBytes, filled * kGrownQuadBytes);
  return kLayerNodeBytes + quads + layerInfo->cellCount() * sizeof(CCARRAY_ID) +
         ccTMXPropertiesBytes(layerInfo->properties_);
}

bool CCTMXLayer::initWithTilesetInfo(CCTMXTilesetInfo* tileset, CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo) {
  const CGSize size = layerInfo->layerSize_;
  const float cells = size.width * size.height;
  const unsigned capacity = reservedQuads(size);

  platform::Ptr<CCTexture2D> texture;
  if (tileset) texture = CCTextureCache::sharedTextureCache()->addImage(tileset->sourceImage_);
  if (!initWithTexture(texture.get(), capacity)) return false;

  layerName_ = layerInfo->name_;
  layerSize_ = size;
  // The layer takes the record's cell buffer as it is and frees it with free() in the destructor
  // or in releaseMap.
  tiles_ = layerInfo->tiles_;
  minGID_ = layerInfo->minGID_;
  maxGID_ = layerInfo->maxGID_;
  opacity_ = layerInfo->opacity_;
  properties_ = layerInfo->properties_;
  tileset_ = tileset;
  mapTileSize_ = mapInfo->tileSize();
  layerOrientation_ = static_cast<unsigned>(mapInfo->orientation());

  // This must follow the copying of orientation and tile size above, since calculateLayerOffset
  // reads both.
  setPosition(ccpMult(calculateLayerOffset(layerInfo->offset_), 1.0f / ccPointsToPixelsFactor));
  // One entry per cell, the most quads the layer can hold.
  atlasIndexArray_ = ccCArrayCreate(static_cast<unsigned>(cells));
  setContentSize(CGSizeMake(layerSize_.width * mapTileSize_.width / ccPointsToPixelsFactor,
                            layerSize_.height * mapTileSize_.height / ccPointsToPixelsFactor));
  // Depth settings start cleared here; setupTiles reads the cc_vertexz property and may change
  // them.
  useAutomaticVertexZ_ = false;
  vertexZvalue_ = 0;
  return true;
}

CCTMXLayer::~CCTMXLayer() {
  free(tiles_);
  ccCArrayDestroy(atlasIndexArray_);
}

void CCTMXLayer::releaseMap() {
  free(tiles_);
  tiles_ = nullptr;
  ccCArrayDestroy(atlasIndexArray_);
  atlasIndexArray_ = nullptr;
}

// --- Building the quads

void CCTMXLayer::setupTiles() {
  if (CCTexture2D* tex = texture()) {
    // The tileset's image size is taken from the loaded texture before any quad is built from it.
    if (tileset_) tileset_->imageSize_ = tex->contentSizeInPixels();
    tex->setAliasTexParameters();
  }
  // Vertex Z and shader settings must be known before the quads are written, since setupTileSprite
  // reads them through vertexZForPos.
  parseInternalProperties();
  // A record made by hand may come without cells: no quads to build.
  if (!tiles_) {
    CCLOG("TMX: layer '%s' has no cells to set up", platform::logExcerpt(layerName_).c_str());
    return;
  }

  const auto width = static_cast<unsigned>(layerSize_.width);
  const auto height = static_cast<unsigned>(layerSize_.height);
  // Rows are visited in order, so cell indexes rise and each append keeps atlasIndexArray_ sorted.
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      const uint32_t gid = tiles_[x + y * width];
      if (gid == 0) continue;
      appendTileForGID(gid, CGPointMake(float(x), float(y)));
      minGID_ = std::min(gid, minGID_);
      maxGID_ = std::max(gid, maxGID_);
    }
  }
  const uint32_t firstGid = tileset_ ? tileset_->firstGid_ : 0;
  CCAssert(maxGID_ >= firstGid && minGID_ >= firstGid, "TMX: Only 1 tilset per layer is supported");
}

void CCTMXLayer::parseInternalProperties() {
  // "automatic" turns on per-cell depth with an alpha-test shader; any other text is read as one
  // fixed vertex Z for the whole layer.
  std::optional<std::string> vertexZ = propertyNamed("cc_vertexz");
  if (!vertexZ) return;
  if (*vertexZ == "automatic") {
    useAutomaticVertexZ_ = true;
    std::optional<std::string> alphaFunc = propertyNamed("cc_alpha_func");
    // A missing alpha value means 0, and a non-finite parse result is also sent as 0.
    const float alpha = alphaFunc ? strtof(alphaFunc->c_str(), nullptr) : 0.0f;
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColorAlphaTest);
    setShaderProgram(program);
    if (program) {
      const GLint location = glGetUniformLocation(program->program(), "CC_alpha_value");
      program->use();
      program->setUniformLocationWithF1(location, std::isfinite(alpha) ? alpha : 0.0f);
    }
  } else {
    // strtol gives 0 for text with no leading number; its long result is clamped into int range
    // before the cast, so "99999999999" becomes 2147483647.
    vertexZvalue_ = static_cast<int>(std::clamp(strtol(vertexZ->c_str(), nullptr, 10), -2147483647L, 2147483647L));
  }
}

CCSprite* CCTMXLayer::reusedTileWithRect(CGRect rect) {
  // One sprite serves every quad write. Each call initialises it again, so its state belongs only
  // to the latest caller.
  if (!reusedTile_) reusedTile_ = platform::makeObject<CCSprite>();
  reusedTile_->initWithTexture(texture(), rect, false);
  reusedTile_->setBatchNode(this);
  return reusedTile_.get();
}

void CCTMXLayer::setupTileSprite(CCSprite* sprite, CGPoint pos, uint32_t gid) {
  // Resets every transform the reused or cell sprite may carry from an earlier cell before
  // applying this gid's flip flags, so a cell with no flags shows unflipped.
  sprite->setPosition(positionAt(pos));
  sprite->setVertexZ(float(vertexZForPos(pos)));
  sprite->setAnchorPoint(CGPointZero);
  sprite->setOpacity(opacity_);
  sprite->setFlipX(false);
  sprite->setFlipY(false);
  sprite->setRotation(0.0f);
  sprite->setAnchorPoint(CGPointZero);

  const bool horizontal = gid & kCCTMXTileFlipHorizontal;
  const bool vertical = gid & kCCTMXTileFlipVertical;
  if (gid & kCCTMXTileFlipDiagonal) {
    // Rotated about the cell's centre; a diagonal flip is a rotation plus,
    // unless both other flags are given, a mirror.
    sprite->setAnchorPoint(CGPointMake(0.5f, 0.5f));
    const CGSize size = sprite->contentSize();
    // A 90 or 270 degree turn swaps width and height, so the centre sits half the swapped size
    // from the corner; a 32 x 16 tile at cell corner (0, 0) is centred at (8, 16).
    sprite->setPosition(ccpAdd(positionAt(pos), CGPointMake(size.height / 2, size.width / 2)));
    if (horizontal && !vertical) {
      sprite->setRotation(90.0f);
    } else if (!horizontal && vertical) {
      sprite->setRotation(270.0f);
    } else if (horizontal && vertical) {
      sprite->setRotation(90.0f);
      sprite->setFlipX(true);
    } else {
      sprite->setRotation(270.0f);
      sprite->setFlipX(true);
    }
  } else {
    sprite->setFlipX(horizontal);
    sprite->setFlipY(vertical);
  }
}

CGRect CCTMXLayer::tileRect(uint32_t gid) const {
  // Without a tileset every tile maps to an empty rectangle.
  const CGRect pixels = tileset_ ? tileset_->rectForGID(gid) : CGRectZero;
  const float f = ccPointsToPixelsFactor;
  return CGRectMake(pixels.origin.x / f, pixels.origin.y / f, pixels.size.width / f, pixels.size.height / f);
}

// Cell (3, 2) in a layer 10 wide has index 3 + 2 x 10 = 23.
unsigned CCTMXLayer::cellIndex(CGPoint pos) const { return static_cast<unsigned>(pos.x + pos.y * layerSize_.width); }

void CCTMXLayer::appendTileForGID(uint32_t gid, CGPoint pos) {
  CCSprite* tile = reusedTileWithRect(tileRect(gid));
  setupTileSprite(tile, pos, gid);
  const unsigned z = cellIndex(pos);
  // The new quad always goes at the end, which keeps the list sorted because setupTiles visits
  // cells in rising index order.
  const unsigned index = atlasIndexArray_->count;
  addQuadFromSprite(tile, index);
  ccCArrayInsertValueAtIndex(atlasIndexArray_, z, index);
}

CCSprite* CCTMXLayer::insertTileForGID(uint32_t gid, CGPoint pos) {
  CCSprite* tile = reusedTileWithRect(tileRect(gid));
  setupTileSprite(tile, pos, gid);
  const unsigned z = cellIndex(pos);
  // The first quad whose cell index exceeds z; with [2, 5, 9] and z = 7 the new quad lands at
  // position 2.
  const unsigned index = atlasIndexForNewZ(z);
  addQuadFromSprite(tile, index);
  ccCArrayInsertValueAtIndex(atlasIndexArray_, z, index);
  // Cell sprites whose quads moved up through the insertion get their atlas index raised to match.
  shiftChildAtlasIndexes(index, +1);
  tiles_[z] = gid;
  return tile;
}

CCSprite* CCTMXLayer::updateTileForGID(uint32_t gid, CGPoint pos) {
  CCSprite* tile = reusedTileWithRect(tileRect(gid));
  setupTileSprite(tile, pos, gid);
  const unsigned z = cellIndex(pos);
  // An existing cell already has a quad. The reused sprite is pointed at it and updateTransform
  // rewrites it in place, so the atlas size and all other indexes stay unchanged.
  tile->setAtlasIndex(atlasIndexForExistantZ(z));
  tile->setDirty(true);
  tile->updateTransform();
  tiles_[z] = gid;
  return tile;
}

void CCTMXLayer::shiftChildAtlasIndexes(unsigned from, int delta) {
  if (!children()) return;
  for (platform::Object* object : *children()) {
    auto* sprite = static_cast<CCSprite*>(object);
    if (sprite->atlasIndex() >= from) sprite->setAtlasIndex(sprite->atlasIndex() + delta);
  }
}

unsigned CCTMXLayer::atlasIndexForExistantZ(unsigned z) const {
  const CCARRAY_ID* first = atlasIndexArray_->slots;
  const CCARRAY_ID* last = first + atlasIndexArray_->count;
  // Binary search works because the list rises strictly; with [2, 5, 9] and z = 5 the result is 1.
  const CCARRAY_ID* found = std::lower_bound(first, last, z);
  CCAssert(found != last && *found == z, "TMX atlas index not found. Shall not happen");
  return static_cast<unsigned>(found - first);
}

unsigned CCTMXLayer::atlasIndexForNewZ(unsigned z) const {
  unsigned i = 0;
  for (; i < atlasIndexArray_->count; ++i)
    if (atlasIndexArray_->slots[i] > z) break;
  return i;
}

// --- Cells

void CCTMXLayer::assertCellAccess(CGPoint pos) const {
  CCAssert(pos.x >= 0 && pos.x < layerSize_.width && pos.y >= 0 && pos.y < layerSize_.height,
           "TMXLayer: invalid position");
  CCAssert(tiles_ && atlasIndexArray_, "TMXLayer: the tiles map has been released");
}

CCSprite* CCTMXLayer::tileAt(CGPoint pos) {
  assertCellAccess(pos);
  uint32_t flags = 0;
  const uint32_t gid = tileGIDAt(pos, &flags);
  if (gid == 0) return nullptr;
  const unsigned z = cellIndex(pos);
  // A cell sprite, once made, is found again by its tag, which is the cell index.
  if (CCNode* child = getChildByTag(static_cast<int>(z))) return static_cast<CCSprite*>(child);

  auto tile = platform::makeObject<CCSprite>();
  tile->initWithTexture(texture(), tileRect(gid), false);
  tile->setBatchNode(this);
  // The sprite takes over the cell's quad, so it must show the cell as the
  // quad did, flips and rotation included.
  setupTileSprite(tile.get(), pos, gid | flags);
  // The sprite adopts the existing quad at that index instead of adding one, so the atlas count is
  // unchanged.
  const unsigned index = atlasIndexForExistantZ(z);
  addSpriteWithoutQuad(tile.get(), index, static_cast<int>(z));
  return tile.get();
}

uint32_t CCTMXLayer::tileGIDAt(CGPoint pos, uint32_t* flags) {
  assertCellAccess(pos);
  const uint32_t value = tiles_[cellIndex(pos)];
  if (flags) *flags = value & kCCTMXTileFlipAll;
  return value & kCCTMXTileGIDMask;
}

void CCTMXLayer::setTileGID(uint32_t gid, CGPoint pos, uint32_t flags) {
  assertCellAccess(pos);
  CCAssert(gid == 0 || gid >= (tileset_ ? tileset_->firstGid_ : 0), "TMXLayer: invalid gid");
  uint32_t oldFlags = 0;
  const uint32_t oldGid = tileGIDAt(pos, &oldFlags);
  if (oldGid == gid && oldFlags == flags) return;

  const uint32_t value = gid | flags;
  // Three cases: clearing removes the quad, filling an empty cell inserts one, and changing a
  // filled cell rewrites either its sprite or its quad in place.
  if (gid == 0) {
    removeTileAt(pos);
  } else if (oldGid == 0) {
    insertTileForGID(value, pos);
  } else {
    const unsigned z = cellIndex(pos);
    if (CCNode* child = getChildByTag(static_cast<int>(z))) {
      auto* sprite = static_cast<CCSprite*>(child);
      const CGRect rect = tileRect(gid);
      sprite->setTextureRect(rect, false, rect.size);
      // Always set up again: new flags 0 must clear the earlier flips too.
      setupTileSprite(sprite, pos, value);
      tiles_[z] = value;
    } else {
      updateTileForGID(value, pos);
    }
  }
}

void CCTMXLayer::removeTileAt(CGPoint pos) {
  assertCellAccess(pos);
  // An empty cell has no quad, so there is nothing to remove.
  if (tileGIDAt(pos) == 0) return;
  const unsigned z = cellIndex(pos);
  // The atlas index must be looked up before the entry is erased from the list below.
  const unsigned index = atlasIndexForExistantZ(z);
  tiles_[z] = 0;
  ccCArrayEraseValueAt(atlasIndexArray_, index);
  if (CCNode* sprite = getChildByTag(static_cast<int>(z))) {
    // The base class removal is called directly, because this layer's removeChild would clear the
    // cell and erase the index entry a second time.
    CCSpriteBatchNode::removeChild(sprite, true);
  } else {
    // With no sprite, the quad is removed here and every later cell sprite moves down one place.
    textureAtlas_->removeQuadAtIndex(index);
    shiftChildAtlasIndexes(index, -1);
  }
}

void CCTMXLayer::addChild(CCNode*, int, int) {
  CCAssert(false, "addChild: is not supported on CCTMXLayer. Instead use setTileGID:at:/tileAt:");
}

void CCTMXLayer::removeChild(CCNode* child, bool cleanup) {
  if (!child) return;
  CCAssert(children()->containsObject(child), "Tile does not belong to TMXLayer");
  CCAssert(tiles_ && atlasIndexArray_, "TMXLayer: the tiles map has been released");
  // A cell sprite's atlas index leads back to its cell index through the list; for example, index
  // 1 in [2, 5, 9] is cell 5.
  const unsigned index = static_cast<CCSprite*>(child)->atlasIndex();
  CCAssert(index < atlasIndexArray_->count, "TMX atlas index not found. Shall not happen");
  const unsigned z = atlasIndexArray_->slots[index];
  tiles_[z] = 0;
  ccCArrayEraseValueAt(atlasIndexArray_, index);
  CCSpriteBatchNode::removeChild(child, cleanup);
}

// --- Geometry

CGPoint CCTMXLayer::calculateLayerOffset(CGPoint offset) const {
  switch (layerOrientation_) {
    case kCCTMXOrientationOrthogonal:
      // Offsets are in tiles: an orthogonal offset (1, 2) with 32 x 32 tiles gives (32, -64)
      // pixels, with y negated because map y grows downward.
      return CGPointMake(offset.x * mapTileSize_.width, -offset.y * mapTileSize_.height);
    case kCCTMXOrientationIsometric:
      return CGPointMake(mapTileSize_.width / 2 * (offset.x - offset.y),
                         mapTileSize_.height / 2 * (-offset.x - offset.y));
    case kCCTMXOrientationHexagonal:
      CCAssert(offset.x == 0 && offset.y == 0, "offset for hexagonal map not implemented yet");
      return CGPointZero;
    default:
      return CGPointZero;
  }
}

CGPoint CCTMXLayer::positionAt(CGPoint pos) const {
  CGPoint pixels = CGPointZero;
  switch (layerOrientation_) {
    case kCCTMXOrientationOrthogonal:
      pixels = positionForOrthoAt(pos);
      break;
    case kCCTMXOrientationIsometric:
      pixels = positionForIsoAt(pos);
      break;
    case kCCTMXOrientationHexagonal:
      pixels = positionForHexAt(pos);
      break;
    default:
      break;
  }
  return ccpMult(pixels, 1.0f / ccPointsToPixelsFactor);
}

CGPoint CCTMXLayer::positionForOrthoAt(CGPoint pos) const {
  // Row 0 is the top row: in a layer 10 tall with 32-pixel tiles it sits at y = 9 x 32 = 288.
  return CGPointMake(pos.x * mapTileSize_.width, (layerSize_.height - pos.y - 1) * mapTileSize_.height);
}

CGPoint CCTMXLayer::positionForIsoAt(CGPoint pos) const {
  // The top cell (0, 0) of a 10 x 10 layer with 64 x 32 tiles sits at (32 x 9, 16 x 18) = (288,
  // 288).
  return CGPointMake(mapTileSize_.width / 2 * (layerSize_.width + pos.x - pos.y - 1),
                     mapTileSize_.height / 2 * (layerSize_.height * 2 - pos.x - pos.y - 2));
}

CGPoint CCTMXLayer::positionForHexAt(CGPoint pos) const {
  // Odd columns sit half a tile lower, and each column steps three quarters of the tile width so
  // neighbouring columns overlap.
  const float diffY = (static_cast<int>(pos.x) % 2 == 1) ? -mapTileSize_.height / 2 : 0.0f;
  return CGPointMake(pos.x * mapTileSize_.width * 3 / 4, (layerSize_.height - pos.y - 1) * mapTileSize_.height + diffY);
}

int CCTMXLayer::vertexZForPos(CGPoint pos) const {
  if (!useAutomaticVertexZ_) return vertexZvalue_;
  switch (layerOrientation_) {
    case kCCTMXOrientationIsometric: {
      const auto maxVal = static_cast<unsigned>(layerSize_.width + layerSize_.height);
      // Cells nearer the viewer get a higher Z: in a 10 x 10 isometric layer, cell (3, 4) gets
      // -(20 - 7) = -13.
      return static_cast<int>(-(float(maxVal) - (pos.x + pos.y)));
    }
    case kCCTMXOrientationOrthogonal:
      // Lower rows draw in front: in a layer 10 tall, row 4 gets -(10 - 4) = -6 and row 9 gets -1.
      return static_cast<int>(-(layerSize_.height - pos.y));
    case kCCTMXOrientationHexagonal:
      CCAssert(false, "TMX Hexa zOrder not supported");
      return 0;
    default:
      CCAssert(false, "TMX invalid value");
      return 0;
  }
}
