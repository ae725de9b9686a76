/*
 * Renders offscreen by giving each surface its own ES 2.0 context on the shared surfaceless
 * display, current with no EGL surface, and drawing into a framebuffer object whose renderbuffers
 * the surface owns. create runs init, which makes the context current, generates the framebuffer
 * and renderbuffer names and sizes them through allocateStorage; resize sizes them again. present
 * uses fences to keep queued work to one frame. Shared contexts made here join the surface's share
 * group so other threads can load resources.
 */
#include "platform/headless/HeadlessSurface.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "platform/Log.h"
#include "platform/headless/Egl.h"

namespace platform::headless {
namespace {

EGLContext createContext(EGLDisplay display, EGLContext shareWith) {
  const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  // eglCreateContext uses the API bound on the calling thread, so ES is bound before every
  // creation.
  eglBindAPI(EGL_OPENGL_ES_API);
  EGLContext context = eglCreateContext(display, egl::surfacelessConfig(), shareWith, attributes);
  if (context == EGL_NO_CONTEXT) {
    logLine(format("EGL: cannot create an ES 2.0 context: %s", egl::errorName(eglGetError())));
  }
  return context;
}

// A loader context in the surface's share group, current on no surface.
class SharedContext : public GLSharedContext {
 public:
  // Takes ownership of the context, which is destroyed along with this object.
  SharedContext(EGLDisplay display, EGLContext context) : display_(display), context_(context) {}
  ~SharedContext() override {
    // A context that is current on this thread is released first, so the thread is not left
    // holding a destroyed context.
    if (eglGetCurrentContext() == context_) doneCurrent();
    eglDestroyContext(display_, context_);
  }

  bool makeCurrent() override {
    if (eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) return true;
    logLine(format("EGL: cannot make the shared context current: %s", egl::errorName(eglGetError())));
    return false;
  }

  std::unique_ptr<GLFence> insertFence() override { return egl::insertFence(display_); }

  void doneCurrent() override {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // eglReleaseThread also frees this thread's EGL state; the next EGL call on the thread sets it
    // up again.
    eglReleaseThread();
  }

 private:
  EGLDisplay display_;
  EGLContext context_;
};

}  // namespace

std::unique_ptr<HeadlessSurface> HeadlessSurface::create(const SurfaceConfig& config) {
  std::unique_ptr<HeadlessSurface> surface(new HeadlessSurface(config));
  // On failure the half-built surface is destroyed here, and its destructor deletes whatever init
  // managed to create.
  if (!surface->init()) return nullptr;
  return surface;
}

std::unique_ptr<GLSurface> createSurface(const SurfaceConfig& config) { return HeadlessSurface::create(config); }

bool HeadlessSurface::init() {
  display_ = egl::surfacelessDisplay();
  if (display_ == EGL_NO_DISPLAY) return false;
  context_ = createContext(display_, EGL_NO_CONTEXT);
  if (context_ == EGL_NO_CONTEXT || !makeCurrent()) return false;
  glGenFramebuffers(1, &framebuffer_);
  glGenRenderbuffers(1, &colorbuffer_);
  // A depth renderbuffer exists only when the config asks for depth. A nonzero depthbuffer_ is how
  // allocateStorage and the destructor know it exists.
  if (config_.depth != DepthFormat::None) glGenRenderbuffers(1, &depthbuffer_);
  // A generated name of 0 is treated as a failure to create the object.
  if (framebuffer_ == 0 || colorbuffer_ == 0 || (config_.depth != DepthFormat::None && depthbuffer_ == 0)) {
    logLine("HeadlessSurface: cannot create the framebuffer objects");
    return false;
  }
  return allocateStorage();
}

// GL calls act on the context current on the calling thread, so the surface's context must be
// current: init ensures this, while resize relies on the caller. Storage is reallocated on the
// same names each time, and the framebuffer stays bound, so drawing lands in it.
bool HeadlessSurface::allocateStorage() {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, colorbuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, glColorFormat(), pixelWidth_, pixelHeight_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorbuffer_);
  if (depthbuffer_ != 0) {
    glBindRenderbuffer(GL_RENDERBUFFER, depthbuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, glDepthFormat(), pixelWidth_, pixelHeight_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthbuffer_);
    // With Depth24Stencil8, one renderbuffer serves as both the depth and the stencil attachment.
    if (config_.depth == DepthFormat::Depth24Stencil8) {
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthbuffer_);
    }
    // Leaves the colour buffer bound, the same binding as in the case without a depth buffer.
    glBindRenderbuffer(GL_RENDERBUFFER, colorbuffer_);
  }
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    logLine(format("HeadlessSurface: framebuffer of %dx%d is incomplete: 0x%X", pixelWidth_, pixelHeight_, status));
    return false;
  }
  glViewport(0, 0, pixelWidth_, pixelHeight_);
  return checkGLError("HeadlessSurface::allocateStorage");
}

