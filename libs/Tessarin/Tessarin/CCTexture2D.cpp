/*
 * Builds GL textures from raw pixels, decoded images, rendered text or PVR files, and draws them
 * as single quads. The image and text paths first build a CPU buffer in the texture's pixel
 * format, padded to the size the device accepts, and then pass it to initWithData. initWithData
 * uploads the pixels, records the pixel size and the texture-coordinate extents maxS/maxT, and
 * resets the premultiplied flag and resolution type, which the image path sets again afterwards.
 * Two process-wide settings, the default alpha pixel format and the PVR premultiplied flag, are
 * stored in globals here and are read by every later init.
 */
#include "CCTexture2D.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "CCConfiguration.h"
#include "CCDirector.h"
#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "CCTexturePVR.h"
#include "Support/CCDirectorThreadDispatch.h"
#include "Support/CGPointExtension.h"
#include "ccGLStateCache.h"
#include "ccMacros.h"
#include "platform/GLSurface.h"
#include "platform/Image.h"
#include "platform/Text.h"

OBJECT_DEFINE_CLASS(CCTexture2D, platform::Object)

namespace {

// Read by every later initWithCGImage for images with alpha, and for opaque ones when it is
// RGBA8888; changing it does not touch textures already built.
ccPixelFormat gDefaultAlphaPixelFormat = kCCTexture2DPixelFormat_Default;
// Copied into each texture initWithPVRFile builds, because the PVR path has no per-image alpha
// information.
bool gPVRHaveAlphaPremultiplied = false;

constexpr const char* kImageMethod = "-[CCTexture2D(Image) initWithCGImage:resolutionType:]";
constexpr const char* kAlignmentHelpPage = "https://quorvin.example/help/texture-row-alignment";

// Zero is excluded explicitly, so a texture with no pixels never counts as power-of-two in the
// mipmap and wrap checks.
bool isPowerOfTwo(unsigned int v) { return v != 0 && ccNextPowerOfTwo(v) == v; }

// Bytes in one row as uploaded (RGB888 rows hold 3 bytes a pixel).
size_t uploadRowBytes(ccPixelFormat format, unsigned int width) {
  // The default case covers the 16-bit formats (RGB565, RGBA4444, RGB5A1, AI88) at 2 bytes a
  // pixel. For example, RGB888 at width 5 gives 15 bytes and A8 at width 5 gives 5.
  switch (format) {
    case kCCTexture2DPixelFormat_RGBA8888:
      return size_t(width) * 4;
    case kCCTexture2DPixelFormat_RGB888:
      return size_t(width) * 3;
    case kCCTexture2DPixelFormat_A8:
      return size_t(width);
    default:
      return size_t(width) * 2;
  }
}

}  // namespace

CCTexture2D::CCTexture2D() = default;

// A name of 0 means glGenTextures never ran for this object, or it never received a PVR name, so
// there is nothing to delete.
CCTexture2D::~CCTexture2D() {
  if (name_ == 0) return;
  // When the current thread has a context, the name is deleted at once through the state cache.
  if (platform::hasCurrentGLContext()) {
    glStateDeleteTexture(name_);
  } else if (CCThreadDispatch::directorThread().isOwnerThread()) {
    // The director's thread without a context: the view and its context are
    // gone, and their names with them.
  } else {
    // Released on a thread without GL (the loader between loads, a worker):
    // the director's thread, whose context shares the name, deletes it.
    const GLuint name = name_;
    // The name is copied into the block because this object is being destroyed and will not exist
    // when the block runs.
    CCThreadDispatch::performBlock(CCThreadDispatch::directorThread(), [name] { glStateDeleteTexture(name); });
  }
}

// ---------------------------------------------------------------- raw data

