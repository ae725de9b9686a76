#include "platform/Application.h"

#include <algorithm>

#include "platform/Assert.h"
#include "platform/AutoreleasePool.h"
#include "platform/DisplayLink.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/TaskQueue.h"

namespace platform {
namespace {
// Each life-cycle event also reaches any observer through the default
// notification centre, after the delegate, as the phone's system does.
void announce(const char* name) { NotificationCenter::defaultCenter().postNotification(name); }
}  // namespace

Application& Application::shared() {
  static Application app;
  return app;
}

int Application::run(ApplicationDelegate& delegate, const RunOptions& options) {
  PLATFORM_ASSERT(state_ == ApplicationState::NotRunning, "the application is already running");
  if (options.backend == Backend::Headless && options.frames <= 0) {
    logLine("Application: a headless run needs a number of frames");
    return 1;
  }
  delegate_ = &delegate;
  options_ = options;
  // The posted flags are not cleared here but when the run ends: what a
  // signal posted while the game was starting up (the handlers are in place
  // before run) belongs to this run.
  nextTouch_ = 0;
  nextScreenshot_ = 0;
  screenshotFailed_ = false;
  std::stable_sort(options_.timedScreenshots.begin(), options_.timedScreenshots.end(),
                   [](const auto& a, const auto& b) { return a.time < b.time; });
  refreshes_ = 0;
  tracker_ = TouchTracker();
  mainQueue().setOwnerThread(std::this_thread::get_id());
  backend_ = options.backend == Backend::Headless ? headless::makeBackend() : sdl::makeBackend();

  // Whatever happens, the window and the back-end go before run returns.
  struct Cleanup {
    Application& app;
    ~Cleanup() {
      // Links left scheduled (the run ended by an exception, or a delegate
      // that did not stop its frame loop) would call into a finished run.
      DisplayLink::invalidateAll();
      app.tracker_.setReceiver(nullptr);
      app.window_.reset();
      app.backend_.reset();
      app.delegate_ = nullptr;
      app.state_ = ApplicationState::NotRunning;
      app.quitRequested_ = false;
      app.leaving_ = false;
      app.pendingMemoryWarning_ = false;
      app.pendingTimeChange_ = false;
    }
  } cleanup{*this};

  state_ = ApplicationState::Inactive;
  // Temporary files of atomic writes that the previous run did not finish
  // (saved games, the device identifier, property lists); nothing of this run
  // writes before the delegate launches.
  removeInterruptedWrites(Paths::homeDirectory());
  {
    AutoreleasePool pool;
    if (!delegate.didFinishLaunching(*this)) {
      logLine("Application: launch failed");
      return 1;
    }
    if (!window_) {
      logLine("Application: launch opened no window");
      return 1;
    }
    announce("UIApplicationDidFinishLaunchingNotification");
    state_ = ApplicationState::Active;
    delegate.didBecomeActive(*this);
    announce("UIApplicationDidBecomeActiveNotification");
  }

  backend_->run(*this);
  if (leaving_) {
    // The phone sends an app the player leaves to the background, where it
    // saves what it must, long before it ends it.
    AutoreleasePool pool;
    enterBackground();
  }

  for (size_t i = nextScreenshot_; i < options_.timedScreenshots.size(); ++i) {
    const auto& shot = options_.timedScreenshots[i];
    logLine(format("Application: the run ended before the screenshot %s at %.3f s", shot.path.c_str(), shot.time));
    screenshotFailed_ = true;
  }
  int status = screenshotFailed_ ? 1 : 0;
  if (!options_.screenshotPath.empty() && !writeScreenshot(options_.screenshotPath)) status = 1;
  {
    AutoreleasePool pool;
    delegate.willTerminate(*this);
    announce("UIApplicationWillTerminateNotification");
    mainQueue().finish();  // what termination handed back, and all that waits
  }
  return status;
}

GLSurface* Application::openWindow(ColorFormat color, DepthFormat depth) {
  PLATFORM_ASSERT(backend_ != nullptr, "openWindow is only possible while the application runs");
  if (window_) {
    logLine("Application: the window is already open");
    return window_.get();
  }
  SurfaceConfig config = options_.screen;
  config.color = color;
  config.depth = depth;
  window_ = backend_->createWindow(config);
  if (!window_) {
    logLine("Application: cannot open the window");
    return nullptr;
  }
  const bool screenshots = !options_.screenshotPath.empty() || !options_.timedScreenshots.empty();
  if (screenshots && options_.backend == Backend::Window) window_->setKeepLastFrame(true);
  return window_.get();
}

void Application::deliverPostedEvents() {
  if (pendingMemoryWarning_.exchange(false)) {
    logLine("Application: received memory warning");
    if (delegate_) delegate_->didReceiveMemoryWarning(*this);
    announce("UIApplicationDidReceiveMemoryWarningNotification");
  }
  if (pendingTimeChange_.exchange(false)) {
    if (delegate_) delegate_->significantTimeChange(*this);
    announce("UIApplicationSignificantTimeChangeNotification");
  }
}

void Application::enterBackground() {
  if (state_ == ApplicationState::Active) {
    state_ = ApplicationState::Inactive;
    // Fingers on the screen do not survive the app losing it.
    tracker_.cancelAll(elapsed());
    if (delegate_) delegate_->willResignActive(*this);
    announce("UIApplicationWillResignActiveNotification");
  }
  if (state_ == ApplicationState::Inactive) {
    state_ = ApplicationState::Background;
    if (delegate_) delegate_->didEnterBackground(*this);
    announce("UIApplicationDidEnterBackgroundNotification");
  }
}

void Application::enterForeground() {
  if (state_ != ApplicationState::Background) return;
  state_ = ApplicationState::Inactive;
  if (delegate_) delegate_->willEnterForeground(*this);
  announce("UIApplicationWillEnterForegroundNotification");
  state_ = ApplicationState::Active;
  if (delegate_) delegate_->didBecomeActive(*this);
  announce("UIApplicationDidBecomeActiveNotification");
}

namespace {
// A small tolerance so that an event at 0.5 s lands in the refresh at 30/60 s
// although the clock is a sum of steps.
constexpr double kEpsilon = 1e-6;
}  // namespace

void Application::deliverReplayedTouches() {
  const auto& touches = options_.touches;
  while (nextTouch_ < touches.size() && touches[nextTouch_].time <= elapsed() + kEpsilon) {
    const TimedTouch& t = touches[nextTouch_++];
    if (state_ == ApplicationState::Background) continue;  // nothing receives touches there
    tracker_.report(t.phase, t.finger, t.location, elapsed());
  }
}

bool Application::addReplayedTouch(const TimedTouch& touch) {
  if (!options_.touches.empty() && touch.time < options_.touches.back().time) {
    logLine(format("Application: a replayed touch at %.3f s comes before the last one", touch.time));
    return false;
  }
  options_.touches.push_back(touch);
  return true;
}

bool Application::iterate(double timestamp, bool refresh) {
  AutoreleasePool pool;
  now_ = timestamp;
  deliverReplayedTouches();
  // Checked first: an empty drain still costs an allocation every frame.
  if (mainQueue().pending() > 0) mainQueue().drain();
  deliverPostedEvents();
  if (refresh && !quitRequested_) {
    if (state_ != ApplicationState::Background) DisplayLink::refreshAll(timestamp, drawsThisRefresh());
    ++refreshes_;
    if (nextScreenshot_ < options_.timedScreenshots.size()) writeDueScreenshots();
    if (options_.frames > 0 && refreshes_ >= options_.frames) quitRequested_ = true;
  }
  return !quitRequested_;
}

bool Application::drawsThisRefresh() const {
  if (options_.backend != Backend::Headless || options_.drawEvery <= 1 || refreshes_ % options_.drawEvery == 0) {
    return true;
  }
  const auto& shots = options_.timedScreenshots;
  if (nextScreenshot_ < shots.size() && shots[nextScreenshot_].time <= elapsed() + kEpsilon) return true;
  // The last refresh, whose frame the end-of-run screenshot writes.
  return options_.frames > 0 && refreshes_ + 1 >= options_.frames;
}

void Application::writeDueScreenshots() {
  const auto& shots = options_.timedScreenshots;
  while (nextScreenshot_ < shots.size() && shots[nextScreenshot_].time <= elapsed() + kEpsilon) {
    if (!writeScreenshot(shots[nextScreenshot_++].path)) screenshotFailed_ = true;
  }
}

bool Application::writeScreenshot(const std::string& path) {
  if (!window_) return false;
  window_->makeCurrent();
  Image frame = window_->lastFrame();
  if (frame.empty() || !writePng(path, frame)) {
    logLine(format("Application: cannot write the screenshot %s", path.c_str()));
    return false;
  }
  logLine(format("Application: wrote %dx%d screenshot %s", frame.width, frame.height, path.c_str()));
  return true;
}

}  // namespace platform
