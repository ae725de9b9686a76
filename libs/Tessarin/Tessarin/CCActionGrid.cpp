/*
 * Carries the grid actions' shared machinery. A grid action installs or reuses its target's effect
 * grid in startWithTarget, and subclasses choose the grid kind through grid() and isGridOfKind.
 * The amplitude wrappers start an inner effect on the same target and, before each of its updates,
 * set its amplitude rate from a curve over t. CCStopGrid and CCReuseGrid act once, on the target's
 * grid only while it is active. The shake helpers give the shaking effects a range check and
 * integer draws.
 */
#include "CCActionGrid.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "CCActionCopy.h"
#include "CCGrid3D.h"
#include "CCNode.h"
#include "CCTiledGrid3D.h"
#include "ccMacros.h"
#include "platform/Assert.h"

using platform::Ptr;

bool ccGridShakeRangeIsUsable(const char* className, int range) {
  // The upper bound keeps range * 2 in ccGridShakeOffset from overflowing an int.
  if (range >= 1 && range <= INT_MAX / 2) return true;
  CCLOG("%s: a shake range of %d cannot be used; it must be from 1 to %d", className, range, INT_MAX / 2);
  return false;
}

// For range 5, rand() % 10 gives 0 to 9, and subtracting 5 gives -5 to 4.
int ccGridShakeOffset(int range) { return (rand() % (range * 2)) - range; }

// ---------------------------------------------------------------------------
// CCGridAction

OBJECT_DEFINE_CLASS(CCGridAction, CCActionInterval)

bool CCGridAction::initWithSize(ccGridSize gridSize, ccTime duration) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  gridSize_ = gridSize;
  return true;
}

Ptr<CCAction> CCGridAction::copy() const {
  Ptr<CCGridAction> copy = ccActionOfSameClass(*this);
  // initWithSize is virtual, so a subclass override, such as the 1 x 1 check in the flips, also
  // runs for copies made here.
  copy->initWithSize(gridSize_, duration_);
  return copy;
}

CCNode* CCGridAction::targetNode() const {
  CCNode* node = targetAs<CCNode>();
  CCAssert(node != nullptr, classInfo()->name() + " needs a CCNode target");
  return node;
}

void CCGridAction::startWithTarget(platform::Object* target) {
  CCActionInterval::startWithTarget(target);
  CCNode* node = targetNode();
  CCGridBase* current = node->grid();
  // A reuse count above 0 means the effect should start from the grid's current shape. The grid
  // must be active, of the same size and of this action's kind, or the start is refused with an
  // exception.
  if (current && current->reuseGrid() > 0) {
    if (current->active() && current->gridSize() == gridSize_ && isGridOfKind(current)) {
      current->reuse();
      return;
    }
    throw platform::AssertionFailure("GridBase: Cannot reuse grid");
  }
  // The new grid is made only when it is installed: a reused grid needs none.
  Ptr<CCGridBase> fresh = grid();
  // The old grid is switched off before the node is given the new one.
  if (current && current->active()) current->setActive(false);
  node->setGrid(fresh.get());
  // fresh is null only when grid() returned null, and then the node is left with no grid.
  if (fresh) fresh->setActive(true);
}

Ptr<CCFiniteTimeAction> CCGridAction::reverse() const {
  // The reverse wraps a copy, so it does not share this action's state.
  return CCReverseTime::actionWithAction(ccCopyAction<CCFiniteTimeAction>(this).get());
}

Ptr<CCGridBase> CCGridAction::grid() const {
  // The base makes no grid, so only subclasses that override grid() can start without this
  // exception.
  throw platform::AssertionFailure("GridBase: Abstract class needs implementation");
}

// The base matches no grid kind, so the base class can never reuse a grid.
bool CCGridAction::isGridOfKind(const CCGridBase*) const { return false; }

// ---------------------------------------------------------------------------
// CCGrid3DAction

OBJECT_DEFINE_CLASS(CCGrid3DAction, CCGridAction)

Ptr<CCGridBase> CCGrid3DAction::grid() const { return CCGrid3D::gridWithSize(gridSize_); }

