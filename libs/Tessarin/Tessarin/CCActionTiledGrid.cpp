/*
 * Tile effects for a CCTiledGrid3D: each update builds the tiles it writes from the grid's
 * original tiles or from an empty quad, so nothing carries over from frame to frame. The factories
 * go through makeEffect, which returns null when init fails, and copies re-initialise a same-class
 * instance with the stored parameters. The shuffling and switching effects build a tile order at
 * start with makeTileOrder, which reseeds rand() unless the seed is -1, and number tiles column by
 * column, as tileOfNumber decodes them.
 */
#include "CCActionTiledGrid.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "CCActionCopy.h"
#include "CCDirector.h"
#include "CCTiledGrid3D.h"
#include "Support/CGPointExtension.h"
#include "ccMacros.h"

using platform::Ptr;

namespace {

// Args are deduced both from the init pointer and from the values passed, so the values must have
// the init's exact parameter types.
template <class T, class... Args>
Ptr<T> makeEffect(bool (T::*init)(Args...), Args... args) {
  auto action = platform::makeObject<T>();
  if (!((*action).*init)(args...)) return nullptr;
  return action;
}

// Every tile from its original quad with shake draws added to the x of the
// four corners, then the y, then (with `shakeZ`) the z.
void shakeTiles(CCTiledGrid3D* grid, int range, bool shakeZ) {
  // Without a tiled grid nothing is shaken.
  if (!grid) return;
  const ccGridSize size = grid->gridSize();
  for (int i = 0; i < size.x; ++i) {
    for (int j = 0; j < size.y; ++j) {
      const ccGridSize pos = ccg(i, j);
      ccQuad3 quad = grid->originalTile(pos);
      ccVertex3F* corners[4] = {&quad.bl, &quad.br, &quad.tl, &quad.tr};
      // Each corner gets its own call of ccGridShakeOffset, so the four corners move apart; the x,
      // y, z order fixes the sequence of draws.
      for (ccVertex3F* corner : corners) corner->x += ccGridShakeOffset(range);
      for (ccVertex3F* corner : corners) corner->y += ccGridShakeOffset(range);
      if (shakeZ) {
        for (ccVertex3F* corner : corners) corner->z += ccGridShakeOffset(range);
      }
      grid->setTile(pos, quad);
    }
  }
}

// The order the shuffling effects visit tiles in: 0 .. count - 1 shuffled
// after the generator was seeded with `seed` (unless it is -1).
void shuffleArray(int* array, unsigned count) {
  // Fisher-Yates from the last index down: rand() % (k + 1) picks j in 0..k; k = 0 only swaps with
  // itself, and count 0 skips the loop.
  for (int k = static_cast<int>(count) - 1; k >= 0; --k) {
    const int j = rand() % (k + 1);
    std::swap(array[k], array[j]);
  }
}

void makeTileOrder(int seed, unsigned count, std::vector<int>& order) {
  // With -1 the generator keeps its current state, so the order differs from run to run; the same
  // seed gives the same order again.
  if (seed != -1) srand(static_cast<unsigned>(seed));
  order.resize(count);
  for (unsigned k = 0; k < count; ++k) order[k] = static_cast<int>(k);
  shuffleArray(order.data(), count);
}

// The tile position of tile number n (tiles column by column).
ccGridSize tileOfNumber(int n, int rows) { return ccg(n / rows, n % rows); }

// The number of tiles of the grid the effect works on: none when no tiled
// grid of the effect's size could be made (a grid refuses sizes it cannot
// draw, which also keeps the count far inside an int).
unsigned tileCount(const CCTiledGrid3D* grid, ccGridSize size) {
  // 0 when the grid is missing, of another size, or empty; the effects then have no tiles to
  // order.
  if (!grid || grid->gridSize() != size || size.x < 1 || size.y < 1) return 0;
  // The product is formed in 64 bits; a 3 by 4 grid gives 12.
  return static_cast<unsigned>(int64_t{size.x} * int64_t{size.y});
}

void turnOn(CCTiledGrid3D* grid, ccGridSize pos) {
  // Restores the tile to its original quad.
  if (grid) grid->setTile(pos, grid->originalTile(pos));
}

void turnOff(CCTiledGrid3D* grid, ccGridSize pos) {
  // A value-initialised quad puts all four corners at the origin, collapsing the tile.
  if (grid) grid->setTile(pos, ccQuad3{});
}

void raiseTile(ccQuad3& quad, float z) {
  // Adds to each corner's z rather than setting it.
  quad.bl.z += z;
  quad.br.z += z;
  quad.tl.z += z;
  quad.tr.z += z;
}

}  // namespace

