#pragma once
// ccMyGrid3D: a CCGrid3D drawn from both sides. The side of the page that
// faces the viewer shows the grabbed picture; the back of a page that has
// curled over is filled with one colour, the grab's texel at the constant
// texture coordinate (0, 0). Face culling picks the side of each triangle.

#include "CCGrid3D.h"

class ccMyGrid3D : public CCGrid3D {
 public:
  OBJECT_DECLARE_CLASS(ccMyGrid3D)

  static platform::Ptr<ccMyGrid3D> gridWithSize(ccGridSize gridSize) { return ccGridWithSize<ccMyGrid3D>(gridSize); }

  // The progress the page effect reached last.
  void setProgress(float progress) { animationProgress_ = progress; }
  float animationProgress() const { return animationProgress_; }

  // The front pass textured, the back pass without texture coordinates. The
  // attribute arrays are switched through the GL state cache, so its record
  // stays true for whatever draws next; culling and the front face are
  // restored to their defaults.
  void blit() override;

 private:
  float animationProgress_ = 0;
};
