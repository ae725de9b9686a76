// The headless run loop: a fixed number of display refreshes on a simulated
// clock that advances by the chosen time step, as fast as the machine goes.
#include "platform/Application.h"
#include "platform/headless/HeadlessSurface.h"

namespace platform::headless {
namespace {

// The display clock starts at one second, not zero: a timestamp of 0 means
// "no frame yet" to the frame loop.
constexpr double kClockStart = 1.0;

class HeadlessBackend : public RunLoopBackend {
 public:
  std::unique_ptr<GLSurface> createWindow(const SurfaceConfig& config) override { return createSurface(config); }

  void run(Application& app) override {
    app.setStartTime(kClockStart);
    const double step = app.options().timeStep > 0 ? app.options().timeStep : 1.0 / 60.0;
    // Multiplying instead of summing keeps the clock exact over long runs.
    for (long frame = 0; app.iterate(kClockStart + double(frame) * step, true); ++frame) {
    }
  }
};

}  // namespace

std::unique_ptr<RunLoopBackend> makeBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace platform::headless