// ---------------------------------------------------------------------------
// CCShakyTiles3D

OBJECT_DEFINE_CLASS(CCShakyTiles3D, CCTiledGrid3DAction)

Ptr<CCShakyTiles3D> CCShakyTiles3D::actionWithRange(int range, bool shakeZ, ccGridSize gridSize, ccTime duration) {
  // Null when the range is unusable or the grid size is refused.
  return makeEffect(&CCShakyTiles3D::initWithRange, range, shakeZ, gridSize, duration);
}

bool CCShakyTiles3D::initWithRange(int range, bool shakeZ, ccGridSize gridSize, ccTime duration) {
  // The range is checked before the grid size.
  if (!ccGridShakeRangeIsUsable("CCShakyTiles3D", range)) return false;
  if (!initWithSize(gridSize, duration)) return false;
  randrange_ = range;
  shakeZ_ = shakeZ;
  return true;
}

Ptr<CCAction> CCShakyTiles3D::copy() const {
  Ptr<CCShakyTiles3D> copy = ccActionOfSameClass(*this);
  copy->initWithRange(randrange_, shakeZ_, gridSize_, duration_);
  return copy;
}

void CCShakyTiles3D::update(ccTime) { shakeTiles(targetGrid(), randrange_, shakeZ_); }

// ---------------------------------------------------------------------------
// CCShatteredTiles3D

OBJECT_DEFINE_CLASS(CCShatteredTiles3D, CCTiledGrid3DAction)

Ptr<CCShatteredTiles3D> CCShatteredTiles3D::actionWithRange(int range, bool shatterZ, ccGridSize gridSize,
                                                            ccTime duration) {
  return makeEffect(&CCShatteredTiles3D::initWithRange, range, shatterZ, gridSize, duration);
}

bool CCShatteredTiles3D::initWithRange(int range, bool shatterZ, ccGridSize gridSize, ccTime duration) {
  if (!ccGridShakeRangeIsUsable("CCShatteredTiles3D", range)) return false;
  if (!initWithSize(gridSize, duration)) return false;
  // Cleared by init only; update sets it after the first shatter.
  once_ = false;
  randrange_ = range;
  shatterZ_ = shatterZ;
  return true;
}

Ptr<CCAction> CCShatteredTiles3D::copy() const {
  Ptr<CCShatteredTiles3D> copy = ccActionOfSameClass(*this);
  copy->initWithRange(randrange_, shatterZ_, gridSize_, duration_);
  return copy;
}

void CCShatteredTiles3D::update(ccTime) {
  // Later updates leave the shattered tiles as they are.
  if (once_) return;
  shakeTiles(targetGrid(), randrange_, shatterZ_);
  once_ = true;
}

// ---------------------------------------------------------------------------
// CCShuffleTiles

OBJECT_DEFINE_CLASS(CCShuffleTiles, CCTiledGrid3DAction)

Ptr<CCShuffleTiles> CCShuffleTiles::actionWithSeed(int seed, ccGridSize gridSize, ccTime duration) {
  return makeEffect(&CCShuffleTiles::initWithSeed, seed, gridSize, duration);
}

bool CCShuffleTiles::initWithSeed(int seed, ccGridSize gridSize, ccTime duration) {
  if (!initWithSize(gridSize, duration)) return false;
  seed_ = seed;
  // Both are filled in startWithTarget.
  tilesOrder_.clear();
  tiles_.clear();
  return true;
}

Ptr<CCAction> CCShuffleTiles::copy() const {
  Ptr<CCShuffleTiles> copy = ccActionOfSameClass(*this);
  copy->initWithSeed(seed_, gridSize_, duration_);
  return copy;
}

