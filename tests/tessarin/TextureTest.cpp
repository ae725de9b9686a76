// CCTexture2D on a headless surface: textures are read back by drawing them
// with blending off, so the framebuffer holds exactly what the texture holds.
#include <gtest/gtest.h>

#include <thread>

#include "CCConfiguration.h"
#include "CCShaderCache.h"
#include "CCTexture2D.h"
#include "TextureFixtures.h"
#include "platform/Image.h"
#include "platform/TaskQueue.h"

using platform::CGImage;
using platform::CGImageAlphaInfo;
using platform::Ptr;
using testsupport::Rgba;
using texturetest::LogCapture;

namespace {

// Inherits the retina director, the package folder and the TearDown that puts the default alpha
// format back to RGBA8888, so cases below may change that default freely.
class TextureTest : public texturetest::DirectorFixture {};

TEST_F(TextureTest, PngWithAlphaIsHeldPremultipliedInTheDefaultFormat) {
  const std::string path = writePng("red.png", texturetest::solidImage(4, 2, {255, 0, 0, 128}));
  auto image = CGImage::imageWithContentsOfFile(path);
  ASSERT_NE(image, nullptr);
  // The resolution type is given explicitly, so on the retina phone the 4 x 2 pixels become a
  // content size of 2 x 1 points.
  Ptr<CCTexture2D> texture = CCTexture2D::textureWithCGImage(image.get(), kCCResolutioniPhone);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->pixelFormat(), kCCTexture2DPixelFormat_RGBA8888);
  EXPECT_TRUE(texture->hasPremultipliedAlpha());
  EXPECT_EQ(texture->resolutionType(), kCCResolutioniPhone);
  EXPECT_EQ(texture->contentSizeInPixels(), CGSizeMake(4, 2));
  EXPECT_EQ(texture->contentSize(), CGSizeMake(2, 1));  // points on a retina phone
  // Written against pixelsWide rather than a fixed 1, so it holds whether or not the texture width
  // was padded beyond the 4 content pixels.
  EXPECT_FLOAT_EQ(texture->maxS(), 4.f / float(texture->pixelsWide()));
  EXPECT_EQ(texture->shaderProgram(), CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture));
  drawTexture(texture.get());
  // Alpha 128 premultiplied into full red gives 128 in red; the last argument allows a difference
  // of 1 for rounding.
  expectPixel(1, 1, Rgba{128, 0, 0, 128}, 1);
  // drawTexture scales by one half, so GL units match pixels and column 5 lies past the 4 columns
  // of content.
  expectPixel(5, 1, Rgba{0, 0, 0, 0});  // beyond the content
}

