// Bitmap fonts from generated .fnt files and atlas images: the reader's glyph
// and kerning tables, the cache, malformed files refused without a crash, and
// the label's glyph placement, kerning, wrapping, alignment and colours on a
// retina screen (font values in pixels, positions in points).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CCLabelBMFont.h"
#include "CCSprite.h"
#include "LayerTestFixture.h"
#include "Support/CCArray.h"
#include "Support/CCFileUtils.h"
#include "Support/CGPointExtension.h"
#include "platform/Assert.h"
#include "platform/Bundle.h"
#include "platform/ImageIO.h"
#include "platform/LoadBudget.h"
#include "platform/Paths.h"
#include "support/TempDir.h"

using platform::Ptr;
using testsupport::Rgba;

namespace {

// 'A' and 'V' kern by -3; the blank has no image. Lines end in "\r\n", as
// files written on other systems do.
const char* const kFont =
    "info face=\"Test\" size=32 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
    "padding=1,2,3,4 spacing=1,1\r\n"
    "common lineHeight=32 base=26 scaleW=256 scaleH=256 pages=1 packed=0\r\n"
    "page id=0 file=\"test.png\"\r\n"
    "chars count=3\r\n"
    "char id=65   x=10    y=20    width=30    height=40    xoffset=-1    yoffset=2    xadvance=28    page=0  chnl=0\r\n"
    "char id=86   x=50    y=20    width=20    height=40    xoffset=1     yoffset=2    xadvance=22    page=0  chnl=0\r\n"
    "char id=32   x=0     y=0     width=0     height=0     xoffset=0     yoffset=0    xadvance=16    page=0  chnl=0\r\n"
    "kernings count=1\r\n"
    "kerning first=65  second=86  amount=-3\r\n";

class BMFontTest : public layertest::DirectorSceneTest {
 protected:
  void SetUp() override {
    DirectorSceneTest::SetUp();
    bmFontConfigPurgeCache();
    platform::Image atlas;
    atlas.width = atlas.height = 256;
    atlas.rgba.assign(size_t(256) * 256 * 4, 255);
    ASSERT_TRUE(platform::writePng(dir.file("test.png"), atlas));
    fnt = dir.write("test.fnt", kFont);
  }
  void TearDown() override {
    bmFontConfigPurgeCache();
    DirectorSceneTest::TearDown();
  }

  CCSprite* glyph(CCLabelBMFont* label, int tag) { return static_cast<CCSprite*>(label->getChildByTag(tag)); }

  testsupport::TempDir dir;
  std::string fnt;
};

}  // namespace

TEST_F(BMFontTest, ReaderFillsGlyphAndKerningTables) {
  CCBMFontConfiguration* conf = bmFontConfigLoad(fnt);
  ASSERT_NE(conf, nullptr);
  EXPECT_EQ(conf->commonHeight(), 32);
  EXPECT_EQ(conf->atlasName(), dir.file("test.png"));
  EXPECT_EQ(conf->glyphCount(), 3u);
  EXPECT_EQ(conf->kerningCount(), 1u);
  EXPECT_TRUE(conf->hasCharacter(u'A'));
  EXPECT_FALSE(conf->hasCharacter(u'B'));

  const ccBMFontDef* a = conf->fontDefForCharacter(65);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->charID, 65);
  EXPECT_EQ(a->rect, CGRectMake(10, 20, 30, 40));
  EXPECT_EQ(a->xOffset, -1);
  EXPECT_EQ(a->yOffset, 2);
  EXPECT_EQ(a->xAdvance, 28);
  EXPECT_EQ(conf->kerningAmount(65, 86), -3);
  EXPECT_EQ(65 << 16 | 86, 4259926);
  EXPECT_EQ(conf->kerningAmount(86, 65), 0);
  EXPECT_EQ(conf->description(), platform::format("<CCBMFontConfiguration = %p | Glphys:3 Kernings:1 | Image = %s>",
                                                  static_cast<void*>(conf), dir.file("test.png").c_str()));

  // The padding of the info line is read only when asked.
  EXPECT_EQ(conf->padding().left, 0);
  EXPECT_TRUE(conf->parseInfoArguments(
      "info face=\"Test\" size=32 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=1,2,3,4 "
      "spacing=1,1"));
  EXPECT_TRUE(logged("Tessarin: padding: 4,1,2,3"));

  // Cached by name until purged.
  EXPECT_EQ(bmFontConfigLoad(fnt), conf);
  Ptr<CCBMFontConfiguration> held(conf);
  CCLabelBMFont::purgeCachedData();
  CCBMFontConfiguration* again = bmFontConfigLoad(fnt);
  EXPECT_NE(again, nullptr);
  EXPECT_NE(again, conf);
}

