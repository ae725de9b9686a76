#pragma once
// ccMyGrid3dAction: a grid action that draws through a two-sided ccMyGrid3D
// and hands its progress down to it.

#include "CCActionGrid.h"

class ccMyGrid3D;

class ccMyGrid3dAction : public CCGrid3DAction {
 public:
  OBJECT_DECLARE_CLASS(ccMyGrid3dAction)

  platform::Ptr<CCGridBase> grid() const override;
  // Stored in the target's grid; nothing without a two-sided grid.
  void setProgress(float progress);

 protected:
  bool isGridOfKind(const CCGridBase* grid) const override;
  // The target's grid when it is a ccMyGrid3D, else null.
  ccMyGrid3D* targetMyGrid() const;
};
