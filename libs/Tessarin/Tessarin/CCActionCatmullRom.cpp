/*
 * Moves a node along a cardinal spline through the points of a shared CCPointArray. update splits
 * the progress into one equal slice per point and finds the slice that t falls in. It then
 * evaluates ccCardinalSplineAt on that point and its neighbours, which are read with clamped
 * indexes so the ends repeat the first and last point. The result goes through the virtual
 * updatePosition, where the To variant sets the position directly and the By variant first adds
 * the node's position recorded at start. Reversing builds a new array, leaving the shared one
 * untouched, and the Catmull-Rom classes only fix the tension.
 */
#include "CCActionCatmullRom.h"

#include <algorithm>

#include "CCActionCopy.h"
#include "CCNode.h"
#include "Support/CGPointExtension.h"
#include "ccMacros.h"

using platform::Ptr;

// ---------------------------------------------------------------------------
// CCPointArray

OBJECT_DEFINE_CLASS(CCPointArray, platform::Object)

Ptr<CCPointArray> CCPointArray::arrayWithCapacity(unsigned capacity) {
  auto array = platform::makeObject<CCPointArray>();
  if (!array->initWithCapacity(capacity)) return nullptr;
  return array;
}

bool CCPointArray::init() { return initWithCapacity(50); }

bool CCPointArray::initWithCapacity(unsigned capacity) {
  controlPoints_.clear();
  // Existing points are dropped; the capacity only reserves storage.
  controlPoints_.reserve(capacity);
  return true;
}

Ptr<CCPointArray> CCPointArray::copy() const {
  Ptr<CCPointArray> copy = ccActionOfSameClass(*this);
  // The capacity is just a hint, since the assignment right after replaces the contents.
  copy->initWithCapacity(10);
  copy->controlPoints_ = controlPoints_;
  return copy;
}

void CCPointArray::addControlPoint(CGPoint point) { controlPoints_.push_back(point); }

void CCPointArray::insertControlPoint(CGPoint point, unsigned index) {
  CCAssert(index <= controlPoints_.size(), "CCPointArray: index out of range");
  // An index equal to the count appends at the end.
  controlPoints_.insert(controlPoints_.begin() + index, point);
}

void CCPointArray::replaceControlPoint(CGPoint point, unsigned index) {
  CCAssert(index < controlPoints_.size(), "CCPointArray: index out of range");
  controlPoints_[index] = point;
}

void CCPointArray::removeControlPointAtIndex(unsigned index) {
  CCAssert(index < controlPoints_.size(), "CCPointArray: index out of range");
  controlPoints_.erase(controlPoints_.begin() + index);
}

CGPoint CCPointArray::getControlPointAtIndex(int index) const {
  CCAssert(!controlPoints_.empty(), "CCPointArray: no control points");
  const int last = static_cast<int>(controlPoints_.size()) - 1;
  // Clamping is what lets the spline read neighbours i - 1 and i + 2 at both ends. With 3 points,
  // index -1 reads point 0 and index 4 reads point 2.
  return controlPoints_[std::clamp(index, 0, last)];
}

Ptr<CCPointArray> CCPointArray::reverse() const {
  Ptr<CCPointArray> reversed = ccActionOfSameClass(*this);
  reversed->initWithCapacity(0);
  // The result is a new object of this class; this array keeps its order.
  reversed->controlPoints_.assign(controlPoints_.rbegin(), controlPoints_.rend());
  return reversed;
}

void CCPointArray::reverseInline() {
  const size_t n = controlPoints_.size();
  // Swaps from both ends toward the middle; with an odd count the middle point stays put.
  for (size_t i = 0; i < n / 2; ++i) std::swap(controlPoints_[i], controlPoints_[n - 1 - i]);
}

// ---------------------------------------------------------------------------
// The curve

CGPoint ccCardinalSplineAt(CGPoint p0, CGPoint p1, CGPoint p2, CGPoint p3, float tension, float u) {
  // With s = (1 - tension) / 2, u = 0 gives weights 0, 1, 0, 0 and u = 1 gives 0, 0, 1, 0, so the
  // segment starts exactly at p1 and ends at p2. Tension 0.5 gives s = 0.25, and tension 1 gives s
  // = 0, which makes p0 and p3 drop out.
  const float u2 = u * u;
  const float u3 = u2 * u;
  const float s = (1 - tension) / 2;
  const float b1 = s * ((-u3 + (2 * u2)) - u);
  const float b2 = s * (-u3 + u2) + (2 * u3 - 3 * u2 + 1);
  const float b3 = s * (u3 - 2 * u2 + u) + (-2 * u3 + 3 * u2);
  const float b4 = s * (u3 - u2);
  return ccp(p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4, p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4);
}

