// TMX tiled maps: which layers become children and with which tags, the
// content size, the budget of cells the layers share, the tileset each layer
// gets (in one pass over the cells), empty layers, and look-ups of layers,
// object groups and tile properties.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "CCTMXLayer.h"
#include "CCTMXTiledMap.h"
#include "CCTextureAtlas.h"
#include "Support/CCArray.h"
#include "TileMapTestSupport.h"
#include "platform/Assert.h"
#include "support/CpuTime.h"
#include "support/DirectorTestFixture.h"

using platform::Ptr;
using namespace tilemaptest;

namespace {

class TMXTiledMapTest : public testsupport::DirectorTestFixture {
 protected:
  Ptr<CCTMXTiledMap> mapFromXML(const std::string& xml) { return CCTMXTiledMap::tiledMapWithXML(xml, dataDir()); }
};

}  // namespace

TEST_F(TMXTiledMapTest, InvisibleLayersAreSkippedWithoutATagStep) {
  const std::vector<uint32_t> cells = {1, 0, 0, 0, 0, 0};
  Ptr<CCTMXTiledMap> tiled = mapFromXML(
      map(tileset() + layer("a", 3, 2, cells) + layer("b", 3, 2, cells, "visible=\"0\"") + layer("c", 3, 2, cells)));
  ASSERT_EQ(tiled->children()->count(), 2u);
  CCTMXLayer* a = tiled->layerNamed("a");
  CCTMXLayer* c = tiled->layerNamed("c");
  ASSERT_TRUE(a && c);
  EXPECT_EQ(a->tag(), 0);
  EXPECT_EQ(a->zOrder(), 0);
  EXPECT_EQ(c->tag(), 1);
  EXPECT_EQ(c->zOrder(), 1);
  EXPECT_EQ(tiled->layerNamed("b"), nullptr);
  EXPECT_EQ(tiled->layerNamed("A"), nullptr);
}

TEST_F(TMXTiledMapTest, ContentSizeIsTheLargestLayerInEachDirection) {
  const float f = ccPointsToPixelsFactor;
  const std::string first = layer("first", 10, 8, std::vector<uint32_t>(80, 1));
  Ptr<CCTMXTiledMap> one = mapFromXML(map(tileset() + first, 10, 8, 32, 32));
  EXPECT_EQ(one->contentSize().width, 320 / f);
  EXPECT_EQ(one->contentSize().height, 256 / f);
  Ptr<CCTMXTiledMap> two =
      mapFromXML(map(tileset() + first + layer("second", 12, 6, std::vector<uint32_t>(72, 1)), 10, 8, 32, 32));
  EXPECT_EQ(two->contentSize().width, 384 / f);
  EXPECT_EQ(two->contentSize().height, 256 / f);
}

TEST_F(TMXTiledMapTest, ALayerGetsTheTilesetOfItsLargestId) {
  Ptr<CCTMXTiledMap> tiled = mapFromXML(map(tileset(1) + tileset(101) + layer("high", 3, 2, {101, 0, 150, 0, 0, 120}) +
                                            layer("low", 3, 2, {3, 0, 0, 0, 0, 0})));
  EXPECT_EQ(tiled->layerNamed("high")->tileset()->firstGid_, 101u);
  EXPECT_EQ(tiled->layerNamed("low")->tileset()->firstGid_, 1u);
}

