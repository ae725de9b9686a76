/*
 * Drives the camera of a CCNode target rather than the node itself. At start, the base action
 * captures the camera's centre, eye and up vector. CCOrbitCamera then rebuilds the eye on each
 * update from spherical coordinates around that captured centre. Its radius and angles are set at
 * init and start, then advanced linearly by the progress t. sphericalRadius runs the same mapping
 * the other way, from the live eye back to radius, zenith and azimuth. reverse wraps a copy of the
 * action in CCReverseTime.
 */
#include "CCActionCamera.h"

#include <cfloat>
#include <cmath>

#include "CCActionCopy.h"
#include "CCCamera.h"
#include "CCNode.h"
#include "ccMacros.h"

using platform::Ptr;

namespace {

// Used to turn the degree arguments into radians, once at init for the deltas and once at start
// for the starting angles.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kPi = 3.1415927f;

// Every camera access goes through here, so the camera is fetched again on each call. A target
// that is not a CCNode trips the assertion.
CCCamera* cameraOf(const CCAction& action) {
  CCNode* node = action.targetAs<CCNode>();
  CCAssert(node != nullptr, action.classInfo()->name() + " needs a CCNode target");
  return node->camera();
}

}  // namespace

OBJECT_DEFINE_CLASS(CCActionCamera, CCActionInterval)

void CCActionCamera::startWithTarget(platform::Object* target) {
  CCActionInterval::startWithTarget(target);
  const CCCamera* camera = cameraOf(*this);
  camera->center(&centerXOrig_, &centerYOrig_, &centerZOrig_);
  camera->eye(&eyeXOrig_, &eyeYOrig_, &eyeZOrig_);
  camera->up(&upXOrig_, &upYOrig_, &upZOrig_);
}

Ptr<CCFiniteTimeAction> CCActionCamera::reverse() const {
  // The copy keeps the reversed action from sharing running state with this one.
  return CCReverseTime::actionWithAction(ccCopyAction<CCFiniteTimeAction>(this).get());
}

OBJECT_DEFINE_CLASS(CCOrbitCamera, CCActionCamera)

Ptr<CCOrbitCamera> CCOrbitCamera::actionWithDuration(ccTime duration, float radius, float deltaRadius, float angleZ,
                                                     float deltaAngleZ, float angleX, float deltaAngleX) {
  auto action = platform::makeObject<CCOrbitCamera>();
  if (!action->initWithDuration(duration, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX)) {
    return nullptr;
  }
  return action;
}

bool CCOrbitCamera::initWithDuration(ccTime duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                     float angleX, float deltaAngleX) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  radius_ = radius;
  deltaRadius_ = deltaRadius;
  angleZ_ = angleZ;
  deltaAngleZ_ = deltaAngleZ;
  angleX_ = angleX;
  deltaAngleX_ = deltaAngleX;
  // The deltas are fixed at init. The starting angles are converted only in startWithTarget, so
  // update must not run before a start.
  radDeltaZ_ = deltaAngleZ * kDegreesToRadians;
  radDeltaX_ = deltaAngleX * kDegreesToRadians;
  return true;
}

Ptr<CCAction> CCOrbitCamera::copy() const {
  Ptr<CCOrbitCamera> copy = ccActionOfSameClass(*this);
  copy->initWithDuration(duration_, radius_, deltaRadius_, angleZ_, deltaAngleZ_, angleX_, deltaAngleX_);
  return copy;
}

void CCOrbitCamera::startWithTarget(platform::Object* target) {
  CCActionCamera::startWithTarget(target);
  radZ_ = angleZ_ * kDegreesToRadians;
  radX_ = angleX_ * kDegreesToRadians;
}

void CCOrbitCamera::update(ccTime t) {
  // The radius grows linearly and is scaled by the eye distance. For example, radius 1,
  // deltaRadius 1 and t = 0.5 give 1.5 times CCCamera::getZEye().
  const float r = (radius_ + deltaRadius_ * t) * CCCamera::getZEye();
  const float za = radZ_ + radDeltaZ_ * t;
  const float xa = radX_ + radDeltaX_ * t;
  // With the zenith za measured from the z axis and the azimuth xa in the x-y plane, za = 0 puts
  // the eye straight along +z at distance r from the captured centre, whatever xa is.
  cameraOf(*this)->setEye(sinf(za) * cosf(xa) * r + centerXOrig_, sinf(za) * sinf(xa) * r + centerYOrig_,
                          cosf(za) * r + centerZOrig_);
}

void CCOrbitCamera::sphericalRadius(float* radius, float* zenith, float* azimuth) const {
  const CCCamera* camera = cameraOf(*this);
  float ex, ey, ez, cx, cy, cz;
  camera->eye(&ex, &ey, &ez);
  camera->center(&cx, &cy, &cz);
  const float x = ex - cx;
  const float y = ey - cy;
  const float z = ez - cz;

  // If s is 0, the eye lies on the z axis; if r is 0, it sits on the centre. FLT_EPSILON keeps the
  // divisions below finite, and with x = y = 0 the azimuth comes out as asin(0) = 0. asin alone
  // covers only -pi/2 .. pi/2, so eyes with x < 0 are folded into the other half: x = -1, y = 0
  // gives pi.
  float r = sqrtf(x * x + y * y + z * z);
  float s = sqrtf(x * x + y * y);
  if (s == 0) s = FLT_EPSILON;
  if (r == 0) r = FLT_EPSILON;

  *zenith = acosf(z / r);
  *azimuth = x < 0 ? kPi - asinf(y / s) : asinf(y / s);
  *radius = r / CCCamera::getZEye();
}