// ---------------------------------------------------------------------------
// CCCardinalSplineTo

OBJECT_DEFINE_CLASS(CCCardinalSplineTo, CCActionInterval)

Ptr<CCCardinalSplineTo> CCCardinalSplineTo::actionWithDuration(ccTime duration, CCPointArray* points, float tension) {
  auto action = platform::makeObject<CCCardinalSplineTo>();
  if (!action->initWithDuration(duration, points, tension)) return nullptr;
  return action;
}

bool CCCardinalSplineTo::initWithDuration(ccTime duration, CCPointArray* points, float tension) {
  CCAssert(points != nullptr && points->count() > 0, "Invalid configuration. It must at least have one control point");
  if (!CCActionInterval::initWithDuration(duration)) return false;
  // The array is held, not copied, so points added or removed later change the path of this action
  // and of its copies.
  points_ = points;
  tension_ = tension;
  return true;
}

Ptr<CCAction> CCCardinalSplineTo::copy() const {
  Ptr<CCCardinalSplineTo> copy = ccActionOfSameClass(*this);
  // The copy shares the same point array.
  copy->initWithDuration(duration_, points_.get(), tension_);
  return copy;
}

void CCCardinalSplineTo::startWithTarget(platform::Object* target) {
  CCActionInterval::startWithTarget(target);
  const unsigned n = points_->count();
  // deltaT_ is the length of one slice of progress: 4 points give 0.25.
  deltaT_ = n > 0 ? 1.0f / static_cast<float>(n) : 0;
}

void CCCardinalSplineTo::update(ccTime t) {
  // Points removed after the action was made: nothing to follow.
  if (points_->count() == 0 || deltaT_ == 0) return;
  unsigned p;
  float lt;
  // At exactly t = 1, p is the last index and lt = 1. The clamped neighbours make pp2 the last
  // point, so the node lands on it exactly.
  if (t == 1) {
    p = points_->count() - 1;
    lt = 1;
  } else {
    // Truncated; an eased progress below 0 stays in the first segment and one
    // far past 1 in the (clamped) last, so the conversion is always defined.
    const float segment = t / deltaT_;
    // For example, 4 points and t = 0.6 give segment = 2.4, so p = 2 and lt = (0.6 - 0.5) / 0.25 =
    // 0.4, which lies between points 2 and 3. From t = 0.75, p = 3 and pp1, pp2 and pp3 are all
    // the last point.
    p = segment > 0 ? static_cast<unsigned>(std::min(segment, static_cast<float>(points_->count()))) : 0;
    lt = (t - deltaT_ * static_cast<float>(p)) / deltaT_;
  }
  // p reaches the count only when segment was clamped. With 4 points, t = 1.2 gives 4.8, which is
  // clamped to 4.
  if (p >= points_->count()) {
    // Past the last segment all four control points are the last point, and
    // so is the curve; evaluating it with a local parameter that grows with t
    // would only add float error (or NaN at infinity).
    updatePosition(points_->getControlPointAtIndex(static_cast<int>(p)));
    return;
  }
  const int i = static_cast<int>(p);
  // At p = 0, index -1 clamps to 0, so the first segment uses point 0 as its own outer neighbour.
  const CGPoint pp0 = points_->getControlPointAtIndex(i - 1);
  const CGPoint pp1 = points_->getControlPointAtIndex(i + 0);
  const CGPoint pp2 = points_->getControlPointAtIndex(i + 1);
  const CGPoint pp3 = points_->getControlPointAtIndex(i + 2);
  updatePosition(ccCardinalSplineAt(pp0, pp1, pp2, pp3, tension_, lt));
}

void CCCardinalSplineTo::updatePosition(CGPoint position) {
  CCNode* node = targetAs<CCNode>();
  CCAssert(node != nullptr, classInfo()->name() + " needs a CCNode target");
  node->setPosition(position);
}

Ptr<CCFiniteTimeAction> CCCardinalSplineTo::reverse() const {
  Ptr<CCCardinalSplineTo> reversed = ccActionOfSameClass(*this);
  // points_->reverse() makes a new array, so the forward action keeps its order.
  reversed->initWithDuration(duration_, points_->reverse().get(), tension_);
  return reversed;
}

