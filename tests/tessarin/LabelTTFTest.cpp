// System-font labels drawn on a headless retina screen: sized to the measured
// text without a box and to the box with one, alignment and line-break mode
// applied inside the box (checked by where text pixels appear), texts
// compared by value, and fonts that do not exist.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CCLabelTTF.h"
#include "LayerTestFixture.h"
#include "Support/CGPointExtension.h"
#include "platform/Text.h"

using platform::Ptr;

namespace {

constexpr const char* kFont = "DejaVu Sans";

class LabelTTFTest : public layertest::DirectorSceneTest {
 protected:
  // The font as the label renders it at 20 points on this retina screen.
  std::shared_ptr<platform::Font> font() { return platform::Font::fontWithName(kFont, 40); }

  // Text pixels (red above 64) in a rectangle of points, GL origin.
  int litPoints(float x, float y, float w, float h) {
    const int px = int(x * 2), py = int(y * 2), pw = int(w * 2), ph = int(h * 2);
    std::vector<uint8_t> rgba(size_t(pw) * ph * 4);
    glReadPixels(px, py, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int lit = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) lit += rgba[i] > 64;
    return lit;
  }

  // Adds the label with its lower-left corner at (x, y) and draws a frame.
  void show(CCLabelTTF* label, float x, float y) {
    label->setAnchorPoint(ccp(0, 0));
    label->setPosition(ccp(x, y));
    if (!label->parent()) scene->addChild(label);
    if (!director->runningScene()) {
      run();
    } else {
      draw();
    }
  }
};

}  // namespace

TEST_F(LabelTTFTest, WithoutABoxTheLabelIsTheMeasuredText) {
  Ptr<CCLabelTTF> label = CCLabelTTF::labelWithString("Hello", kFont, 20);
  ASSERT_NE(label, nullptr);
  ASSERT_NE(label->texture(), nullptr);
  // Rendered with a 40-pixel font; read back in points.
  const platform::TextSize measured = font()->sizeWithText("Hello");
  EXPECT_EQ(label->contentSize(), CGSizeMake(measured.width / 2, measured.height / 2));
  EXPECT_EQ(label->texture()->contentSizeInPixels(), CGSizeMake(measured.width, measured.height));
  EXPECT_EQ(label->textureRect(), CGRectMake(0, 0, measured.width / 2, measured.height / 2));
  EXPECT_EQ(label->texture()->resolutionType(), kCCResolutioniPhoneRetinaDisplay);
  EXPECT_EQ(label->anchorPoint(), ccp(0.5f, 0.5f));
  EXPECT_EQ(label->description(), platform::format("<CCLabelTTF = %p | FontSize = 20.0>", label.get()));

  // Text pixels inside its box, none around it.
  show(label.get(), 40, 300);
  const CGSize s = label->contentSize();
  EXPECT_GT(litPoints(40, 300, s.width, s.height), 50);
  EXPECT_EQ(litPoints(0, 280, 320, 20), 0);
  EXPECT_EQ(litPoints(40 + s.width + 1, 300, 40, s.height), 0);

  // A box with a zero side counts as no box.
  Ptr<CCLabelTTF> flat = CCLabelTTF::labelWithString("Hello", kFont, 20, CGSizeMake(200, 0), kCCLabelHAlignRight);
  EXPECT_EQ(flat->contentSize(), label->contentSize());
}

TEST_F(LabelTTFTest, WithABoxTheLabelIsTheBoxAndAlignsInside) {
  Ptr<CCLabelTTF> label =
      CCLabelTTF::labelWithString("Hi", kFont, 20, CGSizeMake(200, 100), kCCLabelHAlignRight, kCCLabelVAlignBottom);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->contentSize(), CGSizeMake(200, 100));
  show(label.get(), 0, 0);
  // Right and bottom: the lower-right quarter only.
  EXPECT_GT(litPoints(100, 0, 100, 50), 20);
  EXPECT_EQ(litPoints(0, 0, 100, 100), 0);
  EXPECT_EQ(litPoints(100, 50, 100, 50), 0);

  label->setHorizontalAlignment(kCCLabelHAlignLeft);
  label->setVerticalAlignment(kCCLabelVAlignTop);
  draw();
  EXPECT_GT(litPoints(0, 50, 100, 50), 20);
  EXPECT_EQ(litPoints(100, 0, 100, 100), 0);
  EXPECT_EQ(litPoints(0, 0, 100, 50), 0);

  // Centred both ways: nothing along the box's edges.
  label->setHorizontalAlignment(kCCLabelHAlignCenter);
  label->setVerticalAlignment(kCCLabelVAlignCenter);
  draw();
  EXPECT_GT(litPoints(80, 35, 40, 30), 20);
  EXPECT_EQ(litPoints(0, 0, 70, 100), 0);
  EXPECT_EQ(litPoints(130, 0, 70, 100), 0);
}