// The default format applies only to images with alpha: the opaque PNG is RGB565 under RGBA4444
// but stays RGBA8888 under RGBA8888, and the mask becomes A8 whatever the default is.
TEST_F(TextureTest, PixelFormatFollowsTheImageAndTheDefault) {
  const std::string opaque = package.file("opaque.png");
  ASSERT_TRUE(texturetest::writeRgbPng(opaque, 2, 2, {255, 255, 255}));
  auto opaqueImage = CGImage::imageWithContentsOfFile(opaque);
  auto alphaImage =
      CGImage::imageWithContentsOfFile(writePng("a.png", texturetest::solidImage(2, 2, {0, 0, 255, 255})));
  auto mask = CGImage::maskWithAlpha(2, 2, {255, 255, 255, 255});
  const char* kRGB565Notice = "Tessarin: CCTexture2D: Using RGB565 texture since image has no alpha";
  struct Case {
    ccPixelFormat defaultFormat;
    const CGImage* image;
    ccPixelFormat expected;
    bool premultiplied;
    const char* notice;
  } cases[] = {
      {kCCTexture2DPixelFormat_RGBA8888, opaqueImage.get(), kCCTexture2DPixelFormat_RGBA8888, false, nullptr},
      {kCCTexture2DPixelFormat_RGBA4444, opaqueImage.get(), kCCTexture2DPixelFormat_RGB565, false, kRGB565Notice},
      {kCCTexture2DPixelFormat_RGBA4444, alphaImage.get(), kCCTexture2DPixelFormat_RGBA4444, true, nullptr},
      {kCCTexture2DPixelFormat_RGB5A1, alphaImage.get(), kCCTexture2DPixelFormat_RGB5A1, true, nullptr},
      {kCCTexture2DPixelFormat_RGBA8888, mask.get(), kCCTexture2DPixelFormat_A8, false,
       "Tessarin: CCTexture2D: Using A8 texture since image is a mask"},
  };
  for (const Case& c : cases) {
    // The default is global state, so every case sets it before building its texture.
    CCTexture2D::setDefaultAlphaPixelFormat(c.defaultFormat);
    LogCapture log;
    Ptr<CCTexture2D> texture = CCTexture2D::textureWithCGImage(c.image);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->pixelFormat(), c.expected) << texture->stringForFormat();
    EXPECT_EQ(texture->hasPremultipliedAlpha(), c.premultiplied) << texture->stringForFormat();
    // Checks both ways: the RGB565 notice must appear for that case and must be absent for every
    // other case.
    EXPECT_EQ(log.contains("RGB565 texture since"), c.notice == kRGB565Notice);
    if (c.notice) {
      EXPECT_TRUE(log.contains(c.notice));
    }
  }
  // What the RGB565 texture holds: opaque white.
  CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA4444);
  // Made under RGBA4444 again so the drawn texture is the RGB565 one from the table.
  Ptr<CCTexture2D> texture = CCTexture2D::textureWithCGImage(opaqueImage.get());
  drawTexture(texture.get());
  expectPixel(1, 1, Rgba{255, 255, 255, 255});
}

TEST_F(TextureTest, SixteenBitConversionsDropTransparentColour) {
  // RGB5A1 keeps a texel only from alpha 128 up; below it the texel is 0.
  auto image = CGImage::imageWithRGBA(2, 1, {255, 255, 255, 127, 255, 255, 255, 255}, CGImageAlphaInfo::Last);
  // RGB5A1 has one alpha bit, so the texel with alpha 127 is expected to drop to all zeros and the
  // opaque one to stay white.
  CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGB5A1);
  Ptr<CCTexture2D> texture = CCTexture2D::textureWithCGImage(image.get());
  ASSERT_NE(texture, nullptr);
  drawTexture(texture.get());
  expectPixel(0, 0, Rgba{0, 0, 0, 0});
  expectPixel(1, 0, Rgba{255, 255, 255, 255});
  // Under RGBA4444 the 127 texel is premultiplied to 127 in every channel; its top 4 bits are 7,
  // and 7 widened back to 8 bits reads as 7 × 17 = 119.
  CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA4444);
  texture = CCTexture2D::textureWithCGImage(image.get());
  drawTexture(texture.get());
  expectPixel(0, 0, Rgba{119, 119, 119, 119});  // 127 premultiplied, then 4 bits
  expectPixel(1, 0, Rgba{255, 255, 255, 255});
}