void CCShuffleTiles::startWithTarget(platform::Object* target) {
  CCTiledGrid3DAction::startWithTarget(target);
  // With no usable grid the count is 0, the order and tiles stay empty and update does nothing.
  tilesCount_ = tileCount(targetGrid(), gridSize_);
  makeTileOrder(seed_, tilesCount_, tilesOrder_);
  tiles_.resize(tilesCount_);
  if (tilesCount_ == 0) return;
  // k = i * rows + j, the same column-major number getDelta uses to index tilesOrder_.
  size_t k = 0;
  for (int i = 0; i < gridSize_.x; ++i) {
    for (int j = 0; j < gridSize_.y; ++j) {
      ShuffleTile& tile = tiles_[k++];
      tile.position = ccp(i, j);
      tile.startPosition = ccp(i, j);
      tile.delta = getDelta(ccg(i, j));
    }
  }
}

// Same shuffle as the helper, drawing from rand().
void CCShuffleTiles::shuffle(int* array, unsigned count) { shuffleArray(array, count); }

ccGridSize CCShuffleTiles::getDelta(ccGridSize pos) const {
  // Example, 2 by 3 grid: pos (1, 0) is number 3; if tilesOrder_[3] is 5 the target is (1, 2) and
  // the delta (0, 2).
  const ccGridSize target = tileOfNumber(tilesOrder_[size_t(pos.x) * gridSize_.y + pos.y], gridSize_.y);
  return ccg(target.x - pos.x, target.y - pos.y);
}

void CCShuffleTiles::placeTile(ccGridSize pos, const ShuffleTile& tile) {
  CCTiledGrid3D* grid = targetGrid();
  if (!grid) return;
  ccQuad3 quad = grid->originalTile(pos);
  const CGPoint step = grid->step();
  // Offsets are in tiles times the grid step, truncated toward zero; position (0.5, 0) with step
  // 40 moves 20 in x.
  const float ox = std::trunc(tile.position.x * step.x);
  const float oy = std::trunc(tile.position.y * step.y);
  for (ccVertex3F* corner : {&quad.bl, &quad.br, &quad.tl, &quad.tr}) {
    corner->x += ox;
    corner->y += oy;
  }
  grid->setTile(pos, quad);
}

void CCShuffleTiles::update(ccTime t) {
  // Empty when startWithTarget found no usable grid.
  if (tiles_.empty()) return;
  size_t k = 0;
  for (int i = 0; i < gridSize_.x; ++i) {
    for (int j = 0; j < gridSize_.y; ++j) {
      ShuffleTile& tile = tiles_[k++];
      // Moves linearly from the tile's own place at t = 0 to its target at t = 1.
      tile.position = ccp(tile.delta.x * t, tile.delta.y * t);
      placeTile(ccg(i, j), tile);
    }
  }
}

// ---------------------------------------------------------------------------
// Fade-outs

OBJECT_DEFINE_CLASS(CCFadeOutTRTiles, CCTiledGrid3DAction)

float CCFadeOutTRTiles::testFunc(ccGridSize pos, ccTime t) const {
  const CGPoint n = ccp(gridSize_.x * t, gridSize_.y * t);
  // At t = 0 every tile reads 1 and stays on.
  if (n.x + n.y == 0) return 1;
  // Example 4 by 4 at t = 0.5, n.x + n.y = 4: tile (0, 0) gives 0 and is off, (1, 1) gives
  // 0.015625 and shrinks, (3, 3) gives above 1 and stays on.
  return powf(static_cast<float>(pos.x + pos.y) / (n.x + n.y), 6);
}

void CCFadeOutTRTiles::turnOnTile(ccGridSize pos) { turnOn(targetGrid(), pos); }

void CCFadeOutTRTiles::turnOffTile(ccGridSize pos) { turnOff(targetGrid(), pos); }

void CCFadeOutTRTiles::transformTile(ccGridSize pos, float distance) {
  CCTiledGrid3D* grid = targetGrid();
  if (!grid) return;
  ccQuad3 quad = grid->originalTile(pos);
  const CGPoint step = grid->step();
  // Each side moves in by half a step times (1 - distance); step 40 and distance 0.5 give 10, so a
  // 40-wide tile becomes 20 wide about its centre.
  const float sx = step.x / 2 * (1 - distance);
  const float sy = step.y / 2 * (1 - distance);
  quad.bl.x += sx;
  quad.bl.y += sy;
  quad.br.x -= sx;
  quad.br.y += sy;
  quad.tl.x += sx;
  quad.tl.y -= sy;
  quad.tr.x -= sx;
  quad.tr.y -= sy;
  grid->setTile(pos, quad);
}