// ---------------------------------------------------------------------------
// CCCardinalSplineBy

OBJECT_DEFINE_CLASS(CCCardinalSplineBy, CCCardinalSplineTo)

Ptr<CCCardinalSplineBy> CCCardinalSplineBy::actionWithDuration(ccTime duration, CCPointArray* points, float tension) {
  auto action = platform::makeObject<CCCardinalSplineBy>();
  if (!action->initWithDuration(duration, points, tension)) return nullptr;
  return action;
}

void CCCardinalSplineBy::startWithTarget(platform::Object* target) {
  CCCardinalSplineTo::startWithTarget(target);
  CCNode* node = targetAs<CCNode>();
  CCAssert(node != nullptr, classInfo()->name() + " needs a CCNode target");
  // The position is read once at start, so each run's offsets are relative to where the node was
  // when that run began.
  startPosition_ = node->position();
}

void CCCardinalSplineBy::updatePosition(CGPoint position) {
  CCCardinalSplineTo::updatePosition(ccpAdd(position, startPosition_));
}

Ptr<CCFiniteTimeAction> CCCardinalSplineBy::reverse() const {
  // Works on a copy so the shared array is not changed.
  Ptr<CCPointArray> c = points_->copy();
  const unsigned n = c->count();
  if (n > 0) {
    // Offsets to differences between neighbours.
    CGPoint p = c->getControlPointAtIndex(0);
    for (unsigned i = 1; i < n; ++i) {
      const CGPoint current = c->getControlPointAtIndex(static_cast<int>(i));
      c->replaceControlPoint(ccpSub(current, p), i);
      p = current;
    }
  }
  // Example with offsets (0,0), (10,0), (30,0). The differences are (0,0), (10,0), (20,0),
  // reversed to (20,0), (10,0), (0,0). The moved and negated first element gives (0,0), (20,0),
  // (10,0). The running sums of the negated differences then give (0,0), (-20,0), (-30,0): from
  // the end S+30, the node passes S+10 and returns to S.
  Ptr<CCPointArray> r = c->reverse();
  if (n > 0) {
    // The last difference goes first, negated; then back to offsets.
    CGPoint p = r->getControlPointAtIndex(static_cast<int>(n) - 1);
    r->removeControlPointAtIndex(n - 1);
    p = ccpNeg(p);
    r->insertControlPoint(p, 0);
    for (unsigned i = 1; i < n; ++i) {
      const CGPoint current = ccpNeg(r->getControlPointAtIndex(static_cast<int>(i)));
      const CGPoint absolute = ccpAdd(current, p);
      r->replaceControlPoint(absolute, i);
      p = absolute;
    }
  }
  Ptr<CCCardinalSplineBy> reversed = ccActionOfSameClass(*this);
  reversed->initWithDuration(duration_, r.get(), tension_);
  return reversed;
}

// ---------------------------------------------------------------------------
// Catmull-Rom

OBJECT_DEFINE_CLASS(CCCatmullRomTo, CCCardinalSplineTo)

Ptr<CCCatmullRomTo> CCCatmullRomTo::actionWithDuration(ccTime duration, CCPointArray* points) {
  auto action = platform::makeObject<CCCatmullRomTo>();
  if (!action->initWithDuration(duration, points)) return nullptr;
  return action;
}

bool CCCatmullRomTo::initWithDuration(ccTime duration, CCPointArray* points) {
  // Tension 0.5 makes s = 0.25 in ccCardinalSplineAt.
  return CCCardinalSplineTo::initWithDuration(duration, points, 0.5f);
}

OBJECT_DEFINE_CLASS(CCCatmullRomBy, CCCardinalSplineBy)

Ptr<CCCatmullRomBy> CCCatmullRomBy::actionWithDuration(ccTime duration, CCPointArray* points) {
  auto action = platform::makeObject<CCCatmullRomBy>();
  if (!action->initWithDuration(duration, points)) return nullptr;
  return action;
}

bool CCCatmullRomBy::initWithDuration(ccTime duration, CCPointArray* points) {
  // The By variant needs no initialiser of its own. Its offset handling lives in startWithTarget
  // and updatePosition, which it inherits from CCCardinalSplineBy.
  return CCCardinalSplineTo::initWithDuration(duration, points, 0.5f);
}