TEST_F(LabelTTFTest, LineBreakModeAppliesInsideTheBox) {
  // A box just wide enough for "ab cd": word wrap moves the long word to the
  // next line, character wrap fills the first line with its start.
  std::shared_ptr<platform::Font> f = font();
  const float ab = f->sizeWithText("ab ").width / 2;
  const float abcd = f->sizeWithText("ab cd").width / 2;
  const float line = f->lineHeight() / 2;
  const CGSize box = CGSizeMake(abcd + 2, 100);
  const std::string text = "ab cdefghijkl";

  Ptr<CCLabelTTF> word =
      CCLabelTTF::labelWithStringAndLineBreak(text, kFont, 20, box, kCCLabelHAlignLeft, kCCLabelLineBreakWordWrap);
  Ptr<CCLabelTTF> chars = CCLabelTTF::labelWithString(text, kFont, 20, box, kCCLabelHAlignLeft, kCCLabelVAlignTop,
                                                      kCCLabelLineBreakCharacterWrap);
  ASSERT_NE(word, nullptr);
  ASSERT_NE(chars, nullptr);
  EXPECT_EQ(word->lineBreakMode(), kCCLabelLineBreakWordWrap);
  EXPECT_EQ(chars->lineBreakMode(), kCCLabelLineBreakCharacterWrap);
  show(word.get(), 0, 300);
  show(chars.get(), 0, 100);

  // The first line's band, right of "ab ".
  const float firstLineBottom = 100 - line + 4;
  EXPECT_EQ(litPoints(ab + 1, 300 + firstLineBottom, abcd - ab - 1, line - 6), 0);
  EXPECT_GT(litPoints(ab + 1, 100 + firstLineBottom, abcd - ab - 1, line - 6), 20);
  // Both go on below.
  EXPECT_GT(litPoints(0, 300 + 100 - 2 * line, box.width, line), 20);
  EXPECT_GT(litPoints(0, 100 + 100 - 2 * line, box.width, line), 20);
}

TEST_F(LabelTTFTest, TextsAreComparedByValueAndTheEmptyTextIsNone) {
  Ptr<CCLabelTTF> label = CCLabelTTF::labelWithString("", kFont, 20);
  ASSERT_NE(label, nullptr);
  EXPECT_FALSE(label->hasString());
  EXPECT_EQ(label->string(), "");
  EXPECT_EQ(label->texture(), nullptr);
  EXPECT_EQ(label->contentSize(), CGSizeMake(0, 0));

  // Settings made before the first text are only stored.
  label->setFontSize(10);
  label->setDimensions(CGSizeMake(100, 40));
  EXPECT_EQ(label->texture(), nullptr);
  label->setString("Aa");
  ASSERT_NE(label->texture(), nullptr);
  EXPECT_EQ(label->contentSize(), CGSizeMake(100, 40));

  // The same text again keeps the texture; any other text renders a new one,
  // even one whose hash equals the old one's ("Aa" and "BB" collide in a
  // classic string hash).
  CCTexture2D* first = label->texture();
  label->setString(std::string("Aa"));
  EXPECT_EQ(label->texture(), first);
  label->setString("BB");
  EXPECT_NE(label->texture(), first);
  EXPECT_EQ(label->string(), "BB");

  // Unchanged settings render nothing new; a changed one renders at once.
  CCTexture2D* second = label->texture();
  label->setFontSize(10);
  label->setFontName(kFont);
  label->setDimensions(CGSizeMake(100, 40));
  EXPECT_EQ(label->texture(), second);
  label->setDimensions(CGSizeMake(120, 40));
  EXPECT_EQ(label->contentSize(), CGSizeMake(120, 40));

  // Back to the empty text: a change, drawn as nothing.
  label->setDimensions(CGSizeZero);
  label->setString("");
  EXPECT_TRUE(label->hasString());
  EXPECT_EQ(label->contentSize(), CGSizeMake(0, 0));
}

TEST_F(LabelTTFTest, UnknownFontShowsNothingUntilAFontIsFound) {
  logCapture->clear();
  Ptr<CCLabelTTF> label = CCLabelTTF::labelWithString("Hello", "No Such Family", 20);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->texture(), nullptr);
  EXPECT_EQ(label->contentSize(), CGSizeMake(0, 0));
  EXPECT_TRUE(logged("Tessarin: Unable to load font No Such Family"));

  label->setFontName(kFont);
  ASSERT_NE(label->texture(), nullptr);
  EXPECT_GT(label->contentSize().width, 0);

  // The default label: the empty text in "Helvetica" 12.
  Ptr<CCLabelTTF> plain = CCLabelTTF::node();
  EXPECT_EQ(plain->fontName(), "Helvetica");
  EXPECT_EQ(plain->fontSize(), 12);
  EXPECT_FALSE(plain->hasString());
}
