#pragma once
// The headless GL surface: an ES 2.0 context on the surfaceless EGL display,
// drawing into a framebuffer object of our own (colour renderbuffer plus an
// optional depth buffer). Nothing is shown; present() submits the frame and,
// as a window's swap does, waits until the frame before it has been drawn, so
// at most one frame is in flight. The pixels stay readable until the next frame.

#include <EGL/egl.h>

#include <memory>

#include "platform/GLSurface.h"

namespace platform::headless {

class HeadlessSurface : public GLSurface {
 public:
  // Null (with a log line) when EGL or the framebuffer cannot be set up. The
  // new surface's context is current on the calling thread.
  static std::unique_ptr<HeadlessSurface> create(const SurfaceConfig& config);
  ~HeadlessSurface() override;

  bool makeCurrent() override;
  uint32_t defaultFramebuffer() const override { return framebuffer_; }
  uint32_t colorRenderbuffer() const override { return colorbuffer_; }
  bool present() override;
  bool resize(int pixelWidth, int pixelHeight) override;
  std::unique_ptr<GLSharedContext> createSharedContext() override;

  EGLContext context() const { return context_; }
  // Frames presented so far.
  long presentedFrames() const { return presented_; }

 private:
  explicit HeadlessSurface(const SurfaceConfig& config) : GLSurface(config) {}
  bool init();
  bool allocateStorage();

  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  uint32_t framebuffer_ = 0;
  uint32_t colorbuffer_ = 0;
  uint32_t depthbuffer_ = 0;
  long presented_ = 0;
  // The fence after the last presented frame; present() waits on it.
  std::unique_ptr<GLFence> previousFrame_;
};

// The surface as the platform's abstract type.
std::unique_ptr<GLSurface> createSurface(const SurfaceConfig& config);

}  // namespace platform::headless
