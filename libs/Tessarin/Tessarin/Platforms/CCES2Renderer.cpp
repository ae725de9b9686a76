/*
 * Sets up a view's GL drawing target and keeps its size. initWithDepthFormat takes the given
 * surface, else the app's window, else a new offscreen surface it owns. It makes that surface's
 * context current and records the surface's framebuffer and colour renderbuffer. resizeFromLayer
 * later resizes the surface and reads back the backing size, re-reading the buffer names because
 * the surface may replace them. Multisampling is never turned on, whatever the caller asks.
 */
#include "Platforms/CCES2Renderer.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ccGLStateCache.h"
#include "ccMacros.h"
#include "platform/Application.h"
#include "platform/Log.h"

OBJECT_DEFINE_CLASS(CCES2Renderer, platform::Object)

namespace {

// Maps the GL depth enum to the platform's: 0 gives None, and any other value without its own
// case, such as GL_DEPTH_COMPONENT24_OES, gives Depth24.
platform::DepthFormat platformDepthFormat(GLuint depthFormat) {
  switch (depthFormat) {
    case 0:
      return platform::DepthFormat::None;
    case GL_DEPTH_COMPONENT16:
      return platform::DepthFormat::Depth16;
    case GL_DEPTH24_STENCIL8_OES:
      return platform::DepthFormat::Depth24Stencil8;
    default:
      return platform::DepthFormat::Depth24;
  }
}

}  // namespace

bool CCES2Renderer::initWithDepthFormat(GLuint depthFormat, GLuint pixelFormat, bool multiSampling,
                                        unsigned int requestedSamples, platform::GLSurface* surface, CGSize pointSize) {
  // A view in the app draws into the screen the app opened (its window).
  if (!surface) surface = platform::Application::shared().window();
  if (!surface) {
    platform::SurfaceConfig config;
    // Points are rounded and clamped to at least 1 at scale 1, so a 0.4 x 320.6 point size gives a
    // 1 x 321 pixel surface. Only GL_RGB565 selects RGB565; any other pixel format gives RGBA8.
    config.widthPoints = std::max(1, int(std::lround(pointSize.width)));
    config.heightPoints = std::max(1, int(std::lround(pointSize.height)));
    config.scale = 1;
    config.color = pixelFormat == GL_RGB565 ? platform::ColorFormat::RGB565 : platform::ColorFormat::RGBA8;
    config.depth = platformDepthFormat(depthFormat);
    ownedSurface_ = platform::createOffscreenSurface(config);
    surface = ownedSurface_.get();
  }
  // Fails when the offscreen surface could not be made or its context cannot be made current;
  // surface_ is set only after this succeeds.
  if (!surface || !surface->makeCurrent()) return false;
  surface_ = surface;

  depthFormat_ = depthFormat;
  pixelFormat_ = pixelFormat;
  defaultFramebuffer_ = surface_->defaultFramebuffer();
  colorRenderbuffer_ = surface_->colorRenderbuffer();
  // A window's colour renderbuffer is 0, so nothing is bound to GL_RENDERBUFFER for it.
  glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
  if (colorRenderbuffer_) glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer_);

  if (multiSampling) {
    // Multisampled framebuffers need GL_APPLE_framebuffer_multisample, which
    // the GL ES 2.0 implementations here do not have: draw without it.
    CCLOG("multisampling (%u samples) is not available on this GL; drawing without it", requestedSamples);
  }
  // Both are forced off whatever was asked; CCGLView reads multiSampling back after init.
  multiSampling_ = false;
  samplesToUse_ = 0;

  CHECK_GL_ERROR_DEBUG("-[CCES2Renderer initWithDepthFormat:withPixelFormat:withSharegroup:withMultiSampling:]");
  return true;
}

// Needs a successful initWithDepthFormat, since surface_ is used unchecked. A failed resize is
// only logged, and the buffers the surface still has are measured. False comes only from an
// incomplete framebuffer.
bool CCES2Renderer::resizeFromLayer(int pixelWidth, int pixelHeight) {
  surface_->makeCurrent();
  if (pixelWidth != surface_->pixelWidth() || pixelHeight != surface_->pixelHeight()) {
    if (!surface_->resize(pixelWidth, pixelHeight)) platform::logLine("failed to call context");
  }
  // The surface may have made new buffers.
  defaultFramebuffer_ = surface_->defaultFramebuffer();
  colorRenderbuffer_ = surface_->colorRenderbuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);

  if (colorRenderbuffer_) {
    glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer_);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &backingWidth_);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &backingHeight_);
  } else {
    // A window's framebuffer 0 has no renderbuffer to ask.
    backingWidth_ = surface_->pixelWidth();
    backingHeight_ = surface_->pixelHeight();
  }
  CCLOG("surface size: %dx%d", backingWidth_, backingHeight_);
  CHECK_GL_ERROR_DEBUG("-[CCES2Renderer resizeFromLayer:]");

  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    platform::logLine(platform::format("Failed to make complete framebuffer object 0x%X", status));
    return false;
  }
  return true;
}

std::string CCES2Renderer::description() const {
  return platform::format("<%s = %p | size = %ix%i>", classInfo()->name().c_str(), static_cast<const void*>(this),
                          backingWidth_, backingHeight_);
}

// Frees only a surface this renderer made; a borrowed surface is left to its owner.
CCES2Renderer::~CCES2Renderer() {
  // The framebuffer and its buffers belong to the surface, which frees them
  // with its context.
  ownedSurface_.reset();
}
