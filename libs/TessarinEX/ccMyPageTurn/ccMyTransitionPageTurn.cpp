/*
 * Creates the page-turn transition that can turn from any corner. Every factory ends in
 * initWithDuration, which stores the corner. The two overrides supply the tile grid and the
 * per-page action, so the corner and duration reach ccMyPageTurn3d.
 */
#include "ccMyTransitionPageTurn.h"

#include "ccMyPageTurn3d.h"

using platform::Ptr;

OBJECT_DEFINE_CLASS(ccMyTransitionPageTurn, CCTransitionPageTurn)

Ptr<ccMyTransitionPageTurn> ccMyTransitionPageTurn::transitionWithDuration(ccTime duration, CCScene* scene, int corner,
                                                                           bool backwards) {
  auto transition = platform::makeObject<ccMyTransitionPageTurn>();
  if (!transition->initWithDuration(duration, scene, corner, backwards)) return nullptr;
  return transition;
}

Ptr<ccMyTransitionPageTurn> ccMyTransitionPageTurn::transitionWithDuration(ccTime duration, CCScene* scene,
                                                                           bool backwards) {
  return transitionWithDuration(duration, scene, 0, backwards);
}

Ptr<ccMyTransitionPageTurn> ccMyTransitionPageTurn::transitionWithDuration(ccTime duration, CCScene* scene) {
  return transitionWithDuration(duration, scene, 0, false);
}

bool ccMyTransitionPageTurn::initWithDuration(ccTime duration, CCScene* scene, int corner, bool backwards) {
  if (!CCTransitionPageTurn::initWithDuration(duration, scene, backwards)) return false;
  turnCorner_ = corner;
  return true;
}

ccGridSize ccMyTransitionPageTurn::pageGridSize(CGSize winSize) const {
  // Worked examples: 1024 x 768 gives 32 x 24, 768 x 1024 gives 24 x 32, and 960 x 640 falls
  // through to the base grid. A square window of 1024 or more gets 24 x 32, because the
  // wider-than-high test uses a strict comparison.
  if (winSize.width >= 1024 || winSize.height >= 1024) {
    return winSize.width > winSize.height ? ccg(32, 24) : ccg(24, 32);
  }
  return CCTransitionPageTurn::pageGridSize(winSize);
}

Ptr<CCActionInterval> ccMyTransitionPageTurn::pageWithSize(ccGridSize gridSize) {
  // The page action lasts as long as the transition.
  return ccMyPageTurn3d::actionWithSize(gridSize, duration_, turnCorner_);
}
