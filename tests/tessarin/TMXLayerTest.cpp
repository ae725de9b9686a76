// TMX layers: the atlas, the cells and the cell sprites kept in step while
// cells are added, changed and removed; flips and rotations; cell positions in
// every orientation; vertex Z; a layer that mixes tilesets; a released map;
// and the drawn cells read back from the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCDirector.h"
#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "CCSprite.h"
#include "CCTMXLayer.h"
#include "CCTMXTiledMap.h"
#include "CCTextureAtlas.h"
#include "LayerTestFixture.h"
#include "TileMapTestSupport.h"
#include "platform/Assert.h"

using platform::Ptr;
using namespace tilemaptest;

namespace {

// tiledMap holds the map, because layerNamed and tileAt hand back raw pointers into it.
class TMXLayerTest : public layertest::DirectorSceneTest {
 protected:
  Ptr<CCTMXTiledMap> mapFromXML(const std::string& xml) { return CCTMXTiledMap::tiledMapWithXML(xml, dataDir()); }
  // The 3 x 2 layer [0, 5, 0 / 7, 0, 6] of the fixtures.
  CCTMXLayer* cellsLayer() {
    // Assigning a new map releases the previous one, so a layer from an earlier call must not be
    // used after this.
    tiledMap = CCTMXTiledMap::tiledMapWithTMXFile(dataFile("cells-plain.tmx"));
    return tiledMap->layerNamed("ground");
  }
  Ptr<CCTMXTiledMap> tiledMap;
};

// Copies the layer's sorted list of cell numbers (x + y x width) for its non-empty cells. For the
// fixture [0, 5, 0 / 7, 0, 6] that gives 1, 3, 5. A cell's place in the list is its atlas index.
std::vector<unsigned> indexes(const CCTMXLayer* layer) {
  const ccCArray* arr = layer->atlasIndexArray();
  return std::vector<unsigned>(arr->slots, arr->slots + arr->count);
}

std::string assertionOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const platform::AssertionFailure& failure) {
    return failure.what();
  }
  return "(none)";
}

}  // namespace

TEST_F(TMXLayerTest, AtlasCellsAndCellSpritesStayInStep) {
  CCTMXLayer* layer = cellsLayer();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(indexes(layer), (std::vector<unsigned>{1, 3, 5}));
  EXPECT_EQ(layer->textureAtlas()->totalQuads(), 3u);

  // Cell (2, 1) is number 5, the third in {1, 3, 5}, so its atlas index is 2. Its tag is the cell
  // number, and a second call returns the same sprite.
  CCSprite* cell5 = layer->tileAt(CGPointMake(2, 1));
  ASSERT_NE(cell5, nullptr);
  EXPECT_EQ(cell5->atlasIndex(), 2u);
  EXPECT_EQ(cell5->tag(), 5);
  EXPECT_EQ(layer->tileAt(CGPointMake(2, 1)), cell5);
  EXPECT_EQ(layer->tileAt(CGPointMake(0, 0)), nullptr);

  // Filling the empty cell 0 puts it first in the list, which moves every later cell's index up by
  // one.
  layer->setTileGID(2, CGPointMake(0, 0));
  EXPECT_EQ(indexes(layer), (std::vector<unsigned>{0, 1, 3, 5}));
  EXPECT_EQ(cell5->atlasIndex(), 3u);
  EXPECT_EQ(layer->tileGIDAt(CGPointMake(0, 0)), 2u);

  // Removing cell 1 drops its quad: 4 quads become 3, and cell 5 moves back to index 2.
  layer->removeTileAt(CGPointMake(1, 0));
  EXPECT_EQ(indexes(layer), (std::vector<unsigned>{0, 3, 5}));
  EXPECT_EQ(cell5->atlasIndex(), 2u);
  EXPECT_EQ(layer->textureAtlas()->totalQuads(), 3u);
  EXPECT_EQ(layer->tileGIDAt(CGPointMake(1, 0)), 0u);

  // Removing the sprite removes its cell too.
  layer->removeChild(cell5, true);
  EXPECT_EQ(indexes(layer), (std::vector<unsigned>{0, 3}));
  EXPECT_EQ(layer->tileGIDAt(CGPointMake(2, 1)), 0u);

  // A layer takes no arbitrary children. A column of 3 or -1 is outside the 3-column layer.
  EXPECT_NE(assertionOf([&] {
              layer->addChild(CCSprite::node().get(), 0, 0);
            }).find("addChild: is not supported on CCTMXLayer"),
            std::string::npos);
  EXPECT_NE(assertionOf([&] { layer->tileAt(CGPointMake(3, 0)); }).find("TMXLayer: invalid position"),
            std::string::npos);
  EXPECT_NE(assertionOf([&] { layer->tileAt(CGPointMake(-1, 0)); }).find("TMXLayer: invalid position"),
            std::string::npos);
}

