#include "platform/sdl/SdlWindowSurface.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <cstdlib>
#include <string>

#include "platform/Log.h"
#include "platform/headless/Egl.h"
#include "platform/sdl/X11DisplayLoss.h"

namespace platform::sdl {
namespace {

// A loader context in the window's share group.
class SharedContext : public GLSharedContext {
 public:
  SharedContext(SDL_Window* window, SDL_GLContext context, EGLDisplay eglDisplay)
      : window_(window), context_(context), eglDisplay_(eglDisplay) {}
  ~SharedContext() override { SDL_GL_DeleteContext(context_); }

  bool makeCurrent() override {
    // Under EGL a window surface may be current on one thread only, so the
    // loader goes without a surface (SDL's context is the EGLContext itself).
    // GLX binds the window drawable, which any number of threads may do.
    const bool ok = usesEgl() ? eglMakeCurrent(eglDisplay_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGLContext(context_))
                              : SDL_GL_MakeCurrent(window_, context_) == 0;
    if (!ok) logLine(format("SDL: cannot make the shared context current: %s", SDL_GetError()));
    return ok;
  }

  std::unique_ptr<GLFence> insertFence() override {
    if (usesEgl()) {
      if (auto fence = egl::insertFence(eglDisplay_)) return fence;
    }
    // GLX with ES 2.0 has no fence objects: finish here instead, so the other
    // context finds the work complete.
    glFinish();
    return std::make_unique<FinishedFence>();
  }

  void doneCurrent() override {
    if (usesEgl()) {
      eglMakeCurrent(eglDisplay_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglReleaseThread();
    } else {
      SDL_GL_MakeCurrent(nullptr, nullptr);
      // SDL keeps the current window and context per thread; a thread it did
      // not create must free that itself.
      SDL_TLSCleanup();
    }
  }

 private:
  class FinishedFence : public GLFence {
   public:
    bool wait() override { return true; }
  };
  bool usesEgl() const { return eglDisplay_ != EGL_NO_DISPLAY; }

  SDL_Window* window_;
  SDL_GLContext context_;
  EGLDisplay eglDisplay_;  // EGL_NO_DISPLAY under GLX
};

void setColorAttributes(const SurfaceConfig& config) {
  const bool is565 = config.color == ColorFormat::RGB565;
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, is565 ? 5 : 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, is565 ? 6 : 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, is565 ? 5 : 8);
  // A window shows no alpha; asking for it can leave no visual on a 24-bit X
  // screen.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  int depth = 0, stencil = 0;
  switch (config.depth) {
    case DepthFormat::None:
      break;
    case DepthFormat::Depth16:
      depth = 16;
      break;
    case DepthFormat::Depth24:
      depth = 24;
      break;
    case DepthFormat::Depth24Stencil8:
      depth = 24, stencil = 8;
      break;
  }
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencil);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
}

}  // namespace

std::unique_ptr<SdlWindowSurface> SdlWindowSurface::create(const SurfaceConfig& config) {
  std::unique_ptr<SdlWindowSurface> surface(new SdlWindowSurface(config));
  if (!surface->init()) return nullptr;
  return surface;
}

bool SdlWindowSurface::init() {
  // One stream of input: the mouse stays the mouse and a touch screen's
  // fingers stay fingers; SDL must not make one out of the other.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (!startVideoOnADisplay()) return false;
  videoInitialised_ = true;
  if (createWindowAndContext()) return true;
  if (SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE)) return false;
  // No GLX (or no ES profile through it): the same through EGL.
  logLine("SDL: no ES 2.0 context through GLX; trying EGL");
  SDL_GL_UnloadLibrary();
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  return createWindowAndContext();
}

