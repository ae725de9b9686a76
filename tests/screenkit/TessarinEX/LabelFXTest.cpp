// The blur-shadow label: its size grown by the shadow, every render counted,
// the shadow drawn headless at its offset from the text, the outline render
// texture around a label, and the arguments that give no label or no stroke.
#include <cmath>
#include <functional>
#include <limits>

#include "CCLabelFX/CCLabelFX.h"
#include "CCRenderTexture.h"
#include "CCTexture2D.h"
#include "TextDrawFixture.h"

using platform::Ptr;
using screenkittest::kFont;

namespace {

// Solid colours given to the labels below as shadow or fill; kNone is the shadow of the stroke
// test's label.
constexpr ccColor4B kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255}, kNone{0, 0, 0, 0};
const float kNaN = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();

class LabelFXTest : public screenkittest::TextDrawTest {
 protected:
  // Only factors 1 and 2 are meaningful here: retina is switched on exactly when the factor is 2,
  // and the assertion stops the test if the points-to-pixels factor did not follow.
  void useFactor(float factor) {
    ASSERT_TRUE(director->enableRetinaDisplay(factor == 2));
    ASSERT_EQ(ccPointsToPixelsFactor, factor);
  }
};

TEST_F(LabelFXTest, TheShadowGrowsTheLabelInPixels) {
  const platform::TextSize measured = platform::Font::fontWithName(kFont, 16)->sizeWithText("Hi");
  // Expected growth for a blur of 10 pixels, about 31.33 (13 × ln 10 + 1.4). It is added to the
  // absolute offset in the cases that follow, so blur 10 with offset (1, 1) gives 61 + 31.33 by 21
  // + 31.33 pixels.
  const float margin10 = float(13 * std::log(10.0) + 1.4);
  struct Case {
    float factor;
    CGSize box;  // zero: sized to the text
    CGSize offset;
    float blur;
    float storedBlur;
    CGSize pixels;  // the texture's content size
  } cases[] = {
      {1, {60, 20}, {2, -2}, 0, 0, {62, 22}},
      {1, {0, 0}, {2, -2}, 0, 0, {measured.width + 2, measured.height + 2}},
      {1, {60, 20}, {0, 0}, -3, 0, {60, 20}},
      {1, {60, 20}, {0, 0}, kNaN, 0, {60, 20}},
      {1, {60, 20}, {1, 1}, 10, 10, {61 + margin10, 21 + margin10}},
      // Offset and blur in points, box and font size as pixels.
      {2, {60, 20}, {2, -2}, 0, 0, {64, 24}},
      {2, {60, 20}, {0, 3}, 5, 10, {60 + margin10, 26 + margin10}},
  };
  // Rows are read as: a 60 x 20 box with offset (2, -2) grows by the absolute offset to 62 x 22. A
  // zero box sizes to the measured text plus that offset. Negative or NaN blur is stored as 0 and
  // adds nothing. At factor 2, offset (0, 3) becomes 6 pixels (20 + 6 = 26), and blur 5 becomes
  // 10, giving the same margin as blur 10 at factor 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "factor " << c.factor << " box " << c.box.width << " blur " << c.blur);
    useFactor(c.factor);
    Ptr<CCLabelFX> label = CCLabelFX::labelWithString("Hi", c.box, kCCLabelHAlignCenter, kFont, 16, c.offset, c.blur);
    ASSERT_NE(label, nullptr);
    // The offset is stored in pixels, the given points times the factor, so (2, -2) at factor 2
    // reads back as (4, -4).
    EXPECT_EQ(label->shadowOffset(), CGSizeMake(c.offset.width * c.factor, c.offset.height * c.factor));
    // The stored blur is in pixels as well, which is why blur 5 at factor 2 reads back as 10.
    EXPECT_EQ(label->shadowBlur(), c.storedBlur);
    ASSERT_NE(label->texture(), nullptr);
    EXPECT_EQ(label->texture()->pixelFormat(), kCCTexture2DPixelFormat_RGBA8888);
    // A tolerance is needed because the blur margin is fractional.
    EXPECT_NEAR(label->texture()->contentSizeInPixels().width, c.pixels.width, 1e-3);
    EXPECT_NEAR(label->texture()->contentSizeInPixels().height, c.pixels.height, 1e-3);
    // The node's size in points is the texture's pixel size divided by the factor, e.g. 64 x 24
    // pixels gives 32 x 12 points.
    EXPECT_NEAR(label->contentSize().width, c.pixels.width / c.factor, 1e-3);
    EXPECT_NEAR(label->contentSize().height, c.pixels.height / c.factor, 1e-3);
    // Node colour and opacity stay at white and 255 whatever shadow and fill colours the label
    // draws with.
    EXPECT_EQ(label->color(), ccc3(255, 255, 255));
    EXPECT_EQ(label->opacity(), 255);
  }
}