TEST_F(BMFontTest, AtlasNameIsBesideARelativeFontFile) {
  testsupport::TempDir package;
  package.write("fonts/a.fnt",
                "common lineHeight=10 base=8 scaleW=64 scaleH=64 pages=1 packed=0\npage id=0 file=\"a.png\"\n"
                "char id=49 x=0 y=0 width=5 height=10 xoffset=0 yoffset=0 xadvance=6 page=0 chnl=0\n"
                "char id=49 x=5 y=0 width=5 height=10 xoffset=0 yoffset=0 xadvance=6 page=0 chnl=0\n"
                "kerning first=49 second=49 amount=-1\nkerning first=49 second=49 amount=-2\n");
  platform::Bundle::overrideResourcePath(package.path());
  CCBMFontConfiguration* conf = bmFontConfigLoad("fonts/a.fnt");
  platform::Bundle::overrideResourcePath("");
  CCFileUtils::sharedFileUtils()->purgeCachedEntries();
  ASSERT_NE(conf, nullptr);
  EXPECT_EQ(conf->atlasName(), "fonts/a.png");
  // A glyph or pair defined again takes the later line's values: the tables
  // never hold more than one entry a character or pair.
  EXPECT_EQ(conf->glyphCount(), 1u);
  EXPECT_EQ(conf->fontDefForCharacter(49)->rect.origin.x, 5);
  EXPECT_EQ(conf->kerningCount(), 1u);
  EXPECT_EQ(conf->kerningAmount(49, 49), -2);
}

TEST_F(BMFontTest, FontsBeyondTheFileCapOrTheLoadsBudgetAreRefused) {
  // A file just beyond the cap, of lines the reader skips.
  std::string large = kFont;
  const std::string skipped = "chars count=3" + std::string(50, ' ') + "\n";
  while (large.size() <= kCCBMFontMaxFileSize) large += skipped;
  const std::string file = dir.write("large.fnt", large);
  EXPECT_EQ(bmFontConfigLoad(file), nullptr);
  EXPECT_TRUE(logged(platform::format("File: %s is too large (%zu bytes)", file.c_str(), large.size())));
  EXPECT_TRUE(logged("Tessarin: Error parsing FNTfile " + file + ": the file cannot be read"));

  // Glyphs and pairs are charged to the load the font is read in: a font read
  // inside a load whose budget it would overrun is refused.
  std::string many = kFont;
  for (int i = 0; i < 200; ++i)
    many += "char id=" + std::to_string(100 + i) + " x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8\n";
  const std::string manyFile = dir.write("many.fnt", many);
  {
    platform::LoadBudget layout("layout.bmml", many.size() + 8 * 1024);
    EXPECT_EQ(bmFontConfigLoad(manyFile), nullptr);
  }
  EXPECT_TRUE(logCapture->contains("LoadBudget: a glyph or kerning pair would take layout.bmml over"));
  EXPECT_TRUE(logged("Tessarin: Error parsing FNTfile " + manyFile + ": the font would cost more than one load may"));

  // Outside that load the same font is read, and so is the test font.
  CCBMFontConfiguration* read = bmFontConfigLoad(manyFile);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->glyphCount(), 203u);
  EXPECT_NE(CCLabelBMFont::labelWithString("AV", fnt), nullptr);
}

