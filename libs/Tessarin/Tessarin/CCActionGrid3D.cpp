/*
 * Implements the vertex-based grid effects, each a CCGrid3DAction whose update rewrites the
 * target's CCGrid3D. Most effects go through rebuildVertices, which feeds every vertex's original
 * position to a lambda and writes back the result. Because of this, each frame starts from the
 * undeformed grid rather than adding to the last frame. The flips move a 1 x 1 grid's four corners
 * directly. The lens is rebuilt only after its position changes. The wave effects scale their
 * offsets by amplitude times amplitudeRate_, and the amplitude wrappers set that rate before each
 * update.
 */
#include "CCActionGrid3D.h"

#include <cmath>

#include "CCActionCopy.h"
#include "CCGrid3D.h"
#include "Support/CGPointExtension.h"
#include "ccMacros.h"
#include "platform/Assert.h"

using platform::Ptr;

namespace {

// Args is deduced from both the member pointer and the arguments, so each argument must already
// have its parameter's exact type, or deduction fails.
template <class T, class... Args>
Ptr<T> makeEffect(bool (T::*init)(Args...), Args... args) {
  auto action = platform::makeObject<T>();
  // Null when the initialiser refuses its arguments.
  if (!((*action).*init)(args...)) return nullptr;
  return action;
}

// Calls fn(position, original vertex) for every vertex, column i outer, row
// j inner, from `first` to the grid size minus `inset`, and writes back
// what fn answers.
template <class Fn>
void rebuildVertices(CCGrid3D* grid, Fn fn, int first = 0, int inset = 0) {
  // Without a 3D grid on the target, update changes nothing.
  if (!grid) return;
  const ccGridSize size = grid->gridSize();
  // Bounds are inclusive, because a grid of size n has n + 1 vertices per axis. For example, size
  // 10 visits 0 to 10, while first 1 and inset 1 visit 1 to 9 and leave the border vertices alone.
  for (int i = first; i <= size.x - inset; ++i) {
    for (int j = first; j <= size.y - inset; ++j) {
      const ccGridSize pos = ccg(i, j);
      // Reading the original vertex each time keeps offsets from piling up across frames.
      grid->setVertex(pos, fn(pos, grid->originalVertex(pos)));
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// CCWaves3D

OBJECT_DEFINE_CLASS(CCWaves3D, CCGrid3DAction)

Ptr<CCWaves3D> CCWaves3D::actionWithWaves(int waves, float amplitude, ccGridSize gridSize, ccTime duration) {
  return makeEffect(&CCWaves3D::initWithWaves, waves, amplitude, gridSize, duration);
}

bool CCWaves3D::initWithWaves(int waves, float amplitude, ccGridSize gridSize, ccTime duration) {
  if (!initWithSize(gridSize, duration)) return false;
  waves_ = waves;
  amplitude_ = amplitude;
  amplitudeRate_ = 1;
  return true;
}

Ptr<CCAction> CCWaves3D::copy() const {
  Ptr<CCWaves3D> copy = ccActionOfSameClass(*this);
  copy->initWithWaves(waves_, amplitude_, gridSize_, duration_);
  return copy;
}

void CCWaves3D::update(ccTime t) {
  // For example, waves 2 at t = 0.5 gives a phase of 2π, that is, two full cycles over the action.
  const float phase = t * kCCGridPi * waves_ * 2;
  const float strength = amplitude_ * amplitudeRate_;
  rebuildVertices(targetGrid(), [&](ccGridSize, ccVertex3F v) {
    // The phase depends on x + y, so crests run diagonally, with one radian per 100 points.
    v.z += sinf(phase + (v.y + v.x) * 0.01f) * strength;
    return v;
  });
}

// ---------------------------------------------------------------------------
// CCFlipX3D, CCFlipY3D

OBJECT_DEFINE_CLASS(CCFlipX3D, CCGrid3DAction)

Ptr<CCFlipX3D> CCFlipX3D::actionWithDuration(ccTime duration) {
  return makeEffect(&CCFlipX3D::initWithDuration, duration);
}

// A flip uses a single tile, so size (1, 1).
bool CCFlipX3D::initWithDuration(ccTime duration) { return initWithSize(ccg(1, 1), duration); }

bool CCFlipX3D::initWithSize(ccGridSize gridSize, ccTime duration) {
  // The check also runs when CCGridAction::copy re-initialises a flip, and for CCFlipY3D, which
  // inherits this override.
  if (gridSize.x != 1 || gridSize.y != 1) throw platform::AssertionFailure("FlipX3D: Grid size must be (1,1)");
  return CCGrid3DAction::initWithSize(gridSize, duration);
}

namespace {

// The four vertices of a 1 x 1 grid in the order the flips move them.
struct FlipCorners {
  ccGridSize a, b, c, d;
};

}  // namespace

void CCFlipX3D::update(ccTime t) {
  CCGrid3D* grid = targetGrid();
  if (!grid) return;
  // Over the action the angle goes from 0 to π: mz peaks at t = 0.5, and mx falls from 1 to 0.
  const float angle = kCCGridPi * t;
  const float mz = sinf(angle);
  const float mx = cosf(angle / 2);

  const ccVertex3F p = grid->originalVertex(ccg(1, 1));
  const ccVertex3F q = grid->originalVertex(ccg(0, 0));
  // The grid counts as normal when vertex (0, 0) lies left of (1, 1). Otherwise the columns' roles
  // swap, so the same motion applies.
  const bool normal = q.x < p.x;
  const FlipCorners corners = normal ? FlipCorners{ccg(0, 0), ccg(0, 1), ccg(1, 0), ccg(1, 1)}
                                     : FlipCorners{ccg(1, 0), ccg(1, 1), ccg(0, 0), ccg(0, 1)};
  const float x = normal ? p.x : q.x;
  // With a right edge at x = 100: t = 0.5 gives mx ≈ 0.707 and dx ≈ 29.3, t = 1 gives dx = 100,
  // and dz = |floor(100 · sin(πt) / 4)|, which is 25 at t = 0.5.
  const float dx = x - x * mx;
  const float dz = fabsf(floorf(x * mz / 4));

  for (ccGridSize pos : {corners.a, corners.b}) {
    ccVertex3F v = grid->originalVertex(pos);
    // The first column is placed at dx absolutely, while the second is moved left by dx. At t = 1,
    // the left edge sits at 100 and the right at 0, so the tile is mirrored.
    v.x = dx;
    // The first column rises by dz while the second sinks, which tilts the tile in depth mid-flip.
    v.z += dz;
    grid->setVertex(pos, v);
  }
  for (ccGridSize pos : {corners.c, corners.d}) {
    ccVertex3F v = grid->originalVertex(pos);
    v.x -= dx;
    v.z -= dz;
    grid->setVertex(pos, v);
  }
}

// CCFlipY3D derives from CCFlipX3D, so it keeps the 1 x 1 check and overrides only update.
OBJECT_DEFINE_CLASS(CCFlipY3D, CCFlipX3D)

Ptr<CCFlipY3D> CCFlipY3D::actionWithDuration(ccTime duration) {
  auto action = platform::makeObject<CCFlipY3D>();
  if (!action->initWithDuration(duration)) return nullptr;
  return action;
}

void CCFlipY3D::update(ccTime t) {
  CCGrid3D* grid = targetGrid();
  if (!grid) return;
  const float angle = kCCGridPi * t;
  const float mz = sinf(angle);
  const float my = cosf(angle / 2);

  const ccVertex3F p = grid->originalVertex(ccg(1, 1));
  const ccVertex3F q = grid->originalVertex(ccg(0, 0));
  // Same orientation test as the x flip, on y, with rows swapped when the grid is upside down.
  const bool normal = q.y < p.y;
  const FlipCorners corners = normal ? FlipCorners{ccg(0, 0), ccg(0, 1), ccg(1, 0), ccg(1, 1)}
                                     : FlipCorners{ccg(0, 1), ccg(0, 0), ccg(1, 1), ccg(1, 0)};
  const float y = normal ? p.y : q.y;
  const float dy = y - y * my;
  const float dz = fabsf(floorf(y * mz / 4));

  // a and c take the moved row, b and d the mirrored one.
  const auto move = [&](ccGridSize pos, float y, float z) {
    ccVertex3F v = grid->originalVertex(pos);
    v.y = y;
    v.z += z;
    grid->setVertex(pos, v);
  };
  move(corners.a, dy, dz);
  // In the normal case, a and c (row 0) go to y = dy, and b and d (row 1) go to their own y minus
  // dy. With height 100 at t = 1, row 0 ends at 100 and row 1 at 0.
  move(corners.b, grid->originalVertex(corners.b).y - dy, -dz);
  move(corners.c, dy, dz);
  move(corners.d, grid->originalVertex(corners.d).y - dy, -dz);
}

// ---------------------------------------------------------------------------
// CCLens3D

OBJECT_DEFINE_CLASS(CCLens3D, CCGrid3DAction)

Ptr<CCLens3D> CCLens3D::actionWithPosition(CGPoint position, float radius, ccGridSize gridSize, ccTime duration) {
  return makeEffect(&CCLens3D::initWithPosition, position, radius, gridSize, duration);
}

bool CCLens3D::initWithPosition(CGPoint position, float radius, ccGridSize gridSize, ccTime duration) {
  if (!initWithSize(gridSize, duration)) return false;
  // setPosition ignores an unchanged position. Seeding (-1, -1) makes it store the requested one
  // unless that is (-1, -1) itself.
  position_ = ccp(-1, -1);
  setPosition(position);
  radius_ = radius;
  lensEffect_ = 0.7f;
  // Forces the first update to build the lens whatever position was given.
  dirty_ = true;
  return true;
}

Ptr<CCAction> CCLens3D::copy() const {
  Ptr<CCLens3D> copy = ccActionOfSameClass(*this);
  copy->initWithPosition(position_, radius_, gridSize_, duration_);
  return copy;
}

void CCLens3D::setPosition(CGPoint position) {
  // An unchanged position leaves dirty_ alone, so no rebuild is requested.
  if (position.x == position_.x && position.y == position_.y) return;
  position_ = position;
  dirty_ = true;
}

void CCLens3D::update(ccTime) {
  // The lens ignores t and rebuilds only after a position change. Between rebuilds the grid keeps
  // the last shape written.
  if (!dirty_) return;
  rebuildVertices(targetGrid(), [&](ccGridSize, ccVertex3F v) {
    CGPoint toCentre = ccpSub(position_, ccp(v.x, v.y));
    const float distance = ccpLength(toCentre);
    if (distance < radius_) {
      // q runs from 1 at the centre toward 0 at the rim. With radius 100 and distance 50, q = 0.5,
      // newRadius = 0.5^0.7 · 100 ≈ 61.6, and z rises by about 43.1.
      float q = (radius_ - distance) / radius_;
      if (q == 0) q = 0.001f;
      const float newRadius = expf(logf(q) * lensEffect_) * radius_;
      // A vertex exactly at the centre cannot be normalised, so it is not lifted.
      if (distance > 0) {
        toCentre = ccpMult(ccpNormalize(toCentre), newRadius);
        v.z += ccpLength(toCentre) * lensEffect_;
      }
    }
    return v;
  });
  dirty_ = false;
}

// ---------------------------------------------------------------------------
// CCRipple3D

OBJECT_DEFINE_CLASS(CCRipple3D, CCGrid3DAction)

Ptr<CCRipple3D> CCRipple3D::actionWithPosition(CGPoint position, float radius, int waves, float amplitude,
                                               ccGridSize gridSize, ccTime duration) {
  return makeEffect(&CCRipple3D::initWithPosition, position, radius, waves, amplitude, gridSize, duration);
}

bool CCRipple3D::initWithPosition(CGPoint position, float radius, int waves, float amplitude, ccGridSize gridSize,
                                  ccTime duration) {
  if (!initWithSize(gridSize, duration)) return false;
  setPosition(position);
  radius_ = radius;
  waves_ = waves;
  amplitude_ = amplitude;
  amplitudeRate_ = 1;
  return true;
}

Ptr<CCAction> CCRipple3D::copy() const {
  Ptr<CCRipple3D> copy = ccActionOfSameClass(*this);
  copy->initWithPosition(position_, radius_, waves_, amplitude_, gridSize_, duration_);
  return copy;
}

void CCRipple3D::update(ccTime t) {
  const float phase = t * kCCGridPi * waves_ * 2;
  const float strength = amplitude_ * amplitudeRate_;
  rebuildVertices(targetGrid(), [&](ccGridSize, ccVertex3F v) {
    const float distance = ccpDistance(position_, ccp(v.x, v.y));
    if (distance < radius_) {
      const float r = radius_ - distance;
      // The lift fades to 0 at the rim through (r / radius)². With radius 100 and distance 50, r =
      // 50, and the wave is scaled by 0.25 with a phase shift of 5 radians.
      v.z += sinf(phase + r * 0.1f) * strength * powf(r / radius_, 2);
    }
    return v;
  });
}

// ---------------------------------------------------------------------------
// CCShaky3D

OBJECT_DEFINE_CLASS(CCShaky3D, CCGrid3DAction)

Ptr<CCShaky3D> CCShaky3D::actionWithRange(int range, bool shakeZ, ccGridSize gridSize, ccTime duration) {
  return makeEffect(&CCShaky3D::initWithRange, range, shakeZ, gridSize, duration);
}

bool CCShaky3D::initWithRange(int range, bool shakeZ, ccGridSize gridSize, ccTime duration) {
  // The range is checked before the base init, so a bad range fails without initialising the
  // action.
  if (!ccGridShakeRangeIsUsable("CCShaky3D", range)) return false;
  if (!initWithSize(gridSize, duration)) return false;
  randrange_ = range;
  shakeZ_ = shakeZ;
  return true;
}

Ptr<CCAction> CCShaky3D::copy() const {
  Ptr<CCShaky3D> copy = ccActionOfSameClass(*this);
  copy->initWithRange(randrange_, shakeZ_, gridSize_, duration_);
  return copy;
}

void CCShaky3D::update(ccTime) {
  rebuildVertices(targetGrid(), [&](ccGridSize, ccVertex3F v) {
    // A new draw per axis, per vertex and per frame, applied to the original position, so the
    // shake never drifts. With range 4, the offsets are -4 to 3.
    v.x += ccGridShakeOffset(randrange_);
    v.y += ccGridShakeOffset(randrange_);
    if (shakeZ_) v.z += ccGridShakeOffset(randrange_);
    return v;
  });
}

// ---------------------------------------------------------------------------
// CCLiquid

OBJECT_DEFINE_CLASS(CCLiquid, CCGrid3DAction)

Ptr<CCLiquid> CCLiquid::actionWithWaves(int waves, float amplitude, ccGridSize gridSize, ccTime duration) {
  return makeEffect(&CCLiquid::initWithWaves, waves, amplitude, gridSize, duration);
}

bool CCLiquid::initWithWaves(int waves, float amplitude, ccGridSize gridSize, ccTime duration) {
  if (!initWithSize(gridSize, duration)) return false;
  waves_ = waves;
  amplitude_ = amplitude;
  amplitudeRate_ = 1;
  return true;
}

Ptr<CCAction> CCLiquid::copy() const {
  Ptr<CCLiquid> copy = ccActionOfSameClass(*this);
  copy->initWithWaves(waves_, amplitude_, gridSize_, duration_);
  return copy;
}

void CCLiquid::update(ccTime t) {
  const float phase = t * kCCGridPi * waves_ * 2;
  const float strength = amplitude_ * amplitudeRate_;
  rebuildVertices(
      targetGrid(),
      [&](ccGridSize, ccVertex3F v) {
        v.x += sinf(phase + v.x * 0.01f) * strength;
        v.y += sinf(phase + v.y * 0.01f) * strength;
        return v;
      },
      1, 1);
}

// ---------------------------------------------------------------------------
// CCWaves

OBJECT_DEFINE_CLASS(CCWaves, CCGrid3DAction)

Ptr<CCWaves> CCWaves::actionWithWaves(int waves, float amplitude, bool horizontal, bool vertical, ccGridSize gridSize,
                                      ccTime duration) {
  return makeEffect(&CCWaves::initWithWaves, waves, amplitude, horizontal, vertical, gridSize, duration);
}

bool CCWaves::initWithWaves(int waves, float amplitude, bool horizontal, bool vertical, ccGridSize gridSize,
                            ccTime duration) {
  if (!initWithSize(gridSize, duration)) return false;
  waves_ = waves;
  amplitude_ = amplitude;
  amplitudeRate_ = 1;
  horizontal_ = horizontal;
  vertical_ = vertical;
  return true;
}

Ptr<CCAction> CCWaves::copy() const {
  Ptr<CCWaves> copy = ccActionOfSameClass(*this);
  copy->initWithWaves(waves_, amplitude_, horizontal_, vertical_, gridSize_, duration_);
  return copy;
}

void CCWaves::update(ccTime t) {
  const float phase = t * kCCGridPi * waves_ * 2;
  const float strength = amplitude_ * amplitudeRate_;
  rebuildVertices(targetGrid(), [&](ccGridSize, ccVertex3F v) {
    if (vertical_) v.x += sinf(phase + v.y * 0.01f) * strength;
    // The horizontal wave reads the x the vertical one has just moved.
    if (horizontal_) v.y += sinf(phase + v.x * 0.01f) * strength;
    return v;
  });
}

// ---------------------------------------------------------------------------
// CCTwirl

OBJECT_DEFINE_CLASS(CCTwirl, CCGrid3DAction)

Ptr<CCTwirl> CCTwirl::actionWithPosition(CGPoint position, int twirls, float amplitude, ccGridSize gridSize,
                                         ccTime duration) {
  return makeEffect(&CCTwirl::initWithPosition, position, twirls, amplitude, gridSize, duration);
}

bool CCTwirl::initWithPosition(CGPoint position, int twirls, float amplitude, ccGridSize gridSize, ccTime duration) {
  if (!initWithSize(gridSize, duration)) return false;
  setPosition(position);
  twirls_ = twirls;
  amplitude_ = amplitude;
  amplitudeRate_ = 1;
  return true;
}

Ptr<CCAction> CCTwirl::copy() const {
  Ptr<CCTwirl> copy = ccActionOfSameClass(*this);
  copy->initWithPosition(position_, twirls_, amplitude_, gridSize_, duration_);
  return copy;
}

void CCTwirl::update(ccTime t) {
  const CGPoint c = position_;
  // cos(π/2 + x) equals -sin(x), so the twist is 0 at t = 0 and swings both ways twirls_ times.
  const float turn = cosf(kCCGridPi / 2 + t * kCCGridPi * twirls_ * 2);
  const float strength = 0.1f * amplitude_ * amplitudeRate_;
  // The centre is in tile units. For example, a 10 x 10 grid gives (5, 5), and vertex (0, 0) lies
  // about 7.07 tiles from it.
  const float halfX = gridSize_.x / 2.0f;
  const float halfY = gridSize_.y / 2.0f;
  rebuildVertices(targetGrid(), [&](ccGridSize pos, ccVertex3F v) {
    // The strength grows with the distance from the grid's centre in tiles.
    const float a = ccpLength(ccp(pos.x - halfX, pos.y - halfY)) * turn * strength;
    const float dx = v.x - c.x;
    const float dy = v.y - c.y;
    // Rotates the vertex's offset from position_ by -a, that is, clockwise for a positive a, about
    // the twirl centre.
    v.x = c.x + sinf(a) * dy + cosf(a) * dx;
    v.y = c.y + cosf(a) * dy - sinf(a) * dx;
    return v;
  });
}