void CCFadeOutTRTiles::update(ccTime t) {
  for (int i = 0; i < gridSize_.x; ++i) {
    for (int j = 0; j < gridSize_.y; ++j) {
      const ccGridSize pos = ccg(i, j);
      const float distance = testFunc(pos, t);
      // Exactly 0 switches the tile off, a value between 0 and 1 shrinks it, and 1 or more (or not
      // a number) shows it whole.
      if (distance == 0) {
        turnOffTile(pos);
      } else if (distance > 0 && distance < 1) {
        transformTile(pos, distance);
      } else {
        turnOnTile(pos);
      }
    }
  }
}

OBJECT_DEFINE_CLASS(CCFadeOutBLTiles, CCFadeOutTRTiles)

float CCFadeOutBLTiles::testFunc(ccGridSize pos, ccTime t) const {
  // The same test mirrored: the ratio is inverted and time runs from 1 down.
  const CGPoint n = ccp(gridSize_.x * (1 - t), gridSize_.y * (1 - t));
  // Tile (0, 0) would divide by 0, so it stays on; 4 by 4 at t = 0.5 gives tile (3, 3) (4/6)^6,
  // about 0.088, so it shrinks.
  if (pos.x + pos.y == 0) return 1;
  return powf((n.x + n.y) / static_cast<float>(pos.x + pos.y), 6);
}

OBJECT_DEFINE_CLASS(CCFadeOutUpTiles, CCFadeOutTRTiles)

float CCFadeOutUpTiles::testFunc(ccGridSize pos, ccTime t) const {
  // Only the row counts; at t = 0 every tile stays on.
  const float ny = gridSize_.y * t;
  if (ny == 0) return 1;
  return powf(static_cast<float>(pos.y) / ny, 6);
}

void CCFadeOutUpTiles::transformTile(ccGridSize pos, float distance) {
  CCTiledGrid3D* grid = targetGrid();
  if (!grid) return;
  ccQuad3 quad = grid->originalTile(pos);
  // Shrinks in y only; the tile keeps its full width.
  const float sy = grid->step().y / 2 * (1 - distance);
  quad.bl.y += sy;
  quad.br.y += sy;
  quad.tl.y -= sy;
  quad.tr.y -= sy;
  grid->setTile(pos, quad);
}

OBJECT_DEFINE_CLASS(CCFadeOutDownTiles, CCFadeOutUpTiles)

float CCFadeOutDownTiles::testFunc(ccGridSize pos, ccTime t) const {
  const float ny = gridSize_.y * (1 - t);
  // The bottom row would divide by 0, so it stays on.
  if (pos.y == 0) return 1;
  return powf(ny / static_cast<float>(pos.y), 6);
}

// ---------------------------------------------------------------------------
// CCTurnOffTiles

OBJECT_DEFINE_CLASS(CCTurnOffTiles, CCTiledGrid3DAction)

Ptr<CCTurnOffTiles> CCTurnOffTiles::actionWithSeed(int seed, ccGridSize gridSize, ccTime duration) {
  return makeEffect(&CCTurnOffTiles::initWithSeed, seed, gridSize, duration);
}

bool CCTurnOffTiles::initWithSeed(int seed, ccGridSize gridSize, ccTime duration) {
  if (!initWithSize(gridSize, duration)) return false;
  seed_ = seed;
  tilesOrder_.clear();
  return true;
}

Ptr<CCAction> CCTurnOffTiles::copy() const {
  Ptr<CCTurnOffTiles> copy = ccActionOfSameClass(*this);
  copy->initWithSeed(seed_, gridSize_, duration_);
  return copy;
}

void CCTurnOffTiles::startWithTarget(platform::Object* target) {
  CCTiledGrid3DAction::startWithTarget(target);
  // A count of 0 leaves the order empty and update touches no tile.
  tilesCount_ = tileCount(targetGrid(), gridSize_);
  makeTileOrder(seed_, tilesCount_, tilesOrder_);
}

