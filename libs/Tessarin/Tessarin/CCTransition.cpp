#include "CCTransition.h"

#include <GLES2/gl2.h>

#include "CCActionEase.h"
#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCActionManager.h"
#include "CCCamera.h"
#include "CCDirector.h"
#include "CCGrid.h"
#include "CCLayer.h"
#include "CCRenderTexture.h"
#include "CCScheduler.h"
#include "CCSprite.h"
#include "Platforms/CCTouchDispatcher.h"
#include "Support/CGPointExtension.h"
#include "ccMacros.h"

using platform::Ptr;

namespace {

// Transitions made since the last hand-over that are still alive; touches are
// dispatched only while there are none. The generation tells a transition made
// before the last hand-over, which no longer counts.
int liveTransitionsSinceHandOver = 0;
unsigned handOverGeneration = 0;

// The tag of every action a transition runs on a scene, so that one that is
// dropped before its hand-over stops its own animation and nothing else.
constexpr int kTransitionAnimationTag = 0x7A4E5100;

void registerTransitionCallbacks(platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::Callback, "finish", &CCTransitionScene::finish);
  c.addMethod(platform::Purpose::Callback, "hideOutShowIn", &CCTransitionScene::hideOutShowIn);
  c.addMethod(platform::Purpose::Callback, "setNewScene:", &CCTransitionScene::setNewScene);
}

// A scene back at rest: at the origin, unscaled, unrotated, default camera.
void resetScene(CCScene* scene, bool visible) {
  if (!scene) return;
  scene->setVisible(visible);
  scene->setPosition(CGPointZero);
  scene->setScale(1.0f);
  scene->setRotation(0);
  scene->camera()->restore();
}

}  // namespace

OBJECT_DEFINE_CLASS(CCTransitionScene, CCScene, registerTransitionCallbacks)

Ptr<CCTransitionScene> CCTransitionScene::transitionWithDuration(ccTime duration, CCScene* scene) {
  return makeTransition<CCTransitionScene>(duration, scene);
}

bool CCTransitionScene::initWithDuration(ccTime duration, CCScene* scene) {
  CCAssert(scene != nullptr, "Argument scene must be non-nil");
  if (!CCScene::init()) return false;
  CCDirector* director = CCDirector::sharedDirector();
  duration_ = duration;
  inScene_ = scene;
  outScene_ = director->runningScene();
  CCAssert(inScene_ != outScene_, "Incoming scene must be different from the outgoing scene");
  holdTouches();
  sceneOrder();
  return true;
}

CCTransitionScene::~CCTransitionScene() { releaseTouches(); }

void CCTransitionScene::holdTouches() {
  if (holdsTouches_) return;
  holdsTouches_ = true;
  touchGeneration_ = handOverGeneration;
  ++liveTransitionsSinceHandOver;
  touchDispatcher_ = CCDirector::sharedDirector()->touchDispatcher();
  if (touchDispatcher_) touchDispatcher_->setDispatchEvents(false);
}

void CCTransitionScene::releaseTouches() {
  if (!holdsTouches_) return;
  holdsTouches_ = false;
  if (touchGeneration_ != handOverGeneration) return;
  if (--liveTransitionsSinceHandOver == 0 && touchDispatcher_) touchDispatcher_->setDispatchEvents(true);
}

void CCTransitionScene::sceneOrder() { inSceneOnTop_ = true; }

void CCTransitionScene::draw() {
  CCScene::draw();
  CCScene* below = inSceneOnTop_ ? outScene_.get() : inScene_.get();
  CCScene* above = inSceneOnTop_ ? inScene_.get() : outScene_.get();
  if (below) below->visit();
  if (above) above->visit();
}

void CCTransitionScene::finish() {
  resetScene(inScene_.get(), true);
  resetScene(outScene_.get(), false);
  schedule("setNewScene:", 0);
}

void CCTransitionScene::setNewScene(ccTime) {
  unschedule("setNewScene:");
  CCDirector* director = CCDirector::sharedDirector();
  // Another scene change took over (this transition became the outgoing scene
  // of another, or a change is pending): that one decides what comes next.
  if (handedOver_ || director->runningScene() != this || director->nextScene() != nullptr) return;
  handedOver_ = true;
  director->replaceScene(inScene_.get());
  // Every transition made until now stops counting; touches come back.
  holdsTouches_ = false;
  ++handOverGeneration;
  liveTransitionsSinceHandOver = 0;
  if (CCTouchDispatcher* dispatcher = director->touchDispatcher()) dispatcher->setDispatchEvents(true);
  if (outScene_) outScene_->setVisible(true);
}

