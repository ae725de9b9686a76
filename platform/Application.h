#pragma once
// The application: life-cycle callbacks to a delegate and the main run loop
// of the chosen back-end. Each loop iteration, inside an autorelease pool of
// its own: deliver input (window events, replayed touches), drain the main
// task queue, then refresh the display links when a refresh is due.
//
// Window back-end: a window minimised goes to the background (resign active,
// then enter background), restored comes back (enter foreground, then become
// active); closing the window is the player leaving the app (leave). Headless
// back-end: a chosen number of refreshes with a chosen time step, no waiting,
// drawing every frame or every chosen one.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/GLSurface.h"
#include "platform/Touch.h"

namespace platform {

class Application;

// Implemented by the app. Every method runs on the main thread.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  // Launch: open the window (Application::openWindow), build the first screen.
  // Answering false ends the run with a failure.
  virtual bool didFinishLaunching(Application& app) = 0;
  virtual void willResignActive(Application&) {}
  virtual void didEnterBackground(Application&) {}
  virtual void willEnterForeground(Application&) {}
  virtual void didBecomeActive(Application&) {}
  virtual void willTerminate(Application&) {}
  virtual void didReceiveMemoryWarning(Application&) {}
  virtual void significantTimeChange(Application&) {}
};

enum class Backend { Headless, Window };
enum class ApplicationState { NotRunning, Inactive, Active, Background };

struct RunOptions {
  Backend backend = Backend::Window;
  // Screen size in points and scale; colour and depth come from openWindow.
  SurfaceConfig screen;
  // Display refreshes to run before terminating; 0 runs until the window is
  // closed (a headless run needs a number).
  long frames = 0;
  // Seconds between two headless refreshes.
  double timeStep = 1.0 / 60.0;
  // Headless: the frame of every drawEvery-th refresh is drawn, and that of
  // any refresh a screenshot is written after; at the others the game moves
  // on without drawing (DisplayLink::drawsFrame). 1 draws every frame; the
  // window draws every frame whatever this says.
  int drawEvery = 1;
  // Replayed as if a finger touched the screen, on the application clock.
  std::vector<TimedTouch> touches;
  // When set, the last frame is written there as PNG at the end of the run.
  std::string screenshotPath;
  // Frames written as PNG during the run: each the first frame presented at or
  // after its time (seconds from the start on the application clock).
  struct TimedScreenshot {
    double time = 0;
    std::string path;
  };
  std::vector<TimedScreenshot> timedScreenshots;
  // The window back-end's clock in seconds, read for every pacing decision
  // (tests inject one); the steady clock when empty.
  std::function<double()> clock;
};

// Internal to the platform: what each back-end provides.
class RunLoopBackend {
 public:
  virtual ~RunLoopBackend() = default;
  virtual std::unique_ptr<GLSurface> createWindow(const SurfaceConfig& config) = 0;
  // Runs iterations (Application::iterate) until the application terminates.
  virtual void run(Application& app) = 0;
};

class Application {
 public:
  static Application& shared();

  // Launches, runs the loop, terminates. 0 on success; 1 when launch failed,
  // no window could be opened or the screenshot could not be written. An
  // exception thrown by the delegate or anything it runs leaves here after
  // the window is closed.
  int run(ApplicationDelegate& delegate, const RunOptions& options);

  // During launch: creates the screen (a window, or an offscreen surface
  // headless) of the configured size with these formats, its context current
  // on the main thread. Null (logged) on failure. It lives until run returns.
  GLSurface* openWindow(ColorFormat color, DepthFormat depth);
  GLSurface* window() const { return window_.get(); }

  // Receives the touches (the engine's GL view); not owned, null drops them.
  void setTouchReceiver(TouchReceiver* receiver) { tracker_.setReceiver(receiver); }
  TouchTracker& touchTracker() { return tracker_; }
  // Adds a touch to the end of the replay while the game runs, for a
  // recorder that decides its taps as it watches: delivered exactly as a
  // touch of the touch file with that time. A time before the last touch's
  // is refused with a log line.
  bool addReplayedTouch(const TimedTouch& touch);

  ApplicationState state() const { return state_; }
  const RunOptions& options() const { return options_; }
  // Seconds since the run started on the application clock (headless: the
  // simulated clock).
  double elapsed() const { return now_ - start_; }
  // The display clock of the current refresh (what display links report).
  double now() const { return now_; }
  long refreshes() const { return refreshes_; }

  // What is posted from any thread or a signal handler (terminate, leave, the
  // memory warning, the time change) before run starts is kept for that run:
  // a signal that arrives while the game starts up is not lost. What a run
  // leaves unhandled ends with it.

  // From any thread or a signal handler: the loop ends after the current
  // iteration.
  void terminate() { quitRequested_ = true; }
  // From any thread or a signal handler: the player leaves the app (the
  // window closed, SIGTERM). The loop ends after the current iteration and
  // the app goes to the background before it terminates, so that what the
  // app keeps for a trip to the background (the suspended game) is kept.
  void leave() {
    leaving_ = true;
    quitRequested_ = true;
  }
  bool quitRequested() const { return quitRequested_; }
  // From any thread or a signal handler: the delegate hears of it on the main
  // thread, in the current or the next iteration.
  void postMemoryWarning() { pendingMemoryWarning_ = true; }
  void postSignificantTimeChange() { pendingTimeChange_ = true; }
  // Main thread: the window was minimised / restored (or a test says so).
  void enterBackground();
  void enterForeground();

  // For the back-ends: one iteration of the run loop at `timestamp` (seconds
  // on the back-end's clock). `refresh` says whether a display refresh is due.
  // Returns false once the loop must end.
  bool iterate(double timestamp, bool refresh);
  // For the back-ends: the loop's first timestamp.
  void setStartTime(double timestamp) { start_ = now_ = timestamp; }

 private:
  Application() = default;
  void deliverReplayedTouches();
  // Whether the refresh about to run draws its frame (RunOptions::drawEvery).
  bool drawsThisRefresh() const;
  void deliverPostedEvents();
  bool writeScreenshot(const std::string& path);
  void writeDueScreenshots();

  ApplicationDelegate* delegate_ = nullptr;  // not owned; set during run
  RunOptions options_;
  std::unique_ptr<RunLoopBackend> backend_;
  std::unique_ptr<GLSurface> window_;
  TouchTracker tracker_;
  ApplicationState state_ = ApplicationState::NotRunning;
  std::atomic<bool> quitRequested_{false};
  std::atomic<bool> leaving_{false};
  std::atomic<bool> pendingMemoryWarning_{false};
  std::atomic<bool> pendingTimeChange_{false};
  size_t nextTouch_ = 0;
  size_t nextScreenshot_ = 0;
  bool screenshotFailed_ = false;
  double start_ = 0;
  double now_ = 0;
  long refreshes_ = 0;
};

namespace headless {
std::unique_ptr<RunLoopBackend> makeBackend();
}
namespace sdl {
std::unique_ptr<RunLoopBackend> makeBackend();
}

}  // namespace platform
