/*
 * Implements the progress transitions. onEnter first lets setupTransition choose the photographed
 * scene and the start and end percentages, then photographs that scene. It asks the subclass for a
 * CCProgressTimer over the photograph and runs a CCProgressFromTo followed by finish on it. The
 * timer is added as a child under kCCSceneRadialTag, and onExit removes it with cleanup before the
 * base exits. Subclasses differ only in the timer's type, direction, midpoint and bar change rate,
 * all built on windowTimer; CCTransitionProgressInOut also photographs the incoming scene and
 * counts up.
 */
#include "CCTransitionProgress.h"

#include "CCActionInstant.h"
#include "CCActionProgressTimer.h"
#include "CCDirector.h"
#include "CCProgressTimer.h"
#include "CCRenderTexture.h"
#include "CCSprite.h"
#include "Support/CGPointExtension.h"
#include "ccMacros.h"

using platform::Ptr;

OBJECT_DEFINE_CLASS(CCTransitionProgress, CCTransitionScene)

void CCTransitionProgress::onEnter() {
  CCTransitionScene::onEnter();
  // Must come before the photograph below, which reads the sceneToBeModified_ that this call sets.
  setupTransition();

  // The photograph: what the scene leaves undrawn is opaque black.
  Ptr<CCRenderTexture> texture = photograph(sceneToBeModified_, true);

  // Only the photograph of the outgoing scene remains on screen.
  if (sceneToBeModified_ == outScene_.get()) hideOutShowIn();

  // This is the subclass's node; the base version fails an assertion and returns null.
  Ptr<CCProgressTimer> node = progressTimerNodeWithRenderTexture(texture.get());
  // The percentage moves from from_ to to_ over the full duration. With the default 100 to 0, the
  // photograph of the outgoing scene is wiped away, and finish runs once it reaches 0.
  Ptr<CCFiniteTimeAction> sequence =
      CCSequence::actions({CCProgressFromTo::actionWithDuration(duration_, from_, to_), callSelf("finish")});
  runAnimation(node.get(), sequence.get());
  // Z order 2, with the tag that onExit uses to find and remove the node.
  addChild(node.get(), 2, kCCSceneRadialTag);
}

void CCTransitionProgress::onExit() {
  // With cleanup: the timer's actions call this transition, which holds both scenes.
  removeChildByTag(kCCSceneRadialTag, true);
  // The timer goes first, so the base exit runs with only the two scenes left as children.
  CCTransitionScene::onExit();
}

void CCTransitionProgress::sceneOrder() { inSceneOnTop_ = false; }

void CCTransitionProgress::setupTransition() {
  sceneToBeModified_ = outScene_.get();
  from_ = 100;
  to_ = 0;
}

Ptr<CCProgressTimer> CCTransitionProgress::progressTimerNodeWithRenderTexture(CCRenderTexture*) {
  CCAssert(false, "override me - abstract class");
  return nullptr;
}

Ptr<CCProgressTimer> CCTransitionProgress::windowTimer(CCRenderTexture* texture, int type, float percentage) {
  // The timer is centred at half the window's size in points; a 480 x 320 window puts it at (240,
  // 160), and the anchor of 0.5, 0.5 places its middle there.
  const CGSize size = CCDirector::sharedDirector()->winSize();
  Ptr<CCProgressTimer> node = CCProgressTimer::progressWithSprite(texture->sprite());
  // The render texture's image is stored upside down.
  node->sprite()->setFlipY(true);
  node->setType(type);
  node->setPercentage(percentage);
  node->setPosition(ccp(size.width / 2, size.height / 2));
  node->setAnchorPoint(ccp(0.5f, 0.5f));
  return node;
}

// ---------------------------------------------------------------------------

OBJECT_DEFINE_CLASS(CCTransitionProgressRadialCCW, CCTransitionProgress)

Ptr<CCProgressTimer> CCTransitionProgressRadialCCW::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
  // Starting at 100 shows the whole photograph, which the sweep then removes as the percentage
  // falls.
  Ptr<CCProgressTimer> node = windowTimer(texture, kCCProgressTimerTypeRadial, 100);
  node->setReverseDirection(false);
  return node;
}

OBJECT_DEFINE_CLASS(CCTransitionProgressRadialCW, CCTransitionProgress)

Ptr<CCProgressTimer> CCTransitionProgressRadialCW::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
  Ptr<CCProgressTimer> node = windowTimer(texture, kCCProgressTimerTypeRadial, 100);
  node->setReverseDirection(true);
  return node;
}

OBJECT_DEFINE_CLASS(CCTransitionProgressHorizontal, CCTransitionProgress)

Ptr<CCProgressTimer> CCTransitionProgressHorizontal::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
  Ptr<CCProgressTimer> node = windowTimer(texture, kCCProgressTimerTypeBar, 100);
  // The bar is anchored at x = 1 and changes only in width, so as the percentage falls it narrows
  // towards the right edge while keeping full height.
  node->setMidpoint(ccp(1, 0));
  node->setBarChangeRate(ccp(1, 0));
  return node;
}

OBJECT_DEFINE_CLASS(CCTransitionProgressVertical, CCTransitionProgress)

Ptr<CCProgressTimer> CCTransitionProgressVertical::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
  Ptr<CCProgressTimer> node = windowTimer(texture, kCCProgressTimerTypeBar, 100);
  node->setMidpoint(ccp(0, 0));
  // The midpoint at y = 0, with change only in height, keeps the bottom edge fixed while the top
  // comes down.
  node->setBarChangeRate(ccp(0, 1));
  return node;
}

OBJECT_DEFINE_CLASS(CCTransitionProgressOutIn, CCTransitionProgress)

Ptr<CCProgressTimer> CCTransitionProgressOutIn::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
  Ptr<CCProgressTimer> node = windowTimer(texture, kCCProgressTimerTypeBar, 100);
  node->setMidpoint(ccp(0.5f, 0.5f));
  // Both width and height follow the percentage around the centre; at 50, a centred rectangle of
  // half the window's width and height remains.
  node->setBarChangeRate(ccp(1, 1));
  return node;
}

OBJECT_DEFINE_CLASS(CCTransitionProgressInOut, CCTransitionProgress)

void CCTransitionProgressInOut::sceneOrder() { inSceneOnTop_ = false; }

void CCTransitionProgressInOut::setupTransition() {
  // The incoming scene is photographed instead. Since onEnter hides the outgoing scene only when
  // it is the photographed one, both live scenes stay drawn beneath the growing photograph.
  sceneToBeModified_ = inScene_.get();
  from_ = 0;
  to_ = 100;
}

Ptr<CCProgressTimer> CCTransitionProgressInOut::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
  // Starts at 0 to match from_, so none of the photograph shows before the action's first step.
  Ptr<CCProgressTimer> node = windowTimer(texture, kCCProgressTimerTypeBar, 0);
  node->setMidpoint(ccp(0.5f, 0.5f));
  node->setBarChangeRate(ccp(1, 1));
  return node;
}