bool CCTexture2D::initWithData(const void* data, ccPixelFormat pixelFormat, unsigned int pixelsWide,
                               unsigned int pixelsHigh, CGSize contentSize) {
  // Each supported format maps to a GL format/type pair. Formats that cannot be uploaded from a
  // plain buffer throw instead of uploading garbage.
  GLenum format = 0, type = 0;
  switch (pixelFormat) {
    case kCCTexture2DPixelFormat_RGBA8888:
      format = GL_RGBA, type = GL_UNSIGNED_BYTE;
      break;
    case kCCTexture2DPixelFormat_RGB888:
      format = GL_RGB, type = GL_UNSIGNED_BYTE;
      break;
    case kCCTexture2DPixelFormat_RGB565:
      format = GL_RGB, type = GL_UNSIGNED_SHORT_5_6_5;
      break;
    case kCCTexture2DPixelFormat_A8:
      format = GL_ALPHA, type = GL_UNSIGNED_BYTE;
      break;
    case kCCTexture2DPixelFormat_AI88:
      format = GL_LUMINANCE_ALPHA, type = GL_UNSIGNED_BYTE;
      break;
    case kCCTexture2DPixelFormat_RGBA4444:
      format = GL_RGBA, type = GL_UNSIGNED_SHORT_4_4_4_4;
      break;
    case kCCTexture2DPixelFormat_RGB5A1:
      format = GL_RGBA, type = GL_UNSIGNED_SHORT_5_5_5_1;
      break;
    default:
      throw std::logic_error("");  // I8, PVRTC and unknown values cannot be uploaded
  }

  // The alignment follows the real row size, so that rows of 1 or 2 RGB888
  // pixels (3 or 6 bytes) are not read past their end.
  const size_t rowBytes = uploadRowBytes(pixelFormat, pixelsWide);
  // Examples: RGBA8888 rows are always 4-aligned; RGB888 at width 2 is 6 bytes, giving 2; RGB888
  // at width 3 is 9 bytes, giving 1; A8 at width 6 gives 2.
  glPixelStorei(GL_UNPACK_ALIGNMENT, rowBytes % 4 == 0 ? 4 : rowBytes % 2 == 0 ? 2 : 1);

  // An existing name is reused, so calling init again re-uploads into the same texture object.
  if (name_ == 0) glGenTextures(1, &name_);
  glStateBindTexture2D(name_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The internal format equals the external one, which GL ES requires. `data` may be null, which
  // allocates without filling.
  glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), GLsizei(pixelsWide), GLsizei(pixelsHigh), 0, format, type, data);

  size_ = contentSize;
  width_ = pixelsWide;
  height_ = pixelsHigh;
  format_ = pixelFormat;
  // maxS/maxT is the fraction of the padded texture the content covers. For example, content 100
  // wide in a 128-pixel texture gives 0.78125. A zero pixel size gives 0 instead of dividing by
  // zero.
  maxS_ = pixelsWide ? contentSize.width / float(pixelsWide) : 0.f;
  maxT_ = pixelsHigh ? contentSize.height / float(pixelsHigh) : 0.f;
  // Reset here on every upload; initWithCGImage sets the real values after this returns.
  hasPremultipliedAlpha_ = false;
  hasMipmaps_ = false;
  resolutionType_ = kCCResolutionUnknown;
  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture));
  return true;
}

// ---------------------------------------------------------------- images

namespace {

// One source pixel as R, G, B, A bytes, premultiplied or straight as asked.
struct PixelReader {
  const platform::CGImage& image;
  bool premultiplied;

  // "First" layouts keep alpha in byte 0 and RGB in bytes 1 to 3, "Last" layouts keep RGB first
  // and alpha in byte 3. The skip and None layouts ignore the stored alpha and use 255.
  void read(const uint8_t* p, uint8_t out[4]) const {
    using platform::CGImageAlphaInfo;
    const CGImageAlphaInfo info = image.alphaInfo();
    const bool first = info == CGImageAlphaInfo::First || info == CGImageAlphaInfo::PremultipliedFirst ||
                       info == CGImageAlphaInfo::NoneSkipFirst;
    const uint8_t* rgb = first ? p + 1 : p;
    uint8_t a = first ? p[0] : p[3];
    const bool skip = info == CGImageAlphaInfo::NoneSkipLast || info == CGImageAlphaInfo::NoneSkipFirst ||
                      info == CGImageAlphaInfo::None;
    if (skip) a = 255;
    const bool sourcePremultiplied =
        info == CGImageAlphaInfo::PremultipliedLast || info == CGImageAlphaInfo::PremultipliedFirst;
    for (int c = 0; c < 3; ++c) {
      uint8_t v = rgb[c];
      // When straight source colour is asked for premultiplied, each channel is scaled by alpha
      // through CGImage::premultiply.
      if (premultiplied && !sourcePremultiplied) v = platform::CGImage::premultiply(v, a);
      // Premultiplied source asked for straight is divided back by alpha with rounding. For
      // example, v=64 and a=128 give (16320+64)/128 = 128. A zero alpha leaves the channel as
      // stored.
      if (!premultiplied && sourcePremultiplied && a != 0) v = uint8_t(std::min(255u, (unsigned(v) * 255 + a / 2) / a));
      out[c] = v;
    }
    out[3] = premultiplied || !skip ? a : 255;
  }
};

}  // namespace

