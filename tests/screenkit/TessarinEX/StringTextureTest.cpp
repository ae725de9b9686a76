// The kit's string textures, drawn headless and read back: white glyphs whose
// alpha is the coverage, the power-of-two sizes and the boxes that make no
// texture, the fonts each form accepts, and the drop shadow's growth and place.
#include <cmath>
#include <limits>

#include "CCLabelFX/CCTexture2DEx.h"
#include "CCSprite.h"
#include "TextDrawFixture.h"

using platform::Ptr;
using screenkittest::kFont;

namespace {

// The shared text fixture is used as it is.
class StringTextureTest : public screenkittest::TextDrawTest {};

TEST_F(StringTextureTest, AlphaTexturesAreWhiteWithTheCoverageAsAlpha) {
  // Without a box, the texture is sized to the text as the font measures it.
  Ptr<CCTexture2DEx> texture = CCTexture2DEx::textureWithStringEx("Hg", kFont, 32);
  ASSERT_NE(texture, nullptr);
  // The expected format is AI88, which carries intensity and alpha only, and its alpha is not
  // premultiplied.
  EXPECT_EQ(texture->pixelFormat(), kCCTexture2DPixelFormat_AI88);
  EXPECT_FALSE(texture->hasPremultipliedAlpha());
  auto font = platform::Font::fontWithName(kFont, 32);
  const platform::TextSize measured = font->sizeWithText("Hg");
  EXPECT_EQ(texture->contentSizeInPixels(), CGSizeMake(measured.width, measured.height));
  // The measured size is truncated to whole pixels, then rounded up to a power of two. For
  // example, a width of 50.3 gives 50 and then 64.
  EXPECT_EQ(texture->pixelsWide(), ccNextPowerOfTwo(unsigned(measured.width)));
  EXPECT_EQ(texture->pixelsHigh(), ccNextPowerOfTwo(unsigned(measured.height)));

  // Drawn white-tinted over black, each pixel's grey is the texel's alpha
  // times its luminance: equal to the coverage only when the luminance is 255.
  const int w = int(measured.width), h = int(measured.height);
  // The coverage is drawn into a box exactly the measured size, so the default centring has no
  // slack to move the glyphs.
  const std::vector<uint8_t> expected = coverage(*font, "Hg", w, h, 0, 0, measured.width, measured.height);
  show(CCSprite::spriteWithTexture(texture.get()).get(), 40, 40);
  const screenkittest::PixelRect shown = read(40, 40, w, h);
  int inked = 0, wrong = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The coverage bitmap runs rows top-down, while the read-back runs bottom-up. So coverage
      // row y is screen row h − 1 − y.
      const uint8_t* p = shown.at(x, h - 1 - y);
      const int cov = expected[size_t(y) * w + x];
      inked += cov > 0;
      // A difference of one step is allowed for rounding. The three channels must stay equal,
      // which shows the texels are white.
      wrong += std::abs(p[0] - cov) > 1 || p[1] != p[0] || p[2] != p[0];
    }
  }
  // Requiring ink makes sure an empty or blank texture cannot pass with zero errors.
  EXPECT_GT(inked, 100);
  EXPECT_EQ(wrong, 0);
}

TEST_F(StringTextureTest, BoxesArePowersOfTwoAndEmptyOrHugeBoxesMakeNothing) {
  // A NaN width must be refused like any other invalid width.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    CGSize box;
    unsigned wide, high;  // 0: no texture
  } cases[] = {
      {{100.6f, 20}, 128, 32}, {{1, 1}, 1, 1},   {{64, 33.9f}, 64, 64}, {{0, 20}, 0, 0},
      {{0.9f, 20}, 0, 0},      {{-3, 20}, 0, 0}, {{nan, 20}, 0, 0},     {{20, 1e9f}, 0, 0},
  };
  for (const Case& c : cases) {
    // The box is added to any failure message, so it is clear which case failed.
    SCOPED_TRACE(testing::Message() << c.box.width << " x " << c.box.height);
    Ptr<CCTexture2DEx> texture = CCTexture2DEx::textureWithStringEx("Hi", kFont, 16, c.box, kCCLabelHAlignLeft,
                                                                    kCCLabelVAlignTop, kCCLabelLineBreakWordWrap);
    if (c.wide == 0) {
      EXPECT_EQ(texture, nullptr);
      continue;
    }
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->pixelsWide(), c.wide);
    EXPECT_EQ(texture->pixelsHigh(), c.high);
    // The content size keeps the fractional size that was asked for, for example 100.6.
    EXPECT_EQ(texture->contentSizeInPixels(), c.box);  // the wanted size, not truncated
  }
}