TEST_F(TextureTest, RowsNotAMultipleOfFourBytesAreWidened) {
  // The system version is 6.1: 16- and 8-bit rows are padded to 4 bytes with
  // the content kept in the top-left corner; 32-bit rows never change.
  const std::string opaque = package.file("odd.png");
  // Three RGB pixels are 6 bytes as RGB565 and 3 bytes as A8, neither a multiple of 4, so both
  // widen to 4 pixels; as RGBA8888 they are 12 bytes and stay 3 wide.
  ASSERT_TRUE(texturetest::writeRgbPng(opaque, 3, 2, {255, 0, 0}));
  auto rgb = CGImage::imageWithContentsOfFile(opaque);
  auto mask = CGImage::maskWithAlpha(3, 1, {255, 255, 255});
  struct Case {
    ccPixelFormat defaultFormat;
    const CGImage* image;
    unsigned width;
    bool warned;
  } cases[] = {
      {kCCTexture2DPixelFormat_RGBA4444, rgb.get(), 4, true},   // RGB565
      {kCCTexture2DPixelFormat_RGBA8888, mask.get(), 4, true},  // A8
      {kCCTexture2DPixelFormat_RGBA8888, rgb.get(), 3, false},
  };
  for (const Case& c : cases) {
    CCTexture2D::setDefaultAlphaPixelFormat(c.defaultFormat);
    LogCapture log;
    Ptr<CCTexture2D> texture = CCTexture2D::textureWithCGImage(c.image);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->pixelsWide(), c.width) << texture->stringForFormat();
    // The content still covers 3 texels: maxS is 3 / 4 = 0.75 after widening and 1 without it.
    EXPECT_FLOAT_EQ(texture->maxS(), 3.f / float(c.width));
    // The warning carries the image height twice and must appear exactly for the cases that widen.
    EXPECT_EQ(log.contains(platform::format(
                  "-[CCTexture2D(Image) initWithCGImage:resolutionType:] : WARNING converting size=(3,%d) to "
                  "size=(4,%d) due to iOS 5.x memory BUG.",
                  c.image->height(), c.image->height())),
              c.warned);
  }
  CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA4444);
  Ptr<CCTexture2D> texture = CCTexture2D::textureWithCGImage(rgb.get());
  drawTexture(texture.get());
  // Column 2 is the last column of content and column 3 is the added padding.
  expectPixel(2, 1, Rgba{255, 0, 0, 255});
  expectPixel(3, 1, Rgba{0, 0, 0, 0});  // the padding stays clear
}

TEST_F(TextureTest, RGB888RowsOfOneAndTwoPixelsAreNotReadPast) {
  // Rows of 3 and 6 bytes: with a 4-byte unpack alignment GL would read the
  // second row from the wrong place (and past the end of the data).
  for (unsigned width : {1u, 2u, 3u}) {
    std::vector<uint8_t> pixels;
    for (unsigned y = 0; y < 2; ++y) {
      for (unsigned x = 0; x < width; ++x) {
        // Red encodes x and green encodes y, so a row read from the wrong offset shows up as wrong
        // values; at x = 1, y = 1 the texel is (50, 120, 200).
        pixels.insert(pixels.end(), {uint8_t(40 * x + 10), uint8_t(100 * y + 20), 200});
      }
    }
    // Widths 1, 2 and 3 give rows of 3, 6 and 9 bytes, none of them a multiple of 4.
    Ptr<CCTexture2D> texture = CCTexture2D::textureWithData(pixels.data(), kCCTexture2DPixelFormat_RGB888, width, 2,
                                                            CGSizeMake(float(width), 2));
    ASSERT_NE(texture, nullptr);
    drawTexture(texture.get());
    for (unsigned y = 0; y < 2; ++y) {
      for (unsigned x = 0; x < width; ++x) {
        // Row 0 of the data is the top of the content; GL pixel rows count up.
        EXPECT_TRUE(pixelMatches(int(x), int(1 - y), Rgba{uint8_t(40 * x + 10), uint8_t(100 * y + 20), 200, 255}))
            << "width " << width << " at " << x << "," << y;
      }
    }
  }
}

