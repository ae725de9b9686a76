#pragma once
// Effects on a tiled grid: each frame they read every tile's original quad,
// change its corners and write it back. They shake, shatter, shuffle, shrink
// away, switch off, wave, jump or slide the tiles. The random ones draw from
// the process-wide rand(); the shuffles reseed it on start unless their seed
// is -1.

#include <vector>

#include "CCActionGrid.h"
#include "Support/CGGeometry.h"

// Every frame each tile's corners jump by random offsets in [-range, range - 1]
// (x of the four, then y, then z when shakeZ).
class CCShakyTiles3D : public CCTiledGrid3DAction {
 public:
  OBJECT_DECLARE_CLASS(CCShakyTiles3D)

  static platform::Ptr<CCShakyTiles3D> actionWithRange(int range, bool shakeZ, ccGridSize gridSize, ccTime duration);
  // False with a log line for a range below 1 (the draws take it modulo twice
  // the range) or one whose double does not fit an int.
  bool initWithRange(int range, bool shakeZ, ccGridSize gridSize, ccTime duration);

  platform::Ptr<CCAction> copy() const override;
  void update(ccTime t) override;

 protected:
  int randrange_ = 0;
  bool shakeZ_ = false;
};

// Shakes the tiles like CCShakyTiles3D once, on its first update, and leaves
// them there.
class CCShatteredTiles3D : public CCTiledGrid3DAction {
 public:
  OBJECT_DECLARE_CLASS(CCShatteredTiles3D)

  static platform::Ptr<CCShatteredTiles3D> actionWithRange(int range, bool shatterZ, ccGridSize gridSize,
                                                           ccTime duration);
  // The same range check as CCShakyTiles3D.
  bool initWithRange(int range, bool shatterZ, ccGridSize gridSize, ccTime duration);

  platform::Ptr<CCAction> copy() const override;
  void update(ccTime t) override;

 protected:
  int randrange_ = 0;
  bool once_ = false;
  bool shatterZ_ = false;
};

// One tile of a CCShuffleTiles: where it is drawn and how far it travels.
struct ShuffleTile {
  CGPoint position;       // the offset in tiles it is drawn at
  CGPoint startPosition;  // (i, j)
  ccGridSize delta;       // target place - (i, j), in tiles
};

// Moves every tile to the place of another one in a shuffled order.
class CCShuffleTiles : public CCTiledGrid3DAction {
 public:
  OBJECT_DECLARE_CLASS(CCShuffleTiles)

  static platform::Ptr<CCShuffleTiles> actionWithSize(ccGridSize gridSize, ccTime duration) {
    return ccGridActionWithSize<CCShuffleTiles>(gridSize, duration);
  }
  static platform::Ptr<CCShuffleTiles> actionWithSeed(int seed, ccGridSize gridSize, ccTime duration);
  bool initWithSeed(int seed, ccGridSize gridSize, ccTime duration);

  platform::Ptr<CCAction> copy() const override;
  // Seeds rand (unless the seed is -1), shuffles the tile order and computes
  // each tile's travel.
  void startWithTarget(platform::Object* target) override;
  void update(ccTime t) override;

  // Shuffles in place: k from count - 1 down to 0 swaps k with rand() % (k + 1).
  void shuffle(int* array, unsigned count);
  ccGridSize getDelta(ccGridSize pos) const;
  // Writes the original quad of `pos` moved by the tile's offset.
  void placeTile(ccGridSize pos, const ShuffleTile& tile);

  const std::vector<int>& tilesOrder() const { return tilesOrder_; }

 protected:
  int seed_ = 0;
  unsigned tilesCount_ = 0;
  std::vector<int> tilesOrder_;
  std::vector<ShuffleTile> tiles_;
};

// Shrinks tiles away from the bottom-left corner towards the top-right.
class CCFadeOutTRTiles : public CCTiledGrid3DAction {
 public:
  OBJECT_DECLARE_CLASS(CCFadeOutTRTiles)

  static platform::Ptr<CCFadeOutTRTiles> actionWithSize(ccGridSize gridSize, ccTime duration) {
    return ccGridActionWithSize<CCFadeOutTRTiles>(gridSize, duration);
  }

  void update(ccTime t) override;

  // The tile's distance value: 0 switches it off, below 1 shrinks it, 1 or
  // more shows it whole.
  virtual float testFunc(ccGridSize pos, ccTime t) const;
  void turnOnTile(ccGridSize pos);
  void turnOffTile(ccGridSize pos);
  // Shrinks the tile towards its centre by the factor `distance`.
  virtual void transformTile(ccGridSize pos, float distance);
};

// From the top-right corner towards the bottom-left.
class CCFadeOutBLTiles : public CCFadeOutTRTiles {
 public:
  OBJECT_DECLARE_CLASS(CCFadeOutBLTiles)
  static platform::Ptr<CCFadeOutBLTiles> actionWithSize(ccGridSize gridSize, ccTime duration) {
    return ccGridActionWithSize<CCFadeOutBLTiles>(gridSize, duration);
  }
  float testFunc(ccGridSize pos, ccTime t) const override;
};

