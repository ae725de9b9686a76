#include "platform/sdl/X11DisplayLoss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include "platform/Log.h"
#include "platform/UserDefaults.h"

namespace platform::sdl {
namespace {

// Xlib ends the process itself when this returns, so it never does.
int displayLost(Display* display) {
  logLine(
      format("SDL: the connection to the display %s is lost (its X server ended or dropped the game); the game "
             "ends",
             display ? DisplayString(display) : "(unknown)"));
  UserDefaults::standardUserDefaults().synchronize();
  ::_exit(1);
}

}  // namespace

void endTheGameWhenTheDisplayIsLost() { XSetIOErrorHandler(displayLost); }

}  // namespace platform::sdl