bool CCGrid3DAction::isGridOfKind(const CCGridBase* grid) const { return dynamic_cast<const CCGrid3D*>(grid); }

CCGrid3D* CCGrid3DAction::targetGrid() const {
  CCNode* node = targetNode();
  // The result is null both when the node has no grid and when its grid is of another kind.
  return dynamic_cast<CCGrid3D*>(node->grid());
}

ccVertex3F CCGrid3DAction::vertex(ccGridSize pos) const {
  CCGrid3D* grid = targetGrid();
  // Without a 3D grid, reads return a zero vertex and setVertex writes nothing.
  return grid ? grid->vertex(pos) : ccVertex3F{};
}

ccVertex3F CCGrid3DAction::originalVertex(ccGridSize pos) const {
  CCGrid3D* grid = targetGrid();
  return grid ? grid->originalVertex(pos) : ccVertex3F{};
}

void CCGrid3DAction::setVertex(ccGridSize pos, ccVertex3F vertex) {
  if (CCGrid3D* grid = targetGrid()) grid->setVertex(pos, vertex);
}

// ---------------------------------------------------------------------------
// CCTiledGrid3DAction

OBJECT_DEFINE_CLASS(CCTiledGrid3DAction, CCGridAction)

Ptr<CCGridBase> CCTiledGrid3DAction::grid() const { return CCTiledGrid3D::gridWithSize(gridSize_); }

bool CCTiledGrid3DAction::isGridOfKind(const CCGridBase* grid) const {
  return dynamic_cast<const CCTiledGrid3D*>(grid);
}

CCTiledGrid3D* CCTiledGrid3DAction::targetGrid() const {
  CCNode* node = targetNode();
  return dynamic_cast<CCTiledGrid3D*>(node->grid());
}

ccQuad3 CCTiledGrid3DAction::tile(ccGridSize pos) const {
  CCTiledGrid3D* grid = targetGrid();
  // Without a tiled grid, reads return a zeroed quad and setTile writes nothing.
  return grid ? grid->tile(pos) : ccQuad3{};
}

ccQuad3 CCTiledGrid3DAction::originalTile(ccGridSize pos) const {
  CCTiledGrid3D* grid = targetGrid();
  return grid ? grid->originalTile(pos) : ccQuad3{};
}

void CCTiledGrid3DAction::setTile(ccGridSize pos, const ccQuad3& coords) {
  if (CCTiledGrid3D* grid = targetGrid()) grid->setTile(pos, coords);
}

// ---------------------------------------------------------------------------
// Amplitude wrappers

OBJECT_DEFINE_CLASS(CCAmplitudeAction, CCActionInterval)

namespace {

template <class T>
Ptr<T> wrapperWithAction(CCActionInterval* action, ccTime duration) {
  auto wrapper = platform::makeObject<T>();
  // A failed init gives null, as the other factories do.
  if (!wrapper->initWithAction(action, duration)) return nullptr;
  return wrapper;
}

}  // namespace

bool CCAmplitudeAction::initWithAction(CCActionInterval* action, ccTime duration) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  rate_ = 1;
  // other_ may be null, and then start and update do nothing for it.
  other_ = action;
  return true;
}

Ptr<CCAction> CCAmplitudeAction::copy() const {
  Ptr<CCAmplitudeAction> copy = ccActionOfSameClass(*this);
  copy->initWithAction(ccCopyAction(other_.get()).get(), duration_);
  // The rate is copied after init because init resets it to 1.
  copy->rate_ = rate_;
  return copy;
}

void CCAmplitudeAction::startWithTarget(platform::Object* target) {
  CCActionInterval::startWithTarget(target);
  // The wrapper is started first, then the inner effect on the same target, so the inner effect
  // installs or reuses the grid.
  if (other_) other_->startWithTarget(target);
}

void CCAmplitudeAction::update(ccTime t) {
  if (!other_) return;
  // The rate is set before update so the effect reads it in the same frame.
  other_->setAmplitudeRate(amplitudeRateAt(t));
  other_->update(t);
}