HeadlessSurface::~HeadlessSurface() {
  if (context_ == EGL_NO_CONTEXT) return;
  // Deleting the buffers needs this context; another surface's context that
  // was current on this thread becomes current again afterwards.
  const EGLContext previous = eglGetCurrentContext();
  // The destructor may run while another context, such as another surface's, is current.
  if (previous != context_) makeCurrent();
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (colorbuffer_) glDeleteRenderbuffers(1, &colorbuffer_);
  if (depthbuffer_) glDeleteRenderbuffers(1, &depthbuffer_);
  previousFrame_.reset();
  // If this context was the current one, nothing is made current afterwards, since it is about to
  // be destroyed.
  const EGLContext restore = previous == context_ ? EGL_NO_CONTEXT : previous;
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, restore);
  eglDestroyContext(display_, context_);
}

bool HeadlessSurface::makeCurrent() {
  if (eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) return true;
  logLine(format("EGL: cannot make the surface's context current: %s", egl::errorName(eglGetError())));
  return false;
}

bool HeadlessSurface::present() {
  captureIfKept();
  // At most one frame in flight, as a window's swap leaves: this frame is
  // fenced (which flushes it) and the previous one waited for. A flush alone
  // lets the driver queue frame after frame while nothing reads pixels back,
  // hundreds of megabytes on llvmpipe, while a full finish would stop the next
  // frame's own work from running beside this one's rasterization.
  std::unique_ptr<GLFence> fence = egl::insertFence(display_);
  // Frame 1 stores its fence without waiting. Frame 2 inserts fence 2, waits for fence 1 and
  // stores fence 2. So when present returns, at most one earlier frame may still be running.
  bool waited = true;
  if (!fence) {
    // Without fence support, every frame is finished before present returns.
    glFinish();
  } else if (previousFrame_) {
    waited = egl::waitOnClient(*previousFrame_);
  }
  // The new fence replaces the old one even when the wait failed, so a single failure is reported
  // once.
  previousFrame_ = std::move(fence);
  ++presented_;
  // presented_ counts every call, including failed ones.
  return checkGLError("HeadlessSurface::present") && waited;
}

bool HeadlessSurface::resize(int pixelWidth, int pixelHeight) {
  // Each side must be between 1 and 16384: 1x1 and 16384x16384 pass, while 0x100 or 16385x1 are
  // refused and leave the size unchanged.
  if (pixelWidth <= 0 || pixelHeight <= 0 || pixelWidth > 16384 || pixelHeight > 16384) {
    logLine(format("HeadlessSurface: refusing a size of %dx%d", pixelWidth, pixelHeight));
    return false;
  }
  // The new size is kept even if allocateStorage then fails.
  pixelWidth_ = pixelWidth;
  pixelHeight_ = pixelHeight;
  return allocateStorage();
}

std::unique_ptr<GLSharedContext> HeadlessSurface::createSharedContext() {
  // Sharing with context_ places the new context in the surface's share group, so textures and
  // buffers it creates are usable by the surface.
  EGLContext shared = createContext(display_, context_);
  if (shared == EGL_NO_CONTEXT) return nullptr;
  return std::make_unique<SharedContext>(display_, shared);
}

}  // namespace platform::headless

namespace platform {

// The offscreen surface is the same headless surface that the headless run loop uses for its
// window.
std::unique_ptr<GLSurface> createOffscreenSurface(const SurfaceConfig& config) {
  return headless::createSurface(config);
}

}  // namespace platform
