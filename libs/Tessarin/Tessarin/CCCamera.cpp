/*
 * Keeps eye, center and up of a look-at view and turns them into a matrix only when locate() runs
 * after a setter marked it dirty.
 */
#include "CCCamera.h"

#include <cfloat>

#include "platform/Log.h"

OBJECT_DEFINE_CLASS(CCCamera, platform::Object)

platform::Ptr<CCCamera> CCCamera::camera() {
  auto camera = platform::makeObject<CCCamera>();
  if (!camera->init()) return nullptr;
  return camera;
}

bool CCCamera::init() {
  restore();
  return true;
}

void CCCamera::restore() {
  eyeX_ = eyeY_ = 0;
  eyeZ_ = getZEye();
  centerX_ = centerY_ = centerZ_ = 0;
  upX_ = 0;
  upY_ = 1;
  upZ_ = 0;
  kmMat4Identity(&lookupMatrix_);
  // Clean with an identity matrix, so locate() leaves the current matrix unchanged until a setter
  // is called.
  dirty_ = false;
}

void CCCamera::locate() {
  if (dirty_) {
    kmVec3 eye, center, up;
    kmVec3Fill(&eye, eyeX_, eyeY_, eyeZ_);
    kmVec3Fill(&center, centerX_, centerY_, centerZ_);
    kmVec3Fill(&up, upX_, upY_, upZ_);
    // Built only here, from the stored vectors; the flag then clears so later calls reuse the
    // matrix.
    kmMat4LookAt(&lookupMatrix_, &eye, &center, &up);
    dirty_ = false;
  }
  // Applied on every call, dirty or not, multiplying into the current GL matrix.
  kmGLMultMatrix(&lookupMatrix_);
}

float CCCamera::getZEye() { return FLT_EPSILON; }

void CCCamera::setEye(float x, float y, float z) {
  eyeX_ = x;
  eyeY_ = y;
  eyeZ_ = z;
  dirty_ = true;
}

void CCCamera::setCenter(float x, float y, float z) {
  centerX_ = x;
  centerY_ = y;
  centerZ_ = z;
  dirty_ = true;
}

void CCCamera::setUp(float x, float y, float z) {
  upX_ = x;
  upY_ = y;
  upZ_ = z;
  dirty_ = true;
}

void CCCamera::eye(float* x, float* y, float* z) const {
  *x = eyeX_;
  *y = eyeY_;
  *z = eyeZ_;
}

void CCCamera::center(float* x, float* y, float* z) const {
  *x = centerX_;
  *y = centerY_;
  *z = centerZ_;
}

void CCCamera::up(float* x, float* y, float* z) const {
  *x = upX_;
  *y = upY_;
  *z = upZ_;
}

std::string CCCamera::description() const {
  return platform::format("<%s = %p | center = (%.2f,%.2f,%.2f)>", classInfo()->name().c_str(),
                          static_cast<const void*>(this), centerX_, centerY_, centerZ_);
}
