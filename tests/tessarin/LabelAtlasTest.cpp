// Atlas nodes and character-map labels over a generated map image: items per
// row and column, colour premultiplying, the cells each character uses and
// where they land on screen, the property-list form, and maps that cannot work.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>

#include "CCAtlasNode.h"
#include "CCLabelAtlas.h"
#include "CCTexture2D.h"
#include "LayerTestFixture.h"
#include "Support/CGPointExtension.h"
#include "platform/Assert.h"
#include "platform/ImageIO.h"
#include "platform/Value.h"
#include "support/TempDir.h"

using platform::Ptr;
using testsupport::Rgba;

namespace {

// The colour of cell `index` in the generated maps.
Rgba cellColour(int index) { return Rgba{uint8_t(index * 10), uint8_t(255 - index * 10), 128, 255}; }

// An opaque image of cols x rows cells of cw x ch pixels, each a flat colour.
std::string writeMap(const testsupport::TempDir& dir, const std::string& name, int cols, int rows, int cw, int ch) {
  platform::Image image;
  image.width = cols * cw;
  image.height = rows * ch;
  image.rgba.resize(size_t(image.width) * image.height * 4);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgba c = cellColour((y / ch) * cols + x / cw);
      std::copy(c.begin(), c.end(), image.rgba.begin() + (size_t(y) * image.width + x) * 4);
    }
  }
  const std::string path = dir.file(name);
  EXPECT_TRUE(platform::writePng(path, image));
  return path;
}

class LabelAtlasTest : public layertest::DirectorSceneTest {
 protected:
  testsupport::TempDir dir;
};

}  // namespace

TEST_F(LabelAtlasTest, AtlasNodeCountsWholeItemsAndPremultipliesItsColour) {
  // 200 x 128 pixels on a retina screen: 100 x 64 points.
  const std::string map = writeMap(dir, "tiles.png", 1, 1, 200, 128);
  Ptr<CCAtlasNode> node = CCAtlasNode::atlasWithTileFile(map, 16, 16, 5);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->itemsPerRow(), 6u);
  EXPECT_EQ(node->itemsPerColumn(), 4u);
  EXPECT_EQ(node->quadsToDraw(), 5u);
  EXPECT_THROW(node->updateAtlasValues(), std::logic_error);

  // The loaded image has premultiplied alpha: the default blending stays and
  // the drawing colour is premultiplied by the opacity.
  ASSERT_TRUE(node->texture()->hasPremultipliedAlpha());
  EXPECT_EQ(node->blendFunc().src, static_cast<unsigned>(GL_ONE));
  EXPECT_TRUE(node->doesOpacityModifyRGB());
  node->setColor(ccc3(200, 100, 50));
  node->setOpacity(128);
  EXPECT_EQ(node->color(), ccc3(200, 100, 50));
  EXPECT_EQ(node->drawColor(), ccc3(100, 50, 25));
  node->setOpacityModifyRGB(false);
  EXPECT_EQ(node->drawColor(), ccc3(200, 100, 50));

  EXPECT_EQ(CCAtlasNode::atlasWithTileFile(dir.file("missing.png"), 16, 16, 1), nullptr);
  EXPECT_TRUE(logged("Tessarin: Could not initialize CCAtlasNode. Invalid Texture"));
}

