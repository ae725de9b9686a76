#pragma once
// Transitions drawn through an effect grid.
//
// The tile transitions run a tile effect on the outgoing scene, drawn over the
// incoming one, for the whole duration, on a grid 12 tiles high whose tiles
// are square on the window; after finish the outgoing scene's grid is
// switched off. The splits run a split effect on the transition node itself,
// which draws both scenes: the outgoing scene splits apart, the scenes are
// swapped, and the incoming one closes in.

#include "CCTransition.h"

// What the tile transitions share. It is not an engine class of its own: each
// tile transition registers CCTransitionScene as its superclass.
class CCTransitionTileEffect : public CCTransitionScene, public CCTransitionEaseScene {
 public:
  // The incoming scene below.
  void sceneOrder() override;
  // Runs the eased tile effect on the outgoing scene, then finish, then
  // switches the scene's grid off.
  void onEnter() override;
  // The action itself: the tiles are not eased.
  platform::Ptr<CCActionInterval> easeActionWithAction(CCActionInterval* action) override;

  // 12 tiles high and as many wide as keep the tiles square on the window:
  // 12 x width / height truncated (at least 1).
  static ccGridSize windowTileGrid();

 protected:
  // The tile effect for the grid, over the whole duration.
  virtual platform::Ptr<CCActionInterval> tileEffect(ccGridSize gridSize) = 0;
};

// Switches the outgoing scene's tiles off one after another in a shuffled order.
class CCTransitionTurnOffTiles : public CCTransitionTileEffect {
 public:
  OBJECT_DECLARE_CLASS(CCTransitionTurnOffTiles)
  CC_TRANSITION_FACTORY(CCTransitionTurnOffTiles)

 protected:
  // CCTurnOffTiles.
  platform::Ptr<CCActionInterval> tileEffect(ccGridSize gridSize) override;
};

// The outgoing scene's tiles shrink away from the bottom-left corner towards
// the top-right one.
class CCTransitionFadeTR : public CCTransitionTileEffect {
 public:
  OBJECT_DECLARE_CLASS(CCTransitionFadeTR)
  CC_TRANSITION_FACTORY(CCTransitionFadeTR)

  // The tile effect for a grid size over the whole duration: CCFadeOutTRTiles.
  virtual platform::Ptr<CCActionInterval> actionWithSize(ccGridSize gridSize);

 protected:
  platform::Ptr<CCActionInterval> tileEffect(ccGridSize gridSize) override;
};

// From the top-right corner towards the bottom-left one.
class CCTransitionFadeBL : public CCTransitionFadeTR {
 public:
  OBJECT_DECLARE_CLASS(CCTransitionFadeBL)
  CC_TRANSITION_FACTORY(CCTransitionFadeBL)
  // CCFadeOutBLTiles.
  platform::Ptr<CCActionInterval> actionWithSize(ccGridSize gridSize) override;
};

// From the bottom row upwards.
class CCTransitionFadeUp : public CCTransitionFadeTR {
 public:
  OBJECT_DECLARE_CLASS(CCTransitionFadeUp)
  CC_TRANSITION_FACTORY(CCTransitionFadeUp)
  // CCFadeOutUpTiles.
  platform::Ptr<CCActionInterval> actionWithSize(ccGridSize gridSize) override;
};

// From the top row downwards.
class CCTransitionFadeDown : public CCTransitionFadeTR {
 public:
  OBJECT_DECLARE_CLASS(CCTransitionFadeDown)
  CC_TRANSITION_FACTORY(CCTransitionFadeDown)
  // CCFadeOutDownTiles.
  platform::Ptr<CCActionInterval> actionWithSize(ccGridSize gridSize) override;
};

// The outgoing scene splits into three columns that slide off vertically, then
// the incoming scene's columns slide back in; eased in and out as a whole.
class CCTransitionSplitCols : public CCTransitionScene, public CCTransitionEaseScene {
 public:
  OBJECT_DECLARE_CLASS(CCTransitionSplitCols)
  CC_TRANSITION_FACTORY(CCTransitionSplitCols)

  void onEnter() override;
  // The split of the first half, a new action on every call: CCSplitCols with
  // 3 columns for half the duration.
  virtual platform::Ptr<CCActionInterval> action();
  // CCEaseInOut with rate 3.
  platform::Ptr<CCActionInterval> easeActionWithAction(CCActionInterval* action) override;
};

// The same with three rows that slide off sideways.
class CCTransitionSplitRows : public CCTransitionSplitCols {
 public:
  OBJECT_DECLARE_CLASS(CCTransitionSplitRows)
  CC_TRANSITION_FACTORY(CCTransitionSplitRows)
  // CCSplitRows with 3 rows for half the duration.
  platform::Ptr<CCActionInterval> action() override;
};