void CCTurnOffTiles::shuffle(int* array, unsigned count) { shuffleArray(array, count); }

void CCTurnOffTiles::turnOnTile(ccGridSize pos) { turnOn(targetGrid(), pos); }

void CCTurnOffTiles::turnOffTile(ccGridSize pos) { turnOff(targetGrid(), pos); }

void CCTurnOffTiles::update(ccTime t) {
  // Tiles switched off so far; an eased time outside 0 to 1 (or not a
  // number) switches off none or all.
  const float wanted = t * static_cast<float>(tilesCount_);
  // Example, 12 tiles: t = 0.5 switches off 6, t = 1.2 all 12, a negative t none.
  const unsigned off =
      wanted > 0 ? (wanted < static_cast<float>(tilesCount_) ? static_cast<unsigned>(wanted) : tilesCount_) : 0;
  // Every tile is written each frame, so a smaller t turns tiles back on in reverse order.
  for (unsigned k = 0; k < tilesOrder_.size(); ++k) {
    const ccGridSize pos = tileOfNumber(tilesOrder_[k], gridSize_.y);
    if (k < off) {
      turnOffTile(pos);
    } else {
      turnOnTile(pos);
    }
  }
}

// ---------------------------------------------------------------------------
// CCWavesTiles3D

OBJECT_DEFINE_CLASS(CCWavesTiles3D, CCTiledGrid3DAction)

Ptr<CCWavesTiles3D> CCWavesTiles3D::actionWithWaves(int waves, float amplitude, ccGridSize gridSize, ccTime duration) {
  return makeEffect(&CCWavesTiles3D::initWithWaves, waves, amplitude, gridSize, duration);
}

bool CCWavesTiles3D::initWithWaves(int waves, float amplitude, ccGridSize gridSize, ccTime duration) {
  if (!initWithSize(gridSize, duration)) return false;
  waves_ = waves;
  amplitude_ = amplitude;
  // Starts at full amplitude.
  amplitudeRate_ = 1;
  return true;
}

Ptr<CCAction> CCWavesTiles3D::copy() const {
  Ptr<CCWavesTiles3D> copy = ccActionOfSameClass(*this);
  copy->initWithWaves(waves_, amplitude_, gridSize_, duration_);
  return copy;
}

void CCWavesTiles3D::update(ccTime t) {
  CCTiledGrid3D* grid = targetGrid();
  if (!grid) return;
  for (int i = 0; i < gridSize_.x; ++i) {
    for (int j = 0; j < gridSize_.y; ++j) {
      const ccGridSize pos = ccg(i, j);
      ccQuad3 quad = grid->originalTile(pos);
      // Over t from 0 to 1 the phase covers waves_ full periods; the tile's bottom-left corner
      // shifts the phase by 0.01 per point of x + y.
      const float z = sinf(t * kCCGridPi * waves_ * 2 + (quad.bl.y + quad.bl.x) * 0.01f) * amplitude_ * amplitudeRate_;
      // All four corners get the same z, so the tile moves flat.
      quad.bl.z = quad.br.z = quad.tl.z = quad.tr.z = z;
      grid->setTile(pos, quad);
    }
  }
}

// ---------------------------------------------------------------------------
// CCJumpTiles3D

OBJECT_DEFINE_CLASS(CCJumpTiles3D, CCTiledGrid3DAction)

Ptr<CCJumpTiles3D> CCJumpTiles3D::actionWithJumps(int jumps, float amplitude, ccGridSize gridSize, ccTime duration) {
  return makeEffect(&CCJumpTiles3D::initWithJumps, jumps, amplitude, gridSize, duration);
}

bool CCJumpTiles3D::initWithJumps(int jumps, float amplitude, ccGridSize gridSize, ccTime duration) {
  if (!initWithSize(gridSize, duration)) return false;
  jumps_ = jumps;
  amplitude_ = amplitude;
  amplitudeRate_ = 1;
  return true;
}

