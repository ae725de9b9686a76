// The headless GL surface: formats, read-back orientation, resizing, kept
// frames and a loader context on a second thread; and the test fixture's own
// pixel checks.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "GLLoaderCheck.h"
#include "platform/DisplayLink.h"
#include "platform/Log.h"
#include "platform/headless/Egl.h"
#include "platform/headless/HeadlessSurface.h"
#include "support/GLTestFixture.h"
#include "support/LogCapture.h"

using platform::ColorFormat;
using platform::DepthFormat;
using testsupport::Rgba;

namespace {

// Only the colour buffer is cleared. An enabled scissor test limits the clear to its box, which
// the read-back test relies on.
void clearTo(float r, float g, float b, float a = 1.0f) {
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT);
}

// The capture is live only while `body` runs, so only lines logged inside it are returned.
std::vector<std::string> captureLog(const std::function<void()>& body) {
  testsupport::LogCapture log;
  body();
  return log.lines();
}

}  // namespace

// Each case builds a fresh surface at the default size: 640 x 960 pixels and 320 points wide, so
// two pixels per point. The clear to (1, 0.5, 0) should read back as 255, 128, 0, because 0.5 x
// 255 = 127.5 rounds to 128. RGB565 keeps only 5 or 6 bits per channel, so its read-back may land
// a few steps away, within the tolerance of 4.
TEST(GLSurfaceTest, ClearedFrameReadsBackInEveryFormat) {
  struct Case {
    ColorFormat color;
    DepthFormat depth;
    uint32_t glColor;
    uint32_t glDepth;
    int tolerance;  // 16-bit colour rounds each channel
  };
  const Case cases[] = {
      {ColorFormat::RGBA8, DepthFormat::None, GL_RGBA8_OES, 0, 0},
      {ColorFormat::RGB565, DepthFormat::None, GL_RGB565, 0, 4},
      {ColorFormat::RGBA8, DepthFormat::Depth16, GL_RGBA8_OES, GL_DEPTH_COMPONENT16, 0},
      {ColorFormat::RGBA8, DepthFormat::Depth24, GL_RGBA8_OES, GL_DEPTH_COMPONENT24_OES, 0},
      {ColorFormat::RGB565, DepthFormat::Depth24Stencil8, GL_RGB565, GL_DEPTH24_STENCIL8_OES, 4},
  };
  for (const Case& c : cases) {
    // The hex GL enums name the failing case in the test output.
    SCOPED_TRACE(platform::format("colour 0x%X depth 0x%X", c.glColor, c.glDepth));
    platform::SurfaceConfig config;
    config.color = c.color;
    config.depth = c.depth;
    auto surface = platform::headless::HeadlessSurface::create(config);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->pixelWidth(), 640);
    EXPECT_EQ(surface->pixelHeight(), 960);
    EXPECT_EQ(surface->pointWidth(), 320.0f);
    EXPECT_EQ(surface->glColorFormat(), c.glColor);
    EXPECT_EQ(surface->glDepthFormat(), c.glDepth);
    // A non-zero name means the surface draws into a framebuffer object, not the GL name 0.
    EXPECT_NE(surface->defaultFramebuffer(), 0u);

    clearTo(1.0f, 0.5f, 0.0f);
    if (c.depth != DepthFormat::None) {
      // The depth buffer is attached and works: a cleared depth of 0 rejects
      // anything drawn with GL_LESS, so the clear colour stays.
      glClearDepthf(0.0f);
      glClear(GL_DEPTH_BUFFER_BIT);
      GLint bits = 0;
      // GL_DEPTH_BITS reports the depth precision of the bound framebuffer. 16 is the smallest of
      // the three depth formats tried.
      glGetIntegerv(GL_DEPTH_BITS, &bits);
      EXPECT_GE(bits, 16);
    }
    // Reading after present checks that the presented frame still holds the clear.
    ASSERT_TRUE(surface->present());
    platform::Image frame = surface->readPixels(0, 0, 640, 960);
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.rgba.size(), 640u * 960u * 4u);
    // Two opposite corners and the centre, so a partly cleared frame would show.
    for (auto [x, y] : {std::pair{0, 0}, {639, 959}, {320, 480}}) {
      const uint8_t* p = frame.pixel(x, y);
      EXPECT_NEAR(p[0], 255, c.tolerance);
      EXPECT_NEAR(p[1], 128, c.tolerance);
      EXPECT_NEAR(p[2], 0, c.tolerance);
      // Alpha is exact even for RGB565, which has no alpha bits and so reads back as opaque.
      EXPECT_EQ(p[3], 255);
    }
  }
}