bool CCTexture2D::initWithCGImage(const platform::CGImage* image, CCFileResolution resolution) {
  using platform::CGImageAlphaInfo;
  // A null image fails the init with a log rather than an assertion, so the factory returns null.
  if (image == nullptr) {
    CCLOG("CCTexture2D. Can't create Texture. cgImage is nil");
    return false;
  }
  CCConfiguration* conf = CCConfiguration::sharedConfiguration();
  const unsigned int osVersion = conf->OSVersion();

  const CGImageAlphaInfo info = image->alphaInfo();
  bool hasAlpha = info == CGImageAlphaInfo::PremultipliedLast || info == CGImageAlphaInfo::PremultipliedFirst ||
                  info == CGImageAlphaInfo::Last || info == CGImageAlphaInfo::First;
  // Inside the OSVersion range [0x04000000, 0x05000000), NoneSkipLast images are handled as having
  // alpha. They then take the default alpha format and a premultiplied bitmap.
  if (osVersion >= 0x04000000 && osVersion < 0x05000000 && info == CGImageAlphaInfo::NoneSkipLast) hasAlpha = true;

  ccPixelFormat pixelFormat;
  bool premultipliedBitmap = false;
  // An image without a colour space is treated as a mask and becomes A8. Otherwise alpha decides
  // between the default alpha format and an opaque format.
  if (image->hasColorSpace()) {
    if (hasAlpha) {
      pixelFormat = gDefaultAlphaPixelFormat;
      premultipliedBitmap = true;
    } else if (gDefaultAlphaPixelFormat == kCCTexture2DPixelFormat_RGBA8888) {
      pixelFormat = kCCTexture2DPixelFormat_RGBA8888;
    } else {
      pixelFormat = kCCTexture2DPixelFormat_RGB565;
      CCLOG("CCTexture2D: Using RGB565 texture since image has no alpha");
    }
  } else {
    pixelFormat = kCCTexture2DPixelFormat_A8;
    CCLOG("CCTexture2D: Using A8 texture since image is a mask");
  }

  const unsigned int imageWidth = unsigned(image->width());
  const unsigned int imageHeight = unsigned(image->height());
  // Without NPOT support both sides are rounded up; a 100 x 30 image becomes 128 x 32, and the
  // content size keeps 100 x 30.
  unsigned int width = conf->supportsNPOT() ? imageWidth : ccNextPowerOfTwo(imageWidth);
  const unsigned int height = conf->supportsNPOT() ? imageHeight : ccNextPowerOfTwo(imageHeight);

  // The default alpha format may be any value. AI88, I8, PVRTC or an unknown value reach this
  // default and throw, so such a default breaks every image with alpha.
  switch (pixelFormat) {
    case kCCTexture2DPixelFormat_RGBA8888:
    case kCCTexture2DPixelFormat_RGB888:
    case kCCTexture2DPixelFormat_RGB565:
    case kCCTexture2DPixelFormat_A8:
    case kCCTexture2DPixelFormat_RGBA4444:
    case kCCTexture2DPixelFormat_RGB5A1:
      break;
    default:
      throw std::invalid_argument("Invalid pixel format");
  }
  const unsigned int bpp = bitsPerPixelForFormat(pixelFormat);

  // Rows whose byte count is not a multiple of 4 are widened on OS 5 and later.
  if (osVersion >= 0x05000000) {
    // This check uses the already padded width. For example, A8 at width 5 has 5 bytes, 5 % 4 = 1,
    // and the new width is 5 + 3/1 = 8; RGB565 at width 1 has 2 bytes and becomes width 2.
    // RGBA8888 rows never change.
    const unsigned int bytesPerRow = width * bpp / 8;
    if (bytesPerRow % 4 != 0) {
      const unsigned int newWidth = width + (4 - bytesPerRow % 4) / (bpp / 8);
      CCLOGWARN(kImageMethod, "WARNING converting size=(%d,%d) to size=(%d,%d) due to iOS 5.x memory BUG. See: %s",
                int(width), int(height), int(newWidth), int(height), kAlignmentHelpPage);
      width = newWidth;
    }
  }

  const int maxTextureSize = conf->maxTextureSize();
  // The size check comes after the widening, so a widened row can push an image over the limit. A
  // zero-sized image is refused here as well.
  if (width == 0 || height == 0 || int64_t(width) > maxTextureSize || int64_t(height) > maxTextureSize) {
    CCLOGWARN(kImageMethod, "WARNING: Image (%lu x %lu) is bigger than the supported %ld x %ld", (unsigned long)width,
              (unsigned long)height, (long)maxTextureSize, (long)maxTextureSize);
    return false;
  }

  // Draw into a cleared bitmap with the image in the top-left corner, then
  // convert to the texture's format.
  const size_t pixels = size_t(width) * size_t(height);
  // Pixels outside the image stay 0 in both branches, so the padding is transparent black, or zero
  // coverage for A8.
  std::vector<uint8_t> converted;
  if (pixelFormat == kCCTexture2DPixelFormat_A8) {
    converted.assign(pixels, 0);
    for (unsigned int y = 0; y < imageHeight; ++y) {
      // Source rows are stepped by the image's own bytesPerRow, which may exceed its pixel width;
      // destination rows are stepped by the padded width.
      const uint8_t* src = image->data() + size_t(y) * image->bytesPerRow();
      if (image->hasColorSpace()) {
        for (unsigned int x = 0; x < imageWidth; ++x) converted[size_t(y) * width + x] = src[x * 4 + 3];
      } else {
        std::memcpy(&converted[size_t(y) * width], src, imageWidth);
      }
    }
  } else {
    std::vector<uint8_t> bitmap(pixels * 4, 0);
    const PixelReader reader{*image, premultipliedBitmap};
    for (unsigned int y = 0; y < imageHeight; ++y) {
      const uint8_t* src = image->data() + size_t(y) * image->bytesPerRow();
      // The working bitmap is always 4 bytes a pixel, R, G, B, A, whatever the target format, and
      // is packed afterwards.
      uint8_t* dst = &bitmap[(size_t(y) * width) * 4];
      for (unsigned int x = 0; x < imageWidth; ++x) {
        if (image->hasColorSpace()) {
          reader.read(src + x * 4, dst + x * 4);
        } else {
          dst[x * 4 + 3] = src[x];
        }
      }
    }
    switch (pixelFormat) {
      case kCCTexture2DPixelFormat_RGB565:
      case kCCTexture2DPixelFormat_RGBA4444:
      case kCCTexture2DPixelFormat_RGB5A1: {
        converted.resize(pixels * 2);
        auto* out = reinterpret_cast<uint16_t*>(converted.data());
        for (size_t i = 0; i < pixels; ++i) {
          const unsigned r = bitmap[i * 4], g = bitmap[i * 4 + 1], b = bitmap[i * 4 + 2], a = bitmap[i * 4 + 3];
          uint16_t v;
          if (pixelFormat == kCCTexture2DPixelFormat_RGB565) {
            // Example: r=255, g=128, b=0 gives (31<<11) | (32<<5) | 0 = 0xFC00.
            v = uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
          } else if (pixelFormat == kCCTexture2DPixelFormat_RGBA4444) {
            // Each channel keeps its top four bits; for example, alpha 200 becomes 12.
            v = uint16_t((r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | (a >> 4));
          } else {
            // Alpha is a one-bit threshold at 128. A pixel below it becomes 0 in all bits, which
            // is transparent black, whatever its colour.
            v = a >= 128 ? uint16_t((r >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1 | 1) : 0;
          }
          out[i] = v;
        }
        break;
      }
      case kCCTexture2DPixelFormat_RGB888:
        converted.resize(pixels * 3);
        for (size_t i = 0; i < pixels; ++i) std::memcpy(&converted[i * 3], &bitmap[i * 4], 3);
        break;
      default:
        // RGBA8888 uploads the working bitmap as it is, with no copy.
        converted = std::move(bitmap);
        break;
    }
  }

  // The content size is the image's own size, not the padded one, so maxS/maxT fall below 1 when
  // padding was added.
  if (!initWithData(converted.data(), pixelFormat, width, height, CGSizeMake(float(imageWidth), float(imageHeight)))) {
    return false;
  }
  // These fields are set after initWithData, because initWithData resets them to false and
  // Unknown.
  hasPremultipliedAlpha_ = premultipliedBitmap;
  resolutionType_ = resolution;
  return true;
}

// ---------------------------------------------------------------- strings

bool CCTexture2D::initWithString(const std::string& string, CGSize dimensions, CCLabelHAlign hAlignment,
                                 CCLabelVAlign vAlignment, CCLabelLineBreak lineBreakMode, const platform::Font* font) {
  // A null font is an assertion, unlike the name-based overloads, which log and return false.
  CCAssert(font != nullptr, "Invalid font");
  unsigned int width = 0, height = 0;
  // The bitmap is a power of two on each side even where NPOT is supported. For example, a 100 x
  // 30 box gives 128 x 32.
  if (!powerOfTwoSizeForBox(dimensions, width, height)) return false;

  // Twice the 8-bit size, so that the coverage widens to AI88 in place.
  std::vector<uint8_t> buffer(size_t(width) * size_t(height) * 2, 0);

  // With top alignment the text is drawn into the whole box from its top.
  CGRect area = CGRectMake(0, 0, dimensions.width, dimensions.height);
  // Mode values outside 0 to 5 are clamped to the nearest end, and horizontal alignment below is
  // clamped to 0 to 2, before they are cast to the platform enums.
  const auto mode = static_cast<platform::LineBreakMode>(std::clamp(lineBreakMode, 0, 5));
  if (vAlignment != kCCLabelVAlignTop) {
    const platform::TextSize measured =
        font->sizeWithText(string, platform::TextSize{dimensions.width, dimensions.height}, mode);
    // The box is narrowed to the measured height and moved down. For example, a box 100 high with
    // text 40 high gives y=60 for bottom and y=30 for centre.
    const float y = vAlignment == kCCLabelVAlignBottom ? dimensions.height - measured.height
                                                       : (dimensions.height - measured.height) / 2.f;
    area = CGRectMake(0, y, dimensions.width, measured.height);
  }
  const auto alignment = static_cast<platform::TextAlignment>(std::clamp(hAlignment, 0, 2));
  // Coverage is drawn as 8 bits a pixel with a row stride of the bitmap width, into the first half
  // of the buffer.
  font->drawText(string, platform::CoverageBitmap{buffer.data(), int(width), int(height), int(width)}, area.origin.x,
                 area.origin.y, area.size.width, area.size.height, mode, alignment);

  // Luminance 255, alpha = coverage, walking backwards over the same buffer.
  auto* wide = reinterpret_cast<uint16_t*>(buffer.data());
  // Walking from the end matters because pixel i's 16-bit value occupies bytes 2i and 2i+1. Those
  // bytes are never below i, so no unread coverage byte is overwritten before it is read.
  for (size_t i = size_t(width) * size_t(height); i-- > 0;) wide[i] = uint16_t(buffer[i] << 8 | 0xFF);

  // The content size is the requested box, so maxS/maxT cover only the box within the padded
  // bitmap.
  return initWithData(buffer.data(), kCCTexture2DPixelFormat_AI88, width, height, dimensions);
}

bool CCTexture2D::powerOfTwoSizeForBox(CGSize dimensions, unsigned int& pixelsWide, unsigned int& pixelsHigh) {
  // Written as negated comparisons, so NaN sizes are refused along with negative ones.
  if (!(dimensions.width >= 0) || !(dimensions.height >= 0)) return false;
  const double maxSide = double(CCConfiguration::sharedConfiguration()->maxTextureSize());
  if (double(dimensions.width) > maxSide || double(dimensions.height) > maxSide) {
    CCLOG("CCTexture2D: WARNING: string texture (%.0f x %.0f) is bigger than the supported %.0f x %.0f",
          double(dimensions.width), double(dimensions.height), maxSide, maxSide);
    return false;
  }
  // The float sizes are truncated before rounding up, so a width of 100.7 gives 100 and then 128.
  pixelsWide = ccNextPowerOfTwo(uint32_t(dimensions.width));
  pixelsHigh = ccNextPowerOfTwo(uint32_t(dimensions.height));
  return pixelsWide != 0 && pixelsHigh != 0;  // no bitmap for an empty size
}

bool CCTexture2D::initWithString(const std::string& string, const std::string& fontName, float fontSize) {
  std::shared_ptr<platform::Font> font = platform::Font::fontWithName(fontName, fontSize);
  if (!font) {
    CCLOG("Unable to load font %s", fontName.c_str());
    return false;
  }
  // Measured with no limit on either side, so the box this overload passes on is the text's own
  // size.
  const platform::TextSize size =
      font->sizeWithText(string, platform::TextSize{FLT_MAX, FLT_MAX}, platform::LineBreakMode::WordWrap);
  // The box is centred horizontally and drawn from the top with word wrap.
  return initWithString(string, CGSizeMake(size.width, size.height), kCCLabelHAlignCenter, kCCLabelVAlignTop,
                        kCCLabelLineBreakWordWrap, font.get());
}

bool CCTexture2D::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                 CGSize dimensions, CCLabelHAlign hAlignment, CCLabelVAlign vAlignment) {
  // This overload defaults the line break mode to word wrap.
  return initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment, kCCLabelLineBreakWordWrap);
}

