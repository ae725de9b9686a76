#include "CCDirector.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "CCActionManager.h"
#include "CCAnimationCache.h"
#include "CCLabelAtlas.h"
#include "CCLabelBMFont.h"
#include "CCNode.h"
#include "CCScene.h"
#include "CCScheduler.h"
#include "CCShaderCache.h"
#include "CCSpriteFrameCache.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "CCTransition.h"
#include "Platforms/CCDirectorIOS.h"
#include "Platforms/CCGLView.h"
#include "Support/CCFileUtils.h"
#include "ccGLStateCache.h"
#include "ccMacros.h"
#include "platform/ClassInfo.h"
#include "platform/Log.h"

float ccPointsToPixelsFactor = 1.0f;
uint32_t ccDrawCallCount = 0;

const char* ccEngineVersion() { return "Tessarin v2.1-beta2"; }

OBJECT_DEFINE_CLASS(CCDirector, platform::Object)

namespace {

// The singleton; it owns its first reference.
CCDirector* sharedDirector_ = nullptr;

// Initial capacity of the scene stack.
constexpr size_t kSceneStackCapacity = 10;

// A transition scene sends the exit and enter messages of the scenes it
// switches itself.
CCTransitionScene* asTransition(CCScene* scene) { return dynamic_cast<CCTransitionScene*>(scene); }

}  // namespace

CCDirector* CCDirector::sharedDirector() {
  if (sharedDirector_ == nullptr) {
    auto* director = new CCDirectorDisplayLink();
    if (!director->init()) {
      director->release();
      CCAssert(false, "the director could not be initialised");
    }
  }
  return sharedDirector_;
}

const platform::ClassInfo* CCDirector::defaultDirector() { return &CCDirectorDisplayLink::staticClass(); }

void CCDirector::purgeSharedDirector() {
  if (sharedDirector_ == nullptr) return;
  sharedDirector_->end();
  sharedDirector_->release();
}

CCDirector::CCDirector() {
  CCAssert(sharedDirector_ == nullptr, "Attempted to allocate a second instance of a singleton.");
  sharedDirector_ = this;
}

CCDirector::~CCDirector() {
  CCLOG("deallocing %s", description().c_str());
  if (sharedDirector_ == this) sharedDirector_ = nullptr;
}

bool CCDirector::init() {
  CCLOG("%s", ccEngineVersion());
  CCLOG("Using Director Type:%s", classInfo()->name().c_str());
  runningScene_.reset();
  nextScene_ = nullptr;
  notificationNode_.reset();
  animationInterval_ = oldAnimationInterval_ = 1.0 / 60;
  scenesStack_.clear();
  scenesStack_.reserve(kSceneStackCapacity);
  projection_ = CCProjectionKindPerspective3D;
  delegate_ = nullptr;
  displayStats_ = false;
  frames_ = totalFrames_ = 0;
  isPaused_ = false;
  runningThread_ = std::thread::id();

  scheduler_ = platform::makeObject<CCScheduler>();
  actionManager_ = platform::makeObject<CCActionManager>();
  // Actions are stepped before every other update.
  CCActionManager* manager = actionManager_.get();  // the scheduler's record retains it
  scheduler_->scheduleUpdateForTarget(manager, kCCSchedulerPrioritySystem, false,
                                      [manager](ccTime dt) { manager->update(dt); });

  winSizeInPoints_ = winSizeInPixels_ = CGSizeZero;
  return true;
}

std::string CCDirector::description() const {
  return platform::format("<%s = %p | Size: %0.f x %0.f, view = %s>", classInfo()->name().c_str(),
                          static_cast<const void*>(this), winSizeInPoints_.width, winSizeInPoints_.height,
                          view_ ? view_->description().c_str() : "(null)");
}

// --- Scenes

class CCDirector::SceneWorkScope {
 public:
  SceneWorkScope(CCDirector& director, SceneWork work)
      : director_(director), saved_(std::exchange(director.sceneWork_, work)) {}
  ~SceneWorkScope() { director_.sceneWork_ = saved_; }
  SceneWorkScope(const SceneWorkScope&) = delete;
  SceneWorkScope& operator=(const SceneWorkScope&) = delete;

