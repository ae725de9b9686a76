#pragma once
// ccMyTransitionPageTurn: the page-turn transition turned from any of the four
// corners (see ccMyPageTurn3d), drawn through a two-sided grid so the back of
// the turning page shows one flat colour. Windows of 1024 points or more
// across or up get a grid of 32 x 24 tiles (24 x 32 unless wider than high),
// smaller ones the page turn's 16 x 12 (12 x 16).

#include "CCTransitionPageTurn.h"

class ccMyTransitionPageTurn : public CCTransitionPageTurn {
 public:
  OBJECT_DECLARE_CLASS(ccMyTransitionPageTurn)

  static platform::Ptr<ccMyTransitionPageTurn> transitionWithDuration(ccTime duration, CCScene* scene, int corner,
                                                                      bool backwards);
  // Corner 0.
  static platform::Ptr<ccMyTransitionPageTurn> transitionWithDuration(ccTime duration, CCScene* scene, bool backwards);
  // Corner 0, forwards.
  static platform::Ptr<ccMyTransitionPageTurn> transitionWithDuration(ccTime duration, CCScene* scene);

  bool initWithDuration(ccTime duration, CCScene* scene, int corner, bool backwards);
  using CCTransitionPageTurn::initWithDuration;

  int turnCorner() const { return turnCorner_; }

 protected:
  ccGridSize pageGridSize(CGSize winSize) const override;
  platform::Ptr<CCActionInterval> pageWithSize(ccGridSize gridSize) override;

  int turnCorner_ = 0;
};
