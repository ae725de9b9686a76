// The window run loop: SDL events, the main task queue and display refreshes
// paced by our own frame limiter at 60 per second.
#include <SDL.h>

#include <chrono>
#include <functional>

#include "platform/Application.h"
#include "platform/AutoreleasePool.h"
#include "platform/DisplayLink.h"
#include "platform/Log.h"
#include "platform/sdl/FrameLimiter.h"
#include "platform/sdl/SdlEvents.h"
#include "platform/sdl/SdlWindowSurface.h"

namespace platform::sdl {
namespace {

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class SdlBackend : public RunLoopBackend {
 public:
  std::unique_ptr<GLSurface> createWindow(const SurfaceConfig& config) override {
    return SdlWindowSurface::create(config);
  }

  void run(Application& app) override {
    auto* window = dynamic_cast<SdlWindowSurface*>(app.window());
    if (!window) return;
    EventTranslator translator(
        *window, app.touchTracker(),
        {[&app] { app.enterBackground(); }, [&app] { app.enterForeground(); }, [&app] { app.leave(); }});
    const std::function<double()> clock = app.options().clock ? app.options().clock : steadySeconds;
    FrameLimiter limiter(1.0 / DisplayLink::kRefreshRate);
    const double start = clock();
    app.setStartTime(start);
    limiter.start(start);
    for (;;) {
      {
        AutoreleasePool pool;
        SDL_Event event;
        while (SDL_PollEvent(&event)) translator.handle(event, clock() - start);
      }
      const double now = clock();
      if (!app.iterate(now, limiter.due(now))) break;
      // Sleep until the next refresh, waking early for input. Below a
      // millisecond, yield rather than oversleep.
      const double wait = limiter.wait(clock());
      if (wait >= 0.001) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, int(wait * 1000))) {
          AutoreleasePool pool;
          translator.handle(event, clock() - start);
        }
      } else if (wait > 0) {
        SDL_Delay(0);
      }
    }
  }
};

}  // namespace

std::unique_ptr<RunLoopBackend> makeBackend() { return std::make_unique<SdlBackend>(); }

}  // namespace platform::sdl
