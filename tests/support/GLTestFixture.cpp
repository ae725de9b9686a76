/*
 * SetUp creates the surface from surfaceConfig through createSurface, binds the main queue to the
 * test thread and sets the viewport to the full pixel size. stepFrames advances a private clock,
 * drains queued tasks, ticks the headless display links with that clock and calls the frame
 * function with the surface current. The pixel checks read single pixels back and compare each
 * channel within a tolerance. On a mismatch they save the whole frame as a PNG named after the
 * running test.
 */
#include "support/GLTestFixture.h"

#include <GLES2/gl2.h>

#include <cstdlib>
#include <filesystem>

#include "platform/AutoreleasePool.h"
#include "platform/ImageIO.h"
#include "platform/Log.h"
#include "platform/TaskQueue.h"
#include "platform/headless/HeadlessDisplay.h"
#include "platform/headless/HeadlessSurface.h"

namespace testsupport {

platform::SurfaceConfig GLTestFixture::surfaceConfig() const {
  // The phone's 320 x 480 points at twice the pixels (the defaults), in RGBA.
  platform::SurfaceConfig config;
  // Only the colour format is set: the size and scale are SurfaceConfig's own defaults.
  config.color = platform::ColorFormat::RGBA8;
  return config;
}

std::unique_ptr<platform::GLSurface> GLTestFixture::createSurface() const {
  return platform::headless::createSurface(surfaceConfig());
}

void GLTestFixture::SetUp() {
  surface_ = createSurface();
  ASSERT_NE(surface_, nullptr) << "no GL surface (headless: Mesa's surfaceless EGL)";
  platform::mainQueue().setOwnerThread(std::this_thread::get_id());
  // The viewport covers every pixel, for example 640 x 960 at the default scale of 2.
  glViewport(0, 0, surface_->pixelWidth(), surface_->pixelHeight());
}

void GLTestFixture::TearDown() { surface_.reset(); }

void GLTestFixture::stepFrames(int count, double dt) {
  for (int i = 0; i < count; ++i) {
    platform::AutoreleasePool pool;
    // The clock moves before the tick, so the first frame ticks at 1 s plus dt, about 1.0167 with
    // the default step.
    clock_ += dt;
    platform::mainQueue().drain();
    platform::headless::tick(clock_);
    if (frame_) {
      // Made current just before the frame function, so its GL calls reach this surface.
      surface_->makeCurrent();
      frame_(dt);
    }
  }
}

Rgba GLTestFixture::readPixel(int x, int y) {
  surface_->makeCurrent();
  platform::Image image = surface_->readPixels(x, y, 1, 1);
  // An empty read gives transparent black rather than reading a pixel that is not there.
  if (image.empty()) return {0, 0, 0, 0};
  const uint8_t* p = image.pixel(0, 0);
  return {p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult GLTestFixture::pixelMatches(int x, int y, Rgba expected, int tolerance) {
  // Coordinates outside the surface fail at once, without reading or saving the frame.
  if (x < 0 || y < 0 || x >= surface_->pixelWidth() || y >= surface_->pixelHeight()) {
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is outside the " << surface_->pixelWidth()
                                         << "x" << surface_->pixelHeight() << " surface";
  }
  const Rgba actual = readPixel(x, y);
  bool same = true;
  for (int c = 0; c < 4; ++c) same = same && std::abs(int(actual[c]) - int(expected[c])) <= tolerance;
  if (same) return ::testing::AssertionSuccess();
  const std::string path = saveFrame(platform::format("pixel-%d-%d", x, y));
  return ::testing::AssertionFailure() << platform::format(
             "pixel (%d, %d) is (%d, %d, %d, %d), expected (%d, %d, %d, %d) within %d; frame saved to %s", x, y,
             actual[0], actual[1], actual[2], actual[3], expected[0], expected[1], expected[2], expected[3], tolerance,
             path.c_str());
}

void GLTestFixture::expectPixel(int x, int y, Rgba expected, int tolerance, std::source_location where) {
  ::testing::AssertionResult result = pixelMatches(x, y, expected, tolerance);
  if (!result) ADD_FAILURE_AT(where.file_name(), int(where.line())) << result.message();
}

std::string GLTestFixture::saveFrame(const std::string& label) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Outside a running test the name is just "frame". Slashes and spaces, as in parameterised
  // names, become underscores: Suite/P.Case/0 with label pixel-3-4 gives
  // Suite_P.Case_0-pixel-3-4.png.
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "frame";
  name += "-" + label;
  for (char& c : name) {
    if (c == '/' || c == ' ') c = '_';
  }
  const std::filesystem::path folder = std::filesystem::path(QUORVIN_BINARY_DIR) / "test-output";
  std::error_code ignored;
  // If the folder cannot be made, the PNG write fails and the message says "(not saved)".
  std::filesystem::create_directories(folder, ignored);
  const std::string path = (folder / (name + ".png")).string();
  surface_->makeCurrent();
  if (!platform::writePng(path, surface_->readPixels(0, 0, surface_->pixelWidth(), surface_->pixelHeight()))) {
    return "(not saved)";
  }
  return path;
}

}  // namespace testsupport
