/*
 * Brings up the engine on the application's window and drives the shared director through the
 * application's life-cycle events. didFinishLaunching creates the GL view and configures the
 * director. The first scene starts only in directorDidReshapeProjection, once the view has been
 * laid out. The other events pause, resume, stop or restart the frame loop, and willTerminate
 * detaches touches before ending the director and dropping the view.
 */
#include "PlaceholderApp.h"

#include "PlaceholderScene.h"
#include "Platforms/CCDirectorIOS.h"
#include "platform/Log.h"

using platform::Application;

namespace {

CCDirectorIOS* director() { return static_cast<CCDirectorIOS*>(CCDirector::sharedDirector()); }

}  // namespace

bool PlaceholderApp::didFinishLaunching(Application& app) {
  // The game's view: 16-bit colour, no depth buffer.
  platform::GLSurface* surface = app.openWindow(platform::ColorFormat::RGB565, platform::DepthFormat::None);
  // Without a window the launch fails and nothing else is set up.
  if (!surface) return false;
  const CGRect frame = CGRectMake(0, 0, surface->pointWidth(), surface->pointHeight());
  view_ = CCGLView::viewWithSurface(surface, frame, kEAGLColorFormatRGB565);
  if (!view_) return false;

  CCDirectorIOS* d = director();
  d->setDisplayStats(false);
  d->setAnimationInterval(1.0 / 60);
  d->setView(view_.get());
  d->setDelegate(this);
  d->setProjection(CCProjectionKindOrtho2D);
  // The desktop's screens are all retina (scale 2).
  if (!d->enableRetinaDisplay(true)) platform::logLine("Retina Display Not supported");
  app.setTouchReceiver(view_.get());
  // The first layout sizes the surface and starts the first scene.
  view_->layoutIfNeeded();
  d->startAnimation();
  return true;
}

void PlaceholderApp::directorDidReshapeProjection(CCDirector* d) {
  // Runs the scene only while none is running, so a later reshape keeps the current scene.
  if (d->runningScene() == nullptr) d->runWithScene(PlaceholderScene::scene().get());
}

void PlaceholderApp::willResignActive(Application&) { director()->pause(); }
void PlaceholderApp::didBecomeActive(Application&) { director()->resume(); }
void PlaceholderApp::didEnterBackground(Application&) { director()->stopAnimation(); }
void PlaceholderApp::willEnterForeground(Application&) { director()->startAnimation(); }
void PlaceholderApp::didReceiveMemoryWarning(Application&) { director()->purgeCachedData(); }
// The next frame's delta is zeroed, so a clock jump does not reach scheduled updates as elapsed
// time.
void PlaceholderApp::significantTimeChange(Application&) { director()->setNextDeltaTimeZero(true); }

void PlaceholderApp::willTerminate(Application& app) {
  // Touches are detached first, so none reaches the view while the director ends and the view is
  // released.
  app.setTouchReceiver(nullptr);
  director()->end();
  view_.reset();
}
