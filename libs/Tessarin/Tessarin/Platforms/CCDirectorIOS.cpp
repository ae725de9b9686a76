/*
 * Implements the device directors. A frame is stepScene (the time step, a scheduler update unless
 * paused, and a pending scene switch) followed by drawScene's clear, visits, optional stats and
 * buffer swap. The display-link subclass chooses between the two on each callback and drains the
 * autorelease pool after each one. The content scale factor feeds winSizeInPixels_, the viewport
 * and the orthographic projection, so setContentScaleFactor and reshapeProjection recompute the
 * pixel size before calling setProjection, and setView does so as well. setView also makes the
 * owned touch dispatcher the view's touch delegate.
 */
#include "Platforms/CCDirectorIOS.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "CCNode.h"
#include "CCScene.h"
#include "CCScheduler.h"
#include "Platforms/CCGLView.h"
#include "Platforms/CCTouchDispatcher.h"
#include "Support/CCDirectorThreadDispatch.h"
#include "Support/kmGL.h"
#include "ccGLStateCache.h"
#include "ccMacros.h"
#include "platform/AutoreleasePool.h"
#include "platform/Device.h"

OBJECT_DEFINE_CLASS(CCDirectorIOS, CCDirector)
OBJECT_DEFINE_CLASS(CCDirectorDisplayLink, CCDirectorIOS)

// --- CCDirectorIOS

bool CCDirectorIOS::init() {
  if (!CCDirector::init()) return false;
  // Starts at one pixel per point; in this file, only setContentScaleFactor changes it afterwards.
  ccPointsToPixelsFactor = 1.0f;
  isContentScaleSupported_ = false;
  touchDispatcher_ = platform::makeObject<CCTouchDispatcher>();
  // Recorded so that runWithScene can tell whether it is already running on this thread.
  runningThread_ = std::this_thread::get_id();
  return true;
}

CCDirectorIOS::CCDirectorIOS() = default;
CCDirectorIOS::~CCDirectorIOS() = default;

void CCDirectorIOS::runWithScene(CCScene* scene) {
  CCAssert(scene != nullptr, "Argument must be non-nil");
  CCAssert(runningScene_ == nullptr,
           "This command can only be used to start the CCDirector. There is already a scene present.");
  pushScene(scene);
  if (std::this_thread::get_id() == runningThread_) {
    drawScene();
  } else {
    CCThreadDispatch::performBlock(
        CCThreadDispatch::directorThread(), [this] { drawScene(); }, true);
  }
}

void CCDirectorIOS::drawScene() {
  stepScene();
  // Colour and depth are both cleared before any visit, so each frame is drawn from scratch.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The push and pop around the visits leave the model-view matrix as setProjection set it, ready
  // for the next frame.
  kmGLPushMatrix();
  if (runningScene_) runningScene_->visit();
  // Visited after the running scene, so the notification node draws on top of it.
  if (notificationNode_) notificationNode_->visit();
  if (displayStats_) showStats();
  kmGLPopMatrix();
  // Counts drawn frames only; frames that the link does not draw go through stepScene alone and
  // are not counted.
  ++totalFrames_;
  if (view_) view_->swapBuffers();
  if (displayStats_) calculateMPF();
}

void CCDirectorIOS::stepScene() {
  calculateDeltaTime();
  // The context is made current before the scheduler runs, so update callbacks that use GL find it
  // bound.
  if (view_) view_->context()->makeCurrent();
  // The time step is computed even while paused, so lastDisplayTime_ keeps following the link and
  // resuming does not produce one large step.
  if (!isPaused_) scheduler_->update(dt_);
  // The switch comes after the update, so the outgoing scene gets this frame's update and the new
  // scene is the one visited in the same frame's drawScene.
  if (nextScene_) setNextScene();
}

void CCDirectorIOS::end() {
  // An end asked while scenes change waits for them (or is refused while the
  // director ends already): the touch delegates stay until it is made.
  if (sceneWork_ == SceneWork::None) touchDispatcher_->removeAllDelegates();
  CCDirector::end();
}

void CCDirectorIOS::setView(CCGLView* view) {
  // Setting the same view again does nothing, which also avoids re-attaching the touch dispatcher.
  if (view == view_.get()) return;
  CCDirector::setView(view);
  if (!view) return;
  winSizeInPixels_ =
      CGSizeMake(winSizeInPoints_.width * ccPointsToPixelsFactor, winSizeInPoints_.height * ccPointsToPixelsFactor);
  // A factor set before any view existed reaches the view here, because setContentScaleFactor
  // passes it on only when a view is present.
  if (ccPointsToPixelsFactor != 1) updateContentScaleFactor();
  view->setTouchDelegate(touchDispatcher_.get());
  // Events are switched on only once the dispatcher is the view's delegate.
  touchDispatcher_->setDispatchEvents(true);
}