TEST_F(LabelFXTest, EveryTextAndColourChangeRendersAgain) {
  // With a box each render logs the text once.
  const std::string line = "Tessarin: str: Hi   ,  string: Hi ";
  Ptr<CCLabelFX> label = CCLabelFX::labelWithString("Hi", CGSizeMake(60, 20), kCCLabelHAlignLeft, kFont, 16,
                                                    CGSizeMake(1, -1), 0, kBlue, kRed);
  ASSERT_NE(label, nullptr);
  // A single creation already logs the line twice, so the counter below starts at 2.
  EXPECT_EQ(logCapture->count(line), 2);  // the base's render, then the real one
  EXPECT_EQ(label->shadowColor(), kBlue);
  EXPECT_EQ(label->fillColor(), kRed);

  struct Step {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"same text", [&] { label->setString("Hi"); }},
      {"own text", [&] { label->setString(label->string()); }},
      {"shadow colour", [&] { label->setShadowColor(kWhite); }},
      {"fill colour", [&] { label->setFillColor(kBlue); }},
  };
  // Every step must add exactly one render, including setting the same text again, so no change is
  // skipped as unchanged.
  int renders = 2;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Each render must install a new texture object; the pointer taken here is compared after the
    // change.
    CCTexture2D* before = label->texture();
    s.change();
    EXPECT_EQ(logCapture->count(line), ++renders);
    EXPECT_NE(label->texture(), before);
    EXPECT_EQ(label->string(), "Hi");
  }
  EXPECT_EQ(label->shadowColor(), kWhite);
  EXPECT_EQ(label->fillColor(), kBlue);
  // At this fixture's scale the description reports the pixel offset, twice the (1, -1) points
  // passed at creation.
  EXPECT_NE(label->description().find("ShadowOffset = {2, -2}, ShadowBlur = 0"), std::string::npos)
      << label->description();
}

TEST_F(LabelFXTest, TheShadowShowsAtTheOffsetFromTheText) {
  // Red text over a blue shadow; one point is two pixels.
  struct Case {
    CGSize offset;
    float blur;
  } cases[] = {{{2, -2}, 0}, {{-1, 1}, 0}, {{2, -2}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset.width << ", " << c.offset.height << " blur " << c.blur);
    // No box, so the texture is sized to the 32-point text grown by the shadow; blue shadow, red
    // fill.
    Ptr<CCLabelFX> label = CCLabelFX::labelWithString("HH", kFont, 32, c.offset, c.blur, kBlue, kRed);
    ASSERT_NE(label, nullptr);
    // The label is drawn at pixel (40, 40) and the same corner is read back at the texture's full
    // pixel size.
    show(label.get(), 40, 40);
    const CGSize size = label->texture()->contentSizeInPixels();
    const screenkittest::PixelRect shown = read(40, 40, int(size.width), int(size.height));
    label->removeFromParentAndCleanup(true);
    // Text pixels are those with a strong red channel; shadow pixels are tested on the blue
    // channel.
    const auto text = screenkittest::boundsOf(shown, [](const uint8_t* p) { return p[0] > 128; });
    // A blurred shadow is faint at its edges.
    const int shade = c.blur == 0 ? 128 : 8;
    const auto shadow = screenkittest::boundsOf(shown, [&](const uint8_t* p) { return p[2] > shade; });
    ASSERT_FALSE(text.empty());
    ASSERT_FALSE(shadow.empty());
    // The expected shift is in pixels: offset (2, -2) points moves the shadow 4 right and 4 down,
    // (-1, 1) moves it 2 left and 2 up.
    const int dx = int(c.offset.width * 2), dy = int(c.offset.height * 2);
    if (c.blur == 0) {
      EXPECT_EQ(shadow.left, text.left + dx);
      EXPECT_EQ(shadow.right, text.right + dx);
      // Because rows are read bottom-up, a negative y offset lowers both the bottom and the top
      // bound.
      EXPECT_EQ(shadow.bottom, text.bottom + dy);  // rows read bottom-up
      EXPECT_EQ(shadow.top, text.top + dy);
    } else {
      // Blurred, it spreads past the sharp shadow on every side.
      EXPECT_LT(shadow.left, text.left + dx);
      EXPECT_GT(shadow.right, text.right + dx);
      EXPECT_LT(shadow.bottom, text.bottom + dy);
    }
    // All of it inside the grown texture.
    EXPECT_GT(shadow.left, 0);
    EXPECT_GT(shadow.bottom, 0);
    EXPECT_LT(shadow.right, int(size.width) - 1);
    EXPECT_LT(shadow.top, int(size.height) - 1);
  }
}

