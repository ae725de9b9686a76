#include "CCActionPageTurn3D.h"

#include <algorithm>
#include <cmath>

#include "CCGrid3D.h"

OBJECT_DEFINE_CLASS(CCPageTurn3D, CCGrid3DAction)

void CCPageTurn3D::update(ccTime t) {
  CCGrid3D* grid = targetGrid();
  if (!grid) return;
  constexpr float kHalfPi = 1.5707964f;
  constexpr double kPi = 3.141592653589793;

  // The cone's apex stays at (0, -100) for the first quarter, then drops away.
  const float tt = std::max(t - 0.25f, 0.0f);
  const float ay = -100 - tt * tt * 500;
  const float theta = kHalfPi - kHalfPi * sqrtf(t);
  const float sinTheta = sinf(theta);
  const float cosTheta = cosf(theta);

  const ccGridSize size = grid->gridSize();
  for (int i = 0; i <= size.x; ++i) {
    for (int j = 0; j <= size.y; ++j) {
      const ccGridSize pos = ccg(i, j);
      ccVertex3F p = grid->originalVertex(pos);
      const float distance = sqrtf(p.x * p.x + (p.y - ay) * (p.y - ay));
      const float r = distance * sinTheta;
      const float alpha = asinf(p.x / distance);
      const float beta = alpha / sinTheta;
      const float cosBeta = cosf(beta);

      p.x = static_cast<double>(beta) <= kPi ? r * sinf(beta) : 0;
      p.y = distance + ay - r * (1 - cosBeta) * sinTheta;
      p.z = r * (1 - cosBeta) * cosTheta / 7;
      // The page never sinks below z 0.5 (a not-a-number z at the end stays).
      if (p.z < 0.5f) p.z = 0.5f;
      grid->setVertex(pos, p);
    }
  }
}