class GLSurfaceFixtureTest : public testsupport::GLTestFixture {};

// The scissored clear paints only a 10 x 10 block at the GL origin, the lower left. readPixels
// takes GL coordinates but returns rows top-down, so row 19 of a 20-row read is GL row 0.
TEST_F(GLSurfaceFixtureTest, ReadPixelsTakesGLCoordinatesAndReturnsRowsTopDown) {
  clearTo(0, 0, 0);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 10, 10);  // the lower-left corner in GL
  clearTo(0, 0, 1);
  glDisable(GL_SCISSOR_TEST);
  expectPixel(0, 0, {0, 0, 255, 255});
  expectPixel(9, 9, {0, 0, 255, 255});
  expectPixel(10, 10, {0, 0, 0, 255});

  platform::Image corner = surface().readPixels(0, 0, 20, 20);
  ASSERT_EQ(corner.height, 20);
  EXPECT_EQ(corner.pixel(0, 19)[2], 255) << "the bottom row comes last";
  EXPECT_EQ(corner.pixel(0, 0)[2], 0) << "the top row comes first";

  // 630 + 20 = 650 runs past the 640-pixel width. The read must come back empty with exactly one
  // log line.
  std::vector<std::string> log = captureLog([&] { EXPECT_TRUE(surface().readPixels(630, 0, 20, 1).empty()); });
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("outside"), std::string::npos);
}

// The failure message ends with the path of the saved PNG. `at + 9` skips the nine characters of
// "saved to ".
TEST_F(GLSurfaceFixtureTest, FailedPixelCheckSavesTheFrame) {
  clearTo(0, 1, 0);
  expectPixel(5, 5, {0, 255, 0, 255});
  ::testing::AssertionResult result = pixelMatches(5, 5, {255, 0, 0, 255}, 10);
  ASSERT_FALSE(result);
  const std::string message = result.message();
  const size_t at = message.find("saved to ");
  ASSERT_NE(at, std::string::npos) << message;
  const std::string path = message.substr(at + 9);
  EXPECT_TRUE(std::filesystem::exists(path)) << path;
  auto saved = platform::readPng(path);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->width, 640);
  // The saved image is top-down, so GL row 5 is image row 960 - 1 - 5 = 954.
  EXPECT_EQ(saved->pixel(5, 954)[1], 255);
  std::filesystem::remove(path);
}

// The links' timestamps of 1.25, 1.5 and 1.75 show that the fixture's clock starts at 1.0 and adds
// dt before each frame. After invalidate, the fourth step still runs the frame function (4 frames)
// but no longer calls the link (3 stamps). The blue pixel shows that the link's clear reached the
// surface.
TEST_F(GLSurfaceFixtureTest, StepFramesRefreshesDisplayLinksOnItsClock) {
  std::vector<double> stamps;
  auto link = platform::DisplayLink::displayLinkWithCallback([&](platform::DisplayLink& l) {
    stamps.push_back(l.timestamp());
    clearTo(0, 0, 1);
  });
  link->addToRunLoop();
  int frames = 0;
  setFrameFunction([&](double dt) {
    EXPECT_DOUBLE_EQ(dt, 0.25);
    ++frames;
  });
  stepFrames(3, 0.25);
  link->invalidate();
  stepFrames(1, 0.25);
  EXPECT_EQ(frames, 4);
  EXPECT_EQ(stamps, (std::vector<double>{1.25, 1.5, 1.75}));
  expectPixel(100, 100, {0, 0, 255, 255});
}

