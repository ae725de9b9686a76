#pragma once
// The engine's one texture object: a GL 2D texture name with its size in
// pixels, the size of the content in its top-left corner, the texture
// coordinates that bound that content, its pixel format and whether its
// colours are premultiplied by alpha.
//
// Textures are made from raw pixels (the designated initialiser), from a
// decoded platform image (converted to the chosen pixel format), from a string
// drawn with a system or bundle font (luminance-alpha, white text), or from a
// PVR file. The GL name is deleted when the texture goes away: at once when a
// GL context is current on the releasing thread, otherwise on the director's
// thread.

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Support/CCFileUtils.h"
#include "Support/CGGeometry.h"
#include "ccTypes.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

class CCGLProgram;

namespace platform {
class CGImage;
class Font;
}  // namespace platform

// Horizontal alignment of string textures and labels.
typedef int CCLabelHAlign;
enum : int {
  kCCLabelHAlignLeft = 0,
  kCCLabelHAlignCenter = 1,
  kCCLabelHAlignRight = 2,
};
// Vertical alignment of string textures and system-font labels.
typedef int CCLabelVAlign;
enum : int {
  kCCLabelVAlignTop = 0,
  kCCLabelVAlignCenter = 1,
  kCCLabelVAlignBottom = 2,
};
// Line-break mode of string textures and system-font labels.
typedef int CCLabelLineBreak;
enum : int {
  kCCLabelLineBreakWordWrap = 0,
  kCCLabelLineBreakCharacterWrap = 1,
  kCCLabelLineBreakClip = 2,
  kCCLabelLineBreakHeadTruncation = 3,
  kCCLabelLineBreakTailTruncation = 4,
  kCCLabelLineBreakMiddleTruncation = 5,
};

// Minification filter, magnification filter, wrap S, wrap T (GL enums).
struct _ccTexParams {
  GLuint minFilter;
  GLuint magFilter;
  GLuint wrapS;
  GLuint wrapT;
};
typedef _ccTexParams ccTexParams;

