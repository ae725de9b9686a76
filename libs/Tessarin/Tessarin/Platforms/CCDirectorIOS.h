#pragma once
// The device directors.
//
// CCDirectorIOS draws one frame (drawScene), sets the projections and the
// content scale (points to pixels), converts between view and GL coordinates,
// owns the touch dispatcher and answers the view-controller callbacks.
//
// CCDirectorDisplayLink, the class of the singleton, runs the frame loop from
// the platform's display link on the main thread and takes each frame's time
// step from the link's timestamps: 0 on the first frame and after
// setNextDeltaTimeZero(true), a negative difference gives 0, one above 0.2 s
// gives 1/60 s.

#include "CCDirector.h"
#include "platform/DisplayLink.h"
#include "platform/Touch.h"

class CCDirectorIOS : public CCDirector {
 public:
  OBJECT_DECLARE_CLASS(CCDirectorIOS)

  bool init() override;

  // Pushes the scene and draws one frame at once, on the director's thread
  // (waiting for it when called from another thread). The scene has entered
  // when this returns; the animation is not started.
  void runWithScene(CCScene* scene) override;
  void drawScene() override;
  // What a frame moves on without drawing: the time step, the scheduler and
  // the pending scene switch. drawScene does this, then draws; a frame that
  // is not drawn (DisplayLink::drawsFrame) does only this.
  void stepScene();
  void end() override;

  void setView(CCGLView* view) override;
  void setProjection(int projection) override;
  void reshapeProjection(CGSize newWindowSize) override;
  CGPoint convertToGL(CGPoint viewPoint) override;
  // The result's y is truncated towards zero.
  CGPoint convertToUI(CGPoint glPoint) override;
  // The touch's location in its view, as a GL point.
  CGPoint convertTouchToGL(const platform::Touch* touch);

  float contentScaleFactor() const { return ccPointsToPixelsFactor; }
  // Sets the factor and everything derived from it (pixel size, projection).
  void setContentScaleFactor(float scale);
  // Passes the factor to the view.
  void updateContentScaleFactor();
  // Asks for factor 2 (true) or 1 (false); true when that factor is then in force.
  bool enableRetinaDisplay(bool enabled);

  CCTouchDispatcher* touchDispatcher() const override { return touchDispatcher_.get(); }
  void setTouchDispatcher(CCTouchDispatcher* dispatcher) override;

  // View-controller callbacks. The view's load and unload are logged; it
  // starts the animation before it appears and stops it once it has gone.
  void viewDidLoad();
  void viewDidUnload();
  void viewWillAppear();
  void viewDidAppear() {}
  void viewWillDisappear() {}
  void viewDidDisappear();
  void didReceiveMemoryWarning();
  bool shouldAutorotateToInterfaceOrientation(int orientation);

 protected:
  CCDirectorIOS();
  ~CCDirectorIOS() override;

  bool isContentScaleSupported_ = false;
  platform::Ptr<CCTouchDispatcher> touchDispatcher_;
};

class CCDirectorDisplayLink : public CCDirectorIOS {
 public:
  OBJECT_DECLARE_CLASS(CCDirectorDisplayLink)

  // Nothing when already animating; otherwise a display link calls mainLoop
  // every floor(animationInterval x 60) refreshes (at least 1).
  void startAnimation() override;
  void stopAnimation() override;
  // Restarts a running link so that the new interval applies at once.
  void setAnimationInterval(double seconds) override;
  void calculateDeltaTime() override;
  // The link's callback: one frame (drawn unless the link says its frame is
  // not), then the autorelease pool is drained, as the phone's run loop does
  // after every pass.
  void mainLoop(platform::DisplayLink& link);
  // Refreshes between two frames for the current animation interval.
  int frameInterval() const;

 protected:
  friend class CCDirector;
  CCDirectorDisplayLink() = default;
  ~CCDirectorDisplayLink() override;

  platform::Ptr<platform::DisplayLink> displayLink_;
  // The link's timestamp at the previous frame; 0 before the first.
  double lastDisplayTime_ = 0;
};