TEST_F(BMFontTest, MalformedFilesAreRefusedWithoutACrash) {
  const std::string head =
      "common lineHeight=32 base=26 scaleW=256 scaleH=256 pages=1 packed=0\npage id=0 file=\"test.png\"\n";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"short char", head + "char id=65 x=10 y=20\n"},
      {"char without values", head + "char\n"},
      {"short common", "common lineHeight=32 base=26\npage id=0 file=\"test.png\"\n"},
      {"short page", "common lineHeight=32 base=26 scaleW=256 scaleH=256 pages=1\npage id=0\n"},
      {"short kerning", head + "kerning first=65 second=86\n"},
      {"image outside the folder",
       "common lineHeight=32 base=26 scaleW=256 scaleH=256 pages=1\n"
       "page id=0 file=\"../../x.png\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.write(std::string(c.name) + ".fnt", c.text);
    logCapture->clear();
    EXPECT_EQ(bmFontConfigLoad(file), nullptr);
    EXPECT_FALSE(logCapture->lines().empty());
  }
  // A failed file is read again at the next request, and says where it went wrong.
  logCapture->clear();
  EXPECT_EQ(bmFontConfigLoad(dir.file("short char.fnt")), nullptr);
  EXPECT_TRUE(logged("Tessarin: Error parsing FNTfile " + dir.file("short char.fnt") +
                     ": line 3 is malformed: char id=65 x=10 y=20"));

  logCapture->clear();
  EXPECT_EQ(bmFontConfigLoad(dir.file("missing.fnt")), nullptr);
  EXPECT_FALSE(logCapture->lines().empty());
  // A label without its font is nil, with a log line.
  EXPECT_EQ(CCLabelBMFont::labelWithString("A", dir.file("missing.fnt")), nullptr);
  EXPECT_TRUE(logged("Tessarin: CCLabelBMFont: Impossible to create font. Please check file: '" +
                     dir.file("missing.fnt") + "'"));
}

