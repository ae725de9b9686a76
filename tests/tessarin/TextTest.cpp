// The text stand-in: exact family lookup, fonts shipped in the package,
// measuring on one line and in a box, and drawing with alignment.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/Bundle.h"
#include "platform/Text.h"
#include "support/TempDir.h"

using platform::CoverageBitmap;
using platform::Font;
using platform::LineBreakMode;
using platform::TextAlignment;
using platform::TextSize;

namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Columns of a bitmap that hold any coverage: [first, last], or {-1, -1}.
std::pair<int, int> inkColumns(const std::vector<uint8_t>& pixels, int width, int height) {
  // Columns are scanned left to right and each stops at its first covered pixel, so first is set
  // once and last moves to every later column with ink; pixels are read row by row (y * width + x)
  // and must hold width * height bytes. Ink in columns 3 and 7 only gives {3, 7}.
  int first = -1, last = -1;
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      if (pixels[size_t(y * width + x)] > 0) {
        if (first < 0) first = x;
        last = x;
        // One covered pixel is enough to mark the column, so the rest of it is skipped.
        break;
      }
    }
  }
  return {first, last};
}

TEST(TextTest, FontsExistOnlyOnAnExactFamilyOrAPackagedFile) {
  auto dejavu = Font::fontWithName("DejaVu Sans", 20);
  ASSERT_NE(dejavu, nullptr);
  EXPECT_EQ(dejavu->familyName(), "DejaVu Sans");
  EXPECT_FLOAT_EQ(dejavu->pointSize(), 20);
  EXPECT_GE(dejavu->lineHeight(), 20);
  EXPECT_NE(Font::systemFontOfSize(12), nullptr);
  // Only an exact family name matches: an unknown family gives null rather than a substitute font.
  EXPECT_EQ(Font::fontWithName("Marker Felt Unheard Of", 20), nullptr);  // fontconfig would substitute
  EXPECT_EQ(Font::fontWithName("", 20), nullptr);

  // A package holding only an Info.plist and a copy of the system font under another file name, so
  // "Scoreboard" can only be found as a packaged file.
  testsupport::TempDir package;
  package.write("Info.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
  {
    std::ifstream in(kDejaVu, std::ios::binary);
    std::ofstream out(package.file("Scoreboard.ttf"), std::ios::binary);
    // Copying the whole stream buffer copies the file byte for byte; the block closes both streams
    // before any font is looked up, so the file is complete on disk.
    out << in.rdbuf();
  }
  // Lookups by name now search this package, as well as the installed families.
  platform::Bundle::overrideResourcePath(package.path());
  auto packaged = Font::fontWithName("Scoreboard", 16);
  ASSERT_NE(packaged, nullptr);
  EXPECT_TRUE(packaged->isPackaged());
  EXPECT_FALSE(Font::fontWithName("DejaVu Sans", 16)->isPackaged());
  // Each of the two narrower lookups searches one source only: installed families or packaged
  // files.
  EXPECT_EQ(Font::installedFontWithName("Scoreboard", 16), nullptr);
  EXPECT_NE(Font::packagedFontWithName("Scoreboard", 16), nullptr);
  EXPECT_EQ(Font::packagedFontWithName("DejaVu Sans", 16), nullptr);
  EXPECT_NE(Font::fontWithName("Scoreboard.ttf", 16), nullptr);
  // A name that climbs out of the package with ".." is refused even though the file exists one
  // level up.
  EXPECT_EQ(Font::fontWithName("../Scoreboard", 16), nullptr);  // never outside the package
  // Resets the resource path so later tests do not search this package.
  platform::Bundle::overrideResourcePath("");
}

TEST(TextTest, MeasuresOneLineAndWrapsInABox) {
  auto font = Font::fontWithName("DejaVu Sans", 20);
  ASSERT_NE(font, nullptr);
  const TextSize one = font->sizeWithText("hello world");
  EXPECT_GT(one.width, font->sizeWithText("hello").width);
  EXPECT_FLOAT_EQ(one.height, font->lineHeight());
  EXPECT_FLOAT_EQ(font->sizeWithText("a\nb").height, 2 * font->lineHeight());

  // Four points more than one "hello", so one word fits on a line but "hello hello" does not: word
  // wrap gives two lines.
  const float narrow = font->sizeWithText("hello").width + 4;
  struct Case {
    LineBreakMode mode;
    TextSize box;
    int lines;
  } cases[] = {
      {LineBreakMode::WordWrap, {narrow, 1000}, 2},                       // "hello" / "hello"
      {LineBreakMode::TailTruncation, {narrow, 1000}, 2},                 // wraps like word wrap
      {LineBreakMode::WordWrap, {narrow, font->lineHeight() * 1.5f}, 1},  // only whole lines count
      {LineBreakMode::CharacterWrap, {narrow / 2, 1000}, 4},              // "hel" "lo " ... by characters
  };
  for (const Case& c : cases) {
    const TextSize size = font->sizeWithText("hello hello", c.box, c.mode);
    EXPECT_GE(size.height, font->lineHeight()) << int(c.mode);
    EXPECT_LE(size.width, c.box.width) << int(c.mode);
    // Character wrap breaks where glyph widths fall, so only a lower bound of three lines is
    // checked.
    if (c.mode != LineBreakMode::CharacterWrap) {
      EXPECT_FLOAT_EQ(size.height, float(c.lines) * font->lineHeight()) << int(c.mode);
    } else {
      EXPECT_GE(size.height, 3 * font->lineHeight());
    }
  }
}

TEST(TextTest, AWordWiderThanTheBoxIsCutWithoutEmptyLines) {
  auto font = Font::fontWithName("DejaVu Sans", 20);
  ASSERT_NE(font, nullptr);
  const float line = font->lineHeight();
  // One point more than "AA", so two glyphs fit on a line and three do not: "AAAAAA" gives three
  // lines.
  const float twoGlyphs = font->sizeWithText("AA").width + 1;
  struct Case {
    const char* text;
    float width;
    int wordLines, characterLines;
  } cases[] = {
      {"AAAAAA", twoGlyphs, 3, 3},                         // cut every two glyphs
      {"AV AV AV", 1, 6, 6},                               // narrower than a glyph: one on each line
      {"AV AV AV", twoGlyphs, 3, 4}, {"  AAAA", 1, 4, 4},  // blanks cut off alone are no line
      {"AAAA  ", 1, 4, 4},           {"   ", 1, 1, 1},     // a blank paragraph is still one line
      {"A\n\nA", 1, 3, 3},                                 // an empty one is too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " at " << c.width);
    // The box is 1000 high, so height never limits the line count and only width decides it.
    EXPECT_FLOAT_EQ(font->sizeWithText(c.text, TextSize{c.width, 1000}, LineBreakMode::WordWrap).height,
                    float(c.wordLines) * line);
    EXPECT_FLOAT_EQ(font->sizeWithText(c.text, TextSize{c.width, 1000}, LineBreakMode::CharacterWrap).height,
                    float(c.characterLines) * line);
  }
}

TEST(TextTest, DrawsCoverageWithItsAlignment) {
  auto font = Font::fontWithName("DejaVu Sans", 16);
  ASSERT_NE(font, nullptr);
  constexpr int kWidth = 200, kHeight = 40;
  std::pair<int, int> ink[3];
  // The same word is drawn once for each alignment value 0, 1 and 2 into a fresh 200 x 40 bitmap;
  // the checks below read them as left, centre and right.
  for (int a = 0; a < 3; ++a) {
    std::vector<uint8_t> pixels(kWidth * kHeight, 0);
    font->drawText("Ludo", CoverageBitmap{pixels.data(), kWidth, kHeight, kWidth}, 0, 0, kWidth, kHeight,
                   LineBreakMode::WordWrap, TextAlignment(a));
    ink[a] = inkColumns(pixels, kWidth, kHeight);
    ASSERT_GE(ink[a].first, 0) << a;
  }
  EXPECT_LT(ink[0].first, 4);            // left
  EXPECT_GT(ink[2].second, kWidth - 6);  // right
  // The midpoint of the ink columns: centred text puts it within 4 pixels of column 100.
  const int centre = (ink[1].first + ink[1].second) / 2;
  EXPECT_NEAR(centre, kWidth / 2, 4);  // centred

  // Text beyond the bitmap is clipped, never written outside it.
  std::vector<uint8_t> guarded(16 * 16 + 16, 0);
  font->drawText("WWWWWWWW\nWWWW", CoverageBitmap{guarded.data(), 16, 16, 16}, -5, -5, 100, 100, LineBreakMode::Clip,
                 TextAlignment::Left);
  for (size_t i = 16 * 16; i < guarded.size(); ++i) EXPECT_EQ(guarded[i], 0);
}

TEST(TextTest, TailTruncationEndsTheLastLineWithAnEllipsis) {
  auto font = Font::fontWithName("DejaVu Sans", 16);
  ASSERT_NE(font, nullptr);
  constexpr int kWidth = 60, kHeight = 20;
  std::vector<uint8_t> clipped(kWidth * kHeight, 0), truncated(kWidth * kHeight, 0);
  const std::string text = "a rather long caption";
  font->drawText(text, CoverageBitmap{clipped.data(), kWidth, kHeight, kWidth}, 0, 0, kWidth, kHeight,
                 LineBreakMode::Clip, TextAlignment::Left);
  font->drawText(text, CoverageBitmap{truncated.data(), kWidth, kHeight, kWidth}, 0, 0, kWidth, kHeight,
                 LineBreakMode::TailTruncation, TextAlignment::Left);
  // The same caption in a 60 x 20 box differs between clipping and tail truncation, and the
  // truncated ink still ends inside the bitmap.
  EXPECT_NE(clipped, truncated);
  EXPECT_LE(inkColumns(truncated, kWidth, kHeight).second, kWidth - 1);
}

}  // namespace