void CCTransitionScene::hideOutShowIn() {
  inScene_->setVisible(true);
  if (outScene_) outScene_->setVisible(false);
}

void CCTransitionScene::takeOutScene(CCScene* scene) {
  if (entered_ || scene == inScene_.get()) return;
  outScene_ = scene;
}

CCAction* CCTransitionScene::runAnimation(CCNode* node, CCAction* action) {
  if (!node || !action) return action;
  action->setTag(kTransitionAnimationTag);
  animatedNodes_.emplace_back(node);
  return node->runAction(action);
}

Ptr<CCRenderTexture> CCTransitionScene::photograph(CCScene* scene, bool onOpaqueBlack) {
  const CGSize size = CCDirector::sharedDirector()->winSize();
  Ptr<CCRenderTexture> texture = CCRenderTexture::renderTextureWithWidth(int(size.width), int(size.height));
  CCAssert(texture != nullptr, classInfo()->name() + ": the scene could not be photographed");
  texture->sprite()->setAnchorPoint(ccp(0.5f, 0.5f));
  texture->setPosition(ccp(size.width / 2, size.height / 2));
  texture->setAnchorPoint(ccp(0.5f, 0.5f));
  if (onOpaqueBlack) texture->clear(0, 0, 0, 1);
  texture->begin();
  if (scene) scene->visit();
  texture->end();
  return texture;
}

Ptr<CCFiniteTimeAction> CCTransitionScene::callSelf(const char* selector) {
  return CCCallFunc::actionWithTarget(this, selector);
}

void CCTransitionScene::stopAnimations() {
  for (const Ptr<CCNode>& node : animatedNodes_) {
    bool stopped = false;
    while (node->getActionByTag(kTransitionAnimationTag)) {
      node->stopActionByTag(kTransitionAnimationTag);
      stopped = true;
    }
    // A grid effect stopped half-way would go on distorting its node.
    CCGridBase* grid = node->grid();
    if (stopped && grid && grid->active()) grid->setActive(false);
  }
  animatedNodes_.clear();
}

bool CCTransitionScene::isDirectorScene(const CCScene* scene) {
  CCDirector* director = CCDirector::sharedDirector();
  return scene == director->nextScene() || scene == director->runningScene();
}

void CCTransitionScene::onEnter() {
  CCScene::onEnter();
  CCDirector* director = CCDirector::sharedDirector();
  if (!entered_) {
    // How this transition entered: replaced scenes are cleaned up, pushed
    // ones stay. A transition that comes back (the scene pushed over it was
    // popped) keeps what its first entry said.
    entered_ = true;
    sendCleanupToScene_ = director->sendCleanupToScene();
  }
  holdTouches();
  // Taking over from a transition that has not handed over: it stands still
  // from now on, so that its animation never fights this one over a scene
  // both show.
  if (auto* previous = dynamic_cast<CCTransitionScene*>(outScene_.get()); previous && !previous->handedOver_) {
    previous->stopAnimations();
  }
  // A scene left the screen when this transition left before (a scene was
  // pushed over it); a scene of a transition this one takes over still runs.
  // Either way each is entered once.
  if (outScene_) {
    if (!outScene_->isRunning()) outScene_->onEnter();
    outScene_->onExitTransitionDidStart();
  }
  if (!inScene_->isRunning()) inScene_->onEnter();
}

void CCTransitionScene::onExit() {
  CCScene::onExit();
  // What is still animating at the hand-over (an action that never ends) must
  // not keep this transition, and so both scenes, alive.
  stopAnimations();
  if (handedOver_) {
    if (outScene_ && outScene_->isRunning()) outScene_->onExit();
    inScene_->onEnterTransitionDidFinish();
    return;
  }
  // Left before the hand-over (another scene change took over): both scenes
  // are put back at rest; a scene the director goes on with keeps running,
  // the others leave the screen, and touches no longer wait for this one.
  resetScene(outScene_.get(), true);
  resetScene(inScene_.get(), true);
  CCDirector* director = CCDirector::sharedDirector();
  const bool leftTheDirector = director->runningScene() == this;
  // A transition this one took over from stood still under it; when the
  // director goes back to it (this one was pushed over it and popped), it
  // leaves the screen too, so that the director enters it again and it starts
  // over, as it does when a plain scene pushed over it is popped.
  auto* previous = dynamic_cast<CCTransitionScene*>(outScene_.get());
  const bool previousStartsOver = previous && !previous->handedOver_ && isDirectorScene(previous);
  if (outScene_ && (previousStartsOver || !isDirectorScene(outScene_.get())) && outScene_->isRunning()) {
    outScene_->onExit();
  }
  if (isDirectorScene(inScene_.get())) {
    // When a transition that took over from this one hands over to this
    // one's incoming scene, that transition finishes its entry.
    if (leftTheDirector) inScene_->onEnterTransitionDidFinish();
  } else if (inScene_->isRunning()) {
    inScene_->onExit();
  }
  releaseTouches();
}