class CCTexture2D : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCTexture2D)

  CCTexture2D();
  ~CCTexture2D() override;

  // --- Initialisers (false: the texture is unusable; factories return null) ---

  // Designated initialiser: uploads level 0 of `data` (tightly packed rows
  // for the format, the first row at texture coordinate t = 0, the top of the
  // content as sprites draw it; read only, stays the caller's). `contentSize`
  // is in pixels. I8, PVRTC and unknown formats throw.
  bool initWithData(const void* data, ccPixelFormat pixelFormat, unsigned int pixelsWide, unsigned int pixelsHigh,
                    CGSize contentSize);
  // A decoded image, converted to the pixel format chosen for it (the default
  // alpha format for images with alpha, premultiplied; RGBA8888 or RGB565 for
  // opaque ones; A8 for masks). Null image or one over the maximum texture
  // size: false with a log line.
  bool initWithCGImage(const platform::CGImage* image, CCFileResolution resolution);
  // String textures: AI88, white text with the coverage as alpha, content size
  // = dimensions (pixels). The font must not be null.
  bool initWithString(const std::string& string, CGSize dimensions, CCLabelHAlign hAlignment, CCLabelVAlign vAlignment,
                      CCLabelLineBreak lineBreakMode, const platform::Font* font);
  // Dimensions from the text's own size; centred, top, word wrap.
  bool initWithString(const std::string& string, const std::string& fontName, float fontSize);
  bool initWithString(const std::string& string, const std::string& fontName, float fontSize, CGSize dimensions,
                      CCLabelHAlign hAlignment, CCLabelVAlign vAlignment);
  bool initWithString(const std::string& string, const std::string& fontName, float fontSize, CGSize dimensions,
                      CCLabelHAlign hAlignment, CCLabelVAlign vAlignment, CCLabelLineBreak lineBreakMode);
  // Adopts the GL texture of a PVR file (relative or full path): maxS = maxT =
  // 1, no program, premultiplied as the process-wide PVR setting says.
  bool initWithPVRFile(const std::string& file);

  // Factories around the initialisers (null on failure).
  static platform::Ptr<CCTexture2D> textureWithData(const void* data, ccPixelFormat pixelFormat,
                                                    unsigned int pixelsWide, unsigned int pixelsHigh,
                                                    CGSize contentSize);
  static platform::Ptr<CCTexture2D> textureWithCGImage(const platform::CGImage* image,
                                                       CCFileResolution resolution = kCCResolutionUnknown);
  static platform::Ptr<CCTexture2D> textureWithString(const std::string& string, const std::string& fontName,
                                                      float fontSize);
  static platform::Ptr<CCTexture2D> textureWithString(const std::string& string, const std::string& fontName,
                                                      float fontSize, CGSize dimensions, CCLabelHAlign hAlignment,
                                                      CCLabelVAlign vAlignment,
                                                      CCLabelLineBreak lineBreakMode = kCCLabelLineBreakWordWrap);

  // --- Accessors ---
  GLuint name() const { return name_; }
  ccPixelFormat pixelFormat() const { return format_; }
  unsigned int pixelsWide() const { return width_; }
  unsigned int pixelsHigh() const { return height_; }
  GLfloat maxS() const { return maxS_; }
  void setMaxS(GLfloat maxS) { maxS_ = maxS; }
  GLfloat maxT() const { return maxT_; }
  void setMaxT(GLfloat maxT) { maxT_ = maxT; }
  bool hasPremultipliedAlpha() const { return hasPremultipliedAlpha_; }
  bool hasMipmaps() const { return hasMipmaps_; }
  CCGLProgram* shaderProgram() const { return shaderProgram_.get(); }
  void setShaderProgram(CCGLProgram* program);
  CCFileResolution resolutionType() const { return resolutionType_; }
  void setResolutionType(CCFileResolution type) { resolutionType_ = type; }
  // Content size in pixels.
  CGSize contentSizeInPixels() const { return size_; }
  // Content size in points (pixels / ccPointsToPixelsFactor).
  CGSize contentSize() const;

  // --- Data helpers ---
  static void releaseData(void* data);
  static void* keepData(void* data, unsigned int length);

  // --- Drawing (immediate mode, client-side arrays; one draw call each) ---
  // The content with its lower-left corner at `point`, one unit per pixel.
  void drawAtPoint(CGPoint point);
  // The content stretched over `rect`.
  void drawInRect(CGRect rect);

  // --- Texture parameters ---
  // Power-of-two textures only (asserts otherwise).
  void generateMipmap();
  // Non-power-of-two sides must clamp to edge (asserts otherwise).
  void setTexParameters(const ccTexParams* texParams);
  void setAliasTexParameters();
  void setAntiAliasTexParameters();

  // --- Pixel-format vocabulary ---
  // Bits per pixel of a format (RGB888 counts 32); asserts on an unknown one.
  static unsigned int bitsPerPixelForFormat(ccPixelFormat format);
  unsigned int bitsPerPixelForFormat() const { return bitsPerPixelForFormat(format_); }
  // "RGBA8888", "RGB888", ...; asserts on an unknown format.
  std::string stringForFormat() const;
  static const char* stringForFormat(ccPixelFormat format);
  std::string description() const;

  // --- Process-wide settings ---
  // Pixel format used for images with alpha (initially RGBA8888).
  static void setDefaultAlphaPixelFormat(ccPixelFormat format);
  static ccPixelFormat defaultAlphaPixelFormat();
  // Whether PVR files hold premultiplied alpha (initially false).
  static void PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
  static bool PVRImagesHavePremultipliedAlphaSetting();

 protected:
  // The power-of-two pixel size for a string texture's box: false when a side
  // truncates to 0 (or is not a number), and, with a log line, when a side is
  // above the largest texture.
  static bool powerOfTwoSizeForBox(CGSize dimensions, unsigned int& pixelsWide, unsigned int& pixelsHigh);

 private:
  GLuint name_ = 0;
  CGSize size_ = CGSizeZero;
  unsigned int width_ = 0;
  unsigned int height_ = 0;
  ccPixelFormat format_ = kCCTexture2DPixelFormat_Default;
  GLfloat maxS_ = 0;
  GLfloat maxT_ = 0;
  bool hasPremultipliedAlpha_ = false;
  bool hasMipmaps_ = false;
  CCFileResolution resolutionType_ = kCCResolutionUnknown;
  platform::Ptr<CCGLProgram> shaderProgram_;
};
