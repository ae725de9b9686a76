// The kit's label drawn headless: white glyphs tinted by the label's colour
// and opacity, and a font known only as a file in the app package.
#include "CCLabelFX/CCLabelEx.h"
#include "TextDrawFixture.h"

using platform::Ptr;
using screenkittest::kFont;

namespace {

// The text-draw fixture supplies coverage(), show(), read(), logCapture and logged().
class LabelExTest : public screenkittest::TextDrawTest {};

TEST_F(LabelExTest, ColourAndOpacityTintTheGlyphs) {
  auto font = platform::Font::fontWithName(kFont, 32);  // 16 points on this retina screen
  const platform::TextSize measured = font->sizeWithText("Hg");
  // The font is 32 pixels for a 16-point label, so the content size is half the measured size.
  const int w = int(measured.width), h = int(measured.height);
  // The reference coverage is one byte per pixel, w×h, row-major.
  const std::vector<uint8_t> cov = coverage(*font, "Hg", w, h, 0, 0, measured.width, measured.height);

  struct Case {
    ccColor3B color;
    uint8_t opacity;
  } cases[] = {{{255, 0, 0}, 255}, {{255, 0, 0}, 128}, {{255, 200, 0}, 255}, {{0, 255, 255}, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.color.r) << "," << int(c.color.g) << "," << int(c.color.b) << " @ "
                                    << int(c.opacity));
    Ptr<CCLabelEx> label = CCLabelEx::labelWithString("Hg", kFont, 16);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->contentSize(), CGSizeMake(measured.width / 2, measured.height / 2));
    label->setColor(c.color);
    label->setOpacity(c.opacity);
    show(label.get(), 40, 40);
    const screenkittest::PixelRect shown = read(40, 40, w, h);
    // Removing the label means the next case draws over black again.
    label->removeFromParentAndCleanup(true);

    // Over black: each channel is colour x coverage x opacity.
    int wrong = 0, inked = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Rows are compared bottom-up against the coverage, so coverage row y meets read row
        // h-1-y.
        const uint8_t* p = shown.at(x, h - 1 - y);
        // Full coverage at opacity 128 gives a ≈ 0.502, so the red channel should read about 128.
        const float a = float(cov[size_t(y) * w + x]) / 255.f * float(c.opacity) / 255.f;
        const uint8_t channels[3] = {c.color.r, c.color.g, c.color.b};
        // Counting clearly inked pixels makes sure the zero-wrong check is not met by a blank
        // read.
        inked += a > 0.25f;
        // A channel counts as wrong when it is more than 2 off the expected value.
        for (int k = 0; k < 3; ++k) wrong += std::abs(float(p[k]) - float(channels[k]) * a) > 2.f;
      }
    }
    EXPECT_GT(inked, 50);
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(LabelExTest, AFontKnownOnlyFromThePackageRenders) {
  screenkittest::PackagedFont packaged;
  Ptr<CCLabelEx> label = CCLabelEx::labelWithString("iii", packaged.kName, 16);
  ASSERT_NE(label, nullptr);
  ASSERT_NE(label->texture(), nullptr);
  // The packaged font is measured at 32 pixels, and its halves give the expected content size.
  const platform::TextSize mono = platform::Font::packagedFontWithName(packaged.kName, 32)->sizeWithText("iii");
  EXPECT_EQ(label->contentSize(), CGSizeMake(mono.width / 2, mono.height / 2));
  show(label.get(), 40, 40);
  EXPECT_FALSE(screenkittest::boundsOf(read(40, 40, int(mono.width), int(mono.height)), [](const uint8_t* p) {
                 return p[0] > 128;
               }).empty());

  // With a box and bottom alignment the line sits at the box's foot.
  Ptr<CCLabelEx> boxed = CCLabelEx::labelWithString("iii", packaged.kName, 16, CGSizeMake(60, 50), kCCLabelHAlignLeft,
                                                    kCCLabelVAlignBottom);
  ASSERT_NE(boxed, nullptr);
  EXPECT_EQ(boxed->contentSize(), CGSizeMake(60, 50));
  show(boxed.get(), 200, 40);
  // The 120×100 read covers the 60×50 box at twice its size.
  const auto ink = screenkittest::boundsOf(read(200, 40, 120, 100), [](const uint8_t* p) { return p[0] > 128; });
  ASSERT_FALSE(ink.empty());
  EXPECT_LT(ink.bottom, 20);
  EXPECT_LT(ink.top, int(mono.height));

  // An unknown font shows nothing and measures nothing.
  logCapture->clear();
  Ptr<CCLabelEx> missing = CCLabelEx::labelWithString("iii", "Nope Sans", 16);
  ASSERT_NE(missing, nullptr);
  // The label is still created for an unknown font, but it has no texture and zero size.
  EXPECT_EQ(missing->texture(), nullptr);
  EXPECT_EQ(missing->contentSize(), CGSizeZero);
  EXPECT_TRUE(logged("Tessarin: Unable to load font Nope Sans"));
}

}  // namespace