TEST_F(BMFontTest, FontsTheLayoutCannotUseAreRefused) {
  const std::string common = "common lineHeight=32 base=26 scaleW=256 scaleH=256 pages=1 packed=0\n";
  const std::string page = "page id=0 file=\"test.png\"\n";
  const std::string glyphs =
      "char id=65 x=10 y=20 width=30 height=40 xoffset=-1 yoffset=2 xadvance=28 page=0 chnl=0\n"
      "char id=86 x=50 y=20 width=20 height=40 xoffset=1 yoffset=2 xadvance=22 page=0 chnl=0\n";
  const struct {
    const char* name;
    std::string text;
    const char* logged;
  } cases[] = {
      {"huge kerning", common + page + glyphs + "kerning first=65 second=86 amount=2147483647\n",
       "kerning first=65 second=86 amount=2147483647"},
      {"huge negative kerning", common + page + glyphs + "kerning first=65 second=86 amount=-2147483648\n",
       "kerning first=65 second=86 amount=-2147483648"},
      {"huge line height", "common lineHeight=2147483647 base=26 scaleW=256 scaleH=256 pages=1\n" + page + glyphs,
       "common lineHeight=2147483647"},
      {"huge negative line height",
       "common lineHeight=-2147483648 base=26 scaleW=256 scaleH=256 pages=1\n" + page + glyphs,
       "common lineHeight=-2147483648"},
      {"no page line", common + glyphs, "no page line names the atlas image"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.write(std::string(c.name) + ".fnt", c.text);
    logCapture->clear();
    EXPECT_EQ(bmFontConfigLoad(file), nullptr);
    EXPECT_TRUE(logCapture->contains("Tessarin: Error parsing FNTfile " + file + ": ")) << c.name;
    EXPECT_TRUE(logCapture->contains(c.logged)) << c.name;
  }

  // A folder in place of the font file: refused, not thrown.
  const std::string folder = dir.file("folder.fnt");
  ASSERT_TRUE(platform::createDirectories(folder));
  logCapture->clear();
  EXPECT_EQ(bmFontConfigLoad(folder), nullptr);
  EXPECT_TRUE(logCapture->contains("Tessarin: Error parsing FNTfile " + folder + ": "));
}

TEST_F(BMFontTest, GlyphRectsPositionsAndKerning) {
  Ptr<CCLabelBMFont> label = CCLabelBMFont::labelWithString("AV", fnt);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->children()->count(), 2u);
  // Rects in points (pixels / 2); positions of glyph centres.
  EXPECT_EQ(glyph(label.get(), 0)->textureRect(), CGRectMake(5, 10, 15, 20));
  EXPECT_EQ(glyph(label.get(), 0)->position(), ccp(7, 5));
  EXPECT_EQ(label->kerningAmountForFirst('A', 'V'), -3);
  // V: pen 28, offset 1, half width 10, kerning -3.
  EXPECT_EQ(glyph(label.get(), 1)->position(), ccp(18, 5));
  EXPECT_EQ(label->contentSize(), CGSizeMake(23.5f, 16));

  // Two lines: the first at pen y 32; kerning carries across the line feed.
  label->setString("A\nV");
  EXPECT_EQ(label->contentSize(), CGSizeMake(14, 32));
  EXPECT_EQ(glyph(label.get(), 0)->position(), ccp(7, 21));
  EXPECT_EQ(glyph(label.get(), 2)->position(), ccp(4, 5));
  EXPECT_FALSE(glyph(label.get(), 1)->visible());  // the old 'V' sprite, hidden

  // A trailing line feed is not a line.
  label->setString("A\n");
  EXPECT_EQ(label->contentSize().height, 16);

  // An image offset moves every rect.
  Ptr<CCLabelBMFont> offset = CCLabelBMFont::labelWithString("A", fnt, -1, kCCLabelHAlignLeft, ccp(1, 2));
  EXPECT_EQ(glyph(offset.get(), 0)->textureRect(), CGRectMake(6, 12, 15, 20));

  // A character the font lacks leaves a gap and the pen where it was.
  logCapture->clear();
  label->setString("AxV");
  EXPECT_EQ(glyph(label.get(), 2)->position(), ccp(18, 5));
  EXPECT_TRUE(
      logged("Tessarin: -[CCLabelBMFont createFontChars] : CCLabelBMFont: Attempted to use character not "
             "defined in this bitmap: x"));

  // Drawn as one batch from the atlas: the white atlas shows where 'A' is.
  label->setString("A");
  label->setAnchorPoint(ccp(0, 0));
  label->setPosition(ccp(100, 100));
  scene->addChild(label.get());
  run();
  expectPixel(2 * (100 + 7), 2 * (100 + 5), Rgba{255, 255, 255, 255});
  expectPixel(2 * (100 + 20), 2 * (100 + 5), Rgba{0, 0, 0, 255});
}

TEST_F(BMFontTest, WrappingAndAlignment) {
  // Glyph right edges: 'A' i of a line at 14 i + 14.5 points; the blank is 8 wide.
  Ptr<CCLabelBMFont> label = CCLabelBMFont::labelWithString("AAA AAA", fnt, 60, kCCLabelHAlignLeft);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->string(), "AAA\nAAA");
  EXPECT_EQ(label->contentSize(), CGSizeMake(42, 32));
  EXPECT_EQ(glyph(label.get(), 4)->position(), ccp(7, 5));
  EXPECT_EQ(glyph(label.get(), 0)->position(), ccp(7, 21));

  // Wide enough: no break.
  label->setWidth(100);
  EXPECT_EQ(label->string(), "AAA AAA");
  label->setWidth(-1);

  // Centre: the one-'A' line (14 points wide) moves to the middle of 42.
  label->setString("AAA\nA");
  label->setAlignment(kCCLabelHAlignCenter);
  EXPECT_EQ(glyph(label.get(), 4)->position(), ccp(7 + 14, 5));
  EXPECT_EQ(glyph(label.get(), 0)->position(), ccp(7, 21));
  label->setAlignment(kCCLabelHAlignRight);
  EXPECT_EQ(glyph(label.get(), 4)->position(), ccp(7 + 28, 5));
}

