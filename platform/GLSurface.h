#pragma once
// The GL ES 2.0 surface the engine draws into, and the contexts that share its
// resources. One back-end per kind of surface: headless (surfaceless EGL with a
// framebuffer object of our own) and sdl (a window with framebuffer 0).
//
// Coordinates: readPixels takes a rectangle in framebuffer pixels with the
// origin at the lower left, as glReadPixels does, and returns the rows top-down
// (the first row is the top one), as an image file stores them.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ImageIO.h"

namespace platform {

enum class ColorFormat {
  RGB565,  // 16 bits a pixel, what the game's view uses
  RGBA8,
};

enum class DepthFormat {
  None,
  Depth16,
  Depth24,
  Depth24Stencil8,
};

// What to create. The surface is widthPoints x heightPoints points; one point
// is `scale` pixels.
struct SurfaceConfig {
  int widthPoints = 320;
  int heightPoints = 480;
  int scale = 2;
  ColorFormat color = ColorFormat::RGB565;
  DepthFormat depth = DepthFormat::None;
  std::string title = "Quorvin";  // window title (sdl)
};

// Waits until the GL commands issued before it, on another context of the same
// share group, have completed. Made on the thread that issued the commands.
class GLFence {
 public:
  virtual ~GLFence() = default;
  // Makes the calling thread's current context wait (server side) or blocks
  // the caller until the fence signals. Returns false on a GL/EGL failure.
  virtual bool wait() = 0;
};

// A second context in the surface's share group, for a loader thread: textures
// and buffers made on it are usable by the surface's own context.
class GLSharedContext {
 public:
  virtual ~GLSharedContext() = default;
  // Makes the context current on the calling thread. One thread at a time.
  virtual bool makeCurrent() = 0;
  // Flushes and returns a fence that another context of the share group waits
  // on before it uses what this thread just uploaded. Null on failure.
  virtual std::unique_ptr<GLFence> insertFence() = 0;
  // Releases the context from the calling thread and frees the thread's
  // per-thread GL state; call it before the loader thread ends.
  virtual void doneCurrent() = 0;
};

class GLSurface {
 public:
  virtual ~GLSurface() = default;

  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  int scale() const { return config_.scale; }
  // Size in points (pixels divided by the scale).
  float pointWidth() const { return float(pixelWidth_) / float(config_.scale); }
  float pointHeight() const { return float(pixelHeight_) / float(config_.scale); }
  ColorFormat colorFormat() const { return config_.color; }
  DepthFormat depthFormat() const { return config_.depth; }
  // GL internal formats: GL_RGB565 / GL_RGBA8_OES; 0 for no depth buffer.
  uint32_t glColorFormat() const;
  uint32_t glDepthFormat() const;

  // Makes the surface's own context current on the calling thread.
  virtual bool makeCurrent() = 0;
  // The framebuffer that presents: an FBO headless, 0 in a window.
  virtual uint32_t defaultFramebuffer() const = 0;
  // The colour renderbuffer of the default framebuffer (0 in a window).
  virtual uint32_t colorRenderbuffer() const = 0;
  // Shows the frame (window) or finishes it (headless). With keepLastFrame on,
  // the frame is copied first so that lastFrame() can return it.
  virtual bool present() = 0;
  // Changes the pixel size. The content is undefined afterwards.
  virtual bool resize(int pixelWidth, int pixelHeight) = 0;
  // Reads a rectangle of the default framebuffer (see the top of this file).
  // An empty image when the rectangle is outside the surface.
  Image readPixels(int x, int y, int width, int height);
  // A context in this surface's share group; null on failure. Made on the
  // thread that owns the surface, made current on another one.
  virtual std::unique_ptr<GLSharedContext> createSharedContext() = 0;

  // Keeps a copy of each presented frame for screenshots.
  void setKeepLastFrame(bool keep) { keepLastFrame_ = keep; }
  // The last presented frame (when kept), else the framebuffer's contents.
  Image lastFrame();

  // Asks GL for the pending error and logs it with `where`; true when none.
  static bool checkGLError(const char* where);

 protected:
  explicit GLSurface(const SurfaceConfig& config);
  // Back-ends call this in present() before showing the frame.
  void captureIfKept();

  SurfaceConfig config_;
  int pixelWidth_ = 0;
  int pixelHeight_ = 0;

 private:
  bool readInto(Image& image, int x, int y, int width, int height);

  bool keepLastFrame_ = false;
  Image lastFrame_;
};

// A surface of its own for a view that is given none and has no screen to draw
// into (tests, tools): offscreen, on the headless back-end. Null (logged) on
// failure; its context is current on the calling thread.
std::unique_ptr<GLSurface> createOffscreenSurface(const SurfaceConfig& config);

// Whether a GL context is current on the calling thread, whichever back-end
// made it current (surfaceless EGL, or the window's context through GLX or
// EGL).
bool hasCurrentGLContext();

// A GL entry point that the GL library need not export (an extension function
// such as glBindVertexArrayOES), looked up through the back-end whose context
// is current; null when the back-end has none (GLVND answers any "gl" name
// with a dispatch stub: whether the GL implements it, its extension string
// says). The address serves every context of the process (the GL library
// dispatches on the current one), so a caller may look it up once and keep
// it.
using GLFunction = void (*)();
GLFunction glFunction(const char* name);
template <typename Function>
Function glFunction(const char* name) {
  return reinterpret_cast<Function>(glFunction(name));
}

// Keeps Mesa's driver loaded for the life of the process once a context
// exists, so that leak checks can name what it allocated (the driver must not be
// unloaded when EGL terminates).
void pinMesaDriver();

}  // namespace platform
