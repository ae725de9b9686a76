#pragma once
// Camera actions: interval actions that move the eye of their target's (a
// CCNode's) camera instead of the node. CCActionCamera records the camera's
// centre, eye and up vector when it starts; CCOrbitCamera moves the eye over
// a sphere around that centre, its radius and two angles changing linearly
// with the progress.

#include "CCActionInterval.h"

class CCActionCamera : public CCActionInterval {
 public:
  OBJECT_DECLARE_CLASS(CCActionCamera)

  // Reads the target camera's centre, eye and up vector (the camera is made
  // on first use).
  void startWithTarget(platform::Object* target) override;
  // The action played backwards in time.
  platform::Ptr<CCFiniteTimeAction> reverse() const override;

 protected:
  float centerXOrig_ = 0, centerYOrig_ = 0, centerZOrig_ = 0;
  float eyeXOrig_ = 0, eyeYOrig_ = 0, eyeZOrig_ = 0;
  float upXOrig_ = 0, upYOrig_ = 0, upZOrig_ = 0;
};

class CCOrbitCamera : public CCActionCamera {
 public:
  OBJECT_DECLARE_CLASS(CCOrbitCamera)

  // Radii in units of the camera's default eye distance, angles in degrees:
  // the zenith from the z axis, the azimuth in the x-y plane from the x axis.
  static platform::Ptr<CCOrbitCamera> actionWithDuration(ccTime duration, float radius, float deltaRadius, float angleZ,
                                                         float deltaAngleZ, float angleX, float deltaAngleX);
  bool initWithDuration(ccTime duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ, float angleX,
                        float deltaAngleX);

  platform::Ptr<CCAction> copy() const override;
  void startWithTarget(platform::Object* target) override;
  // Sets the eye at the radius and angles of progress t around the centre.
  void update(ccTime t) override;
  // The target camera's present eye in the same terms: radius in eye
  // distances, zenith and azimuth in radians.
  void sphericalRadius(float* radius, float* zenith, float* azimuth) const;

 protected:
  float radius_ = 0;
  float deltaRadius_ = 0;
  float angleZ_ = 0;
  float deltaAngleZ_ = 0;
  float angleX_ = 0;
  float deltaAngleX_ = 0;
  float radZ_ = 0;
  float radDeltaZ_ = 0;
  float radX_ = 0;
  float radDeltaX_ = 0;
};