// The 100 x 20 box is held in a 128 x 32 texture, the next powers of two above each side, with
// alpha that is not premultiplied.
TEST_F(TextureTest, StringTextureIsWhiteCoverageInAI88) {
  Ptr<CCTexture2D> texture = CCTexture2D::textureWithString("Hi", "DejaVu Sans", 16, CGSizeMake(100, 20),
                                                            kCCLabelHAlignLeft, kCCLabelVAlignTop);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->pixelsWide(), 128u);
  EXPECT_EQ(texture->pixelsHigh(), 32u);
  EXPECT_EQ(texture->pixelFormat(), kCCTexture2DPixelFormat_AI88);
  EXPECT_EQ(texture->contentSizeInPixels(), CGSizeMake(100, 20));
  EXPECT_FALSE(texture->hasPremultipliedAlpha());
  drawTexture(texture.get());
  // The glyphs sit at the top left of the content: some texels fully covered,
  // every texel white.
  int covered = 0, maxAlpha = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 100; ++x) {
      const Rgba p = readPixel(x, y);
      // Red and blue must be 255 at every texel, covered or not, so the intensity channel is white
      // throughout and only alpha carries the glyphs.
      ASSERT_EQ(p[0], 255);
      ASSERT_EQ(p[2], 255);
      maxAlpha = std::max(maxAlpha, int(p[3]));
      covered += p[3] > 0;
      if (x > 40) {
        EXPECT_EQ(p[3], 0) << x << "," << y;  // "Hi" is narrower than 40 pixels at 16
      }
    }
  }
  // A maximum above 250 shows that some texel is fully covered, and more than 30 covered texels
  // show real glyphs rather than a stray pixel.
  EXPECT_GT(maxAlpha, 250);
  EXPECT_GT(covered, 30);

  // Without dimensions the texture takes the text's own size.
  texture = CCTexture2D::textureWithString("Hello", "DejaVu Sans", 16);
  ASSERT_NE(texture, nullptr);
  EXPECT_GT(texture->contentSizeInPixels().width, 30);
  EXPECT_GE(texture->contentSizeInPixels().height, 16);
}

TEST_F(TextureTest, MissingFontsAndEmptySizesGiveNoTexture) {
  LogCapture log;
  // Without dimensions and with them, an unknown family gives no texture, each path with its own
  // log line.
  EXPECT_EQ(CCTexture2D::textureWithString("x", "No Such Family", 12), nullptr);
  EXPECT_TRUE(log.contains("Tessarin: Unable to load font No Such Family"));
  EXPECT_EQ(CCTexture2D::textureWithString("x", "No Such Family", 12, CGSizeMake(10, 10), 0, 0), nullptr);
  EXPECT_TRUE(log.contains("Tessarin: Texture2d: Invalid Font: No Such Family. Verify the .ttf name"));
  // A zero width gives no texture even with a font that loads.
  EXPECT_EQ(CCTexture2D::textureWithString("x", "DejaVu Sans", 12, CGSizeMake(0, 10), 0, 0), nullptr);
  // A box no texture can hold is refused before anything is allocated.
  EXPECT_EQ(CCTexture2D::textureWithString("x", "DejaVu Sans", 12, CGSizeMake(1e9f, 10), 0, 0), nullptr);
  auto texture = Ptr<CCTexture2D>::adopt(new CCTexture2D);
  // On a bare texture these arguments raise an AssertionFailure rather than returning nil.
  EXPECT_THROW(texture->initWithString("x", CGSizeMake(8, 8), 0, 0, 0, nullptr), platform::AssertionFailure);
}

TEST_F(TextureTest, ImagesOverTheMaximumTextureSizeAreRefused) {
  const int max = CCConfiguration::sharedConfiguration()->maxTextureSize();
  LogCapture log;
  // A nil image is refused with a log line rather than an exception.
  EXPECT_EQ(CCTexture2D::textureWithCGImage(nullptr), nullptr);
  EXPECT_TRUE(log.contains("Tessarin: CCTexture2D. Can't create Texture. cgImage is nil"));
  // One row of max + 4 texels goes past the limit on width alone.
  auto wide = CGImage::maskWithAlpha(max + 4, 1, std::vector<uint8_t>(size_t(max) + 4));
  EXPECT_EQ(CCTexture2D::textureWithCGImage(wide.get()), nullptr);
  EXPECT_TRUE(log.contains(platform::format(
      "Tessarin: -[CCTexture2D(Image) initWithCGImage:resolutionType:] : WARNING: Image (%d x 1) is bigger than "
      "the supported %d x %d",
      max + 4, max, max)));
}

