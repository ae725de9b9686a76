#pragma once
// CCRenderTexture: a node that owns an off-screen drawing target, a GL
// framebuffer whose colour attachment is a CCTexture2D (optionally with a
// depth or depth-and-stencil renderbuffer), and a child sprite that shows
// that texture. Between begin() and end() everything drawn lands in the
// texture; afterwards the sprite shows it wherever the node stands, or it is
// exported as an image or saved as a PNG or JPEG file in the documents folder.

#include <GLES2/gl2.h>

#include <memory>
#include <string>

#include "CCNode.h"
#include "ccTypes.h"

class CCSprite;
class CCTexture2D;
namespace platform {
class CGImage;
class UIImage;
}

// File formats of saveToFile.
typedef int tCCImageFormat;
enum : int {
  kCCImageFormatJPEG = 0,
  kCCImageFormatPNG = 1,
};
inline constexpr int CCImageSaveFormatJPEG = kCCImageFormatJPEG;
inline constexpr int CCImageSaveFormatPNG = kCCImageFormatPNG;

class CCRenderTexture : public CCNode {
 public:
  OBJECT_DECLARE_CLASS(CCRenderTexture)

  // Sizes in points; the depth-stencil format is a GL renderbuffer format, 0 for none.
  static platform::Ptr<CCRenderTexture> renderTextureWithWidth(int width, int height, ccPixelFormat format,
                                                               GLuint depthStencilFormat);
  static platform::Ptr<CCRenderTexture> renderTextureWithWidth(int width, int height, ccPixelFormat format);
  static platform::Ptr<CCRenderTexture> renderTextureWithWidth(int width, int height);

  CCRenderTexture();
  bool initWithWidth(int width, int height);
  bool initWithWidth(int width, int height, ccPixelFormat format);
  // The designated initialiser. A8 asserts; so does a framebuffer that
  // cannot be completed.
  bool initWithWidth(int width, int height, ccPixelFormat format, GLuint depthStencilFormat);

  // Redirects drawing into the texture: its viewport, an extra factor on the
  // current matrix that maps window points onto texture pixels, its framebuffer.
  void begin();
  // Binds the framebuffer that was bound at begin() and restores the
  // director's viewport and matrices.
  void end();
  // begin(), then clear colour and depth (and stencil) with the given values;
  // the previous clear values are restored. Drawing goes on until end().
  void beginWithClear(float r, float g, float b, float a);
  void beginWithClear(float r, float g, float b, float a, float depthValue);
  void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
  // beginWithClear then end.
  void clear(float r, float g, float b, float a);
  void clearDepth(float depthValue);
  // Clears the stencil of the framebuffer bound now (call between begin and end).
  void clearStencil(int stencilValue);

  // The texture's content as an upright RGBA image (first row = top), or null
  // when memory runs out. RGBA8888 only (asserts).
  std::shared_ptr<platform::CGImage> newCGImage();
  // That image at the content scale (ccPointsToPixelsFactor), upright; null
  // when memory runs out.
  std::shared_ptr<platform::UIImage> getUIImage();
  // saveToFile(name, JPEG).
  bool saveToFile(const std::string& name);
  // Writes the image into the documents folder under `name`, which may name
  // folders that exist there but never leaves it. The file is written under a
  // temporary name and renamed. Formats other than JPEG and PNG assert.
  bool saveToFile(const std::string& name, int format);

  CCSprite* sprite() const { return sprite_; }
  // Plain assignment: the child list does not change.
  void setSprite(CCSprite* sprite) { sprite_ = sprite; }
  GLuint framebuffer() const { return fbo_; }
  GLuint depthRenderbuffer() const { return depthRenderBuffer_; }

 protected:
  ~CCRenderTexture() override;

 private:
  // The clears of the beginWithClear family; `flags` are GL clear bits.
  void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue, GLbitfield flags);

  GLuint fbo_ = 0;
  GLuint depthRenderBuffer_ = 0;
  GLint oldFBO_ = 0;
  CCTexture2D* texture_ = nullptr;  // not retained: the sprite holds it
  CCSprite* sprite_ = nullptr;      // not retained: the children hold it
  ccPixelFormat pixelFormat_ = kCCTexture2DPixelFormat_RGBA8888;
};

// Encoders of saveToFile, on upright RGBA rows with premultiplied colours.
// Empty on failure.
std::string ccEncodePNG(const platform::CGImage& image);
std::string ccEncodeJPEG(const platform::CGImage& image, int quality);