TEST_F(LabelFXTest, AStrokeSurroundsTheLabelAndLeavesItAsItWas) {
  // A 100 x 30 point label: the box is taken as pixels.
  Ptr<CCLabelFX> label = CCLabelFX::labelWithString("HH", CGSizeMake(200, 60), kCCLabelHAlignCenter, kFont, 40,
                                                    CGSizeZero, 0, kNone, kWhite);
  ASSERT_NE(label, nullptr);
  // At factor 2 the 200 x 60 pixel box is 100 x 30 points.
  ASSERT_EQ(label->contentSize(), CGSizeMake(100, 30));
  struct Case {
    CGPoint anchor;
    CGPoint strokeAt;  // for the label at (160, 240)
  } cases[] = {{{0.5f, 0.5f}, {160, 240}}, {{0, 0}, {210, 255}}, {{1, 1}, {110, 225}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "anchor " << c.anchor.x << ", " << c.anchor.y);
    // Position, colour, visibility and blend function are set to known values first, so the checks
    // after createStroke prove it restores every one of them.
    label->setAnchorPoint(c.anchor);
    label->setPosition(ccp(160, 240));
    label->setColor(ccc3(10, 20, 30));
    label->setVisible(false);
    const ccBlendFunc blend = label->blendFunc();
    Ptr<CCRenderTexture> stroke = CCLabelFX::createStroke(label.get(), 2, ccc3(0, 255, 0));
    ASSERT_NE(stroke, nullptr);
    // The stroke texture is the label's size plus the stroke size on each side: 100 + 2 × 2 by 30
    // + 2 × 2 points.
    EXPECT_EQ(stroke->sprite()->texture()->contentSize(), CGSizeMake(104, 34));
    EXPECT_EQ(stroke->position(), c.strokeAt);
    EXPECT_EQ(label->position(), ccp(160, 240));
    EXPECT_EQ(label->color(), ccc3(10, 20, 30));
    EXPECT_FALSE(label->visible());
    EXPECT_EQ(label->blendFunc().src, blend.src);
    EXPECT_EQ(label->blendFunc().dst, blend.dst);
  }

  // Drawn behind the white text, the green ring shows two points (four
  // pixels) beyond it on every side.
  label->setColor(ccc3(255, 255, 255));
  label->setVisible(true);
  label->setAnchorPoint(ccp(0.5f, 0.5f));
  Ptr<CCRenderTexture> stroke = CCLabelFX::createStroke(label.get(), 2, ccc3(0, 255, 0));
  ASSERT_NE(stroke, nullptr);
  // The stroke goes at z 0 and the label at z 1, so the ring is drawn beneath the text.
  scene->addChild(stroke.get(), 0);
  scene->addChild(label.get(), 1);
  director->drawScene();
  // The label's centre (160, 240) points is pixel (320, 480) and it spans 200 x 60 pixels, so this
  // 240 x 160 window holds it with margin on all sides.
  const screenkittest::PixelRect shown = read(200, 400, 240, 160);  // the label spans 220..420 x 450..510
  const auto text = screenkittest::boundsOf(shown, [](const uint8_t* p) { return p[0] > 128; });
  // The ring is found on the green channel, the text on the red channel; the white text matches
  // both tests.
  const auto ring = screenkittest::boundsOf(shown, [](const uint8_t* p) { return p[1] > 128; });
  ASSERT_FALSE(text.empty());
  // The 2-point stroke is 4 pixels at this scale, compared within one pixel for edge antialiasing.
  EXPECT_NEAR(ring.left, text.left - 4, 1);
  EXPECT_NEAR(ring.right, text.right + 4, 1);
  EXPECT_NEAR(ring.bottom, text.bottom - 4, 1);
  EXPECT_NEAR(ring.top, text.top + 4, 1);
  // Green only around the text, none of it over the text.
  const auto greenOnly = screenkittest::boundsOf(shown, [](const uint8_t* p) { return p[1] > 128 && p[0] < 64; });
  EXPECT_FALSE(greenOnly.empty());
}