void CCDirectorIOS::setProjection(int projection) {
  const CGSize sizePoint = winSizeInPoints_;
  const CGSize size = winSizeInPixels_;
  // The viewport is in pixels, while both projections below work in points.
  glViewport(0, 0, GLsizei(size.width), GLsizei(size.height));

  switch (projection) {
    case CCProjectionKindOrtho2D: {
      kmGLMatrixMode(KM_GL_PROJECTION);
      kmGLLoadIdentity();
      kmMat4 ortho;
      // Dividing by the factor gives a projection in points. For example, a 960 x 640 pixel window
      // at factor 2 is projected as 0 to 480 by 0 to 320, with depth from -1024 to 1024.
      kmMat4OrthographicProjection(&ortho, 0, size.width / ccPointsToPixelsFactor, 0,
                                   size.height / ccPointsToPixelsFactor, -1024, 1024);
      kmGLMultMatrix(&ortho);
      kmGLMatrixMode(KM_GL_MODELVIEW);
      kmGLLoadIdentity();
      break;
    }
    case CCProjectionKindPerspective3D: {
      const float zeye = getZEye();
      kmGLMatrixMode(KM_GL_PROJECTION);
      kmGLLoadIdentity();
      kmMat4 perspective;
      // A 60 degree field of view with the aspect ratio of the pixel size; the far plane at twice
      // the eye's distance keeps the z = 0 plane well inside the view volume.
      kmMat4PerspectiveProjection(&perspective, 60, size.width / size.height, 0.1f, zeye * 2);
      kmGLMultMatrix(&perspective);
      kmGLMatrixMode(KM_GL_MODELVIEW);
      kmGLLoadIdentity();
      kmVec3 eye, center, up;
      // The eye sits zeye above the window's centre in points, looking straight at z = 0 with y
      // up.
      kmVec3Fill(&eye, sizePoint.width / 2, sizePoint.height / 2, zeye);
      kmVec3Fill(&center, sizePoint.width / 2, sizePoint.height / 2, 0);
      kmVec3Fill(&up, 0, 1, 0);
      kmMat4 lookAt;
      kmMat4LookAt(&lookAt, &eye, &center, &up);
      kmGLMultMatrix(&lookAt);
      break;
    }
    case CCProjectionKindCustom:
      if (delegate_) delegate_->updateProjection();
      break;
    default:
      CCLOG("Director: unrecognized projection");
      break;
  }
  // Stored so that reshapeProjection and setContentScaleFactor reapply the same kind; an
  // unrecognised kind is logged but still stored.
  projection_ = projection;
  glStateMarkProjectionDirty();
}

void CCDirectorIOS::reshapeProjection(CGSize) {
  // The size comes from the view's bounds rather than from the argument; with no view, both sizes
  // become zero.
  winSizeInPoints_ = view_ ? view_->bounds().size : CGSizeZero;
  winSizeInPixels_ =
      CGSizeMake(winSizeInPoints_.width * ccPointsToPixelsFactor, winSizeInPoints_.height * ccPointsToPixelsFactor);
  setProjection(projection_);
  if (delegate_) delegate_->directorDidReshapeProjection(this);
}

CGPoint CCDirectorIOS::convertToGL(CGPoint viewPoint) {
  // View y grows downwards and GL y upwards, so in a window 320 high the view point (10, 20)
  // becomes (10, 300).
  return CGPointMake(viewPoint.x, winSizeInPoints_.height - viewPoint.y);
}

CGPoint CCDirectorIOS::convertToUI(CGPoint glPoint) {
  // For example, GL y 300.7 in a window 320 high gives 19.3, which is truncated to 19.
  return CGPointMake(glPoint.x, std::trunc(winSizeInPoints_.height - glPoint.y));
}

CGPoint CCDirectorIOS::convertTouchToGL(const platform::Touch* touch) {
  const platform::Point location = touch->locationInView();
  return convertToGL(CGPointMake(location.x, location.y));
}

void CCDirectorIOS::setContentScaleFactor(float scale) {
  // An unchanged factor returns early and skips resetting the projection.
  if (scale == ccPointsToPixelsFactor) return;
  ccPointsToPixelsFactor = scale;
  winSizeInPixels_ = CGSizeMake(winSizeInPoints_.width * scale, winSizeInPoints_.height * scale);
  if (view_) updateContentScaleFactor();
  setProjection(projection_);
}

void CCDirectorIOS::updateContentScaleFactor() {
  CCAssert(view_ != nullptr, "Tessarin v2.0+ runs on iOS 4 or later");
  view_->setContentScaleFactor(ccPointsToPixelsFactor);
  isContentScaleSupported_ = true;
}

