/*
 * Moves every vertex of a page turning from a chosen corner. Each update first hands the progress
 * to the two-sided grid. It then mirrors each original vertex into curl coordinates, curls it with
 * ccPageCurl, and mirrors the result back into the window.
 */
#include "ccMyPageTurn3d.h"

#include "CCActionCopy.h"
#include "CCActionPageTurn3D.h"
#include "CCDirector.h"
#include "CCGrid3D.h"

using platform::Ptr;

OBJECT_DEFINE_CLASS(ccMyPageTurn3d, ccMyGrid3dAction)

Ptr<ccMyPageTurn3d> ccMyPageTurn3d::actionWithSize(ccGridSize gridSize, ccTime duration, int corner) {
  auto action = platform::makeObject<ccMyPageTurn3d>();
  if (!action->initWithSize(gridSize, duration, corner)) return nullptr;
  return action;
}

bool ccMyPageTurn3d::initWithSize(ccGridSize gridSize, ccTime duration, int corner) {
  if (!ccMyGrid3dAction::initWithSize(gridSize, duration)) return false;
  turnCorner_ = corner;
  winSize_ = CCDirector::sharedDirector()->winSize();
  return true;
}

Ptr<CCAction> ccMyPageTurn3d::copy() const {
  Ptr<ccMyPageTurn3d> copy = ccActionOfSameClass(*this);
  // The corner is re-applied through init, and the window size is copied explicitly. Without that
  // copy, the new action would read the director's size at copy time instead.
  copy->initWithSize(gridSize_, duration_, turnCorner_);
  copy->winSize_ = winSize_;
  return copy;
}

void ccMyPageTurn3d::update(ccTime t) {
  setProgress(t);
  CCGrid3D* grid = targetGrid();
  if (!grid) return;
  const ccPageCurl page(t);
  const bool known = turnCorner_ >= 0 && turnCorner_ <= 3;
  const bool fromRight = turnCorner_ == 1 || turnCorner_ == 3;
  const bool fromTop = turnCorner_ == 2 || turnCorner_ == 3;
  const float w = winSize_.width;
  const float h = winSize_.height;
  const ccGridSize size = grid->gridSize();
  for (int i = 0; i <= size.x; ++i) {
    for (int j = 0; j <= size.y; ++j) {
      const ccGridSize pos = ccg(i, j);
      ccVertex3F p = grid->originalVertex(pos);
      if (!known) {
        // An unknown corner skips the curl and only lifts the flat page off the floor.
        p.z = ccPageLiftAboveFloor(p.z);
        grid->setVertex(pos, p);
        continue;
      }
      // Worked example: corner 1 in a 480-wide window curls x = 400 as 80, then maps the curled x
      // back to 480 minus it.
      ccVertex3F curled = page.curl(fromRight ? w - p.x : p.x, fromTop ? h - p.y : p.y);
      if (fromRight) curled.x = w - curled.x;
      if (fromTop) curled.y = h - curled.y;
      grid->setVertex(pos, curled);
    }
  }
}