 private:
  CCDirector& director_;
  SceneWork saved_;
};

const char* CCDirector::sceneChangeName(SceneChange change) {
  static const char* const names[] = {"replaceScene", "pushScene", "popScene", "popToRootScene", "end"};
  return names[int(change)];
}

void CCDirector::runWithScene(CCScene* scene) {
  CCAssert(scene != nullptr, "Argument must be non-nil");
  CCAssert(runningScene_ == nullptr,
           "This command can only be used to start the CCDirector. There is already a scene present.");
  pushScene(scene);
  startAnimation();
}

void CCDirector::replaceScene(CCScene* scene) {
  CCAssert(scene != nullptr, "Argument must be non-nil");
  // Refused or held before the running scene is asked for: asked from a
  // scene's destructor while end() lets it go, no scene runs, and an
  // assertion there would leave a destructor.
  if (holdSceneChange(SceneChange::Replace, scene)) return;
  CCAssert(runningScene_ != nullptr, "Use runWithScene: instead to start the director");
  {
    SceneWorkScope work(*this, SceneWork::Changing);
    // A replaced scene that was pending never enters.
    platform::Ptr<CCScene> replaced = std::exchange(scenesStack_.back(), platform::Ptr<CCScene>(scene));
    letGo(std::move(replaced));
    nextScene_ = scene;
    decideCleanupOfRunningScene(true);
  }
  makeHeldSceneChanges();
}

void CCDirector::pushScene(CCScene* scene) {
  CCAssert(scene != nullptr, "Argument must be non-nil");
  if (holdSceneChange(SceneChange::Push, scene)) return;
  scenesStack_.emplace_back(scene);
  nextScene_ = scene;
  decideCleanupOfRunningScene(false);
}

void CCDirector::popScene() {
  if (holdSceneChange(SceneChange::Pop, nullptr)) return;
  CCAssert(runningScene_ != nullptr, "A running Scene is needed");
  bool emptied = false;
  {
    SceneWorkScope work(*this, SceneWork::Changing);
    popAndLetGo();
    emptied = scenesStack_.empty();
    if (!emptied) {
      nextScene_ = scenesStack_.back().get();
      decideCleanupOfRunningScene(true);
    }
  }
  // The end belongs to the pop: what the popped scene asked comes after it.
  if (emptied) end();
  makeHeldSceneChanges();
}

void CCDirector::popToRootScene() {
  if (holdSceneChange(SceneChange::PopToRoot, nullptr)) return;
  CCAssert(runningScene_ != nullptr, "A running Scene is needed");
  if (scenesStack_.size() == 1) {
    popScene();
    return;
  }
  {
    SceneWorkScope work(*this, SceneWork::Changing);
    while (scenesStack_.size() > 1) popAndLetGo(true);
    nextScene_ = scenesStack_.back().get();
    // The running scene left with the others; one an earlier change of this
    // frame took off the stack still leaves, and is cleaned up, at the switch.
    sendCleanupToScene_ = runningScene_ && !runningSceneLeft_ && !isOnTheStack(runningScene_.get());
  }
  makeHeldSceneChanges();
}

bool CCDirector::holdSceneChange(SceneChange change, CCScene* scene) {
  switch (sceneWork_) {
    case SceneWork::None:
      return false;
    case SceneWork::Changing:
      // Made now, it would change the stack under the change that sends the
      // message (the scene it switches to could be let go) or end the
      // director in the middle of it.
      heldSceneChanges_.push_back({change, platform::Ptr<CCScene>(scene), runningScene_.get()});
      return true;
    case SceneWork::Ending:
      CCLOG("Director: %s asked while the director ends is refused", sceneChangeName(change));
      return true;
  }
  return true;
}