TEST_F(BMFontTest, WrappingKeepsEveryCharacter) {
  // At width 60; 'x' is not in the font and has no glyph, line breaks have
  // none either.
  const struct {
    const char* text;
    const char* wrapped;
  } cases[] = {
      {"AxxV AV", "AxxV AV"},  {"A\n\nV", "A\n\nV"},      {"A\n\n\nAV", "A\n\n\nAV"},
      {"AAA AxA", "AAA\nAxA"}, {"AAA xAAA", "AAA\nxAAA"}, {"AV\n", "AV\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Ptr<CCLabelBMFont> label = CCLabelBMFont::labelWithString(c.text, fnt, 60, kCCLabelHAlignLeft);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->string(), c.wrapped);
  }
  // Glyphs follow the wrapped text: the second line's last 'A' of "AAA\nAxA".
  Ptr<CCLabelBMFont> label = CCLabelBMFont::labelWithString("AAA AxA", fnt, 60, kCCLabelHAlignLeft);
  EXPECT_EQ(glyph(label.get(), 6)->position(), ccp(7 + 14, 5));
}

TEST_F(BMFontTest, AWordWiderThanTheWidthStandsAloneOnItsLine) {
  // 'A' is 15 points wide with a 14-point advance: even one 'A' is wider than 10.
  const struct {
    const char* text;
    float width;
    const char* wrapped;
  } cases[] = {
      {"AAAAAA", 30, "AAAAAA"},
      {"AV AV AV", 10, "AV\nAV\nAV"},
      {"AAA AAAAAA AA", 60, "AAA\nAAAAAA\nAA"},
      {"AAAAAA AA\nAAAAAA", 30, "AAAAAA\nAA\nAAAAAA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Ptr<CCLabelBMFont> label = CCLabelBMFont::labelWithString(c.text, fnt, c.width, kCCLabelHAlignLeft);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->string(), c.wrapped);
    // One line of 16 points per line of the wrapped text, no empty ones.
    const std::string wrapped = c.wrapped;
    EXPECT_EQ(label->contentSize().height, 16.0f * float(1 + std::count(wrapped.begin(), wrapped.end(), '\n')));
  }
}

TEST_F(BMFontTest, ColoursEmptyTextsAndFontFiles) {
  Ptr<CCLabelBMFont> label = CCLabelBMFont::labelWithString("A", fnt);
  label->setOpacity(128);
  label->setColor(ccc3(10, 20, 30));
  label->setString("AAV");
  for (int tag = 0; tag < 3; ++tag) {
    EXPECT_EQ(glyph(label.get(), tag)->opacity(), 128);
    EXPECT_EQ(glyph(label.get(), tag)->color(), ccc3(10, 20, 30));
  }

  // An empty text places nothing, hides every glyph and keeps the size.
  const CGSize size = label->contentSize();
  label->setString("");
  EXPECT_EQ(label->contentSize(), size);
  for (int tag = 0; tag < 3; ++tag) EXPECT_FALSE(glyph(label.get(), tag)->visible());

  // The same font file changes nothing.
  CCBMFontConfiguration* conf = label->configuration();
  label->setFntFile(fnt);
  EXPECT_EQ(label->configuration(), conf);

  // A label without a font: no text, no glyphs.
  Ptr<CCLabelBMFont> empty = platform::makeObject<CCLabelBMFont>();
  ASSERT_TRUE(empty->init());
  EXPECT_EQ(empty->string(), "");
  EXPECT_THROW(empty->init(), platform::AssertionFailure);
  EXPECT_THROW(CCLabelBMFont::labelWithString("A", ""), platform::AssertionFailure);
}
