#include "platform/sdl/X11DisplayLoss.h"

#include <unistd.h>

#include <exception>
#include <thread>

#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

// Last: Xlib's macros (None, Status, Bool) would rewrite the names above.
#include <X11/Xlib.h>

namespace platform::sdl {
namespace {

// The thread that opened the display: the game's main thread, where the game
// state lives.
std::thread::id displayThread;

// Xlib ends the process itself when this returns, so it never does.
int displayLost(Display* display) {
  logLine(
      format("SDL: the connection to the display %s is lost (its X server ended or dropped the game); the game "
             "ends",
             display ? DisplayString(display) : "(unknown)"));
  // The game under way is kept as when the player leaves: the app goes to
  // the background, which draws nothing and calls nothing of the display.
  // Xlib calls this from inside one of its calls, which the game makes only
  // between its updates, so the game state is whole here. Elsewhere than on
  // the main thread the game state is not this thread's to touch.
  if (std::this_thread::get_id() == displayThread) {
    try {
      Application::shared().enterBackground();
    } catch (const std::exception& e) {
      logLine(format("SDL: the game could not be kept: %s", e.what()));
    } catch (...) {
      logLine("SDL: the game could not be kept");
    }
  } else {
    logLine("SDL: the display was lost on a thread of its own; the game under way is not kept");
  }
  UserDefaults::standardUserDefaults().synchronize();
  ::_exit(1);
}

}  // namespace

void endTheGameWhenTheDisplayIsLost() {
  displayThread = std::this_thread::get_id();
  XSetIOErrorHandler(displayLost);
}

}  // namespace platform::sdl
