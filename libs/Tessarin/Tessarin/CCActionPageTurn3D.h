#pragma once
// CCPageTurn3D: curls the picture like a book page being turned. The page
// rolls up from its bottom-right corner around a cone whose apex lies below
// the left edge, lifts towards the viewer (never below z 0.5) and ends
// flattened against the left edge; at t = 1 the page has vanished.

#include "CCActionGrid.h"

// The page curl at one moment, shared by every page-turn effect: the cone's
// apex (0, ay) and the page's angle for progress t.
class ccPageCurl {
 public:
  explicit ccPageCurl(ccTime t);

  // The point (x, y) of the flat page, in points from the edge the page turns
  // about and from the bottom, curled around the cone; z is at least 0.5
  // (a not-a-number z at t = 1 stays).
  ccVertex3F curl(float x, float y) const;

 private:
  float ay_;
  float sinTheta_;
  float cosTheta_;
};

// The page never sinks below z 0.5.
inline float ccPageLiftAboveFloor(float z) { return z < 0.5f ? 0.5f : z; }

class CCPageTurn3D : public CCGrid3DAction {
 public:
  OBJECT_DECLARE_CLASS(CCPageTurn3D)

  static platform::Ptr<CCPageTurn3D> actionWithSize(ccGridSize gridSize, ccTime duration) {
    return ccGridActionWithSize<CCPageTurn3D>(gridSize, duration);
  }

  void update(ccTime t) override;
};