void CCTransitionScene::cleanup() {
  CCScene::cleanup();
  if (!handedOver_) {
    // An unfinished animation holds this transition (its call actions retain
    // it) and so both scenes; the scene it entered never reaches the director.
    stopAnimations();
    if (!isDirectorScene(inScene_.get())) inScene_->cleanup();
  }
  if (sendCleanupToScene_ && outScene_ && !isDirectorScene(outScene_.get())) outScene_->cleanup();
}

// ---------------------------------------------------------------------------

OBJECT_DEFINE_CLASS(CCTransitionSceneOriented, CCTransitionScene)

Ptr<CCTransitionSceneOriented> CCTransitionSceneOriented::transitionWithDuration(ccTime duration, CCScene* scene) {
  return makeTransition<CCTransitionSceneOriented>(duration, scene);
}

Ptr<CCTransitionSceneOriented> CCTransitionSceneOriented::transitionWithDuration(ccTime duration, CCScene* scene,
                                                                                 CCTransitionOrientation orientation) {
  auto transition = platform::makeObject<CCTransitionSceneOriented>();
  if (!transition->initWithDuration(duration, scene, orientation)) return nullptr;
  return transition;
}

bool CCTransitionSceneOriented::initWithDuration(ccTime duration, CCScene* scene, CCTransitionOrientation orientation) {
  if (!CCTransitionScene::initWithDuration(duration, scene)) return false;
  orientation_ = orientation;
  return true;
}

// ---------------------------------------------------------------------------
// Zooms

OBJECT_DEFINE_CLASS(CCTransitionRotoZoom, CCTransitionScene)

void CCTransitionRotoZoom::onEnter() {
  CCTransitionScene::onEnter();
  inScene_->setScale(0.001f);
  inScene_->setAnchorPoint(ccp(0.5f, 0.5f));
  if (outScene_) {
    outScene_->setScale(1.0f);
    outScene_->setAnchorPoint(ccp(0.5f, 0.5f));
  }
  Ptr<CCFiniteTimeAction> rotozoom =
      CCSequence::actions({CCSpawn::actions({CCScaleBy::actionWithDuration(duration_ / 2, 0.001f),
                                             CCRotateBy::actionWithDuration(duration_ / 2, 360 * 2)}),
                           CCDelayTime::actionWithDuration(duration_ / 2)});
  runAnimation(outScene_.get(), rotozoom.get());
  Ptr<CCFiniteTimeAction> in = CCSequence::actions({rotozoom->reverse(), callSelf("finish")});
  runAnimation(inScene_.get(), in.get());
}

OBJECT_DEFINE_CLASS(CCTransitionJumpZoom, CCTransitionScene)

void CCTransitionJumpZoom::onEnter() {
  CCTransitionScene::onEnter();
  const CGSize s = CCDirector::sharedDirector()->winSize();
  inScene_->setScale(0.5f);
  inScene_->setPosition(ccp(s.width, 0));
  inScene_->setAnchorPoint(ccp(0.5f, 0.5f));
  if (outScene_) outScene_->setAnchorPoint(ccp(0.5f, 0.5f));
  auto jump = [&] { return CCJumpBy::actionWithDuration(duration_ / 4, ccp(-s.width, 0), s.width / 4, 2); };
  Ptr<CCFiniteTimeAction> out = CCSequence::actions({CCScaleTo::actionWithDuration(duration_ / 4, 0.5f), jump()});
  Ptr<CCFiniteTimeAction> in =
      CCSequence::actions({CCDelayTime::actionWithDuration(duration_ / 2), jump(),
                           CCScaleTo::actionWithDuration(duration_ / 4, 1.0f), callSelf("finish")});
  runAnimation(outScene_.get(), out.get());
  runAnimation(inScene_.get(), in.get());
}

// ---------------------------------------------------------------------------
// Move-ins

OBJECT_DEFINE_CLASS(CCTransitionMoveInL, CCTransitionScene)