void CCDirector::makeHeldSceneChanges() {
  while (sceneWork_ == SceneWork::None && !heldSceneChanges_.empty()) {
    HeldSceneChange held = std::move(heldSceneChanges_.front());
    heldSceneChanges_.erase(heldSceneChanges_.begin());
    // A change held behind an end that came first finds no scene to change;
    // a push made then would wait on the ended director's stack and show
    // after its next start.
    if (held.change != SceneChange::End && !runningScene_) {
      CCLOG("Director: %s asked during a scene change is refused: no scene runs after it",
            sceneChangeName(held.change));
      continue;
    }
    switch (held.change) {
      case SceneChange::Replace:
        takeOutgoingSceneOfHeldTransition(held);
        replaceScene(held.scene.get());
        break;
      case SceneChange::Push:
        takeOutgoingSceneOfHeldTransition(held);
        pushScene(held.scene.get());
        break;
      case SceneChange::Pop:
        popScene();
        break;
      case SceneChange::PopToRoot:
        popToRootScene();
        break;
      case SceneChange::End:
        end();
        break;
    }
  }
}

void CCDirector::takeOutgoingSceneOfHeldTransition(const HeldSceneChange& held) {
  // A transition made in the message took the scene running then as its
  // outgoing scene; the change under way has since switched to another, and
  // that one is what the transition leads out now. The scene it took left
  // already (or leaves with the change under way).
  CCTransitionScene* transition = asTransition(held.scene.get());
  if (transition && transition->outScene() == held.runningWhenAsked && runningScene_ != held.runningWhenAsked) {
    transition->takeOutScene(runningScene_.get());
  }
}

void CCDirector::decideCleanupOfRunningScene(bool changeCleansUp) {
  // Several changes may come before one switch. A running scene that one of
  // them took off the stack never comes back, so it is cleaned up whatever
  // the later changes say (at the switch, unless popToRootScene did as it
  // let the scene go); one still on the stack is cleaned up when the last
  // change says so.
  sendCleanupToScene_ = runningScene_ && (changeCleansUp || !isOnTheStack(runningScene_.get()));
}

bool CCDirector::isOnTheStack(const CCScene* scene) const {
  return std::any_of(scenesStack_.begin(), scenesStack_.end(),
                     [&](const platform::Ptr<CCScene>& held) { return held.get() == scene; });
}

void CCDirector::popAndLetGo(bool runningSceneLeavesNow) {
  platform::Ptr<CCScene> top = std::move(scenesStack_.back());
  scenesStack_.pop_back();
  letGo(std::move(top), runningSceneLeavesNow);
}

void CCDirector::letGo(platform::Ptr<CCScene> scene, bool runningSceneLeavesNow) {
  // The running scene leaves at the next switch, or in end(), where the
  // scene that replaces it (a transition leads its outgoing scene out itself)
  // is known; popToRootScene lets it leave now. Any other scene leaves now:
  // it never runs again, and what it has scheduled or running would hold it
  // for good.
  if (!scene || isOnTheStack(scene.get())) return;
  if (scene == runningScene_) {
    if (!runningSceneLeavesNow || runningSceneLeft_) return;
    runningSceneLeft_ = true;
  }
  if (scene->isRunning()) {
    scene->onExitTransitionDidStart();
    scene->onExit();
  }
  scene->cleanup();
}

void CCDirector::setNextScene() {
  {
    SceneWorkScope work(*this, SceneWork::Changing);
    const bool runningIsTransition = asTransition(runningScene_.get()) != nullptr;
    CCTransitionScene* nextTransition = asTransition(nextScene_);

    // A transition sends its outgoing scene the exit messages itself; any
    // other scene that leaves gets them here (a transition that comes back
    // when the scene pushed over it is popped has another outgoing scene).
    // One that left already (popToRootScene let it go) does not leave twice.
    const bool exitedByTransition = nextTransition && nextTransition->outScene() == runningScene_.get();
    if (!exitedByTransition && runningScene_ && !runningSceneLeft_) {
      if (runningScene_->isRunning()) {
        runningScene_->onExitTransitionDidStart();
        runningScene_->onExit();
      }
      if (sendCleanupToScene_) runningScene_->cleanup();
    }

    runningScene_ = nextScene_;
    nextScene_ = nullptr;
    runningSceneLeft_ = false;

    // ... and enters its incoming scene when it hands over. A scene that takes
    // over from a transition which has not handed over (another scene change
    // made while it ran) has nobody else to enter it; one that still runs (it
    // was one of that transition's scenes) is not entered twice.
    if (runningScene_ && (!runningIsTransition || !runningScene_->isRunning())) {
      runningScene_->onEnter();
      runningScene_->onEnterTransitionDidFinish();
    }
  }
  makeHeldSceneChanges();
}