TEST_F(TMXTiledMapTest, TheLayersOfAMapReserveWithinOneBudget) {
  // Four empty 1024 x 1024 layers in 22 KB of text would reserve quads for
  // 35 % of four million cells (410 MB): only what the map's budget of cells
  // allows is read, the rest is refused and left empty.
  std::string layers;
  for (int i = 0; i < 4; ++i) layers += emptyCompressedLayer("big" + std::to_string(i), 1024, 1024);
  layers += emptyCompressedLayer("atTheLimit", 1024, int(kCCTMXMaxMapCells / 1024));
  layers += emptyCompressedLayer("beyond", 1, 1);
  ASSERT_LT(layers.size(), 40000u);
  Ptr<CCTMXTiledMap> tiled = mapFromXML(map(tileset() + layers, 1024, 1024));
  ASSERT_NE(tiled, nullptr);
  uint64_t cells = 0, reserved = 0;
  for (platform::Object* child : *tiled->children()) {
    auto* l = static_cast<CCTMXLayer*>(child);
    cells += uint64_t(l->layerSize().width * l->layerSize().height);
    reserved += l->textureAtlas()->capacity();
  }
  EXPECT_EQ(cells, kCCTMXMaxMapCells);
  EXPECT_EQ(tiled->layerNamed("atTheLimit")->layerSize().height, float(kCCTMXMaxMapCells / 1024));
  EXPECT_LE(reserved, kCCTMXMaxMapCells * 35 / 100 + 6);
  EXPECT_TRUE(logCapture->contains("TMX: layer 'big0' of 1024 x 1024 cells is refused"));
  EXPECT_TRUE(logCapture->contains("TMX: layer 'beyond' of 1 x 1 cells is refused"));
}

TEST_F(TMXTiledMapTest, AMapWhoseLayersCostMoreThanOneLoadIsRefusedBeforeOneIsBuilt) {
  // Each layer is a node with its atlas and buffers (about 9 KB), and each
  // filled cell a quad (about 430 bytes): 8,000 layers of one cell in 700 KB
  // of text, or four full layers of 256 x 256 cells, cost more than the 64 MiB
  // of one load.
  std::string tiny, full, empty;
  for (int i = 0; i < 8000; ++i) tiny += layer("l" + std::to_string(i), 1, 1, {1});
  for (int i = 0; i < 4; ++i) {
    full += compressedLayer("full" + std::to_string(i), 256, 256, 1);
    empty += emptyCompressedLayer("empty" + std::to_string(i), 256, 256);
  }
  for (const std::string* layers : {&tiny, &full}) {
    logCapture->clear();
    EXPECT_EQ(mapFromXML(map(tileset() + *layers, 256, 256)), nullptr);
    EXPECT_TRUE(logCapture->contains("LoadBudget: the layers would take a TMX map text over the 64.0 MiB"));
    EXPECT_TRUE(logCapture->contains("Tessarin: TMX: map (text) is refused: its " +
                                     std::to_string(layers == &tiny ? 8000 : 4) +
                                     " layers would cost more than one load may"));
  }

  // A real map, and the same four layers empty, are built.
  Ptr<CCTMXTiledMap> real = CCTMXTiledMap::tiledMapWithTMXFile(dataFile("cells-zlib.tmx"));
  ASSERT_NE(real, nullptr);
  ASSERT_NE(real->layerNamed("ground"), nullptr);
  EXPECT_EQ(real->layerNamed("ground")->tileGIDAt(CGPointMake(1, 0)), 5u);
  Ptr<CCTMXTiledMap> emptyMap = mapFromXML(map(tileset() + empty, 256, 256));
  ASSERT_NE(emptyMap, nullptr);
  EXPECT_EQ(emptyMap->children()->count(), 4u);
}

TEST_F(TMXTiledMapTest, ChoosingATilesetReadsTheCellsOnce) {
  // A scan of the cells per tileset: 8,000 tilesets over a quarter of a
  // million empty cells take seconds; one scan for the largest id takes
  // milliseconds.
  std::string tilesets;
  for (uint32_t i = 0; i < 8000; ++i) tilesets += tileset(1 + 64 * i);
  const int rows = int(kCCTMXMaxMapCells / 1024) - 1;  // room for the second layer
  Ptr<CCTMXMapInfo> info = CCTMXMapInfo::formatWithXML(
      map(tilesets + emptyCompressedLayer("empty", 1024, rows) + layer("high", 2, 1, {0, 64 * 7999 + 1})), dataDir());
  ASSERT_EQ(info->layers().size(), 2u);
  CCTMXTilesetInfo* chosen = info->tilesets().front().get();
  const auto spent = testsupport::threadCpuTimeOf(
      [&] { chosen = CCTMXTiledMap::tilesetForLayer(info->layers()[0].get(), info.get()); });
  EXPECT_EQ(chosen, nullptr);
  EXPECT_TRUE(logged("Tessarin: Warning: TMX Layer 'empty' has no tiles"));
  EXPECT_LT(spent, std::chrono::seconds(1));  // processor time of this thread
  // The same answer as before: the last tileset the largest id reaches.
  EXPECT_EQ(CCTMXTiledMap::tilesetForLayer(info->layers()[1].get(), info.get()), info->tilesets().back().get());
}