TEST_F(TMXLayerTest, FlagsTurnAndMirrorTheCell) {
  struct Case {
    uint32_t flags;
    float rotation;
    bool flipX, flipY;
  } cases[] = {
      {kCCTMXTileFlipDiagonal | kCCTMXTileFlipHorizontal, 90, false, false},
      {kCCTMXTileFlipDiagonal, 270, true, false},
      {kCCTMXTileFlipDiagonal | kCCTMXTileFlipVertical, 270, false, false},
      {kCCTMXTileFlipAll, 90, true, false},
      {kCCTMXTileFlipHorizontal, 0, true, false},
      {kCCTMXTileFlipVertical, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // A fresh map for each case, so flags set in one case do not carry into the next.
    CCTMXLayer* layer = cellsLayer();
    const CGPoint pos = CGPointMake(1, 0);
    layer->setTileGID(3, pos, c.flags);
    uint32_t flags = 0;
    EXPECT_EQ(layer->tileGIDAt(pos, &flags), 3u);
    EXPECT_EQ(flags, c.flags);
    // The cell's sprite shows the cell as its quad did.
    CCSprite* sprite = layer->tileAt(pos);
    EXPECT_EQ(sprite->rotation(), c.rotation);
    EXPECT_EQ(sprite->flipX(), c.flipX);
    EXPECT_EQ(sprite->flipY(), c.flipY);
    // New flags 0 clear the sprite's flips and rotation.
    layer->setTileGID(4, pos, 0);
    EXPECT_EQ(sprite->rotation(), 0);
    EXPECT_FALSE(sprite->flipX());
    EXPECT_FALSE(sprite->flipY());
    EXPECT_EQ(sprite->anchorPoint().x, 0);
  }
}

TEST_F(TMXLayerTest, CellPositionsInEveryOrientation) {
  struct Case {
    const char* orientation;
    int tileWidth, tileHeight;
    CGPoint cell, pixels;
  } cases[] = {
      {"orthogonal", 32, 32, {2, 3}, {64, 192}},
      {"isometric", 64, 32, {2, 3}, {256, 208}},
      {"hexagonal", 32, 32, {3, 2}, {72, 208}},
      {"hexagonal", 32, 32, {2, 2}, {48, 224}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.orientation) + " " + std::to_string(c.cell.x));
    Ptr<CCTMXTiledMap> tiled = mapFromXML(map(tileset() + layer("l", 10, 10, std::vector<uint32_t>(100, 1)), 10, 10,
                                              c.tileWidth, c.tileHeight, c.orientation));
    const CGPoint p = tiled->layerNamed("l")->positionAt(c.cell);
    EXPECT_FLOAT_EQ(p.x, c.pixels.x / ccPointsToPixelsFactor);
    EXPECT_FLOAT_EQ(p.y, c.pixels.y / ccPointsToPixelsFactor);
  }
}

TEST_F(TMXLayerTest, VertexZFromTheLayersProperty) {
  const auto withProperty = [&](const std::string& value) {
    const std::string props = "<properties><property name=\"cc_vertexz\" value=\"" + value + "\"/></properties>";
    tiledMap = mapFromXML(map(tileset() + layer("l", 3, 10, std::vector<uint32_t>(30, 1), "", props), 3, 10));
    return tiledMap->layerNamed("l");
  };
  CCTMXLayer* fixed = withProperty("-5");
  EXPECT_EQ(fixed->tileAt(CGPointMake(0, 0))->vertexZ(), -5);
  EXPECT_EQ(fixed->tileAt(CGPointMake(2, 9))->vertexZ(), -5);

  CCTMXLayer* automatic = withProperty("automatic");
  // With "automatic" the cells of a 10-row map get -(10 - row): row 3 gives -7 and row 9 gives -1.
  // Such a layer also draws with the alpha-test shader.
  EXPECT_EQ(automatic->tileAt(CGPointMake(1, 3))->vertexZ(), -7);
  EXPECT_EQ(automatic->tileAt(CGPointMake(1, 9))->vertexZ(), -1);
  EXPECT_EQ(automatic->shaderProgram(),
            CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColorAlphaTest));
}

TEST_F(TMXLayerTest, CellsOfTwoTilesetsInOneLayerAreAnAssertion) {
  // GID 3 belongs to the tileset starting at 1 and GID 150 to the one starting at 101, so the
  // layer mixes two tilesets.
  const std::string xml = map(tileset(1) + tileset(101) + layer("mixed", 3, 2, {3, 0, 0, 0, 0, 150}));
  EXPECT_NE(assertionOf([&] { mapFromXML(xml); }).find("TMX: Only 1 tilset per layer is supported"), std::string::npos);
}

TEST_F(TMXLayerTest, DrawnCellsReadBackAndAReleasedMapKeepsDrawing) {
  CCTMXLayer* layer = cellsLayer();
  scene->addChild(tiledMap.get());
  run();
  // Framebuffer pixels: cells of 8 x 8, the map's top row at y 8 to 16.
  const auto cellCentre = [](int x, int y) { return std::pair<int, int>{x * 8 + 4, (1 - y) * 8 + 4}; };
  struct Case {
    int x, y, tile;  // tile -1: empty
  } cases[] = {{1, 0, 4}, {0, 1, 6}, {2, 1, 5}, {0, 0, -1}, {2, 0, -1}};
  const auto check = [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
      const auto [px, py] = cellCentre(c.x, c.y);
      // Empty cells must show the black background. Drawn cells must show their tile's colour,
      // within 2 per channel.
      expectPixel(px, py, c.tile < 0 ? testsupport::Rgba{0, 0, 0, 255} : tileColour(c.tile), 2);
    }
  };
  check();

  // Releasing the map frees the cell data but keeps the atlas quads, so tileAt asserts while
  // drawing still shows the same cells.
  layer->releaseMap();
  EXPECT_NE(assertionOf([&] { layer->tileAt(CGPointMake(1, 0)); }).find("TMXLayer: the tiles map has been released"),
            std::string::npos);
  draw();
  check();
}