void CCTransitionMoveInL::onEnter() {
  CCTransitionScene::onEnter();
  initScenes();
  Ptr<CCActionInterval> move = action();
  Ptr<CCFiniteTimeAction> in = CCSequence::actions({easeActionWithAction(move.get()), callSelf("finish")});
  runAnimation(inScene_.get(), in.get());
}

void CCTransitionMoveInL::initScenes() {
  inScene_->setPosition(ccp(-CCDirector::sharedDirector()->winSize().width, 0));
}

Ptr<CCActionInterval> CCTransitionMoveInL::action() { return CCMoveTo::actionWithDuration(duration_, CGPointZero); }

Ptr<CCActionInterval> CCTransitionMoveInL::easeActionWithAction(CCActionInterval* action) {
  return CCEaseOut::actionWithAction(action, 2.0f);
}

OBJECT_DEFINE_CLASS(CCTransitionMoveInR, CCTransitionMoveInL)

void CCTransitionMoveInR::initScenes() { inScene_->setPosition(ccp(CCDirector::sharedDirector()->winSize().width, 0)); }

OBJECT_DEFINE_CLASS(CCTransitionMoveInT, CCTransitionMoveInL)

void CCTransitionMoveInT::initScenes() {
  inScene_->setPosition(ccp(0, CCDirector::sharedDirector()->winSize().height));
}

OBJECT_DEFINE_CLASS(CCTransitionMoveInB, CCTransitionMoveInL)

void CCTransitionMoveInB::initScenes() {
  inScene_->setPosition(ccp(0, -CCDirector::sharedDirector()->winSize().height));
}

// ---------------------------------------------------------------------------
// Slide-ins

OBJECT_DEFINE_CLASS(CCTransitionSlideInL, CCTransitionScene)

void CCTransitionSlideInL::sceneOrder() { inSceneOnTop_ = false; }

void CCTransitionSlideInL::onEnter() {
  CCTransitionScene::onEnter();
  initScenes();
  Ptr<CCActionInterval> in = action();
  Ptr<CCActionInterval> out = action();
  runAnimation(inScene_.get(), easeActionWithAction(in.get()).get());
  Ptr<CCFiniteTimeAction> outSequence = CCSequence::actions({easeActionWithAction(out.get()), callSelf("finish")});
  runAnimation(outScene_.get(), outSequence.get());
}

void CCTransitionSlideInL::initScenes() {
  inScene_->setPosition(ccp(-(CCDirector::sharedDirector()->winSize().width - kSlideInset), 0));
}

Ptr<CCActionInterval> CCTransitionSlideInL::action() {
  const CGSize s = CCDirector::sharedDirector()->winSize();
  return CCMoveBy::actionWithDuration(duration_, ccp(s.width - kSlideInset, 0));
}

Ptr<CCActionInterval> CCTransitionSlideInL::easeActionWithAction(CCActionInterval* action) {
  return CCEaseOut::actionWithAction(action, 2.0f);
}

OBJECT_DEFINE_CLASS(CCTransitionSlideInR, CCTransitionSlideInL)

void CCTransitionSlideInR::sceneOrder() { inSceneOnTop_ = true; }

void CCTransitionSlideInR::initScenes() {
  inScene_->setPosition(ccp(CCDirector::sharedDirector()->winSize().width - kSlideInset, 0));
}

Ptr<CCActionInterval> CCTransitionSlideInR::action() {
  const CGSize s = CCDirector::sharedDirector()->winSize();
  return CCMoveBy::actionWithDuration(duration_, ccp(-(s.width - kSlideInset), 0));
}

OBJECT_DEFINE_CLASS(CCTransitionSlideInT, CCTransitionSlideInL)

void CCTransitionSlideInT::sceneOrder() { inSceneOnTop_ = false; }

void CCTransitionSlideInT::initScenes() {
  inScene_->setPosition(ccp(0, CCDirector::sharedDirector()->winSize().height - kSlideInset));
}

Ptr<CCActionInterval> CCTransitionSlideInT::action() {
  const CGSize s = CCDirector::sharedDirector()->winSize();
  return CCMoveBy::actionWithDuration(duration_, ccp(0, -(s.height - kSlideInset)));
}

OBJECT_DEFINE_CLASS(CCTransitionSlideInB, CCTransitionSlideInL)

void CCTransitionSlideInB::sceneOrder() { inSceneOnTop_ = true; }

void CCTransitionSlideInB::initScenes() {
  inScene_->setPosition(ccp(0, -(CCDirector::sharedDirector()->winSize().height - kSlideInset)));
}

Ptr<CCActionInterval> CCTransitionSlideInB::action() {
  const CGSize s = CCDirector::sharedDirector()->winSize();
  return CCMoveBy::actionWithDuration(duration_, ccp(0, s.height - kSlideInset));
}

