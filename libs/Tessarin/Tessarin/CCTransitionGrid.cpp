/*
 * Grid effects for transitions. A tile transition draws the incoming scene below and runs one tile
 * effect over the whole duration on the outgoing scene, so the incoming one shows through as the
 * tiles go. A split runs on the transition node itself: it moves apart over half the duration,
 * swaps the scenes, and reverses back over the other half. Each sequence ends with finish and then
 * CCStopGrid.
 */
#include "CCTransitionGrid.h"

#include "CCActionEase.h"
#include "CCActionGrid.h"
#include "CCActionTiledGrid.h"
#include "CCDirector.h"

using platform::Ptr;

namespace {

constexpr int kTileRows = 12;
// Far wider than any window; keeps the conversion to int defined for a
// degenerate window size.
constexpr float kMostTileColumns = 1024;
constexpr int kSplitParts = 3;

}  // namespace

// ---------------------------------------------------------------------------
// Tile transitions

void CCTransitionTileEffect::sceneOrder() { inSceneOnTop_ = false; }

void CCTransitionTileEffect::onEnter() {
  CCTransitionScene::onEnter();
  Ptr<CCActionInterval> effect = tileEffect(windowTileGrid());
  Ptr<CCFiniteTimeAction> sequence =
      CCSequence::actions({easeActionWithAction(effect.get()), callSelf("finish"), CCStopGrid::action()});
  runAnimation(outScene_.get(), sequence.get());
}

// No easing by default; the effect runs as made.
Ptr<CCActionInterval> CCTransitionTileEffect::easeActionWithAction(CCActionInterval* action) { return action; }

// This keeps the tiles near square. A 480x320 window gives 12*480/320 = 18 columns, so an 18x12
// grid.
ccGridSize CCTransitionTileEffect::windowTileGrid() {
  const CGSize s = CCDirector::sharedDirector()->winSize();
  const float columns = kTileRows * s.width / s.height;
  if (!(columns >= 1)) return ccg(1, kTileRows);  // also a zero or not-a-number size
  // Very wide windows are capped at 1024 columns before the cast.
  return ccg(static_cast<int>(columns < kMostTileColumns ? columns : kMostTileColumns), kTileRows);
}

OBJECT_DEFINE_CLASS(CCTransitionTurnOffTiles, CCTransitionScene)

Ptr<CCActionInterval> CCTransitionTurnOffTiles::tileEffect(ccGridSize gridSize) {
  // The effect spans the whole duration.
  return CCTurnOffTiles::actionWithSize(gridSize, duration_);
}

OBJECT_DEFINE_CLASS(CCTransitionFadeTR, CCTransitionScene)

Ptr<CCActionInterval> CCTransitionFadeTR::actionWithSize(ccGridSize gridSize) {
  return CCFadeOutTRTiles::actionWithSize(gridSize, duration_);
}

// Subclasses change only actionWithSize to pick the direction of the fade.
Ptr<CCActionInterval> CCTransitionFadeTR::tileEffect(ccGridSize gridSize) { return actionWithSize(gridSize); }

OBJECT_DEFINE_CLASS(CCTransitionFadeBL, CCTransitionFadeTR)

Ptr<CCActionInterval> CCTransitionFadeBL::actionWithSize(ccGridSize gridSize) {
  return CCFadeOutBLTiles::actionWithSize(gridSize, duration_);
}

OBJECT_DEFINE_CLASS(CCTransitionFadeUp, CCTransitionFadeTR)

Ptr<CCActionInterval> CCTransitionFadeUp::actionWithSize(ccGridSize gridSize) {
  return CCFadeOutUpTiles::actionWithSize(gridSize, duration_);
}

OBJECT_DEFINE_CLASS(CCTransitionFadeDown, CCTransitionFadeTR)

Ptr<CCActionInterval> CCTransitionFadeDown::actionWithSize(ccGridSize gridSize) {
  return CCFadeOutDownTiles::actionWithSize(gridSize, duration_);
}

// ---------------------------------------------------------------------------
// Splits

OBJECT_DEFINE_CLASS(CCTransitionSplitCols, CCTransitionScene)

void CCTransitionSplitCols::onEnter() {
  CCTransitionScene::onEnter();
  // It stays hidden until hideOutShowIn at the midpoint.
  inScene_->setVisible(false);
  Ptr<CCActionInterval> split = action();
  // Apart, swap the scenes, and back together.
  Ptr<CCSequence> apartAndBack = CCSequence::actionOne(
      CCSequence::actionOne(split.get(), callSelf("hideOutShowIn").get()).get(), split->reverse().get());
  Ptr<CCFiniteTimeAction> sequence =
      CCSequence::actions({easeActionWithAction(apartAndBack.get()), callSelf("finish"), CCStopGrid::action()});
  // The transition node draws both scenes, so its own grid carries them both.
  runAnimation(this, sequence.get());
}

// Each way takes half the duration, so apart and back fill it: 2 seconds gives 1 second apart and
// 1 second back.
Ptr<CCActionInterval> CCTransitionSplitCols::action() {
  return CCSplitCols::actionWithCols(kSplitParts, duration_ / 2);
}

Ptr<CCActionInterval> CCTransitionSplitCols::easeActionWithAction(CCActionInterval* action) {
  // The ease wraps the whole apart-and-back, so rate 3 speeds up from the start and slows into the
  // end, not within each half.
  return CCEaseInOut::actionWithAction(action, 3.0f);
}

OBJECT_DEFINE_CLASS(CCTransitionSplitRows, CCTransitionSplitCols)

Ptr<CCActionInterval> CCTransitionSplitRows::action() {
  // The same flow as the columns, with three rows.
  return CCSplitRows::actionWithRows(kSplitParts, duration_ / 2);
}
