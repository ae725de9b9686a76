// Process entry of the desktop game: the heap setting, the command line, the
// device, then the application's run loop with the app's delegate.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "PlinvoAppDelegate.h"
#include "QuorvinRun.h"
#include "platform/AutoreleasePool.h"
#include "platform/LeakCheck.h"
#include "platform/Log.h"
#include "platform/Memory.h"
#include "platform/SanitizerOptions.h"

// Sanitizer builds check for leaks when main returns (platform/LeakCheck.h).
QUORVIN_SANITIZER_OPTIONS("leak_check_at_exit=0")

namespace {

// A log line the game cannot write (its output a pipe whose reader has gone,
// as a terminal's `tee` or pager goes with the terminal; a full disk) must
// never end the game: without this, the first line written after the reader
// left, the player's leave included, ended it by SIGPIPE before it kept the
// game under way. The write fails with EPIPE instead, and the log goes on
// without it. A handler that does nothing rather than SIG_IGN, because an
// ignored signal stays ignored in the programs the game starts (xdg-open)
// while a handled one is reset to its default there.
void surviveBrokenPipes() {
  struct sigaction action {};
  action.sa_handler = [](int) {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &action, nullptr);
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
    PlinvoAppDelegate app;
    // One game at a time on a home folder.
    return runQuorvin(*line, app, HomeFolders::Exclusive);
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
  surviveBrokenPipes();
  platform::keepHeap();
  int result = runMain(argc, argv);
  if (platform::leaksFoundOnceThreadsSettle() && result == 0) result = 1;
  return result;
}