TEST_F(TMXTiledMapTest, EmptyLayersAreStillChildren) {
  // No cells at all, no data element, data that does not decode.
  Ptr<CCTMXTiledMap> tiled = mapFromXML(
      map(tileset() + layer("zero", 3, 2, std::vector<uint32_t>(6, 0)) +
          "<layer name=\"nodata\" width=\"3\" height=\"2\"/>"
          "<layer name=\"bad\" width=\"3\" height=\"2\"><data encoding=\"base64\" compression=\"gzip\">AAAA</data>"
          "</layer>"));
  for (const char* name : {"zero", "nodata", "bad"}) {
    SCOPED_TRACE(name);
    CCTMXLayer* l = tiled->layerNamed(name);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->tileset(), nullptr);
    EXPECT_EQ(l->texture(), nullptr);
    EXPECT_EQ(l->tileAt(CGPointMake(1, 1)), nullptr);
    EXPECT_TRUE(logged(std::string("Tessarin: Warning: TMX Layer '") + name + "' has no tiles"));
  }
}

TEST_F(TMXTiledMapTest, LookUpsByNameAndGid) {
  const std::string tiles = "<tile id=\"7\"><properties><property name=\"p\" value=\"v\"/></properties></tile>";
  const std::string groups =
      "<objectgroup name=\"Spawn\"><object name=\"s\" x=\"1\" y=\"1\"/>"
      "<object name=\"s\" x=\"2\" y=\"1\"/></objectgroup>";
  Ptr<CCTMXTiledMap> tiled = mapFromXML(map("<properties><property name=\"m\" value=\"1\"/></properties>" +
                                            tileset(1, tiles) + layer("l", 3, 2, {1, 0, 0, 0, 0, 0}) + groups));
  ASSERT_NE(tiled->propertiesForGID(8), nullptr);
  EXPECT_EQ(tiled->propertiesForGID(8)->at("p"), "v");
  EXPECT_EQ(tiled->propertiesForGID(8 | kCCTMXTileFlipHorizontal), nullptr);
  EXPECT_EQ(tiled->propertyNamed("m"), "1");
  EXPECT_EQ(tiled->propertyNamed("x"), std::nullopt);
  CCTMXObjectGroup* spawn = tiled->objectGroupNamed("Spawn");
  ASSERT_NE(spawn, nullptr);
  EXPECT_EQ(tiled->objectGroupNamed("spawn"), nullptr);
  EXPECT_EQ(spawn->objectNamed("s")->at("x").integerValue(), 1);
}

TEST_F(TMXTiledMapTest, AMapWithoutTilesetsIsNotFound) {
  for (const std::string& file : {dataFile("missing.tmx"), std::string()}) {
    try {
      CCTMXTiledMap::tiledMapWithTMXFile(file);
      ADD_FAILURE() << "no assertion for '" << file << "'";
    } catch (const platform::AssertionFailure& failure) {
      const std::string what = failure.what();
      EXPECT_TRUE(what.find("TMXTiledMap: Map not found. Please check the filename.") != std::string::npos ||
                  what.find("TMXTiledMap: tmx file should not bi nil") != std::string::npos)
          << what;
    }
  }
  EXPECT_THROW(mapFromXML(map("")), platform::AssertionFailure);
}
