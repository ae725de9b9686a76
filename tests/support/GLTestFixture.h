#pragma once
// A GoogleTest fixture with a headless GL surface of the phone's screen (320 x
// 480 points at scale 2, so 640 x 960 pixels), its context current, a clock
// that frames advance by a chosen step, and pixel checks that save the frame
// as a PNG under the build folder when they fail.
//
// Pixel coordinates are GL framebuffer pixels: origin at the lower left.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <source_location>
#include <string>

#include "platform/GLSurface.h"

namespace testsupport {

using Rgba = std::array<uint8_t, 4>;

class GLTestFixture : public ::testing::Test {
 protected:
  // Called with each frame's time step after the display links ran.
  using FrameFunction = std::function<void(double dt)>;

  void SetUp() override;
  void TearDown() override;

  // The surface to create; override for another size or format. RGBA8
  // without depth by default, so that colours read back exactly.
  virtual platform::SurfaceConfig surfaceConfig() const;
  // Makes the surface of surfaceConfig(): headless by default; override for
  // another back-end (a window).
  virtual std::unique_ptr<platform::GLSurface> createSurface() const;

  platform::GLSurface& surface() { return *surface_; }
  void setFrameFunction(FrameFunction frame) { frame_ = std::move(frame); }

  // Runs `count` frames, each `dt` seconds after the previous one: inside an
  // autorelease pool, drain the main task queue, refresh the display links
  // (a running director draws there), then call the frame function.
  void stepFrames(int count = 1, double dt = 1.0 / 60.0);
  // The display clock of the last frame (starts at 1 s, never 0).
  double clock() const { return clock_; }

  Rgba readPixel(int x, int y);
  // Success when every channel is within `tolerance`; otherwise the message
  // names both colours and the PNG the frame was saved to.
  ::testing::AssertionResult pixelMatches(int x, int y, Rgba expected, int tolerance = 0);
  void expectPixel(int x, int y, Rgba expected, int tolerance = 0,
                   std::source_location where = std::source_location::current());
  // Writes the whole frame as a PNG in the build folder; returns its path.
  std::string saveFrame(const std::string& label);

 private:
  std::unique_ptr<platform::GLSurface> surface_;
  FrameFunction frame_;
  double clock_ = 1.0;
};

}  // namespace testsupport