// --- Frame loop and time

void CCDirector::startAnimation() { CCLOG("Director#startAnimation. Override me"); }

void CCDirector::stopAnimation() { CCLOG("Director#stopAnimation. Override me"); }

void CCDirector::setAnimationInterval(double) { CCLOG("Director#setAnimationInterval. Override me"); }

void CCDirector::drawScene() {}

void CCDirector::calculateDeltaTime() {
  struct timeval now {};
  if (gettimeofday(&now, nullptr) != 0) {
    CCLOG("error in gettimeofday");
    dt_ = 0;
    return;
  }
  if (nextDeltaTimeZero_) {
    dt_ = 0;
    nextDeltaTimeZero_ = false;
  } else {
    dt_ = float((now.tv_sec - lastUpdate_.tv_sec) + (now.tv_usec - lastUpdate_.tv_usec) / 1000000.0);
    if (dt_ < 0) dt_ = 0;
  }
  // A long stall advances the game by one nominal frame.
  if (dt_ > 0.2f) dt_ = 1 / 60.0f;
  lastUpdate_ = now;
}

void CCDirector::pause() {
  if (isPaused_) return;
  oldAnimationInterval_ = animationInterval_;
  // Four frames a second keep the screen alive without ticking the game.
  setAnimationInterval(1 / 4.0);
  isPaused_ = true;
}

void CCDirector::resume() {
  if (!isPaused_) return;
  setAnimationInterval(oldAnimationInterval_);
  if (gettimeofday(&lastUpdate_, nullptr) != 0) CCLOG("Director: Error in gettimeofday");
  isPaused_ = false;
  dt_ = 0;
}

void CCDirector::end() {
  if (holdSceneChange(SceneChange::End, nullptr)) return;
  {
    SceneWorkScope work(*this, SceneWork::Ending);
    // Every scene is let go: the running one (on the stack or already taken
    // off it, waiting for the switch), then the stack from the top.
    if (runningScene_ && !runningSceneLeft_) {
      if (runningScene_->isRunning()) {
        runningScene_->onExitTransitionDidStart();
        runningScene_->onExit();
      }
      runningScene_->cleanup();
    }
    nextScene_ = nullptr;
    while (!scenesStack_.empty()) popAndLetGo();
    runningScene_.reset();
    runningSceneLeft_ = false;
  }
  stopAnimation();
  delegate_ = nullptr;
  setView(nullptr);

  // Every cache lets go of what it loaded, users before what they use.
  CCLabelBMFont::purgeCachedData();
  CCAnimationCache::purgeSharedAnimationCache();
  CCSpriteFrameCache::purgeSharedSpriteFrameCache();
  CCTextureCache::purgeSharedTextureCache();
  CCShaderCache::purgeSharedShaderCache();
  CCFileUtils::sharedFileUtils()->purgeCachedEntries();

  glStateInvalidateCache();
  ccCheckGLError(__func__, __LINE__);
}

void CCDirector::purgeCachedData() {
  CCLabelBMFont::purgeCachedData();
  CCTextureCache::sharedTextureCache()->removeUnusedTextures();
  CCFileUtils::sharedFileUtils()->purgeCachedEntries();
}

// --- View, window and projection

void CCDirector::setView(CCGLView* view) {
  if (view == view_.get()) return;
  view_ = view;
  winSizeInPoints_ = view_ ? view_->bounds().size : CGSizeZero;
  winSizeInPixels_ = winSizeInPoints_;
  createStatsLabel();
  if (view_) setGLDefaultValues();
  ccCheckGLError(__func__, __LINE__);
}

void CCDirector::setProjection(int) { CCLOG("override me"); }

void CCDirector::reshapeProjection(CGSize newWindowSize) {
  winSizeInPoints_ = winSizeInPixels_ = newWindowSize;
  setProjection(projection_);
}

float CCDirector::getZEye() const { return winSizeInPixels_.height / 1.1566f / ccPointsToPixelsFactor; }