Ptr<CCFiniteTimeAction> CCAmplitudeAction::reverse() const {
  Ptr<CCAmplitudeAction> reversed = ccActionOfSameClass(*this);
  Ptr<CCActionInterval> inner = other_ ? platform::ptr_cast<CCActionInterval>(other_->reverse()) : nullptr;
  reversed->initWithAction(inner.get(), duration_);
  return reversed;
}

float CCAmplitudeAction::amplitudeRateAt(ccTime) const { return 1; }

OBJECT_DEFINE_CLASS(CCAccelDeccelAmplitude, CCAmplitudeAction)

Ptr<CCAccelDeccelAmplitude> CCAccelDeccelAmplitude::actionWithAction(CCActionInterval* action, ccTime duration) {
  return wrapperWithAction<CCAccelDeccelAmplitude>(action, duration);
}

float CCAccelDeccelAmplitude::amplitudeRateAt(ccTime t) const {
  // With rate 2: t = 0.25 gives f = 0.5 and a rate of 0.25, t = 0.5 gives 1, and t = 0.75 folds
  // back to f = 0.5 and gives 0.25.
  float f = t * 2;
  if (f > 1) f = 1 - (f - 1);
  return powf(f, rate_);
}

OBJECT_DEFINE_CLASS(CCAccelAmplitude, CCAmplitudeAction)

Ptr<CCAccelAmplitude> CCAccelAmplitude::actionWithAction(CCActionInterval* action, ccTime duration) {
  return wrapperWithAction<CCAccelAmplitude>(action, duration);
}

// With rate 2, t = 0.5 gives 0.25, so the strength builds slowly at first.
float CCAccelAmplitude::amplitudeRateAt(ccTime t) const { return powf(t, rate_); }

OBJECT_DEFINE_CLASS(CCDeccelAmplitude, CCAmplitudeAction)

Ptr<CCDeccelAmplitude> CCDeccelAmplitude::actionWithAction(CCActionInterval* action, ccTime duration) {
  return wrapperWithAction<CCDeccelAmplitude>(action, duration);
}

// With rate 1, t = 0.25 gives 0.75.
float CCDeccelAmplitude::amplitudeRateAt(ccTime t) const { return powf(1 - t, rate_); }

// ---------------------------------------------------------------------------
// Grid switches

namespace {

// The target's grid when it is active, else null.
CCGridBase* activeGridOf(const CCAction& action) {
  CCNode* node = action.targetAs<CCNode>();
  // A target that is not a CCNode yields null, so both switch actions then do nothing.
  CCGridBase* grid = node ? node->grid() : nullptr;
  return grid && grid->active() ? grid : nullptr;
}

}  // namespace

OBJECT_DEFINE_CLASS(CCStopGrid, CCActionInstant)

Ptr<CCStopGrid> CCStopGrid::action() {
  auto action = platform::makeObject<CCStopGrid>();
  if (!action->init()) return nullptr;
  return action;
}

void CCStopGrid::startWithTarget(platform::Object* target) {
  CCActionInstant::startWithTarget(target);
  if (CCGridBase* grid = activeGridOf(*this)) grid->setActive(false);
}

OBJECT_DEFINE_CLASS(CCReuseGrid, CCActionInstant)

Ptr<CCReuseGrid> CCReuseGrid::actionWithTimes(int times) {
  auto action = platform::makeObject<CCReuseGrid>();
  if (!action->initWithTimes(times)) return nullptr;
  return action;
}

bool CCReuseGrid::initWithTimes(int times) {
  if (!CCActionInstant::init()) return false;
  t_ = times;
  return true;
}

Ptr<CCAction> CCReuseGrid::copy() const { return actionWithTimes(t_); }

void CCReuseGrid::startWithTarget(platform::Object* target) {
  CCActionInstant::startWithTarget(target);
  // The count grows by t_. For example, a count of 0 and times 1 give 1, so the next grid action
  // of matching size and kind reuses this grid instead of making a new one.
  if (CCGridBase* grid = activeGridOf(*this)) grid->setReuseGrid(grid->reuseGrid() + t_);
}
