// Process entry of the desktop game: the heap setting, the command line, the
// device, then the application's run loop with the app's delegate.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "PlinvoAppDelegate.h"
#include "platform/Application.h"
#include "platform/AutoreleasePool.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Memory.h"
#include "platform/Random.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

// Sanitizer builds check for leaks when main returns, while every thread is
// idle, rather than at exit, when the GL driver's exit handlers are stopping
// its worker threads and the checker's tracer can fault on a half-gone thread.
extern "C" const char* __lsan_default_options() { return "leak_check_at_exit=0"; }
#endif

namespace {

// Signals from outside: SIGTERM and SIGINT end the run as closing the window
// does (the delegate hears willTerminate); SIGUSR1 is a memory warning. The
// handlers only set atomic flags.
void installSignalHandlers() {
  platform::Application::shared();  // constructed here, never inside a handler
  std::signal(SIGTERM, [](int) { platform::Application::shared().terminate(); });
  std::signal(SIGINT, [](int) { platform::Application::shared().terminate(); });
  std::signal(SIGUSR1, [](int) { platform::Application::shared().postMemoryWarning(); });
}

int runGame(const CommandLine& line) {
  // Screens, sounds and settings all come from the package: without it there
  // is no game to run (the bundle has said where it looked).
  if (platform::Bundle::mainBundle().resourcePath().empty()) {
    platform::logLine("Quorvin: cannot start without the app package");
    return 1;
  }
  platform::DeviceConfig device = platform::Device::configuration();
  if (line.tablet) device.tablet = true;
  platform::Device::configure(device);

  platform::RunOptions options;
  options.backend = line.headless ? platform::Backend::Headless : platform::Backend::Window;
  options.frames = line.frames;
  options.screenshotPath = line.screenshotPath;
  for (const auto& shot : line.screenshotsAt) options.timedScreenshots.push_back({shot.time, shot.path});
  const platform::ScreenSize screen = platform::Device::screenSize();
  options.screen.widthPoints = int(screen.width);
  options.screen.heightPoints = int(screen.height);
  // The game asks for the retina display on a phone only: a tablet draws at
  // one pixel a point.
  options.screen.scale = device.tablet ? 1 : int(platform::Device::screenScale());
  if (line.seed) {
    platform::seedArc4randomForTesting(*line.seed);
    platform::srandom(uint32_t(*line.seed));
  }
  if (!line.touchesPath.empty()) {
    auto touches = platform::readTouchFile(line.touchesPath);
    if (!touches) return 1;
    options.touches = std::move(*touches);
  }
  installSignalHandlers();
  PlinvoAppDelegate app;
  return platform::Application::shared().run(app, options);
}

int runMain(int argc, char** argv) {
  try {
    platform::AutoreleasePool pool;
    auto line = CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!line) return 2;
    if (line->help) {
      std::fputs(CommandLine::usage().c_str(), stdout);
      return 0;
    }
    return runGame(*line);
  } catch (const std::exception& e) {
    platform::logLine(std::string("Quorvin: terminating after an uncaught exception: ") + e.what());
    return 1;
  } catch (...) {
    platform::logLine("Quorvin: terminating after an uncaught exception");
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::keepHeap();
  int result = runMain(argc, argv);
#if defined(__SANITIZE_ADDRESS__)
  if (__lsan_do_recoverable_leak_check() != 0 && result == 0) result = 1;
#endif
  return result;
}
