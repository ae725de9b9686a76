#pragma once
// ccMyPageTurn3d: the page curl of CCPageTurn3D turned from any corner. The
// curl is computed in coordinates measured from the edge the page turns about
// (and from the bottom or top edge), then mirrored back into the window:
//   corner 0: bottom right lifts first, the page turns about the left edge;
//   corner 1: bottom left, about the right edge;
//   corner 2: top right, about the left edge;
//   corner 3: top left, about the right edge.
// Any other corner leaves the page flat (z raised to 0.5). The window size is
// the one when the action was made.

#include "Support/CGGeometry.h"
#include "ccMyGrid3dAction.h"

class ccMyPageTurn3d : public ccMyGrid3dAction {
 public:
  OBJECT_DECLARE_CLASS(ccMyPageTurn3d)

  static platform::Ptr<ccMyPageTurn3d> actionWithSize(ccGridSize gridSize, ccTime duration, int corner);
  bool initWithSize(ccGridSize gridSize, ccTime duration, int corner);
  using ccMyGrid3dAction::initWithSize;

  // Carries the corner and the window size.
  platform::Ptr<CCAction> copy() const override;
  void update(ccTime t) override;

  int turnCorner() const { return turnCorner_; }
  CGSize winSize() const { return winSize_; }

 private:
  CGSize winSize_ = CGSizeZero;
  int turnCorner_ = 0;
};
