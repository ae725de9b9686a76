/*
 * Makes the grid action build and accept only ccMyGrid3D grids. Progress is forwarded to the
 * target's grid only when the grid is of that type.
 */
#include "ccMyGrid3dAction.h"

#include "CCNode.h"
#include "ccMyGrid3D.h"

OBJECT_DEFINE_CLASS(ccMyGrid3dAction, CCGrid3DAction)

platform::Ptr<CCGridBase> ccMyGrid3dAction::grid() const { return ccMyGrid3D::gridWithSize(gridSize_); }

// Grids of other kinds fail this check.
bool ccMyGrid3dAction::isGridOfKind(const CCGridBase* grid) const { return dynamic_cast<const ccMyGrid3D*>(grid); }

ccMyGrid3D* ccMyGrid3dAction::targetMyGrid() const { return dynamic_cast<ccMyGrid3D*>(targetNode()->grid()); }

void ccMyGrid3dAction::setProgress(float progress) {
  if (ccMyGrid3D* grid = targetMyGrid()) grid->setProgress(progress);
}