Ptr<CCAction> CCJumpTiles3D::copy() const {
  Ptr<CCJumpTiles3D> copy = ccActionOfSameClass(*this);
  copy->initWithJumps(jumps_, amplitude_, gridSize_, duration_);
  return copy;
}

void CCJumpTiles3D::update(ccTime t) {
  CCTiledGrid3D* grid = targetGrid();
  if (!grid) return;
  const float strength = amplitude_ * amplitudeRate_;
  const float even = sinf(kCCGridPi * t * jumps_ * 2) * strength;
  // Half a period apart, so odd is the negative of even and neighbouring tiles move opposite ways.
  const float odd = sinf(kCCGridPi * (t * jumps_ * 2 + 1)) * strength;
  for (int i = 0; i < gridSize_.x; ++i) {
    for (int j = 0; j < gridSize_.y; ++j) {
      const ccGridSize pos = ccg(i, j);
      ccQuad3 quad = grid->originalTile(pos);
      // (i + j) % 2 splits the grid into a checkerboard.
      raiseTile(quad, (i + j) % 2 == 0 ? even : odd);
      grid->setTile(pos, quad);
    }
  }
}

// ---------------------------------------------------------------------------
// Splits

namespace {

// Slides tile `pos` along x (or y) by `offset`.
void slideTile(CCTiledGrid3D* grid, ccGridSize pos, float offset, bool alongX) {
  // No grid check here; callers check before the call.
  ccQuad3 quad = grid->originalTile(pos);
  // The conditional yields a reference to x or y, so one loop serves both directions.
  for (ccVertex3F* corner : {&quad.bl, &quad.br, &quad.tl, &quad.tr}) (alongX ? corner->x : corner->y) += offset;
  grid->setTile(pos, quad);
}

}  // namespace

OBJECT_DEFINE_CLASS(CCSplitRows, CCTiledGrid3DAction)

Ptr<CCSplitRows> CCSplitRows::actionWithRows(int rows, ccTime duration) {
  return makeEffect(&CCSplitRows::initWithRows, rows, duration);
}

bool CCSplitRows::initWithRows(int rows, ccTime duration) {
  rows_ = rows;
  // One column of rows_ tiles.
  return initWithSize(ccg(1, rows), duration);
}

// Built through the factory, so a copy whose init fails is null.
Ptr<CCAction> CCSplitRows::copy() const { return actionWithRows(rows_, duration_); }

void CCSplitRows::startWithTarget(platform::Object* target) {
  CCTiledGrid3DAction::startWithTarget(target);
  // The window size is read at each start.
  winSize_ = CCDirector::sharedDirector()->winSizeInPixels();
}

void CCSplitRows::update(ccTime t) {
  CCTiledGrid3D* grid = targetGrid();
  if (!grid) return;
  for (int j = 0; j < gridSize_.y; ++j) {
    // Even rows go left and odd rows right; at t = 1 each has moved the full window width.
    const float direction = j % 2 == 0 ? -1.0f : 1.0f;
    slideTile(grid, ccg(0, j), direction * winSize_.width * t, true);
  }
}

OBJECT_DEFINE_CLASS(CCSplitCols, CCTiledGrid3DAction)

Ptr<CCSplitCols> CCSplitCols::actionWithCols(int cols, ccTime duration) {
  return makeEffect(&CCSplitCols::initWithCols, cols, duration);
}

bool CCSplitCols::initWithCols(int cols, ccTime duration) {
  cols_ = cols;
  // cols_ tiles in a single row.
  return initWithSize(ccg(cols, 1), duration);
}

Ptr<CCAction> CCSplitCols::copy() const { return actionWithCols(cols_, duration_); }

void CCSplitCols::startWithTarget(platform::Object* target) {
  CCTiledGrid3DAction::startWithTarget(target);
  winSize_ = CCDirector::sharedDirector()->winSizeInPixels();
}

void CCSplitCols::update(ccTime t) {
  CCTiledGrid3D* grid = targetGrid();
  if (!grid) return;
  for (int i = 0; i < gridSize_.x; ++i) {
    // Even columns go down and odd ones up; at t = 1 each has moved the full window height.
    const float direction = i % 2 == 0 ? -1.0f : 1.0f;
    slideTile(grid, ccg(i, 0), direction * winSize_.height * t, false);
  }
}
