#pragma once
// Owns the drawing side of the GL view: the platform surface whose context
// draws (the app's window, or an offscreen surface of its own) and its default
// framebuffer with the colour renderbuffer and optional depth buffer. It
// resizes them to the view's layer and reports the backing size.

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Support/CGGeometry.h"
#include "platform/ClassInfo.h"
#include "platform/GLSurface.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

class CCES2Renderer : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCES2Renderer)

  // depthFormat: a GL depth format (GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT24_OES,
  // GL_DEPTH24_STENCIL8_OES) or 0 for none; pixelFormat: GL_RGB565 or GL_RGBA8_OES.
  // `surface`: the platform surface to draw into (not owned; it must outlive
  // the renderer), or null for the app's screen (its window) while the app
  // runs, else an offscreen surface of `pointSize` pixels owned by the
  // renderer. Fails when no GL ES 2.0 context can be made current.
  bool initWithDepthFormat(GLuint depthFormat, GLuint pixelFormat, bool multiSampling, unsigned int requestedSamples,
                           platform::GLSurface* surface, CGSize pointSize);

  // Gives the colour (and depth) buffers storage of that many pixels and reads
  // the size back; false when the framebuffer is not complete.
  bool resizeFromLayer(int pixelWidth, int pixelHeight);

  // The surface whose context draws; the director makes it current each frame.
  platform::GLSurface* context() const { return surface_; }
  CGSize backingSize() const { return CGSizeMake(float(backingWidth_), float(backingHeight_)); }
  GLuint colorRenderBuffer() const { return colorRenderbuffer_; }
  GLuint defaultFrameBuffer() const { return defaultFramebuffer_; }
  // Multisampling is not available on the GL ES 2.0 implementations this
  // engine runs on (no multisampled framebuffers); these stay 0.
  GLuint msaaFrameBuffer() const { return msaaFramebuffer_; }
  GLuint msaaColorBuffer() const { return msaaColorbuffer_; }
  bool multiSampling() const { return multiSampling_; }
  GLuint depthFormat() const { return depthFormat_; }
  GLuint pixelFormat() const { return pixelFormat_; }

  // "<CCES2Renderer = 0x... | size = 640x960>".
  std::string description() const override;

 protected:
  ~CCES2Renderer() override;

 private:
  int backingWidth_ = 0;
  int backingHeight_ = 0;
  unsigned int samplesToUse_ = 0;
  bool multiSampling_ = false;
  GLuint depthFormat_ = 0;
  GLuint pixelFormat_ = 0;
  GLuint defaultFramebuffer_ = 0;
  GLuint colorRenderbuffer_ = 0;
  GLuint msaaFramebuffer_ = 0;
  GLuint msaaColorbuffer_ = 0;
  platform::GLSurface* surface_ = nullptr;  // owned by ownedSurface_ or by the platform
  std::unique_ptr<platform::GLSurface> ownedSurface_;
};