TEST_F(GLSurfaceFixtureTest, ResizeRenewsTheStorage) {
  // At two pixels per point, 100 x 50 pixels gives a point height of 25.
  ASSERT_TRUE(surface().resize(100, 50));
  EXPECT_EQ(surface().pixelWidth(), 100);
  EXPECT_EQ(surface().pointHeight(), 25.0f);
  glViewport(0, 0, 100, 50);
  clearTo(1, 0, 1);
  expectPixel(99, 49, {255, 0, 255, 255});
  // A zero width is refused with one log line, and the previous size stays.
  std::vector<std::string> log = captureLog([&] { EXPECT_FALSE(surface().resize(0, 50)); });
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(surface().pixelWidth(), 100);
}

// lastFrame holds the image taken at the last present, so the later green clear must not appear in
// it.
TEST_F(GLSurfaceFixtureTest, KeptFrameIsTheLastPresentedOne) {
  surface().setKeepLastFrame(true);
  clearTo(1, 0, 0);
  ASSERT_TRUE(surface().present());
  clearTo(0, 1, 0);  // drawn, never presented
  platform::Image frame = surface().lastFrame();
  ASSERT_FALSE(frame.empty());
  EXPECT_EQ(frame.pixel(0, 0)[0], 255);
  EXPECT_EQ(frame.pixel(0, 0)[1], 0);
}

TEST_F(GLSurfaceFixtureTest, LoaderThreadTextureIsDrawnByTheMainContext) { expectLoaderTextureDrawn(surface()); }

// Making this surface current again before `other` is destroyed checks that tearing down another
// surface leaves this binding intact.
TEST_F(GLSurfaceFixtureTest, DestroyingAnotherSurfaceKeepsThisContextCurrent) {
  platform::SurfaceConfig small;
  small.widthPoints = 8;
  small.heightPoints = 8;
  auto other = platform::headless::createSurface(small);  // now current
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(surface().makeCurrent());
  other.reset();
  clearTo(1, 1, 0);
  expectPixel(0, 0, {255, 255, 0, 255});
}

namespace {

// Blends `layers` full-screen quads: a frame that takes llvmpipe a while.
void drawHeavyFrame(int layers) {
  const char* vertex = "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }";
  const char* fragment = "precision mediump float; void main() { gl_FragColor = vec4(0.5, 0.25, 0.0, 0.1); }";
  // The shader writes a constant colour with alpha 0.1. With blending on, each of the `layers`
  // passes redraws every pixel.
  GLuint program = linkedProgram(vertex, fragment, "p");
  glUseProgram(program);
  const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  // With buffer 0 bound, `quad` is read as a client-side pointer rather than a buffer offset.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  for (int i = 0; i < layers; ++i) glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  // The blend, attribute and program state are reset so that later clears and draws in the test
  // are unaffected.
  glDisable(GL_BLEND);
  glDisableVertexAttribArray(0);
  glUseProgram(0);
  glDeleteProgram(program);
}

}  // namespace

// A present leaves at most one frame in flight, as a window's swap does: once
// the frame after a heavy one is presented, the heavy one has been drawn.
// (Presenting with a flush only, the driver queued frame after frame and a
// headless game grew to hundreds of megabytes.)
TEST_F(GLSurfaceFixtureTest, PresentLeavesAtMostOneFrameInFlight) {
  const EGLDisplay display = platform::egl::surfacelessDisplay();
  clearTo(0, 0, 0);
  drawHeavyFrame(400);
  // The fence follows the heavy draw in the current context. Its status after the next present
  // shows whether those commands have finished. The status is only queried, never waited on.
  EGLSync heavyDrawn = eglCreateSync(display, EGL_SYNC_FENCE, nullptr);
  ASSERT_NE(heavyDrawn, EGL_NO_SYNC);
  ASSERT_TRUE(surface().present());
  clearTo(0, 0, 1);
  ASSERT_TRUE(surface().present());
  EGLAttrib status = 0;
  ASSERT_TRUE(eglGetSyncAttrib(display, heavyDrawn, EGL_SYNC_STATUS, &status));
  EXPECT_EQ(status, EGL_SIGNALED) << "the frame before the last one is still being drawn";
  eglDestroySync(display, heavyDrawn);
  // The last present shows the blue clear, not the heavy frame.
  expectPixel(0, 0, {0, 0, 255, 255});
}