TEST_F(TextureTest, ParametersMipmapsAndVocabulary) {
  std::vector<uint8_t> pixels(16 * 8 * 4, 255);
  // The 16 x 8 texture has sides that are powers of two; the 12 x 8 one does not.
  Ptr<CCTexture2D> pot =
      CCTexture2D::textureWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 16, 8, CGSizeMake(16, 8));
  Ptr<CCTexture2D> npot =
      CCTexture2D::textureWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 12, 8, CGSizeMake(12, 8));
  GLint value = 0;
  // glGetTexParameteriv reads the texture bound to GL_TEXTURE_2D, so each check depends on the
  // call just before it having left the right texture bound.
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
  EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
  pot->generateMipmap();
  EXPECT_TRUE(pot->hasMipmaps());
  pot->setAliasTexParameters();
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
  // With mipmaps present the alias parameters choose the mipmap form of nearest filtering rather
  // than plain GL_NEAREST.
  EXPECT_EQ(value, GL_NEAREST_MIPMAP_NEAREST);
  pot->setAntiAliasTexParameters();
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
  EXPECT_EQ(value, GL_LINEAR_MIPMAP_NEAREST);
  // A texture whose sides are not powers of two refuses both mipmaps and GL_REPEAT wrapping.
  EXPECT_THROW(npot->generateMipmap(), platform::AssertionFailure);
  const ccTexParams repeat{GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_CLAMP_TO_EDGE};
  EXPECT_THROW(npot->setTexParameters(&repeat), platform::AssertionFailure);
  pot->setTexParameters(&repeat);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
  EXPECT_EQ(value, GL_REPEAT);
  // This format is refused with std::logic_error, not with the platform's assertion type.
  EXPECT_THROW(CCTexture2D::textureWithData(pixels.data(), kCCTexture2DPixelFormat_I8, 4, 4, CGSizeMake(4, 4)),
               std::logic_error);

  EXPECT_EQ(CCTexture2D::bitsPerPixelForFormat(kCCTexture2DPixelFormat_RGB888), 32u);
  EXPECT_EQ(CCTexture2D::bitsPerPixelForFormat(kCCTexture2DPixelFormat_PVRTC2), 2u);
  EXPECT_EQ(npot->stringForFormat(), "RGBA8888");
  // A value outside the enum raises an assertion rather than returning a size.
  EXPECT_THROW(CCTexture2D::bitsPerPixelForFormat(ccPixelFormat(42)), platform::AssertionFailure);
  // Coordinates are maxS and maxT, which stay 1.00 because the content fills the 12 x 8 texture.
  EXPECT_EQ(npot->description(),
            platform::format("<CCTexture2D = %p | Name = %i | Dimensions = 12x8 | Pixel format = RGBA8888 | "
                             "Coordinates = (1.00, 1.00)>",
                             static_cast<void*>(npot.get()), int(npot->name())));
}

TEST_F(TextureTest, ReleasedWithoutAContextTheNameIsDeletedOnTheDirectorThread) {
  std::vector<uint8_t> pixels(4 * 4 * 4, 0);
  Ptr<CCTexture2D> texture =
      CCTexture2D::textureWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 4, 4, CGSizeMake(4, 4));
  const GLuint name = texture->name();
  ASSERT_TRUE(glIsTexture(name));
  // The texture is moved into the lambda, so clearing it on the worker drops the last reference on
  // a thread with no GL context.
  std::thread worker([t = std::move(texture)]() mutable { t = nullptr; });
  worker.join();
  EXPECT_TRUE(glIsTexture(name));  // not deleted on the worker, which has no GL
  // Draining the director's queue runs the deferred deletion, after which the name is no longer a
  // texture.
  platform::mainQueue().drain();
  EXPECT_FALSE(glIsTexture(name));
}

}  // namespace