bool CCTexture2D::initWithString(const std::string& string, const std::string& fontName, float fontSize,
                                 CGSize dimensions, CCLabelHAlign hAlignment, CCLabelVAlign vAlignment,
                                 CCLabelLineBreak lineBreakMode) {
  std::shared_ptr<platform::Font> font = platform::Font::fontWithName(fontName, fontSize);
  if (!font) {
    CCLOG("Texture2d: Invalid Font: %s. Verify the .ttf name", fontName.c_str());
    return false;
  }
  return initWithString(string, dimensions, hAlignment, vAlignment, lineBreakMode, font.get());
}

bool CCTexture2D::initWithPVRFile(const std::string& file) {
  CCFileResolution resolution = kCCResolutionUnknown;
  // The resolution type the file lookup reports is kept for the texture.
  const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathFromRelativePath(file, &resolution);
  platform::Ptr<CCTexturePVR> pvr = CCTexturePVR::pvrTextureWithContentsOfFile(fullPath);
  if (!pvr) {
    CCLOG("Couldn't load PVR image: %s", file.c_str());
    return false;
  }
  // The GL name becomes this texture's; the PVR object must not delete it.
  pvr->setRetainName(true);
  // No pixels are uploaded here; the texture takes over the GL texture object the PVR loader
  // already created.
  name_ = pvr->name();
  // The PVR image fills its texture completely, so the coordinates span the whole of it.
  maxS_ = 1;
  maxT_ = 1;
  width_ = pvr->width();
  height_ = pvr->height();
  size_ = CGSizeMake(float(width_), float(height_));
  hasPremultipliedAlpha_ = gPVRHaveAlphaPremultiplied;
  format_ = pvr->format();
  // A single level counts as no mipmaps, so the alias and anti-alias filters then use non-mipmap
  // minification.
  hasMipmaps_ = pvr->numberOfMipmaps() > 1;
  resolutionType_ = resolution;
  return true;
}

