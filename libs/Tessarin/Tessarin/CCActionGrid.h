#pragma once
// Grid actions: interval actions that deform their target (a CCNode) through
// an effect grid. CCGridAction installs a grid of its size when it starts, or
// reuses the target's grid when that grid's reuse count is above 0;
// CCGrid3DAction and CCTiledGrid3DAction fix the kind of grid and reach its
// vertices or tiles. The effects only implement update.
//
// Also here: the amplitude wrappers, which drive an effect's amplitude rate
// over time, and the instant actions CCStopGrid (switches the target's grid
// off) and CCReuseGrid (lets the next effect start from the current shape).

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "ccTypes.h"

// pi as the float the effects compute with.
inline constexpr float kCCGridPi = 3.1415927f;

// The shaking effects' range check: a range below 1 (the draws are taken
// modulo twice the range) or one whose double does not fit an int is refused
// with a log line naming the class.
bool ccGridShakeRangeIsUsable(const char* className, int range);
// One shake draw from rand(): an integer in [-range, range - 1].
int ccGridShakeOffset(int range);

class CCGridBase;
class CCGrid3D;
class CCNode;
class CCTiledGrid3D;

class CCGridAction : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCGridAction)

  // The designated initialiser: the duration, then the grid size.
  virtual bool initWithSize(ccGridSize gridSize, ccTime duration);

  // A new action of the same class with the same size and duration.
  platform::Ptr<CCAction> copy() const override;
  // Reuses the target's grid when its reuse count is above 0 (it must be
  // active, of this size and of this action's kind, otherwise "GridBase" /
  // "Cannot reuse grid" is raised); otherwise switches the old grid off and
  // installs and activates a new one.
  void startWithTarget(platform::Object* target) override;
  // The effect played from t = 1 back to 0.
  platform::Ptr<CCFiniteTimeAction> reverse() const override;

  // A new grid for this action; the base raises "GridBase".
  virtual platform::Ptr<CCGridBase> grid() const;

  ccGridSize gridSize() const { return gridSize_; }
  void setGridSize(ccGridSize gridSize) { gridSize_ = gridSize; }

 protected:
  // Whether `grid` is of the kind this action draws through.
  virtual bool isGridOfKind(const CCGridBase* grid) const;
  CCNode* targetNode() const;

  ccGridSize gridSize_;
};

// An action of class T from initWithSize (null on failure).
template <class T>
platform::Ptr<T> ccGridActionWithSize(ccGridSize gridSize, ccTime duration) {
  auto action = platform::makeObject<T>();
  if (!action->initWithSize(gridSize, duration)) return nullptr;
  return action;
}

// Works on a CCGrid3D: vertex positions from (0, 0) to the grid size.
class CCGrid3DAction : public CCGridAction {
 public:
  OBJECT_DECLARE_CLASS(CCGrid3DAction)

  platform::Ptr<CCGridBase> grid() const override;

  // The target's vertices; (0, 0, 0) and no write without a grid of this kind.
  ccVertex3F vertex(ccGridSize pos) const;
  ccVertex3F originalVertex(ccGridSize pos) const;
  void setVertex(ccGridSize pos, ccVertex3F vertex);

 protected:
  bool isGridOfKind(const CCGridBase* grid) const override;
  // The target's grid when it is a CCGrid3D, else null.
  CCGrid3D* targetGrid() const;
};

// Works on a CCTiledGrid3D: tile positions below the grid size.
class CCTiledGrid3DAction : public CCGridAction {
 public:
  OBJECT_DECLARE_CLASS(CCTiledGrid3DAction)

  platform::Ptr<CCGridBase> grid() const override;

  // The target's tiles; a quad of zeros and no write without a grid of this kind.
  ccQuad3 tile(ccGridSize pos) const;
  ccQuad3 originalTile(ccGridSize pos) const;
  void setTile(ccGridSize pos, const ccQuad3& coords);

 protected:
  bool isGridOfKind(const CCGridBase* grid) const override;
  CCTiledGrid3D* targetGrid() const;
};

// ---------------------------------------------------------------------------
// Amplitude wrappers

// What the three wrappers share: the wrapped effect, started on the same
// target and updated with the same t after its amplitude rate was set to
// amplitudeRateAt(t).
class CCAmplitudeAction : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCAmplitudeAction)

  // Rate (exponent) 1.0.
  bool initWithAction(CCActionInterval* action, ccTime duration);

  // Carries a copy of the wrapped action and the rate.
  platform::Ptr<CCAction> copy() const override;
  void startWithTarget(platform::Object* target) override;
  void update(ccTime t) override;
  // A wrapper of the same class around the wrapped action's reverse, rate 1.0.
  platform::Ptr<CCFiniteTimeAction> reverse() const override;

  float rate() const { return rate_; }
  void setRate(float rate) { rate_ = rate; }
  CCActionInterval* innerAction() const { return other_.get(); }

 protected:
  virtual float amplitudeRateAt(ccTime t) const;

  float rate_ = 1;
  platform::Ptr<CCActionInterval> other_;
};

// Swells to full strength at t = 0.5 and dies away again: (1 - |2t - 1|)^rate.
class CCAccelDeccelAmplitude : public CCAmplitudeAction {
 public:
  OBJECT_DECLARE_CLASS(CCAccelDeccelAmplitude)
  static platform::Ptr<CCAccelDeccelAmplitude> actionWithAction(CCActionInterval* action, ccTime duration);

 protected:
  float amplitudeRateAt(ccTime t) const override;
};

// Grows: t^rate.
class CCAccelAmplitude : public CCAmplitudeAction {
 public:
  OBJECT_DECLARE_CLASS(CCAccelAmplitude)
  static platform::Ptr<CCAccelAmplitude> actionWithAction(CCActionInterval* action, ccTime duration);

 protected:
  float amplitudeRateAt(ccTime t) const override;
};

// Fades: (1 - t)^rate.
class CCDeccelAmplitude : public CCAmplitudeAction {
 public:
  OBJECT_DECLARE_CLASS(CCDeccelAmplitude)
  static platform::Ptr<CCDeccelAmplitude> actionWithAction(CCActionInterval* action, ccTime duration);

 protected:
  float amplitudeRateAt(ccTime t) const override;
};

// ---------------------------------------------------------------------------
// Grid switches

// Switches the target's active grid off (the director's projection is
// re-applied); the grid stays attached to the node.
class CCStopGrid : public CCActionInstant {
 public:
  OBJECT_DECLARE_CLASS(CCStopGrid)
  static platform::Ptr<CCStopGrid> action();
  void startWithTarget(platform::Object* target) override;
};

// Adds `times` to the reuse count of the target's active grid.
class CCReuseGrid : public CCActionInstant {
 public:
  OBJECT_DECLARE_CLASS(CCReuseGrid)
  static platform::Ptr<CCReuseGrid> actionWithTimes(int times);
  bool initWithTimes(int times);
  // Carries the count.
  platform::Ptr<CCAction> copy() const override;
  void startWithTarget(platform::Object* target) override;

 protected:
  int t_ = 0;
};
