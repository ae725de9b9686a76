/*
 * Builds the page-turn transition. The factory stores the direction, then runs the base
 * initialiser. onEnter picks the page grid from the window's size and builds the page action,
 * reversed in time when turning backwards. It then runs that action on a single scene, followed by
 * finish and a grid stop: the outgoing scene when turning forwards, the incoming one when turning
 * backwards.
 */
#include "CCTransitionPageTurn.h"

#include "CCActionGrid.h"
#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCActionPageTurn3D.h"
#include "CCDirector.h"

using platform::Ptr;

OBJECT_DEFINE_CLASS(CCTransitionPageTurn, CCTransitionScene)

Ptr<CCTransitionPageTurn> CCTransitionPageTurn::transitionWithDuration(ccTime duration, CCScene* scene,
                                                                       bool backwards) {
  auto transition = platform::makeObject<CCTransitionPageTurn>();
  // A failed initialiser gives null rather than a half-built transition.
  if (!transition->initWithDuration(duration, scene, backwards)) return nullptr;
  return transition;
}

bool CCTransitionPageTurn::initWithDuration(ccTime duration, CCScene* scene, bool backwards) {
  // sceneOrder reads back_, so this assignment must come before the base call; otherwise the
  // scenes would be ordered as for a forward turn.
  back_ = backwards;
  return CCTransitionScene::initWithDuration(duration, scene);
}

void CCTransitionPageTurn::sceneOrder() { inSceneOnTop_ = back_; }

ccGridSize CCTransitionPageTurn::pageGridSize(CGSize winSize) const {
  // For example, a 480 x 320 window is wider than high and gets 16 x 12, while a square window
  // falls to 12 x 16.
  return winSize.width > winSize.height ? ccg(16, 12) : ccg(12, 16);
}

Ptr<CCActionInterval> CCTransitionPageTurn::pageWithSize(ccGridSize gridSize) {
  return CCPageTurn3D::actionWithSize(gridSize, duration_);
}

Ptr<CCActionInterval> CCTransitionPageTurn::actionWithSize(ccGridSize gridSize) {
  Ptr<CCActionInterval> page = pageWithSize(gridSize);
  if (!back_) return page;
  // Wraps the forward effect instead of building a separate one, so a subclass that overrides
  // pageWithSize changes both directions.
  return CCReverseTime::actionWithAction(page.get());
}

void CCTransitionPageTurn::onEnter() {
  CCTransitionScene::onEnter();
  Ptr<CCActionInterval> page = actionWithSize(pageGridSize(CCDirector::sharedDirector()->winSize()));
  if (!back_) {
    // CCStopGrid comes last in the sequence, so the grid that the page effect set on the scene is
    // removed only after finish has run.
    Ptr<CCFiniteTimeAction> turn = CCSequence::actions({page, callSelf("finish"), CCStopGrid::action()});
    runAnimation(outScene_.get(), turn.get());
    return;
  }
  // Hidden until the first step has curled it fully away.
  inScene_->setVisible(false);
  // CCShow is the instant first step, so the scene becomes visible just as the sequence starts and
  // before the page action plays.
  Ptr<CCFiniteTimeAction> turn =
      CCSequence::actions({CCShow::action(), page, callSelf("finish"), CCStopGrid::action()});
  runAnimation(inScene_.get(), turn.get());
}