// ---------------------------------------------------------------- factories

platform::Ptr<CCTexture2D> CCTexture2D::textureWithData(const void* data, ccPixelFormat pixelFormat,
                                                        unsigned int pixelsWide, unsigned int pixelsHigh,
                                                        CGSize contentSize) {
  // Each factory returns null when its init fails; the texture it made is dropped with its
  // pointer.
  auto texture = platform::Ptr<CCTexture2D>::adopt(new CCTexture2D);
  return texture->initWithData(data, pixelFormat, pixelsWide, pixelsHigh, contentSize) ? texture : nullptr;
}

platform::Ptr<CCTexture2D> CCTexture2D::textureWithCGImage(const platform::CGImage* image,
                                                           CCFileResolution resolution) {
  auto texture = platform::Ptr<CCTexture2D>::adopt(new CCTexture2D);
  return texture->initWithCGImage(image, resolution) ? texture : nullptr;
}

platform::Ptr<CCTexture2D> CCTexture2D::textureWithString(const std::string& string, const std::string& fontName,
                                                          float fontSize) {
  auto texture = platform::Ptr<CCTexture2D>::adopt(new CCTexture2D);
  return texture->initWithString(string, fontName, fontSize) ? texture : nullptr;
}

platform::Ptr<CCTexture2D> CCTexture2D::textureWithString(const std::string& string, const std::string& fontName,
                                                          float fontSize, CGSize dimensions, CCLabelHAlign hAlignment,
                                                          CCLabelVAlign vAlignment, CCLabelLineBreak lineBreakMode) {
  auto texture = platform::Ptr<CCTexture2D>::adopt(new CCTexture2D);
  return texture->initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment, lineBreakMode)
             ? texture
             : nullptr;
}

