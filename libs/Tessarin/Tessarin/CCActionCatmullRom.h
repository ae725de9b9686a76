#pragma once
// Spline actions: move a node along a cardinal spline through control points
// (CCCardinalSplineTo: absolute positions; CCCardinalSplineBy: offsets from
// the node's position at start), and their Catmull-Rom forms with tension 0.5.
// The progress is cut into as many equal segments as there are points, so the
// node reaches the last point at (n - 1) / n of the duration and stays near it.
// The points live in a CCPointArray, which the action shares (not copies).

#include <vector>

#include "CCActionInterval.h"
#include "Support/CGGeometry.h"

class CCPointArray : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCPointArray)

  static platform::Ptr<CCPointArray> arrayWithCapacity(unsigned capacity);
  // Capacity hint 50.
  bool init();
  bool initWithCapacity(unsigned capacity);
  // A new array of the same class with a copy of the points.
  platform::Ptr<CCPointArray> copy() const;

  void addControlPoint(CGPoint point);
  // Out-of-range indexes assert.
  void insertControlPoint(CGPoint point, unsigned index);
  void replaceControlPoint(CGPoint point, unsigned index);
  void removeControlPointAtIndex(unsigned index);
  // The index is clamped to the points: below 0 reads the first, past the end
  // the last. Asserts on an empty array.
  CGPoint getControlPointAtIndex(int index) const;
  unsigned count() const { return static_cast<unsigned>(controlPoints_.size()); }
  // A new array with the points in reverse order.
  platform::Ptr<CCPointArray> reverse() const;
  void reverseInline();

  const std::vector<CGPoint>& controlPoints() const { return controlPoints_; }
  void setControlPoints(std::vector<CGPoint> points) { controlPoints_ = std::move(points); }

 private:
  std::vector<CGPoint> controlPoints_;
};

// The point on the cardinal spline segment from p1 (u = 0) to p2 (u = 1).
CGPoint ccCardinalSplineAt(CGPoint p0, CGPoint p1, CGPoint p2, CGPoint p3, float tension, float u);

class CCCardinalSplineTo : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCCardinalSplineTo)

  static platform::Ptr<CCCardinalSplineTo> actionWithDuration(ccTime duration, CCPointArray* points, float tension);
  // Asserts at least one point.
  bool initWithDuration(ccTime duration, CCPointArray* points, float tension);

  // Same duration and tension, the same (shared) point array.
  platform::Ptr<CCAction> copy() const override;
  void startWithTarget(platform::Object* target) override;
  // A point array emptied after the action was made leaves the node where it is.
  void update(ccTime t) override;
  virtual void updatePosition(CGPoint position);
  // Same class over the reversed points.
  platform::Ptr<CCFiniteTimeAction> reverse() const override;

  CCPointArray* points() const { return points_.get(); }
  void setPoints(CCPointArray* points) { points_ = points; }
  float tension() const { return tension_; }

 protected:
  using CCActionInterval::initWithDuration;
  platform::Ptr<CCPointArray> points_;
  float deltaT_ = 0;
  float tension_ = 0;
};

class CCCardinalSplineBy : public CCCardinalSplineTo {
 public:
  OBJECT_DECLARE_CLASS(CCCardinalSplineBy)

  static platform::Ptr<CCCardinalSplineBy> actionWithDuration(ccTime duration, CCPointArray* points, float tension);

  void startWithTarget(platform::Object* target) override;
  void updatePosition(CGPoint position) override;
  // Runs from the forward run's end back through the same positions.
  platform::Ptr<CCFiniteTimeAction> reverse() const override;

 protected:
  CGPoint startPosition_;
};

class CCCatmullRomTo : public CCCardinalSplineTo {
 public:
  OBJECT_DECLARE_CLASS(CCCatmullRomTo)
  static platform::Ptr<CCCatmullRomTo> actionWithDuration(ccTime duration, CCPointArray* points);
  bool initWithDuration(ccTime duration, CCPointArray* points);
  using CCCardinalSplineTo::initWithDuration;
};

class CCCatmullRomBy : public CCCardinalSplineBy {
 public:
  OBJECT_DECLARE_CLASS(CCCatmullRomBy)
  static platform::Ptr<CCCatmullRomBy> actionWithDuration(ccTime duration, CCPointArray* points);
  bool initWithDuration(ccTime duration, CCPointArray* points);
  using CCCardinalSplineTo::initWithDuration;
};