TEST_F(StringTextureTest, TextsAndFontsThatMakeNoTexture) {
  // The empty text measures no width.
  EXPECT_EQ(CCTexture2DEx::textureWithStringEx("", kFont, 16), nullptr);
  const float white[4] = {1, 1, 1, 1};
  // The shadow form also refuses empty text, even with a box of its own.
  EXPECT_EQ(CCTexture2DEx::textureWithString("", kFont, 16, CGSizeMake(0, 2), 0, white, white), nullptr);

  // The expected log line depends on the form. Forms given a box log "Invalid Font", and forms
  // without one log "Unable to load font".
  struct Case {
    std::function<bool()> make;
    const char* log;
  } cases[] = {
      {[] { return bool(CCTexture2DEx::textureWithStringEx("Hi", "Nope Sans", 16)); },
       "Tessarin: Unable to load font Nope Sans"},
      {[] { return bool(CCTexture2DEx::textureWithStringEx("Hi", "Nope Sans", 16, CGSizeMake(50, 20), 0, 0, 0)); },
       "Tessarin: Texture2d: Invalid Font: Nope Sans. Verify the .ttf name"},
      {[&] { return bool(CCTexture2DEx::textureWithString("Hi", "Nope Sans", 16, CGSizeZero, 0, white, white)); },
       "Tessarin: Unable to load font Nope Sans"},
      {[&] {
         return bool(CCTexture2DEx::textureWithString("Hi", CGSizeMake(50, 20), 0, "Nope Sans", 16, CGSizeZero, 0,
                                                      white, white));
       },
       "Tessarin: Texture2d: Invalid Font: Nope Sans. Verify the .ttf name"},
  };
  for (const Case& c : cases) {
    // Clearing the capture first means each case only matches lines logged by its own call.
    logCapture->clear();
    EXPECT_FALSE(c.make());
    // On failure, everything that was logged is printed.
    EXPECT_TRUE(logged(c.log)) << logCapture->text();
  }
}

TEST_F(StringTextureTest, APackagedFontServesTheAlphaFormsOnly) {
  // The packaged font can be found only while this object is alive, because it redirects the
  // bundle's resource path.
  screenkittest::PackagedFont packaged;
  auto mono = platform::Font::packagedFontWithName(packaged.kName, 32);
  ASSERT_NE(mono, nullptr);
  const platform::TextSize measured = mono->sizeWithText("iii");
  // Monospaced: wider than the installed sans face would make "iii".
  ASSERT_GT(measured.width, platform::Font::fontWithName(kFont, 32)->sizeWithText("iii").width);

  Ptr<CCTexture2DEx> texture = CCTexture2DEx::textureWithStringEx("iii", packaged.kName, 32);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->contentSizeInPixels(), CGSizeMake(measured.width, measured.height));
  show(CCSprite::spriteWithTexture(texture.get()).get(), 40, 40);
  // Some red above 128 shows that the glyphs were actually drawn.
  EXPECT_FALSE(screenkittest::boundsOf(read(40, 40, int(measured.width), int(measured.height)), [](const uint8_t* p) {
                 return p[0] > 128;
               }).empty());

  // The forms that take installed fonts only refuse it.
  logCapture->clear();
  // A new, uninitialised texture is used so the boxed init form can be called directly.
  auto systemOnly = platform::makeObject<CCTexture2DEx>();
  EXPECT_FALSE(systemOnly->initWithStringEx("iii", packaged.kName, CGSizeMake(64, 64), 32, kCCLabelHAlignLeft, 0));
  EXPECT_TRUE(logged("Tessarin: Texture2d: Invalid Font: Scoreboard. Verify the .ttf name"));
  const float white[4] = {1, 1, 1, 1};
  // The shadow form without a box refuses the packaged name and logs the no-box message.
  EXPECT_EQ(CCTexture2DEx::textureWithString("iii", packaged.kName, 32, CGSizeZero, 0, white, white), nullptr);
  EXPECT_TRUE(logged("Tessarin: Unable to load font Scoreboard"));
}

