#pragma once
// CCPageTurn3D: curls the picture like a book page being turned. The page
// rolls up from its bottom-right corner around a cone whose apex lies below
// the left edge, lifts towards the viewer (never below z 0.5) and ends
// flattened against the left edge; at t = 1 the page has vanished.

#include "CCActionGrid.h"

class CCPageTurn3D : public CCGrid3DAction {
 public:
  OBJECT_DECLARE_CLASS(CCPageTurn3D)

  static platform::Ptr<CCPageTurn3D> actionWithSize(ccGridSize gridSize, ccTime duration) {
    return ccGridActionWithSize<CCPageTurn3D>(gridSize, duration);
  }

  void update(ccTime t) override;
};
