#pragma once
// A look-at point of view that one node applies to its own subtree: an eye,
// the point looked at (center) and an up vector. The matrix is rebuilt only
// after one of them changed; a camera that was never moved is the identity.

#include <string>

#include "Support/kmGL.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

class CCCamera : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCCamera)

  static platform::Ptr<CCCamera> camera();
  bool init();

  // Eye (0, 0, getZEye()), center (0, 0, 0), up (0, 1, 0); the matrix is the
  // identity at once.
  void restore();
  // Rebuilds the look-at matrix when dirty, then multiplies the current matrix
  // by it.
  void locate();
  // The default eye distance: the float machine epsilon.
  static float getZEye();

  void setEye(float x, float y, float z);
  void setCenter(float x, float y, float z);
  void setUp(float x, float y, float z);
  void eye(float* x, float* y, float* z) const;
  void center(float* x, float* y, float* z) const;
  void up(float* x, float* y, float* z) const;

  bool dirty() const { return dirty_; }
  // Setting it forces a rebuild on the next locate().
  void setDirty(bool dirty) { dirty_ = dirty; }
  // The matrix that locate() applies when the camera is clean.
  const kmMat4& lookupMatrix() const { return lookupMatrix_; }

  std::string description() const override;

 private:
  float eyeX_ = 0, eyeY_ = 0, eyeZ_ = 0;
  float centerX_ = 0, centerY_ = 0, centerZ_ = 0;
  float upX_ = 0, upY_ = 1, upZ_ = 0;
  bool dirty_ = false;
  kmMat4 lookupMatrix_{};
};
