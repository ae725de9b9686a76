/*
 * The game's application delegate. On launch it builds the GL view on the window, configures the
 * shared director, texture defaults, file suffixes and the alert host, and starts the frame loop.
 * The director's projection reshape then records device data, checks the app's URL scheme and runs
 * the logo scene. shared() returns the delegate that last launched, until that delegate is
 * destroyed. Life-cycle events move the director only while isDirectorVisible allows, and they
 * save or close the board's temporary state. setInterfaceOrientation rotates the view and fits it
 * around the status bar.
 */
#include "PlinvoAppDelegate.h"

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

#include "BoardTemporarySave.h"
#include "CCTexture2D.h"
#include "GameMatchManager.h"
#include "GameSound.h"
#include "LogoLayer.h"
#include "Platforms/CCDirectorIOS.h"
#include "SimpleAudioEngine.h"
#include "Support/CCFileUtils.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/LocalNotifications.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/RatingPrompt.h"
#include "platform/StatusBar.h"
#include "platform/URLOpener.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"

using platform::Application;

// Shared by all instances and reset to portrait at each launch.
int PlinvoAppDelegate::currentOrientation_ = PlinvoAppDelegate::kPortrait;

namespace {

PlinvoAppDelegate* gShared = nullptr;

}  // namespace

PlinvoAppDelegate::~PlinvoAppDelegate() {
  // Removed only when it was added, which happens on the first reshape.
  if (clickObserverAdded_) platform::NotificationCenter::defaultCenter().removeObserver(this);
  platform::UIAlertView::forgetDelegate(this);
  platform::UIAlertView::setHostView(nullptr);
  // Only the delegate that shared() returns clears the match manager's presenter and ends the
  // sound. Destroying another instance leaves the live delegate's state alone.
  if (gShared == this) {
    GameMatchManager::setAlertPresenter(nullptr);
    gShared = nullptr;
    // A run that an exception ended never heard willTerminate.
    endSound();
  }
}

void PlinvoAppDelegate::endSound() {
  // The music stops, its player gives up its context, the engine releases its
  // sources and buffers and closes its context and device, in that order.
  // OpenAL must not find a device open, nor a music thread running, when the
  // process exits.
  SimpleAudioEngine::end();
}

PlinvoAppDelegate* PlinvoAppDelegate::shared() { return gShared; }

bool PlinvoAppDelegate::didFinishLaunching(Application& app) {
  platform::GLSurface* surface = app.openWindow(platform::ColorFormat::RGB565, platform::DepthFormat::None);
  if (!surface || !launchOnSurface(surface)) return false;
  // Touches reach the view only after the whole launch has succeeded.
  app.setTouchReceiver(view_.get());
  return true;
}

bool PlinvoAppDelegate::launchOnSurface(platform::GLSurface* surface) {
  // Set before anything can fail, so shared() returns this delegate even when view creation fails.
  gShared = this;
  const CGRect bounds = CGRectMake(0, 0, surface->pointWidth(), surface->pointHeight());
  view_ = CCGLView::viewWithSurface(surface, bounds, kEAGLColorFormatRGB565, 0);
  if (!view_) return false;

  director_ = static_cast<CCDirectorIOS*>(CCDirector::sharedDirector());
  director_->setDisplayStats(false);
  director_->setAnimationInterval(1.0 / 60);
  director_->setView(view_.get());
  director_->setDelegate(this);
  director_->setProjection(CCProjectionKindOrtho2D);
  // A tablet asks for no retina display and so draws at content scale 1.
  if (platform::deviceUserInterfaceIdiom() != 1 && !director_->enableRetinaDisplay(true)) {
    platform::logLine("Retina Display Not supported");
  }
  CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA8888);
  currentOrientation_ = kPortrait;
  CCFileUtils* files = CCFileUtils::sharedFileUtils();
  files->setEnableFallbackSuffixes(false);
  files->setiPhoneRetinaDisplaySuffix("-hd");
  files->setiPadSuffix("-ipad");
  files->setiPadRetinaDisplaySuffix("-ipadhd");
  CCTexture2D::PVRImagesHavePremultipliedAlpha(true);
  // Alerts show over the game, on the views laid over the GL view; the match
  // manager's disconnect alert among them.
  platform::UIAlertView::setHostView(view_->overlayRoot());
  // Each alert has no message and no delegate, so its button only dismisses it.
  GameMatchManager::setAlertPresenter([](const std::string& title, const std::string& button) {
    platform::UIAlertView::alertWithTitle(title, std::nullopt, nullptr, button)->show();
  });

  // The view's first layout starts the logo scene; the display link then runs
  // the director's frames.
  view_->layoutIfNeeded();
  director_->startAnimation();
  // launchPause_ is in seconds and blocks the launching thread after the frame loop has started; a
  // value of 0 or less skips the pause.
  if (launchPause_ > 0) std::this_thread::sleep_for(std::chrono::duration<double>(launchPause_));
  return true;
}

void PlinvoAppDelegate::directorDidReshapeProjection(CCDirector* director) {
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  // The device id is made once and kept across runs, while the model is rewritten at every
  // reshape.
  if (defaults.objectForKey(kDeviceIdKey).isNull()) {
    defaults.setString(platform::makeUuidString(), kDeviceIdKey);
    defaults.synchronize();
  }
  defaults.setString(platform::Device::machineName(), kDeviceModelKey);
  registrationGameURL();
  platform::RatingPrompt::shared().appLaunched(false);
  // The logo scene starts only while no scene runs, so a later reshape keeps the current one.
  if (director->runningScene() == nullptr) director->runWithScene(LogoLayer::scene().get());
  if (!clickObserverAdded_) {
    clickObserverAdded_ = true;
    // The flag makes sure the observer is added once, however often the projection is reshaped.
    platform::NotificationCenter::defaultCenter().addObserver(this, kClickNotification,
                                                              [this](const platform::Notification&) { playSound(); });
  }
}