TEST_F(LabelAtlasTest, CharacterMapLabelSizeAndCells) {
  // 12 cells a row of 12 x 32 points (24 x 64 pixels at scale 2), two rows,
  // the first cell being '.'.
  const std::string map = writeMap(dir, "digits.png", 12, 2, 24, 64);
  Ptr<CCLabelAtlas> label = CCLabelAtlas::labelWithString("5:5.", map, 12, 32, '.');
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->contentSize(), CGSizeMake(48, 32));
  EXPECT_EQ(label->anchorPoint(), ccp(0, 0));
  EXPECT_EQ(label->quadsToDraw(), 4u);
  EXPECT_EQ(label->string(), "5:5.");

  // '5' is cell 7 of row 0, ':' cell 0 of row 1.
  const ccV3F_C4B_T2F_Quad* quads = label->textureAtlas()->quads();
  EXPECT_FLOAT_EQ(quads[0].tl.texCoords.u, 7 * 24 / 288.f);
  EXPECT_FLOAT_EQ(quads[0].tl.texCoords.v, 0);
  EXPECT_FLOAT_EQ(quads[0].br.texCoords.u, 8 * 24 / 288.f);
  EXPECT_FLOAT_EQ(quads[0].br.texCoords.v, 0.5f);
  EXPECT_FLOAT_EQ(quads[1].tl.texCoords.u, 0);
  EXPECT_FLOAT_EQ(quads[1].tl.texCoords.v, 0.5f);
  EXPECT_EQ(quads[1].bl.vertices.x, 12);
  EXPECT_EQ(quads[1].tr.vertices.x, 24);
  EXPECT_EQ(quads[1].tr.vertices.y, 32);

  // On screen: each 24 x 64-pixel cell in its own colour, from the origin.
  label->setPosition(ccp(10, 20));
  scene->addChild(label.get());
  run();
  expectPixel(20 + 12, 40 + 32, cellColour(7));
  expectPixel(20 + 24 + 12, 40 + 32, cellColour(12));
  expectPixel(20 + 72 + 12, 40 + 32, cellColour(0));
  expectPixel(20 + 96 + 2, 40 + 32, Rgba{0, 0, 0, 255});

  // A longer text grows the atlas; a character below the start wraps to cell 255.
  label->setString("-123456");
  EXPECT_GE(label->textureAtlas()->capacity(), 7u);
  EXPECT_EQ(label->contentSize(), CGSizeMake(84, 32));
  EXPECT_FLOAT_EQ(label->textureAtlas()->quads()[0].tl.texCoords.u, 3 * 24 / 288.f);  // 255 % 12
  EXPECT_FLOAT_EQ(label->textureAtlas()->quads()[0].tl.texCoords.v, 21 * 0.5f);       // 255 / 12
}

TEST_F(LabelAtlasTest, SameTextKeepsTheQuadsAndEmptyTextIsNoText) {
  const std::string map = writeMap(dir, "digits.png", 12, 2, 24, 64);
  Ptr<CCLabelAtlas> label = CCLabelAtlas::labelWithString("", map, 12, 32, '.');
  ASSERT_NE(label, nullptr);
  EXPECT_FALSE(label->hasString());
  EXPECT_EQ(label->contentSize(), CGSizeMake(0, 0));
  EXPECT_EQ(label->quadsToDraw(), 0u);

  label->setString("00");
  ccV3F_C4B_T2F_Quad* quads = label->textureAtlas()->quads();
  quads[0].tl.vertices.z = 7;  // a marker a rebuild would overwrite
  label->setString(std::string("00"));
  EXPECT_EQ(quads[0].tl.vertices.z, 7);

  // Texts are compared by value: one that differs always rebuilds, even when
  // its hash equals the old one's ("Aa" and "BB" collide in a classic string hash).
  label->setString("Aa");
  quads[0].tl.vertices.z = 7;
  label->setString("BB");
  EXPECT_EQ(quads[0].tl.vertices.z, 0);
  EXPECT_EQ(label->string(), "BB");

  // Going back to the empty text is a change: nothing is drawn.
  label->setString("");
  EXPECT_EQ(label->quadsToDraw(), 0u);
  EXPECT_EQ(label->contentSize(), CGSizeMake(0, 32));
}

TEST_F(LabelAtlasTest, RebuildingALabelWithoutTextDoesNothing) {
  // Never given a text: neither set up nor created with one.
  Ptr<CCLabelAtlas> bare = platform::makeObject<CCLabelAtlas>();
  EXPECT_NO_THROW(bare->updateAtlasValues());
  EXPECT_FALSE(bare->hasString());

  const std::string map = writeMap(dir, "digits.png", 12, 2, 24, 64);
  Ptr<CCLabelAtlas> label = CCLabelAtlas::labelWithString("", map, 12, 32, '.');
  ASSERT_NE(label, nullptr);
  label->updateAtlasValues();
  EXPECT_FALSE(label->hasString());
  EXPECT_EQ(label->quadsToDraw(), 0u);
  EXPECT_EQ(label->contentSize(), CGSizeMake(0, 0));
}

