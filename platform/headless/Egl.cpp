/*
 * Sets up one surfaceless Mesa EGL display and ES 2.0 config per process, and wraps EGL fence
 * syncs that order work between contexts. surfaceless() builds the display and config on the first
 * call from any thread and returns that same result afterwards, whether it failed or not.
 * insertFence creates a fence through extension entry points that are looked up once and cached in
 * function-local statics. EglFence owns the sync, destroys it, and waits either in the GPU queue
 * or by blocking the caller.
 */
#include "platform/headless/Egl.h"

#include <GLES2/gl2.h>

#include <mutex>

#include "platform/Log.h"

namespace platform::egl {
namespace {

// Both fields keep their empty values unless every step of initialise succeeds, so callers need
// only compare display with EGL_NO_DISPLAY.
struct SurfacelessState {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;
};

// Each failure logs and returns the empty state. The result is held in a static, so a failure is
// never retried.
SurfacelessState initialise() {
  SurfacelessState state;
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    logLine("EGL: eglGetPlatformDisplayEXT is not available");
    return state;
  }
  // The platform display, not eglGetDisplay: that one picks X11 whenever
  // DISPLAY is set and fails without it.
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    logLine(format("EGL: cannot initialise the surfaceless display: %s", errorName(eglGetError())));
    return state;
  }
  pinMesaDriver();
  // Without EGL_SURFACE_TYPE the request defaults to windows and finds nothing.
  const EGLint attributes[] = {EGL_RENDERABLE_TYPE,
                               EGL_OPENGL_ES2_BIT,
                               EGL_SURFACE_TYPE,
                               EGL_PBUFFER_BIT,
                               EGL_RED_SIZE,
                               8,
                               EGL_GREEN_SIZE,
                               8,
                               EGL_BLUE_SIZE,
                               8,
                               EGL_ALPHA_SIZE,
                               8,
                               EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // Only the first matching config is requested. A count below 1 means nothing matched, even
  // though the call itself succeeded.
  if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1) {
    logLine(format("EGL: no ES 2.0 config on the surfaceless display: %s", errorName(eglGetError())));
    return state;
  }
  state.display = display;
  state.config = config;
  return state;
}

const SurfacelessState& surfaceless() {
  // This is a function-local static, so C++ runs initialise exactly once, even when several
  // threads arrive here first.
  static const SurfacelessState state = initialise();
  return state;
}

class EglFence : public GLFence {
 public:
  EglFence(EGLDisplay display, EGLSyncKHR sync) : display_(display), sync_(sync) {}
  // destroySync is never null here, because insertFence creates no fence unless it found that
  // entry point.
  ~EglFence() override { destroySync()(display_, sync_); }

  bool wait() override {
    // A server-side wait where the extension exists, else block the caller.
    static const auto waitSync = reinterpret_cast<PFNEGLWAITSYNCKHRPROC>(eglGetProcAddress("eglWaitSyncKHR"));
    // The server-side wait goes into the current context's command stream, so it needs a context
    // current on this thread. Without one, or when the call fails, the caller blocks instead.
    if (waitSync && eglGetCurrentContext() != EGL_NO_CONTEXT && waitSync(display_, sync_, 0) == EGL_TRUE) return true;
    return waitOnClient();
  }

  // Blocks the caller until the fence signals.
  bool waitOnClient() {
    static const auto clientWait =
        reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
    // The flush bit with an unbounded timeout submits the fence's commands, so the wait cannot
    // hang on work that was never sent. Only EGL_CONDITION_SATISFIED_KHR counts as success.
    if (clientWait &&
        clientWait(display_, sync_, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, EGL_FOREVER_KHR) == EGL_CONDITION_SATISFIED_KHR) {
      return true;
    }
    logLine(format("EGL: waiting on a fence failed: %s", errorName(eglGetError())));
    return false;
  }

  static PFNEGLDESTROYSYNCKHRPROC destroySync() {
    static const auto fn = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
    return fn;
  }

 private:
  EGLDisplay display_;
  EGLSyncKHR sync_;
};

}  // namespace

EGLDisplay surfacelessDisplay() { return surfaceless().display; }
EGLConfig surfacelessConfig() { return surfaceless().config; }

std::unique_ptr<GLFence> insertFence(EGLDisplay display) {
  static const auto createSync = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
  // Checking destroySync up front means that any fence created here can always be destroyed.
  if (display == EGL_NO_DISPLAY || !createSync || !EglFence::destroySync()) return nullptr;
  EGLSyncKHR sync = createSync(display, EGL_SYNC_FENCE_KHR, nullptr);
  // The fence must reach the GPU queue before another context waits on it.
  glFlush();
  // The flush above runs whether or not creation succeeded.
  if (sync == EGL_NO_SYNC_KHR) {
    logLine(format("EGL: cannot create a fence: %s", errorName(eglGetError())));
    return nullptr;
  }
  return std::make_unique<EglFence>(display, sync);
}

bool waitOnClient(GLFence& fence) {
  // Only fences from insertFence carry an EGL sync to wait on; any other GLFence is refused.
  auto* own = dynamic_cast<EglFence*>(&fence);
  if (!own) {
    logLine("EGL: waitOnClient needs a fence from insertFence");
    return false;
  }
  return own->waitOnClient();
}

bool hasCurrentContext() { return eglGetCurrentContext() != EGL_NO_CONTEXT; }

GLFunction procAddress(const char* name) { return eglGetProcAddress(name); }

// Codes without a case here, extension errors among them, give "unknown EGL error".
const char* errorName(EGLint error) {
  switch (error) {
    case EGL_SUCCESS:
      return "EGL_SUCCESS";
    case EGL_NOT_INITIALIZED:
      return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS:
      return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC:
      return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE:
      return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONFIG:
      return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT:
      return "EGL_BAD_CONTEXT";
    case EGL_BAD_CURRENT_SURFACE:
      return "EGL_BAD_CURRENT_SURFACE";
    case EGL_BAD_DISPLAY:
      return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH:
      return "EGL_BAD_MATCH";
    case EGL_BAD_NATIVE_PIXMAP:
      return "EGL_BAD_NATIVE_PIXMAP";
    case EGL_BAD_NATIVE_WINDOW:
      return "EGL_BAD_NATIVE_WINDOW";
    case EGL_BAD_PARAMETER:
      return "EGL_BAD_PARAMETER";
    case EGL_BAD_SURFACE:
      return "EGL_BAD_SURFACE";
    case EGL_CONTEXT_LOST:
      return "EGL_CONTEXT_LOST";
    default:
      return "unknown EGL error";
  }
}

}  // namespace platform::egl