// ---------------------------------------------------------------------------
// Shrink and grow

OBJECT_DEFINE_CLASS(CCTransitionShrinkGrow, CCTransitionScene)

void CCTransitionShrinkGrow::onEnter() {
  CCTransitionScene::onEnter();
  inScene_->setScale(0.001f);
  inScene_->setAnchorPoint(ccp(2 / 3.0f, 0.5f));
  if (outScene_) {
    outScene_->setScale(1.0f);
    outScene_->setAnchorPoint(ccp(1 / 3.0f, 0.5f));
  }
  Ptr<CCActionInterval> scaleOut = CCScaleTo::actionWithDuration(duration_, 0.01f);
  Ptr<CCActionInterval> scaleIn = CCScaleTo::actionWithDuration(duration_, 1.0f);
  runAnimation(inScene_.get(), easeActionWithAction(scaleIn.get()).get());
  Ptr<CCFiniteTimeAction> out = CCSequence::actions({easeActionWithAction(scaleOut.get()), callSelf("finish")});
  runAnimation(outScene_.get(), out.get());
}

Ptr<CCActionInterval> CCTransitionShrinkGrow::easeActionWithAction(CCActionInterval* action) {
  return CCEaseOut::actionWithAction(action, 2.0f);
}

// ---------------------------------------------------------------------------
// Fades

OBJECT_DEFINE_CLASS(CCTransitionFade, CCTransitionScene)

Ptr<CCTransitionFade> CCTransitionFade::transitionWithDuration(ccTime duration, CCScene* scene, ccColor3B color) {
  auto transition = platform::makeObject<CCTransitionFade>();
  if (!transition->initWithDuration(duration, scene, color)) return nullptr;
  return transition;
}

bool CCTransitionFade::initWithDuration(ccTime duration, CCScene* scene) {
  return initWithDuration(duration, scene, ccBLACK);
}

bool CCTransitionFade::initWithDuration(ccTime duration, CCScene* scene, ccColor3B color) {
  if (!CCTransitionScene::initWithDuration(duration, scene)) return false;
  color_ = ccColor4B{color.r, color.g, color.b, 0};
  return true;
}

void CCTransitionFade::onEnter() {
  CCTransitionScene::onEnter();
  Ptr<CCLayerColor> layer = CCLayerColor::layerWithColor(color_);
  inScene_->setVisible(false);
  addChild(layer.get(), 2, kCCSceneFadeTag);
  CCNode* fade = getChildByTag(kCCSceneFadeTag);
  Ptr<CCFiniteTimeAction> sequence =
      CCSequence::actions({CCFadeIn::actionWithDuration(duration_ / 2), callSelf("hideOutShowIn"),
                           CCFadeOut::actionWithDuration(duration_ / 2), callSelf("finish")});
  runAnimation(fade, sequence.get());
}

void CCTransitionFade::onExit() {
  CCTransitionScene::onExit();
  // With cleanup: the layer's actions call this transition, which holds both scenes.
  removeChildByTag(kCCSceneFadeTag, true);
}

OBJECT_DEFINE_CLASS(CCTransitionCrossFade, CCTransitionScene)

void CCTransitionCrossFade::draw() {}

void CCTransitionCrossFade::onEnter() {
  CCTransitionScene::onEnter();
  Ptr<CCLayerColor> layer = CCLayerColor::layerWithColor(ccc4(0, 0, 0, 0));
  Ptr<CCRenderTexture> inTexture = photograph(inScene_.get(), false);
  Ptr<CCRenderTexture> outTexture = photograph(outScene_.get(), false);
  inTexture->sprite()->setBlendFunc(ccBlendFunc{GL_ONE, GL_ONE});
  outTexture->sprite()->setBlendFunc(ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
  layer->addChild(inTexture.get());
  layer->addChild(outTexture.get());
  inTexture->sprite()->setOpacity(255);
  outTexture->sprite()->setOpacity(255);
  Ptr<CCFiniteTimeAction> sequence =
      CCSequence::actions({CCFadeTo::actionWithDuration(duration_, 0), callSelf("hideOutShowIn"), callSelf("finish")});
  runAnimation(outTexture->sprite(), sequence.get());
  addChild(layer.get(), 2, kCCSceneFadeTag);
}

void CCTransitionCrossFade::onExit() {
  // With cleanup: the snapshot's actions call this transition, which holds both scenes.
  removeChildByTag(kCCSceneFadeTag, true);
  CCTransitionScene::onExit();
}
