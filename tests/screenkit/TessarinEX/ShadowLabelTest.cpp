// The two-layer shadow label: the label itself is the shadow, its child the
// text, moved against the offset; drawn headless over grey.
#include "CCLabelFX/CCShadowLabel.h"
#include "CCLayer.h"
#include "TextDrawFixture.h"

using platform::Ptr;
using screenkittest::kFont;

namespace {

// Fixture for the shadow label: each test starts with a mid-grey layer behind whatever it shows.
class ShadowLabelTest : public screenkittest::TextDrawTest {
 protected:
  void SetUp() override {
    TextDrawTest::SetUp();
    if (HasFatalFailure()) return;
    // Z order -1 keeps the grey behind anything shown later. Grey 128 lies between the white text
    // and the dark shadow, so both can be picked out from it.
    scene->addChild(CCLayerColor::layerWithColor(ccc4(128, 128, 128, 255)).get(), -1);
  }

  // Lit (text) and darkened (shadow) pixels around the label.
  std::pair<screenkittest::Bounds, screenkittest::Bounds> layers(int& darkest) {
    // The label is shown at pixel (40, 40). Reading from y = 30 keeps a shadow that falls below
    // the text inside the rectangle.
    const screenkittest::PixelRect r = read(40, 30, 200, 80);
    darkest = 255;
    // Only the red channel is checked, in steps of 4 over the RGBA bytes. The grey, white and
    // black used here have equal channels, so red is enough.
    for (size_t i = 0; i < r.rgba.size(); i += 4) darkest = std::min<int>(darkest, r.rgba[i]);
    // The grey backdrop (128) passes neither test, so the first bounds cover only the text (above
    // 200) and the second only the shadow (below 100).
    return {screenkittest::boundsOf(r, [](const uint8_t* p) { return p[0] > 200; }),
            screenkittest::boundsOf(r, [](const uint8_t* p) { return p[0] < 100; })};
  }
};

TEST_F(ShadowLabelTest, AHalfTransparentBlackCopyLiesOnePointBelowTheText) {
  // Offset (0, -1) puts the shadow one point below the text. The shadow colour's alpha of 128
  // makes it half transparent.
  Ptr<CCShadowLabel> label =
      CCShadowLabel::labelWithString("HH", kFont, 16, CGSizeMake(0, -1), ccc4(0, 0, 0, 128), ccc3(255, 255, 255));
  ASSERT_NE(label, nullptr);
  CCLabelEx* text = label->label();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->parent(), label.get());
  EXPECT_EQ(text->zOrder(), 0);
  // The label itself is drawn as the shadow, so the text child is placed at the negated offset.
  // Here that is one point up.
  EXPECT_EQ(text->position(), ccp(0, 1));
  EXPECT_EQ(text->anchorPoint(), ccp(0, 0));
  // The shadow colour is split: its RGB becomes the label's colour and its alpha the label's
  // opacity.
  EXPECT_EQ(label->color(), ccc3(0, 0, 0));
  EXPECT_EQ(label->opacity(), 128);
  EXPECT_EQ(text->color(), ccc3(255, 255, 255));
  EXPECT_EQ(text->opacity(), 255);
  EXPECT_EQ(text->contentSize(), label->contentSize());

  show(label.get(), 40, 40);
  int darkest = 0;
  auto [lit, dark] = layers(darkest);
  ASSERT_FALSE(lit.empty());
  ASSERT_FALSE(dark.empty());
  // show() halves pixel coordinates into points, so a one-point offset shows as two pixels.
  EXPECT_EQ(dark.bottom, lit.bottom - 2);  // one point is two pixels
  EXPECT_EQ(dark.left, lit.left);
  // Worked value: 128 × (1 − 128/255) ≈ 64.
  EXPECT_NEAR(darkest, 64, 4);  // grey 128 under half-transparent black

  // Opacity reaches both layers: the shadow turns black.
  label->setOpacity(255);
  // At full opacity the text stays opaque, and the shadow layer becomes opaque black.
  EXPECT_EQ(text->opacity(), 255);
  // The label already has a parent, so drawing a new frame is enough.
  director->drawScene();
  // Only the darkest value is wanted here, so the returned bounds are dropped.
  layers(darkest);
  EXPECT_LE(darkest, 2);
}

TEST_F(ShadowLabelTest, RecolouringAndNewTextReachTheRightLayers) {
  Ptr<CCShadowLabel> label = CCShadowLabel::labelWithString("Hi", CGSizeMake(100, 30), kCCLabelHAlignCenter, kFont, 16,
                                                            CGSizeMake(2, 2), ccc4(0, 0, 0, 128), ccc3(255, 255, 255));
  ASSERT_NE(label, nullptr);
  CCLabelEx* text = label->label();
  // Offset (2, 2) gives the text child (-2, -2), again the negated offset.
  EXPECT_EQ(text->position(), ccp(-2, -2));
  EXPECT_EQ(label->contentSize(), CGSizeMake(100, 30));
  EXPECT_EQ(text->contentSize(), CGSizeMake(100, 30));

  // shadowShown and shadowOpacity are what the label should show after each call, not what was
  // passed in.
  struct Case {
    ccColor3B fill;
    ccColor4B shadow;
    ccColor3B shadowShown;
    uint8_t shadowOpacity;
  } cases[] = {
      {{255, 0, 0}, {0, 0, 255, 200}, {0, 0, 255}, 200},
      {{0, 255, 0}, {9, 9, 9, 0}, {0, 0, 255}, 200},  // alpha 0 leaves the shadow alone
  };
  for (const Case& c : cases) {
    // The cases run in order. The second shadow has alpha 0, so the label keeps the blue and 200
    // that the first case set.
    label->setLabelColor(c.fill, c.shadow);
    EXPECT_EQ(text->color(), c.fill);
    EXPECT_EQ(label->color(), c.shadowShown);
    EXPECT_EQ(label->opacity(), c.shadowOpacity);
  }
  // The one-argument form changes only the text layer.
  label->setLabelColor(ccc3(1, 2, 3));
  EXPECT_EQ(text->color(), ccc3(1, 2, 3));
  // The colours given at creation stay as they were.
  EXPECT_EQ(label->fillColor(), ccc3(255, 255, 255));
  EXPECT_EQ(label->shadowColor(), ccc4(0, 0, 0, 128));

  // The new string reaches both the shadow label and its text child.
  label->setString("Changed");
  EXPECT_EQ(label->string(), "Changed");
  EXPECT_EQ(text->string(), "Changed");
}

}  // namespace