// For each case, the growth is the absolute offset on each axis plus a blur margin.
TEST_F(StringTextureTest, TheShadowGrowsTheBoxByOffsetAndBlurMargin) {
  struct Case {
    CGSize offset;
    float blur;
    float margin;
  } cases[] = {
      {{0, 0}, 0, 0},  {{0, 0}, 0.5f, 0},   {{0, 0}, 1, 0.14f}, {{0, 0}, 10, 31.3335f},
      {{3, -2}, 0, 0}, {{-4, 6}, 1, 0.14f}, {{0, 0}, -5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "blur " << c.blur);
    // Worked example: offset (3, −2) with blur 0 turns 50 × 20 into 53 × 22.
    const CGSize grown = CCTexture2DEx::transformDimensions(CGSizeMake(50, 20), c.offset, c.blur);
    // blurMargin() is read after transformDimensions and gives the margin from that call. Blur 0.5
    // or −5 gives no margin.
    EXPECT_NEAR(CCTexture2DEx::blurMargin(), c.margin, 1e-3);
    EXPECT_NEAR(grown.width, 50 + std::fabs(c.offset.width) + c.margin, 1e-3);
    EXPECT_NEAR(grown.height, 20 + std::fabs(c.offset.height) + c.margin, 1e-3);
  }
}

TEST_F(StringTextureTest, TheShadowLiesAtTheOffsetFromTheText) {
  // Red text, blue shadow 3 pixels right and 2 down, no blur.
  const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
  // A 50 × 20 box with the shadow 3 pixels right and 2 down, and no blur.
  Ptr<CCTexture2DEx> texture = CCTexture2DEx::textureWithString("HH", CGSizeMake(50, 20), kCCLabelHAlignCenter, kFont,
                                                                16, CGSizeMake(3, -2), 0, blue, red);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->pixelFormat(), kCCTexture2DPixelFormat_RGBA8888);
  EXPECT_FALSE(texture->hasPremultipliedAlpha());  // blended with source alpha all the same
  // 50 + |3| = 53 and 20 + |−2| = 22. The next powers of two are 64 and 32.
  EXPECT_EQ(texture->contentSizeInPixels(), CGSizeMake(53, 22));
  EXPECT_EQ(texture->pixelsWide(), 64u);
  EXPECT_EQ(texture->pixelsHigh(), 32u);

  show(CCSprite::spriteWithTexture(texture.get()).get(), 40, 40);
  const screenkittest::PixelRect shown = read(40, 40, 53, 22);
  // Text is picked out by strong red and the shadow by strong blue.
  const auto text = screenkittest::boundsOf(shown, [](const uint8_t* p) { return p[0] > 128; });
  const auto shadow = screenkittest::boundsOf(shown, [](const uint8_t* p) { return p[2] > 128; });
  ASSERT_FALSE(text.empty());
  ASSERT_FALSE(shadow.empty());
  // Rows are read bottom-up, so a shadow 2 down has a bottom and top 2 lower than the text's.
  EXPECT_EQ(shadow.right, text.right + 3);
  EXPECT_EQ(shadow.bottom, text.bottom - 2);  // read back bottom-up
  EXPECT_EQ(shadow.top, text.top - 2);
  // A shadow bottom at row 0 or above means the box grew enough to hold the whole shadow.
  EXPECT_GE(shadow.bottom, 0);  // the grown box holds all of it

  // The text itself is the box's text drawn at (-1.5, 0).
  auto font = platform::Font::fontWithName(kFont, 16);
  // Centred in the 53-wide box from x = −1.5, the text's centre is at −1.5 + 26.5 = 25. That is
  // the same as centring it in the original 50-wide box from 0.
  const std::vector<uint8_t> expected = coverage(*font, "HH", 53, 22, -1.5f, 0, 53, 22);
  screenkittest::PixelRect flipped = shown;
  for (int y = 0; y < 22; ++y) {
    // The expected coverage is written into the red channel of a copy, flipped to bottom-up rows.
    // Only red is tested afterwards.
    for (int x = 0; x < 53; ++x) flipped.rgba[(size_t(21 - y) * 53 + x) * 4] = expected[size_t(y) * 53 + x];
  }
  const auto drawn = screenkittest::boundsOf(flipped, [](const uint8_t* p) { return p[0] > 128; });
  // The drawn text must match the expected coverage's bounds exactly on all four sides.
  EXPECT_EQ(text.left, drawn.left);
  EXPECT_EQ(text.right, drawn.right);
  EXPECT_EQ(text.top, drawn.top);
  EXPECT_EQ(text.bottom, drawn.bottom);
}

