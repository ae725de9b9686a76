#include "QuorvinRun.h"

#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/HomeFolderLock.h"
#include "platform/Log.h"
#include "platform/Random.h"

namespace {

// Signals from outside: SIGTERM, SIGINT and SIGHUP (the terminal the game
// was started from closes) are the player leaving the app, as closing the
// window is (the app goes to the background, then terminates); SIGUSR1 is a
// memory warning. The handlers only set atomic flags, which the application
// keeps for its run also when they are set before the run starts. Each leave
// is logged with the signal that caused it (write(2) only: it is safe in a
// handler, where the log's lock is not).
template <size_t N>
void say(const char (&line)[N]) {
  ssize_t ignored = ::write(STDERR_FILENO, line, N - 1);
  (void)ignored;
}

void playerLeaves(int signal) {
  switch (signal) {
    case SIGTERM:
      say("Quorvin: SIGTERM, the player leaves\n");
      break;
    case SIGINT:
      say("Quorvin: SIGINT, the player leaves\n");
      break;
    default:
      say("Quorvin: SIGHUP (the game's terminal closed), the player leaves\n");
      break;
  }
  platform::Application::shared().leave();
}

void installSignalHandlers() {
  platform::Application::shared();  // constructed here, never inside a handler
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, playerLeaves);
  std::signal(SIGUSR1, [](int) { platform::Application::shared().postMemoryWarning(); });
}

}  // namespace

int runQuorvin(const CommandLine& line, platform::ApplicationDelegate& delegate, HomeFolders home) {
  // Screens, sounds and settings all come from the package: without it there
  // is no game to run (the bundle has said where it looked).
  if (platform::Bundle::mainBundle().resourcePath().empty()) {
    platform::logLine("Quorvin: cannot start without the app package");
    return 1;
  }
  // Before anything reads or writes the folders (the package names them).
  if (home == HomeFolders::Exclusive && !platform::HomeFolderLock::acquire()) return 1;
  platform::DeviceConfig device = platform::Device::configuration();
  if (line.tablet) device.tablet = true;
  platform::Device::configure(device);

  platform::RunOptions options;
  options.backend = line.headless ? platform::Backend::Headless : platform::Backend::Window;
  options.frames = line.frames;
  options.drawEvery = line.drawEvery;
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
  return platform::Application::shared().run(delegate, options);
}