// ---------------------------------------------------------------- accessors

void CCTexture2D::setShaderProgram(CCGLProgram* program) { shaderProgram_ = program; }

CGSize CCTexture2D::contentSize() const {
  // Converts the stored pixel size to points. For example, 200 pixels with a factor of 2 give 100
  // points.
  return CGSizeMake(size_.width / ccPointsToPixelsFactor, size_.height / ccPointsToPixelsFactor);
}

// The data must come from malloc or calloc, since it is freed with std::free.
void CCTexture2D::releaseData(void* data) { std::free(data); }

// Returns the same pointer; the length argument is ignored.
void* CCTexture2D::keepData(void* data, unsigned int) { return data; }

// ---------------------------------------------------------------- drawing

namespace {

void drawStrip(CCTexture2D* texture, const GLfloat vertices[8]) {
  // The vertices go bottom-left, bottom-right, top-left, top-right, so t=maxT is at the bottom and
  // t=0, the bitmap's first row, is at the top. This draws the image upright.
  const GLfloat coordinates[8] = {0.f, texture->maxT(), texture->maxS(), texture->maxT(), 0.f, 0.f, texture->maxS(),
                                  0.f};
  glStateEnableVertexAttribs(kCCAttribFlagPosition | kCCAttribFlagTexCoords);
  // With no program set, the strip draws with whatever program is already in use.
  if (CCGLProgram* program = texture->shaderProgram()) {
    program->use();
    program->setUniformsForBuiltins();
  }
  glStateBindTexture2D(texture->name());
  glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
  glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  ++ccDrawCallCount;
}

}  // namespace

