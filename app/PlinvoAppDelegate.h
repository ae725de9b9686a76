#pragma once
// The game's application delegate: builds the engine's GL view on the app's
// window, configures the director, runs the logo scene at the view's first
// layout, plays the click sound for every screen-kit button and passes the
// life-cycle events to the director and to the suspended-game service.
//
// The desktop has no navigation controller or status bar: the director is
// always the visible controller, the status bar is 0 x 0, and the rotation
// questions are answered by an orientation policy over the per-orientation
// answer (portrait and upside-down portrait only).

#include <string>

#include "CCDirector.h"
#include "CCScene.h"
#include "Platforms/CCGLView.h"
#include "platform/Application.h"
#include "platform/UIAlertView.h"

class CCDirectorIOS;

class PlinvoAppDelegate : public platform::ApplicationDelegate,
                          public CCDirectorDelegate,
                          public platform::UIAlertViewDelegate {
 public:
  // The platform's interface orientations.
  enum : int { kPortrait = 1, kPortraitUpsideDown = 2, kLandscapeRight = 3, kLandscapeLeft = 4 };
  static constexpr double kLaunchPause = 1.0;
  static constexpr const char* kDeviceIdKey = "DEVICE_ID";
  static constexpr const char* kDeviceModelKey = "KEY_DEVICE_MODAL";
  static constexpr const char* kClickNotification = "OnClickEventNotification";
  static constexpr const char* kSetupErrorTitle = "Setup Error";
  static constexpr const char* kSetupErrorMessage =
      "Invalid or missing URL scheme. You cannot run the app until you set up a valid URL scheme in your .plist.";

  PlinvoAppDelegate() = default;
  ~PlinvoAppDelegate() override;
  PlinvoAppDelegate(const PlinvoAppDelegate&) = delete;
  PlinvoAppDelegate& operator=(const PlinvoAppDelegate&) = delete;

  // The delegate of the running application, or null (reached by screens
  // that turn the view, as the phone's shared application's delegate is).
  static PlinvoAppDelegate* shared();

  bool didFinishLaunching(platform::Application& app) override;
  // The launch on a surface already made (the window, or a test's).
  bool launchOnSurface(platform::GLSurface* surface);
  void willResignActive(platform::Application&) override;
  void didBecomeActive(platform::Application&) override;
  void didEnterBackground(platform::Application&) override;
  void willEnterForeground(platform::Application&) override;
  void willTerminate(platform::Application&) override;
  void didReceiveMemoryWarning(platform::Application&) override;
  void significantTimeChange(platform::Application&) override;

  void directorDidReshapeProjection(CCDirector* director) override;
  // Portrait and upside-down portrait only.
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  // The orientation policy: the mask (bit 1 << n per accepted n) and whether
  // any orientation is accepted, from the per-orientation answer.
  int supportedInterfaceOrientations();
  bool shouldAutorotate();

  // Whether "%@://authorize" of the bundle identifier is a valid, openable
  // address of the app's first URL scheme; otherwise shows "Setup Error".
  void registrationGameURL();
  // The click sound.
  void playSound();

  // Turns the GL view to an interface orientation.
  void setInterfaceOrientation(int orientation);
  void setInterfaceOrientation(int orientation, CCScene* scene);
  static int currentInterfaceOrientation() { return currentOrientation_; }
  // The view's rotation in radians after the last turn.
  float viewRotation() const { return viewRotation_; }

  CCDirectorIOS* director() const { return director_; }
  CCGLView* view() const { return view_.get(); }
  // The desktop shows nothing over the director.
  bool isDirectorVisible() const { return true; }
  // Seconds the launch holds the main thread (tests shorten it).
  void setLaunchPause(double seconds) { launchPause_ = seconds; }

 private:
  // Ends the sound engine and its music, so that nothing of OpenAL outlives the run.
  static void endSound();
  // Whether the app's first URL scheme begins the authorize address.
  static bool firstSchemeBegins(const std::string& address);

  platform::Ptr<CCGLView> view_;
  CCDirectorIOS* director_ = nullptr;  // the engine's singleton
  bool clickObserverAdded_ = false;
  double launchPause_ = kLaunchPause;
  float viewRotation_ = 0;
  static int currentOrientation_;
};
