/*
 * Curls the grid like a turning page: ccPageCurl works out the cone apex and angle once for a
 * progress value, and CCPageTurn3D::update maps each original grid vertex through it into the
 * grid.
 */
#include "CCActionPageTurn3D.h"

#include <algorithm>
#include <cmath>

#include "CCGrid3D.h"

ccPageCurl::ccPageCurl(ccTime t) {
  constexpr float kHalfPi = 1.5707964f;
  // The cone's apex stays at (0, -100) for the first quarter, then drops away.
  const float tt = std::max(t - 0.25f, 0.0f);
  // Example t = 0.5: tt = 0.25, so ay = -100 - 0.0625 * 500 = -131.25.
  ay_ = -100 - tt * tt * 500;
  // theta runs from pi/2 at t = 0 to 0 at t = 1; t = 0.25 gives pi/4.
  const float theta = kHalfPi - kHalfPi * sqrtf(t);
  sinTheta_ = sinf(theta);
  cosTheta_ = cosf(theta);
}

ccVertex3F ccPageCurl::curl(float x, float y) const {
  constexpr double kPi = 3.141592653589793;
  const float distance = sqrtf(x * x + (y - ay_) * (y - ay_));
  const float r = distance * sinTheta_;
  const float alpha = asinf(x / distance);
  const float beta = alpha / sinTheta_;
  const float cosBeta = cosf(beta);

  ccVertex3F curled;
  // Once beta passes pi the point's x collapses to 0.
  curled.x = static_cast<double>(beta) <= kPi ? r * sinf(beta) : 0;
  curled.y = distance + ay_ - r * (1 - cosBeta) * sinTheta_;
  curled.z = ccPageLiftAboveFloor(r * (1 - cosBeta) * cosTheta_ / 7);
  return curled;
}

OBJECT_DEFINE_CLASS(CCPageTurn3D, CCGrid3DAction)

void CCPageTurn3D::update(ccTime t) {
  CCGrid3D* grid = targetGrid();
  if (!grid) return;
  const ccPageCurl page(t);
  const ccGridSize size = grid->gridSize();
  // Inclusive bounds visit vertex positions 0 to size on each axis.
  for (int i = 0; i <= size.x; ++i) {
    for (int j = 0; j <= size.y; ++j) {
      const ccGridSize pos = ccg(i, j);
      const ccVertex3F p = grid->originalVertex(pos);
      grid->setVertex(pos, page.curl(p.x, p.y));
    }
  }
}