TEST_F(LabelFXTest, ArgumentsThatGiveNoLabelNoTextureOrNoStroke) {
  struct LabelCase {
    const char* font;
    CGSize offset;
    float blur;
    // kNoLabel means the factory returns null; kNoTexture means a label comes back without a
    // texture and with zero size.
    enum { kNoLabel, kNoTexture } result;
    const char* log;
  } labels[] = {
      {kFont, {kNaN, 0}, 0, LabelCase::kNoLabel, "Tessarin: CCLabelFX: invalid shadow offset {nan, 0} or blur 0"},
      {kFont, {0, -kInf}, 0, LabelCase::kNoLabel, "Tessarin: CCLabelFX: invalid shadow offset {0, -inf} or blur 0"},
      {kFont, {0, 0}, kInf, LabelCase::kNoLabel, "Tessarin: CCLabelFX: invalid shadow offset {0, 0} or blur inf"},
      {kFont, {3e38f, 0}, 0, LabelCase::kNoLabel, "Tessarin: CCLabelFX: invalid shadow offset"},
      {kFont, {0, 0}, 1e30f, LabelCase::kNoTexture, "is bigger than the supported"},
      {kFont, {1e30f, 0}, 0, LabelCase::kNoTexture, "is bigger than the supported"},
      {"Nope Sans", {0, 0}, 0, LabelCase::kNoTexture, "Tessarin: Unable to load font Nope Sans"},
  };
  for (const LabelCase& c : labels) {
    SCOPED_TRACE(c.log);
    // The log is cleared per case so each message is matched only against that case's own output.
    logCapture->clear();
    Ptr<CCLabelFX> label = CCLabelFX::labelWithString("Hi", c.font, 16, c.offset, c.blur);
    EXPECT_TRUE(logCapture->contains(c.log)) << logCapture->text();
    if (c.result == LabelCase::kNoLabel) {
      EXPECT_EQ(label, nullptr);
      continue;
    }
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->texture(), nullptr);
    EXPECT_EQ(label->contentSize(), CGSizeZero);
    // A frame is still drawn after a texture-less label has been made.
    director->drawScene();
  }

  // A valid label with a texture, used as the source for the stroke failures below.
  Ptr<CCLabelFX> label = CCLabelFX::labelWithString("Hi", kFont, 16, CGSizeZero, 0);
  ASSERT_NE(label, nullptr);
  label->setPosition(ccp(50, 60));
  // A sprite with no texture, which createStroke must refuse just like a null node.
  Ptr<CCSprite> untextured = CCSprite::node();
  struct StrokeCase {
    CCSprite* node;
    float size;
    const char* log;
  } strokes[] = {
      {nullptr, 2, "Tessarin: CCLabelFX: createStroke needs a node with a texture"},
      {untextured.get(), 2, "Tessarin: CCLabelFX: createStroke needs a node with a texture"},
      {label.get(), kNaN, "Tessarin: CCLabelFX: no stroke of size nan"},
      {label.get(), kInf, "Tessarin: CCLabelFX: no stroke of size inf"},
      {label.get(), 1e30f, "Tessarin: CCLabelFX: no stroke of size 1e+30"},
      {label.get(), -1000, "Tessarin: CCLabelFX: no stroke of size -1000"},
      {label.get(), 1e6f, "Tessarin: CCRenderTexture: invalid size"},
  };
  for (const StrokeCase& c : strokes) {
    SCOPED_TRACE(c.log);
    logCapture->clear();
    EXPECT_EQ(CCLabelFX::createStroke(c.node, c.size, ccc3(0, 255, 0)), nullptr);
    EXPECT_TRUE(logCapture->contains(c.log)) << logCapture->text();
  }
  // No failing stroke may leave the label moved from where it was placed.
  EXPECT_EQ(label->position(), ccp(50, 60));
}

}  // namespace