TEST_F(LabelAtlasTest, CellsThatCannotFitAreRefused) {
  const std::string map = writeMap(dir, "small.png", 2, 1, 24, 64);  // 24 x 32 points
  logCapture->clear();
  EXPECT_EQ(CCLabelAtlas::labelWithString("1", map, 0, 32, '0'), nullptr);
  EXPECT_EQ(CCLabelAtlas::labelWithString("1", map, 12, 0, '0'), nullptr);
  EXPECT_EQ(CCLabelAtlas::labelWithString("1", map, 25, 32, '0'), nullptr);
  EXPECT_EQ(CCLabelAtlas::labelWithString("1", map, 12, 33, '0'), nullptr);
  EXPECT_TRUE(logged("Tessarin: CCLabelAtlas: the cells of " + map + " must not be empty (0 x 32)"));
  EXPECT_TRUE(logged("Tessarin: CCLabelAtlas: a cell of 12 x 33 is larger than the map " + map + " (24 x 32)"));
  EXPECT_NE(CCLabelAtlas::labelWithString("1", map, 24, 32, '0'), nullptr);
}

TEST_F(LabelAtlasTest, PropertyListMapInPixels) {
  const std::string map = writeMap(dir, "digits.png", 12, 2, 24, 64);
  platform::Value::Dictionary plist{
      {"version", 1}, {"textureFilename", map}, {"itemWidth", 24}, {"itemHeight", 64}, {"firstChar", 48}};
  ASSERT_TRUE(platform::Value(plist).writeToFile(dir.file("digits.plist")));
  Ptr<CCLabelAtlas> label = CCLabelAtlas::labelWithString("12", dir.file("digits.plist"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->itemWidth(), 12u);
  EXPECT_EQ(label->itemHeight(), 32u);
  EXPECT_EQ(label->mapStartChar(), 48u);
  EXPECT_EQ(label->contentSize(), CGSizeMake(24, 32));

  plist["version"] = 2;
  ASSERT_TRUE(platform::Value(plist).writeToFile(dir.file("v2.plist")));
  logCapture->clear();
  EXPECT_EQ(CCLabelAtlas::labelWithString("12", dir.file("v2.plist")), nullptr);
  EXPECT_TRUE(logged("Tessarin: CCLabelAtlas: Unsupported version 2 of " + dir.file("v2.plist") +
                     ". Upgrade Tessarin version"));
  dir.write("broken.plist", "not a property list");
  EXPECT_EQ(CCLabelAtlas::labelWithString("12", dir.file("broken.plist")), nullptr);
}

// Cell sizes from a property list that no cell can have (negative, or beyond
// any unsigned number of points) refuse the label with a log line.
TEST_F(LabelAtlasTest, PropertyListCellSizesOutOfRangeAreRefused) {
  const std::string map = writeMap(dir, "digits.png", 12, 2, 24, 64);
  struct Case {
    const char* key;
    platform::Value pixels;
  };
  const Case cases[] = {
      {"itemWidth", -24},
      {"itemHeight", -64},
      {"itemWidth", 1LL << 40},
      {"itemHeight", 1LL << 40},
      {"itemWidth", 1e30},
      {"itemWidth", -1e30},
      {"itemWidth", "-9999999999999999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " " << c.pixels.stringValue());
    platform::Value::Dictionary plist{
        {"version", 1}, {"textureFilename", map}, {"itemWidth", 24}, {"itemHeight", 64}, {"firstChar", 48}};
    plist[c.key] = c.pixels;
    ASSERT_TRUE(platform::Value(plist).writeToFile(dir.file("odd.plist")));
    logCapture->clear();
    EXPECT_EQ(CCLabelAtlas::labelWithString("12", dir.file("odd.plist")), nullptr);
    EXPECT_TRUE(logged(std::string("Tessarin: CCLabelAtlas: ") + c.key + " " + c.pixels.stringValue() + " of " +
                       dir.file("odd.plist") + " is not a usable cell size"));
  }
}
