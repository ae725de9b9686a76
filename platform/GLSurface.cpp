/*
 * Holds the part of a GL ES surface that every back-end shares: it derives the pixel size from
 * points times scale, maps the configured formats to GL internal formats, and reads the default
 * framebuffer back into top-down RGBA images. readInto does the reading for readPixels, lastFrame
 * and captureIfKept, which back-ends call in present() so that lastFrame can hand back the copy.
 * The free functions ask whichever back-end has a current context, and pin the driver library in
 * memory.
 */
#include "platform/GLSurface.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>

#include "platform/Log.h"
#include "platform/headless/Egl.h"
#include "platform/sdl/SdlWindowSurface.h"

namespace platform {

GLSurface::GLSurface(const SurfaceConfig& config) : config_(config) {
  // A scale below 1 is raised to 1, so the default 320x480 points at scale 2 give 640x960 pixels,
  // and scale 0 gives 320x480 rather than 0x0.
  if (config_.scale < 1) config_.scale = 1;
  pixelWidth_ = config_.widthPoints * config_.scale;
  pixelHeight_ = config_.heightPoints * config_.scale;
}

// Any format other than RGB565 maps to GL_RGBA8_OES.
uint32_t GLSurface::glColorFormat() const { return config_.color == ColorFormat::RGB565 ? GL_RGB565 : GL_RGBA8_OES; }

uint32_t GLSurface::glDepthFormat() const {
  switch (config_.depth) {
    case DepthFormat::None:
      return 0;
    case DepthFormat::Depth16:
      return GL_DEPTH_COMPONENT16;
    case DepthFormat::Depth24:
      return GL_DEPTH_COMPONENT24_OES;
    case DepthFormat::Depth24Stencil8:
      return GL_DEPTH24_STENCIL8_OES;
  }
  // Reached only for a value outside the enumerators, which is treated as no depth buffer.
  return 0;
}

Image GLSurface::readPixels(int x, int y, int width, int height) {
  Image image;
  // A failed read may already have set the size and filled the buffer, so the image is reset to
  // empty.
  if (!readInto(image, x, y, width, height)) image = Image();
  return image;
}

bool GLSurface::readInto(Image& image, int x, int y, int width, int height) {
  // For a 640x960 surface, a 10x10 read at (635, 0) ends at 645 > 640 and is rejected.
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > pixelWidth_ || y + height > pixelHeight_) {
    logLine(format("GLSurface: read of %dx%d at (%d, %d) is outside the %dx%d surface", width, height, x, y,
                   pixelWidth_, pixelHeight_));
    return false;
  }
  image.width = width;
  image.height = height;
  image.rgba.resize(size_t(width) * size_t(height) * 4);  // keeps its capacity from frame to frame
  GLint previous = 0;
  // The caller's framebuffer binding is saved here and restored after the read, so its drawing
  // target is left as it was.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer());
  // Each RGBA pixel is 4 bytes, so every row is a multiple of 4 and is tightly packed, which
  // matches rowBytes below.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
  // The check comes after the binding is restored, so a failed read still leaves the caller's
  // framebuffer bound.
  if (!checkGLError("GLSurface::readPixels")) return false;

  // GL gives the bottom row first; images keep the top row first.
  const size_t rowBytes = size_t(width) * 4;
  // Rows are swapped from the outside in: with height 5, rows 0 and 4 swap, then 1 and 3, and row
  // 2 stays put.
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = image.rgba.data() + size_t(top) * rowBytes;
    std::swap_ranges(a, a + rowBytes, image.rgba.data() + size_t(bottom) * rowBytes);
  }
  return true;
}

void GLSurface::captureIfKept() {
  // On failure the kept frame is emptied, so lastFrame() reads the framebuffer live instead of
  // returning an older frame.
  if (keepLastFrame_ && !readInto(lastFrame_, 0, 0, pixelWidth_, pixelHeight_)) lastFrame_ = Image();
}

Image GLSurface::lastFrame() {
  if (keepLastFrame_ && !lastFrame_.empty()) return lastFrame_;
  return readPixels(0, 0, pixelWidth_, pixelHeight_);
}

bool GLSurface::checkGLError(const char* where) {
  GLenum error = glGetError();
  if (error == GL_NO_ERROR) return true;
  logLine(format("OpenGL error 0x%04X in %s", error, where));
  // Drain further flags so that the next check reports only new errors.
  for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
  }
  return false;
}

bool hasCurrentGLContext() { return egl::hasCurrentContext() || sdl::SdlWindowSurface::contextIsCurrent(); }

GLFunction glFunction(const char* name) {
  // The window's context may come through GLX, which EGL knows nothing of.
  if (sdl::SdlWindowSurface::contextIsCurrent()) return sdl::SdlWindowSurface::procAddress(name);
  return egl::procAddress(name);
}

void pinMesaDriver() {
  // The callback is called once for each loaded object; returning 0 keeps the walk going over all
  // of them.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so")) {
          // RTLD_NOLOAD only takes a handle on a library that is already loaded, and RTLD_NODELETE
          // keeps it mapped after its other handles close.
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
}

}  // namespace platform
