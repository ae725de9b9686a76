#pragma once
// The window back-end's surface: an SDL2 window with a GL ES 2.0 context. By
// default SDL goes through GLX where there is an X server (presenting through
// EGL into an X window is far slower under Xvfb); EGL is forced only when the
// GLX path cannot give a context. The window's framebuffer is 0.

#include <SDL.h>

#include <memory>

#include "platform/GLSurface.h"
#include "platform/Touch.h"

namespace platform::sdl {

class SdlWindowSurface : public GLSurface {
 public:
  // Null (with a log line) when there is no display or no ES 2.0 context. The
  // new context is current on the calling thread.
  static std::unique_ptr<SdlWindowSurface> create(const SurfaceConfig& config);
  ~SdlWindowSurface() override;

  bool makeCurrent() override;
  uint32_t defaultFramebuffer() const override { return 0; }
  uint32_t colorRenderbuffer() const override { return 0; }
  bool present() override;
  bool resize(int pixelWidth, int pixelHeight) override;
  std::unique_ptr<GLSharedContext> createSharedContext() override;

  // Whether one of SDL's GL contexts is current on the calling thread (asked
  // only while SDL's video runs, so that a thread without SDL stays clean).
  static bool contextIsCurrent();
  // A GL entry point through SDL's GL library (GLX or EGL); null when none.
  static GLFunction procAddress(const char* name);

  SDL_Window* window() const { return window_; }
  // True when the context came through EGL rather than GLX.
  bool usesEgl() const { return usesEgl_; }
  // Window coordinates (pixels from the top left) to points.
  Point toPoints(float windowX, float windowY) const;

 private:
  explicit SdlWindowSurface(const SurfaceConfig& config) : GLSurface(config) {}
  bool init();
  // Starts SDL's video on X11, else Wayland; false, having said why, when
  // neither reaches a display.
  bool startVideoOnADisplay();
  bool createWindowAndContext();

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool videoInitialised_ = false;
  bool usesEgl_ = false;
};

}  // namespace platform::sdl