// From the bottom row upwards; tiles shrink in height only.
class CCFadeOutUpTiles : public CCFadeOutTRTiles {
 public:
  OBJECT_DECLARE_CLASS(CCFadeOutUpTiles)
  static platform::Ptr<CCFadeOutUpTiles> actionWithSize(ccGridSize gridSize, ccTime duration) {
    return ccGridActionWithSize<CCFadeOutUpTiles>(gridSize, duration);
  }
  float testFunc(ccGridSize pos, ccTime t) const override;
  void transformTile(ccGridSize pos, float distance) override;
};

// From the top row downwards.
class CCFadeOutDownTiles : public CCFadeOutUpTiles {
 public:
  OBJECT_DECLARE_CLASS(CCFadeOutDownTiles)
  static platform::Ptr<CCFadeOutDownTiles> actionWithSize(ccGridSize gridSize, ccTime duration) {
    return ccGridActionWithSize<CCFadeOutDownTiles>(gridSize, duration);
  }
  float testFunc(ccGridSize pos, ccTime t) const override;
};

// Switches tiles off one after another in a shuffled order; all are off at t = 1.
class CCTurnOffTiles : public CCTiledGrid3DAction {
 public:
  OBJECT_DECLARE_CLASS(CCTurnOffTiles)

  static platform::Ptr<CCTurnOffTiles> actionWithSize(ccGridSize gridSize, ccTime duration) {
    return ccGridActionWithSize<CCTurnOffTiles>(gridSize, duration);
  }
  static platform::Ptr<CCTurnOffTiles> actionWithSeed(int seed, ccGridSize gridSize, ccTime duration);
  bool initWithSeed(int seed, ccGridSize gridSize, ccTime duration);

  platform::Ptr<CCAction> copy() const override;
  void startWithTarget(platform::Object* target) override;
  void update(ccTime t) override;

  void shuffle(int* array, unsigned count);
  void turnOnTile(ccGridSize pos);
  void turnOffTile(ccGridSize pos);

  const std::vector<int>& tilesOrder() const { return tilesOrder_; }

 protected:
  int seed_ = 0;
  unsigned tilesCount_ = 0;
  std::vector<int> tilesOrder_;
};

// Every tile rises and sinks whole on a wave across the grid.
class CCWavesTiles3D : public CCTiledGrid3DAction {
 public:
  OBJECT_DECLARE_CLASS(CCWavesTiles3D)

  static platform::Ptr<CCWavesTiles3D> actionWithWaves(int waves, float amplitude, ccGridSize gridSize,
                                                       ccTime duration);
  bool initWithWaves(int waves, float amplitude, ccGridSize gridSize, ccTime duration);

  platform::Ptr<CCAction> copy() const override;
  void update(ccTime t) override;

  float amplitude() const { return amplitude_; }
  void setAmplitude(float amplitude) { amplitude_ = amplitude; }
  float amplitudeRate() const { return amplitudeRate_; }
  void setAmplitudeRate(float amplitudeRate) override { amplitudeRate_ = amplitudeRate; }

 protected:
  int waves_ = 0;
  float amplitude_ = 0;
  float amplitudeRate_ = 1;
};

// A checkerboard of tiles jumping in opposite phase.
class CCJumpTiles3D : public CCTiledGrid3DAction {
 public:
  OBJECT_DECLARE_CLASS(CCJumpTiles3D)

  static platform::Ptr<CCJumpTiles3D> actionWithJumps(int jumps, float amplitude, ccGridSize gridSize, ccTime duration);
  bool initWithJumps(int jumps, float amplitude, ccGridSize gridSize, ccTime duration);

  platform::Ptr<CCAction> copy() const override;
  void update(ccTime t) override;

  float amplitude() const { return amplitude_; }
  void setAmplitude(float amplitude) { amplitude_ = amplitude; }
  float amplitudeRate() const { return amplitudeRate_; }
  void setAmplitudeRate(float amplitudeRate) override { amplitudeRate_ = amplitudeRate; }

 protected:
  int jumps_ = 0;
  float amplitude_ = 0;
  float amplitudeRate_ = 1;
};

// Rows slide away sideways, even rows to the left and odd rows to the right,
// by the window's width in pixels over the action.
class CCSplitRows : public CCTiledGrid3DAction {
 public:
  OBJECT_DECLARE_CLASS(CCSplitRows)

  static platform::Ptr<CCSplitRows> actionWithRows(int rows, ccTime duration);
  // Grid size (1, rows).
  bool initWithRows(int rows, ccTime duration);

  platform::Ptr<CCAction> copy() const override;
  void startWithTarget(platform::Object* target) override;
  void update(ccTime t) override;

 protected:
  int rows_ = 0;
  CGSize winSize_;
};

// Columns slide away vertically, even columns down and odd columns up.
class CCSplitCols : public CCTiledGrid3DAction {
 public:
  OBJECT_DECLARE_CLASS(CCSplitCols)

  static platform::Ptr<CCSplitCols> actionWithCols(int cols, ccTime duration);
  // Grid size (cols, 1).
  bool initWithCols(int cols, ccTime duration);

  platform::Ptr<CCAction> copy() const override;
  void startWithTarget(platform::Object* target) override;
  void update(ccTime t) override;

 protected:
  int cols_ = 0;
  CGSize winSize_;
};