TEST_F(StringTextureTest, ShadowArgumentsOutOfRangeMakeNoTextureOrStayInside) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, nan};
  struct Case {
    CGSize offset;
    float blur;
  } refused[] = {{{1e30f, 0}, 0}, {{nan, 0}, 0}, {{0, -inf}, 0}, {{0, 0}, nan}, {{0, 0}, inf}, {{0, 0}, 1e30f}};
  for (const Case& c : refused) {
    SCOPED_TRACE(testing::Message() << c.offset.width << ", " << c.offset.height << " blur " << c.blur);
    // Each of these must give no texture.
    EXPECT_EQ(CCTexture2DEx::textureWithString("Hi", CGSizeMake(50, 20), 0, kFont, 16, c.offset, c.blur, black, white),
              nullptr);
  }
  // The core over a box of its own takes any finite offset and blur.
  auto font = platform::Font::fontWithName(kFont, 16);
  // The grown size is dropped. The core calls below are expected to succeed after a NaN blur has
  // been passed here.
  CCTexture2DEx::transformDimensions(CGSizeMake(1, 1), CGSizeZero, nan);
  // With its own box, the core accepts a huge offset and a huge blur.
  for (const Case& c : {Case{{1e30f, -1e30f}, 0}, Case{{2, 2}, 1e30f}}) {
    auto texture = platform::makeObject<CCTexture2DEx>();
    EXPECT_TRUE(texture->initWithString("Hi", CGSizeMake(50, 20), 1, font.get(), c.offset, c.blur, black, white));
  }
}

TEST_F(StringTextureTest, ABlurredShadowSpreadsBeyondTheGlyphs) {
  const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
  // The two textures differ only in blur (0 and 4), and neither has an offset.
  Ptr<CCTexture2DEx> sharp = CCTexture2DEx::textureWithString("I", kFont, 32, CGSizeZero, 0, black, white);
  Ptr<CCTexture2DEx> soft = CCTexture2DEx::textureWithString("I", kFont, 32, CGSizeZero, 4, black, white);
  ASSERT_NE(sharp, nullptr);
  ASSERT_NE(soft, nullptr);
  // On a white backdrop the shadow shows as grey pixels around the white text.
  auto backdrop =
      CCSprite::spriteWithTexture(CCTexture2D::textureWithData(std::vector<uint8_t>(4, 255).data(),
                                                               kCCTexture2DPixelFormat_RGBA8888, 1, 1, CGSizeMake(1, 1))
                                      .get());
  // A 1 × 1 white texture scaled 1000 times covers the whole view.
  backdrop->setScale(1000);
  // Z order -1 keeps the white backdrop behind the sprites.
  scene->addChild(backdrop.get(), -1);
  // Shows the texture, reads its own area back and counts pixels with red below 200 as grey. The
  // sprite is then removed so the next texture is drawn on its own.
  auto greyPixels = [&](CCTexture2DEx* t) {
    auto sprite = CCSprite::spriteWithTexture(t);
    show(sprite.get(), 40, 40);
    const CGSize s = t->contentSizeInPixels();
    const auto r = read(40, 40, int(s.width), int(s.height));
    sprite->removeFromParentAndCleanup(true);
    int grey = 0;
    for (size_t i = 0; i < r.rgba.size(); i += 4) grey += r.rgba[i] < 200;
    return grey;
  };
  // Without offset or blur the shadow only darkens the glyphs' edges.
  const int edges = greyPixels(sharp.get());
  // The blurred shadow must give more than twice as many grey pixels.
  EXPECT_GT(greyPixels(soft.get()), 2 * edges);
}

}  // namespace