bool CCDirectorIOS::enableRetinaDisplay(bool enabled) {
  // Already at the requested factor: true is returned without touching the view.
  if (enabled && ccPointsToPixelsFactor == 2) return true;
  if (!enabled && ccPointsToPixelsFactor == 1) return true;
  if (!view_) return false;
  // With no view, or on a screen of scale 1, no change is made and false is returned.
  if (platform::Device::screenScale() == 1.0f) return false;
  setContentScaleFactor(enabled ? 2 : 1);
  createStatsLabel();
  return true;
}

void CCDirectorIOS::setTouchDispatcher(CCTouchDispatcher* dispatcher) {
  if (dispatcher != touchDispatcher_.get()) touchDispatcher_ = dispatcher;
}

void CCDirectorIOS::viewDidLoad() { CCLOG("viewDidLoad"); }

void CCDirectorIOS::viewDidUnload() { CCLOG("viewDidUnload"); }

void CCDirectorIOS::viewWillAppear() { startAnimation(); }

void CCDirectorIOS::viewDidDisappear() { stopAnimation(); }

void CCDirectorIOS::didReceiveMemoryWarning() { CCDirector::purgeCachedData(); }

bool CCDirectorIOS::shouldAutorotateToInterfaceOrientation(int orientation) {
  // Without a delegate, every orientation is allowed.
  return delegate_ ? delegate_->shouldAutorotateToInterfaceOrientation(orientation) : true;
}

// --- CCDirectorDisplayLink

CCDirectorDisplayLink::~CCDirectorDisplayLink() {
  // The link's callback captures this, so the link is invalidated before the director goes away.
  if (displayLink_) displayLink_->invalidate();
}

int CCDirectorDisplayLink::frameInterval() const {
  // A whole number of refreshes. The small allowance keeps intervals such as
  // 1/30 s from rounding down to one refresh too few, and an interval shorter
  // than one refresh still gives one: a frame interval of 0 means nothing to a
  // display link.
  const int interval = int(std::floor(animationInterval_ * platform::DisplayLink::kRefreshRate + 1e-9));
  return interval < 1 ? 1 : interval;
}

void CCDirectorDisplayLink::startAnimation() {
  if (isAnimating_) return;
  gettimeofday(&lastUpdate_, nullptr);
  const int interval = frameInterval();
  // The logged rate assumes a 60 Hz refresh, so interval 2 prints 30.00.
  CCLOG("animation started with frame interval: %.2f", 60.0f / interval);
  displayLink_ =
      platform::DisplayLink::displayLinkWithCallback([this](platform::DisplayLink& link) { mainLoop(link); });
  displayLink_->setFrameInterval(interval);
  displayLink_->addToRunLoop();
  isAnimating_ = true;
}

void CCDirectorDisplayLink::stopAnimation() {
  if (!isAnimating_) return;
  CCLOG("animation stopped");
  displayLink_->invalidate();
  displayLink_.reset();
  isAnimating_ = false;
}

void CCDirectorDisplayLink::setAnimationInterval(double seconds) {
  animationInterval_ = seconds;
  // Only an existing link is restarted; otherwise the new interval takes effect at the next
  // startAnimation.
  if (displayLink_) {
    stopAnimation();
    startAnimation();
  }
}

void CCDirectorDisplayLink::calculateDeltaTime() {
  // Without a link (the first frame of runWithScene) the timestamp is 0.
  const double timestamp = displayLink_ ? displayLink_->timestamp() : 0;
  // lastDisplayTime_ == 0 also covers runWithScene's unlinked frame: that frame stores timestamp
  // 0, so the first linked frame after it gets a zero step as well.
  if (nextDeltaTimeZero_ || lastDisplayTime_ == 0) {
    dt_ = 0;
    nextDeltaTimeZero_ = false;
  } else {
    // For example, timestamps 10.000 then 10.016 give a step of 0.016, while a jump from 10.016 to
    // 11.0 gives 0.984, which the cap below cuts to 1/60.
    dt_ = float(timestamp - lastDisplayTime_);
    if (dt_ < 0) dt_ = 0;
  }
  lastDisplayTime_ = timestamp;
  if (displayStats_) gettimeofday(&lastUpdate_, nullptr);
  // A long stall (loading, the background) advances the game by one nominal frame.
  if (dt_ > 0.2f) dt_ = 1 / 60.0f;
}

void CCDirectorDisplayLink::mainLoop(platform::DisplayLink& link) {
  // Undrawn frames still advance time and the scheduler, so game time does not depend on which
  // frames are shown.
  if (link.drawsFrame()) {
    drawScene();
  } else {
    stepScene();
  }
  // Objects autoreleased during the frame go now, as after a pass of the
  // phone's run loop.
  if (platform::AutoreleasePool* pool = platform::AutoreleasePool::current()) pool->drain();
}