void CCDirector::setGLDefaultValues() {
  CCAssert(view_ != nullptr, "view_ must be initialized");
  setAlphaBlending(true);
  setDepthTest(view_->depthFormat() != 0);
  setProjection(projection_);
  glClearColor(0, 0, 0, 1);
}

void CCDirector::setAlphaBlending(bool on) {
  if (on) {
    glStateBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glStateBlendFunc(GL_ONE, GL_ZERO);
  }
  ccCheckGLError(__func__, __LINE__);
}

void CCDirector::setDepthTest(bool on) {
  if (on) {
    glClearDepthf(1.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  ccCheckGLError(__func__, __LINE__);
}

CGPoint CCDirector::convertToGL(CGPoint) {
  platform::logLine("CCDirector#convertToGL: OVERRIDE ME.");
  return CGPointZero;
}

CGPoint CCDirector::convertToUI(CGPoint) {
  platform::logLine("CCDirector#convertToUI: OVERRIDE ME.");
  return CGPointZero;
}

// --- Statistics

void CCDirector::showStats() {
  ++frames_;
  accumDt_ += dt_;
  if (displayStats_) {
    if (!statsLabelsTried_) buildStatsLabels();
    const bool labels = FPSLabel_ && SPFLabel_ && drawsLabel_;
    if (accumDt_ > 0.1f) {
      // Short texts: formatted on the stack, no allocation.
      char text[24];
      std::snprintf(text, sizeof(text), "%.3f", double(secondsPerFrame_));
      if (labels) SPFLabel_->setString(text);
      frameRate_ = frames_ / accumDt_;
      frames_ = 0;
      accumDt_ = 0;
      std::snprintf(text, sizeof(text), "%.1f", double(frameRate_));
      if (labels) FPSLabel_->setString(text);
      std::snprintf(text, sizeof(text), "%4lu", static_cast<unsigned long>(ccDrawCallCount));
      if (labels) drawsLabel_->setString(text);
    }
    if (labels) {
      drawsLabel_->visit();
      FPSLabel_->visit();
      SPFLabel_->visit();
    }
    ccDrawCallCount = 0;
  }
}

void CCDirector::calculateMPF() {
  struct timeval now {};
  gettimeofday(&now, nullptr);
  secondsPerFrame_ = float((now.tv_sec - lastUpdate_.tv_sec) + (now.tv_usec - lastUpdate_.tv_usec) / 1000000.0);
}

void CCDirector::createStatsLabel() {
  if (FPSLabel_ && SPFLabel_) {
    platform::Ptr<CCTexture2D> texture(FPSLabel_->texture());
    FPSLabel_.reset();
    SPFLabel_.reset();
    drawsLabel_.reset();
    CCTextureCache::sharedTextureCache()->removeTexture(texture.get());
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
  }
  FPSLabel_.reset();
  SPFLabel_.reset();
  drawsLabel_.reset();
  // Built when the statistics are next drawn, for this view.
  statsLabelsTried_ = false;
}

void CCDirector::buildStatsLabels() {
  statsLabelsTried_ = true;
  if (!view_) return;
  const ccPixelFormat saved = CCTexture2D::defaultAlphaPixelFormat();
  CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA4444);
  FPSLabel_ = CCLabelAtlas::labelWithString("00.0", "fps_images.png", 12, 32, '.');
  SPFLabel_ = CCLabelAtlas::labelWithString("0.000", "fps_images.png", 12, 32, '.');
  drawsLabel_ = CCLabelAtlas::labelWithString("000", "fps_images.png", 12, 32, '.');
  CCTexture2D::setDefaultAlphaPixelFormat(saved);
  if (!FPSLabel_ || !SPFLabel_ || !drawsLabel_) {
    CCLOG("Director: statistics need the character map fps_images.png");
    return;
  }
  drawsLabel_->setPosition(CGPointMake(0, 34));
  SPFLabel_->setPosition(CGPointMake(0, 17));
  FPSLabel_->setPosition(CGPointMake(0, 0));
}

// --- Owned services

void CCDirector::setScheduler(CCScheduler* scheduler) { scheduler_ = scheduler; }

void CCDirector::setActionManager(CCActionManager* manager) { actionManager_ = manager; }

void CCDirector::setNotificationNode(CCNode* node) { notificationNode_ = node; }