bool SdlWindowSurface::startVideoOnADisplay() {
  // Only a driver that puts the window on a display the player sees: left to
  // itself, SDL falls back from a display it cannot reach to one that opens
  // no window anywhere (offscreen, KMSDRM), and the game would run unseen.
  std::string errors;
  for (const char* driver : {"x11", "wayland"}) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      if (std::string(driver) == "x11") endTheGameWhenTheDisplayIsLost();
      return true;
    }
    errors += format("; %s: %s", driver, SDL_GetError());
  }
  const auto named = [](const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value ? std::string(value) : std::string("(unset)");
  };
  logLine(
      format("SDL: no display takes the window (DISPLAY %s, WAYLAND_DISPLAY %s)%s; run under Xvfb, as "
             "scripts/play.sh does",
             named("DISPLAY").c_str(), named("WAYLAND_DISPLAY").c_str(), errors.c_str()));
  return false;
}

bool SdlWindowSurface::createWindowAndContext() {
  setColorAttributes(config_);
  window_ = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, pixelWidth_,
                             pixelHeight_, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (!window_) {
    logLine(format("SDL: cannot open a %dx%d window: %s", pixelWidth_, pixelHeight_, SDL_GetError()));
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_ || SDL_GL_MakeCurrent(window_, context_) != 0) {
    logLine(format("SDL: cannot create an ES 2.0 context: %s", SDL_GetError()));
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  pinMesaDriver();
  // Our frame limiter paces the frames; a driver's own wait for the vertical
  // blank on top of it could halve the rate. Not every driver lets us choose.
  SDL_GL_SetSwapInterval(0);
  usesEgl_ = eglGetCurrentContext() != EGL_NO_CONTEXT;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  if (w > 0 && h > 0) pixelWidth_ = w, pixelHeight_ = h;
  glViewport(0, 0, pixelWidth_, pixelHeight_);
  logLine(format("SDL: %dx%d window, %s through %s", pixelWidth_, pixelHeight_,
                 reinterpret_cast<const char*>(glGetString(GL_VERSION)), usesEgl_ ? "EGL" : "GLX"));
  return true;
}

SdlWindowSurface::~SdlWindowSurface() {
  if (context_) {
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(context_);
  }
  if (window_) SDL_DestroyWindow(window_);
  if (videoInitialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindowSurface::makeCurrent() {
  if (SDL_GL_MakeCurrent(window_, context_) == 0) return true;
  logLine(format("SDL: cannot make the window's context current: %s", SDL_GetError()));
  return false;
}

bool SdlWindowSurface::present() {
  captureIfKept();
  SDL_GL_SwapWindow(window_);
  return true;
}

bool SdlWindowSurface::resize(int pixelWidth, int pixelHeight) {
  if (pixelWidth <= 0 || pixelHeight <= 0 || pixelWidth > 16384 || pixelHeight > 16384) {
    logLine(format("SDL: refusing a window size of %dx%d", pixelWidth, pixelHeight));
    return false;
  }
  SDL_SetWindowSize(window_, pixelWidth, pixelHeight);
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  pixelWidth_ = w > 0 ? w : pixelWidth;
  pixelHeight_ = h > 0 ? h : pixelHeight;
  return pixelWidth_ == pixelWidth && pixelHeight_ == pixelHeight;
}

bool SdlWindowSurface::contextIsCurrent() {
  // Without SDL's video, SDL would record an error in storage of the thread.
  return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GL_GetCurrentContext() != nullptr;
}

GLFunction SdlWindowSurface::procAddress(const char* name) {
  return reinterpret_cast<GLFunction>(SDL_GL_GetProcAddress(name));
}

Point SdlWindowSurface::toPoints(float windowX, float windowY) const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w <= 0 || h <= 0) return {windowX / float(config_.scale), windowY / float(config_.scale)};
  return {windowX * pointWidth() / float(w), windowY * pointHeight() / float(h)};
}

std::unique_ptr<GLSharedContext> SdlWindowSurface::createSharedContext() {
  if (!makeCurrent()) return nullptr;
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
  SDL_GLContext shared = SDL_GL_CreateContext(window_);
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  // Creating a context makes it current; the window's own goes back.
  makeCurrent();
  if (!shared) {
    logLine(format("SDL: cannot create a shared context: %s", SDL_GetError()));
    return nullptr;
  }
  return std::make_unique<SharedContext>(window_, shared, usesEgl_ ? eglGetCurrentDisplay() : EGL_NO_DISPLAY);
}

}  // namespace platform::sdl