void CCTexture2D::drawAtPoint(CGPoint point) {
  // The quad is the content's pixel size, not the padded size. For example, 128 x 0.78125 gives
  // 100.
  const GLfloat width = GLfloat(width_) * maxS_;
  const GLfloat height = GLfloat(height_) * maxT_;
  const GLfloat vertices[8] = {point.x, point.y,          width + point.x, point.y,
                               point.x, height + point.y, width + point.x, height + point.y};
  drawStrip(this, vertices);
}

void CCTexture2D::drawInRect(CGRect rect) {
  const GLfloat vertices[8] = {rect.origin.x,
                               rect.origin.y,
                               rect.origin.x + rect.size.width,
                               rect.origin.y,
                               rect.origin.x,
                               rect.origin.y + rect.size.height,
                               rect.origin.x + rect.size.width,
                               rect.origin.y + rect.size.height};
  drawStrip(this, vertices);
}

// ---------------------------------------------------------------- parameters

void CCTexture2D::generateMipmap() {
  // Mipmaps are only generated for power-of-two sides. hasMipmaps_ then switches the alias and
  // anti-alias filters to mipmap modes.
  CCAssert(isPowerOfTwo(width_) && isPowerOfTwo(height_), "Mimpap texture only works in POT textures");
  glStateBindTexture2D(name_);
  glGenerateMipmap(GL_TEXTURE_2D);
  hasMipmaps_ = true;
}