// Any missing or wrongly typed level of Info.plist's first URL-type entry gives false.
bool PlinvoAppDelegate::firstSchemeBegins(const std::string& address) {
  const platform::Value& types = platform::Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleURLTypes");
  if (!types.isArray() || types.asArray().empty() || !types[0].isDictionary()) return false;
  const platform::Value* schemes = types[0].find("CFBundleURLSchemes");
  if (!schemes || !schemes->isArray() || schemes->asArray().empty() || !(*schemes)[0].isString()) return false;
  return address.rfind((*schemes)[0].stringValue(), 0) == 0;
}

void PlinvoAppDelegate::registrationGameURL() {
  const platform::Value& identifier = platform::Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleIdentifier");
  // Without a string identifier, the address is just "://authorize".
  const std::string address = (identifier.isString() ? identifier.stringValue() : std::string()) + "://authorize";
  const bool valid = firstSchemeBegins(address);
  const bool openable = platform::URLOpener::shared().canOpenURL(address);
  if (valid && openable) return;
  // The setup alert shows when either check fails: the scheme does not begin the address, or the
  // address cannot be opened.
  platform::UIAlertView::alertWithTitle(kSetupErrorTitle, kSetupErrorMessage, this, "OK")->show();
}

void PlinvoAppDelegate::playSound() {
  platform::logLine("play sound");
  GameSound::instance()->playSoundByType(GameSound::kGameButton);
}

bool PlinvoAppDelegate::shouldAutorotateToInterfaceOrientation(int orientation) {
  // Only the two portrait orientations are allowed.
  return orientation == kPortrait || orientation == kPortraitUpsideDown;
}

int PlinvoAppDelegate::supportedInterfaceOrientations() {
  int mask = 0;
  // Each allowed orientation sets bit `1 << orientation` of the mask.
  for (int orientation : {kPortrait, kLandscapeLeft, kLandscapeRight, kPortraitUpsideDown}) {
    if (shouldAutorotateToInterfaceOrientation(orientation)) mask |= 1 << orientation;
  }
  return mask;
}

// True whenever at least one orientation passes shouldAutorotateToInterfaceOrientation.
bool PlinvoAppDelegate::shouldAutorotate() { return supportedInterfaceOrientations() != 0; }

void PlinvoAppDelegate::willResignActive(Application&) {
  if (isDirectorVisible()) director_->pause();
}

void PlinvoAppDelegate::didBecomeActive(Application&) {
  platform::LocalNotifications::setApplicationIconBadgeNumber(0);
  BoardTemporarySave::instance()->closeLocalPush();
  if (isDirectorVisible()) director_->resume();
}

void PlinvoAppDelegate::didEnterBackground(Application&) {
  // The board is saved before the frame loop stops.
  BoardTemporarySave::instance()->homeEventSave();
  if (isDirectorVisible()) director_->stopAnimation();
}

void PlinvoAppDelegate::willEnterForeground(Application&) {
  if (isDirectorVisible()) director_->startAnimation();
}

void PlinvoAppDelegate::willTerminate(Application& app) {
  app.setTouchReceiver(nullptr);
  platform::UIAlertView::setHostView(nullptr);
  director_->end();
  endSound();
}

void PlinvoAppDelegate::didReceiveMemoryWarning(Application&) { director_->purgeCachedData(); }

void PlinvoAppDelegate::significantTimeChange(Application&) { director_->setNextDeltaTimeZero(true); }

void PlinvoAppDelegate::setInterfaceOrientation(int orientation) {
  // Asking again for the current orientation leaves the view's transform and frame unchanged.
  if (orientation == currentOrientation_) return;
  const CGRect window = view_->frame();
  float x = window.origin.x, y = window.origin.y, w = window.size.width, h = window.size.height;
  const platform::Rect bar = platform::statusBarFrame();
  currentOrientation_ = orientation;
  constexpr float pi = std::numbers::pi_v<float>;
  // Each case sets the rotation and takes the bar's size from the side it covers. In portrait, a
  // 20-point bar on a 320 x 480 frame moves y to 20 and shrinks h to 460. Landscape left also
  // shifts x by the bar's width.
  switch (orientation) {
    case kPortraitUpsideDown:
      viewRotation_ = pi;
      h -= bar.height;
      break;
    case kLandscapeRight:
      viewRotation_ = pi / 2;
      w -= bar.width;
      break;
    case kLandscapeLeft:
      viewRotation_ = -pi / 2;
      x += bar.width;
      w -= bar.width;
      break;
    default:
      viewRotation_ = 0;
      y += bar.height;
      h -= bar.height;
      break;
  }
  view_->setTransform(CGAffineTransformMakeRotation(viewRotation_));
  view_->setFrame(CGRectMake(x, y, w, h));
}

void PlinvoAppDelegate::setInterfaceOrientation(int orientation, CCScene* scene) {
  // The scene is replaced first, then the view is rotated and resized.
  director_->replaceScene(scene);
  setInterfaceOrientation(orientation);
}
