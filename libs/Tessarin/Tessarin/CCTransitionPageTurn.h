#pragma once
// CCTransitionPageTurn: a scene transition that turns a page. Forwards, the
// outgoing scene curls away (CCPageTurn3D) and uncovers the incoming one;
// backwards, the incoming scene is turned back flat over the outgoing one.
// The page's grid has 16 x 12 tiles on a window wider than high, 12 x 16
// otherwise; the grid is switched off right after the hand-over is scheduled.

#include "CCTransition.h"

class CCActionInterval;

class CCTransitionPageTurn : public CCTransitionScene {
 public:
  OBJECT_DECLARE_CLASS(CCTransitionPageTurn)

  static platform::Ptr<CCTransitionPageTurn> transitionWithDuration(ccTime duration, CCScene* scene, bool backwards);

  // Stores the direction before the base initialiser asks sceneOrder.
  bool initWithDuration(ccTime duration, CCScene* scene, bool backwards);
  using CCTransitionScene::initWithDuration;

  // The incoming scene on top exactly when turning backwards.
  void sceneOrder() override;
  // The page effect for a grid of `gridSize` over the transition's duration;
  // backwards it plays from fully turned to flat.
  platform::Ptr<CCActionInterval> actionWithSize(ccGridSize gridSize);
  void onEnter() override;

  bool backwards() const { return back_; }

 protected:
  // The grid for a window of `winSize` points.
  virtual ccGridSize pageGridSize(CGSize winSize) const;
  // The page effect played forwards.
  virtual platform::Ptr<CCActionInterval> pageWithSize(ccGridSize gridSize);

  bool back_ = false;
};