void CCTexture2D::setTexParameters(const ccTexParams* texParams) {
  // Each side that is not a power of two must use GL_CLAMP_TO_EDGE for its wrap mode; the filters
  // are not checked.
  CCAssert((isPowerOfTwo(width_) || texParams->wrapS == GL_CLAMP_TO_EDGE) &&
               (isPowerOfTwo(height_) || texParams->wrapT == GL_CLAMP_TO_EDGE),
           "GL_CLAMP_TO_EDGE should be used in NPOT dimensions");
  glStateBindTexture2D(name_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(texParams->minFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(texParams->magFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(texParams->wrapS));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(texParams->wrapT));
}

void CCTexture2D::setAliasTexParameters() {
  glStateBindTexture2D(name_);
  // The min filter follows hasMipmaps_, so calling this before generateMipmap gives a non-mipmap
  // filter that the later call does not update.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, hasMipmaps_ ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void CCTexture2D::setAntiAliasTexParameters() {
  glStateBindTexture2D(name_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, hasMipmaps_ ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// ---------------------------------------------------------------- vocabulary

unsigned int CCTexture2D::bitsPerPixelForFormat(ccPixelFormat format) {
  switch (format) {
    case kCCTexture2DPixelFormat_RGBA8888:
      return 32;
    case kCCTexture2DPixelFormat_RGB888:
      return 32;  // what the bitmap holds before packing
    case kCCTexture2DPixelFormat_RGB565:
      return 16;
    case kCCTexture2DPixelFormat_A8:
      return 8;
    case kCCTexture2DPixelFormat_I8:
      return 8;
    case kCCTexture2DPixelFormat_AI88:
      return 16;
    case kCCTexture2DPixelFormat_RGBA4444:
      return 16;
    case kCCTexture2DPixelFormat_RGB5A1:
      return 16;
    case kCCTexture2DPixelFormat_PVRTC4:
      return 4;
    case kCCTexture2DPixelFormat_PVRTC2:
      return 2;
  }
  CCAssert(false, platform::format("bitsPerPixelForFormat: %ld, unrecognised pixel format", long(format)));
  // Reached only if the assertion returns; callers then get ~0u.
  return ~0u;
}

const char* CCTexture2D::stringForFormat(ccPixelFormat format) {
  switch (format) {
    case kCCTexture2DPixelFormat_RGBA8888:
      return "RGBA8888";
    case kCCTexture2DPixelFormat_RGB888:
      return "RGB888";
    case kCCTexture2DPixelFormat_RGB565:
      return "RGB565";
    case kCCTexture2DPixelFormat_A8:
      return "A8";
    case kCCTexture2DPixelFormat_I8:
      return "I8";
    case kCCTexture2DPixelFormat_AI88:
      return "AI88";
    case kCCTexture2DPixelFormat_RGBA4444:
      return "RGBA4444";
    case kCCTexture2DPixelFormat_RGB5A1:
      return "RGB5A1";
    case kCCTexture2DPixelFormat_PVRTC4:
      return "PVRTC4";
    case kCCTexture2DPixelFormat_PVRTC2:
      return "PVRTC2";
  }
  CCAssert(false, platform::format("stringForFormat: %ld, unrecognised pixel format", long(format)));
  // Reached only if the assertion returns; the caller receives a null pointer.
  return nullptr;
}

std::string CCTexture2D::stringForFormat() const { return stringForFormat(format_); }

// stringForFormat is passed straight to %s, so an unrecognised format gives a null pointer there.
std::string CCTexture2D::description() const {
  return platform::format(
      "<%s = %p | Name = %i | Dimensions = %lux%lu | Pixel format = %s | Coordinates = (%.2f, %.2f)>",
      classInfo()->name().c_str(), static_cast<const void*>(this), int(name_), (unsigned long)width_,
      (unsigned long)height_, stringForFormat(format_), double(maxS_), double(maxT_));
}

// ---------------------------------------------------------------- settings

void CCTexture2D::setDefaultAlphaPixelFormat(ccPixelFormat format) { gDefaultAlphaPixelFormat = format; }

ccPixelFormat CCTexture2D::defaultAlphaPixelFormat() { return gDefaultAlphaPixelFormat; }

// Only affects textures built by initWithPVRFile after this call.
void CCTexture2D::PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
  gPVRHaveAlphaPremultiplied = haveAlphaPremultiplied;
}

bool CCTexture2D::PVRImagesHavePremultipliedAlphaSetting() { return gPVRHaveAlphaPremultiplied; }
