// Tile-map atlases: quads numbered column by column from a TGA map, where each
// tile comes from in the tile image, reading and replacing cells, maps that
// cannot be used, and the drawn cells read back from the screen.
#include <gtest/gtest.h>

#include <string>

#include "CCTileMapAtlas.h"
#include "LayerTestFixture.h"
#include "TileMapTestSupport.h"
#include "platform/Assert.h"
#include "support/TempDir.h"

using platform::Ptr;
using namespace tilemaptest;

namespace {

class TileMapAtlasTest : public layertest::DirectorSceneTest {
 protected:
  // atlas-map.tga: a 3 x 2 map, r = 1, 2, 5 at (0, 0), (2, 0), (1, 1); tiles of
  // 4 x 4 points (8 x 8 pixels), 4 a row.
  Ptr<CCTileMapAtlas> makeAtlas() {
    return CCTileMapAtlas::tileMapAtlasWithTileFile(dataFile("tiles.png"), dataFile("atlas-map.tga"), 4, 4);
  }
};

bool sameQuad(const ccV3F_C4B_T2F_Quad& a, const ccV3F_C4B_T2F_Quad& b) { return memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST_F(TileMapAtlasTest, QuadsAreNumberedColumnByColumn) {
  Ptr<CCTileMapAtlas> atlas = makeAtlas();
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->itemsToRender(), 3);
  EXPECT_EQ(atlas->itemsPerRow(), 4u);
  EXPECT_EQ(atlas->atlasIndexAt(ccg(0, 0)), 0);
  EXPECT_EQ(atlas->atlasIndexAt(ccg(1, 1)), 1);
  EXPECT_EQ(atlas->atlasIndexAt(ccg(2, 0)), 2);
  EXPECT_EQ(atlas->atlasIndexAt(ccg(1, 0)), -1);
  EXPECT_EQ(atlas->contentSize().width, 12);
  EXPECT_EQ(atlas->contentSize().height, 8);

  // Tile 5 of a tile image with 4 tiles a row: column 1 of row 1.
  const ccV3F_C4B_T2F_Quad& quad = atlas->textureAtlas()->quads()[1];
  EXPECT_FLOAT_EQ(quad.tl.texCoords.u, 0.25f);
  EXPECT_FLOAT_EQ(quad.tl.texCoords.v, 0.5f);
  EXPECT_FLOAT_EQ(quad.br.texCoords.u, 0.5f);
  EXPECT_FLOAT_EQ(quad.br.texCoords.v, 1.0f);
  EXPECT_EQ(quad.bl.vertices.x, 4);
  EXPECT_EQ(quad.bl.vertices.y, 4);
  EXPECT_EQ(quad.tr.vertices.x, 8);
  EXPECT_EQ(quad.tr.vertices.y, 8);
}

TEST_F(TileMapAtlasTest, CellsAreReadWholeAndOnlyFilledOnesChange) {
  Ptr<CCTileMapAtlas> atlas = makeAtlas();
  const ccColor3B first = atlas->tileAt(ccg(0, 0));
  EXPECT_EQ(first, ccc3(1, 10, 11));
  EXPECT_EQ(atlas->tileAt(ccg(1, 1)), ccc3(5, 50, 51));

  const ccV3F_C4B_T2F_Quad* quads = atlas->textureAtlas()->quads();
  const ccV3F_C4B_T2F_Quad before[3] = {quads[0], quads[1], quads[2]};
  atlas->setTile(ccc3(3, 0, 0), ccg(1, 0));
  EXPECT_TRUE(logged("Tessarin: Value.r must be non 0."));
  EXPECT_EQ(atlas->tileAt(ccg(1, 0)), ccc3(0, 0, 0));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(sameQuad(quads[i], before[i])) << i;

  atlas->setTile(ccc3(6, 1, 2), ccg(2, 0));
  EXPECT_EQ(atlas->tileAt(ccg(2, 0)), ccc3(6, 1, 2));
  EXPECT_TRUE(sameQuad(quads[0], before[0]));
  EXPECT_TRUE(sameQuad(quads[1], before[1]));
  EXPECT_FALSE(sameQuad(quads[2], before[2]));

  struct Case {
    ccGridSize position;
    const char* message;
  } cases[] = {{{-1, 0}, "Invalid position.x"}, {{3, 0}, "Invalid position.x"}, {{0, -1}, "Invalid position.y"}};
  for (const Case& c : cases) {
    EXPECT_THROW(
        {
          try {
            atlas->tileAt(c.position);
          } catch (const platform::AssertionFailure& failure) {
            EXPECT_NE(std::string(failure.what()).find(c.message), std::string::npos) << failure.what();
            throw;
          }
        },
        platform::AssertionFailure);
  }
  EXPECT_THROW(atlas->setTile(ccc3(0, 1, 1), ccg(0, 0)), platform::AssertionFailure);
  atlas->releaseMap();
  EXPECT_THROW(atlas->tileAt(ccg(0, 0)), platform::AssertionFailure);
}

TEST_F(TileMapAtlasTest, MapsThatCannotBeCellsAreRefused) {
  testsupport::TempDir dir;
  // A 32-bit map: its cells are not three bytes each.
  const std::string rgba = dir.write("rgba.tga", std::string("\0\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\x20\0\1\2\3\4", 22));
  for (const std::string& map : {rgba, dir.file("missing.tga")}) {
    SCOPED_TRACE(map);
    try {
      CCTileMapAtlas::tileMapAtlasWithTileFile(dataFile("tiles.png"), map, 4, 4);
      ADD_FAILURE() << "no exception";
    } catch (const platform::AssertionFailure& failure) {
      EXPECT_NE(std::string(failure.what()).find("TileMapAtlasLoadTGA"), std::string::npos) << failure.what();
    }
  }
  EXPECT_EQ(CCTileMapAtlas::tileMapAtlasWithTileFile(dir.file("missing.png"), dataFile("atlas-map.tga"), 4, 4),
            nullptr);
}

TEST_F(TileMapAtlasTest, DrawnCellsReadBack) {
  Ptr<CCTileMapAtlas> atlas = makeAtlas();
  scene->addChild(atlas.get());
  run();
  // Framebuffer pixels: cells of 8 x 8 from the lower-left corner.
  expectPixel(4, 4, tileColour(1), 2);
  expectPixel(20, 4, tileColour(2), 2);
  expectPixel(12, 12, tileColour(5), 2);
  expectPixel(12, 4, testsupport::Rgba{0, 0, 0, 255});
}
