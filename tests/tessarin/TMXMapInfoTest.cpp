// Reading TMX maps: cell data in every encoding, where properties land, object
// coordinates, layer attributes, external tilesets, tile rectangles, and
// damaged or hostile files that must be refused without a crash.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CCTMXTiledMap.h"
#include "CCTMXXMLParser.h"
#include "TileMapTestSupport.h"
#include "platform/Assert.h"
#include "platform/LoadBudget.h"
#include "support/DirectorTestFixture.h"
#include "support/TempDir.h"

using platform::Ptr;
using namespace tilemaptest;

namespace {

class TMXMapInfoTest : public testsupport::DirectorTestFixture {
 protected:
  Ptr<CCTMXMapInfo> read(const std::string& xml) { return CCTMXMapInfo::formatWithXML(xml, dataDir()); }
  bool loggedContaining(const std::string& text) const { return logCapture->contains(text); }
};

std::vector<uint32_t> cellsOf(const CCTMXLayerInfo* layer) {
  const auto count = static_cast<size_t>(layer->cellCount());
  return std::vector<uint32_t>(layer->tiles_, layer->tiles_ + count);
}

}  // namespace

TEST_F(TMXMapInfoTest, OneMapGivesTheSameCellsInEveryEncoding) {
  for (const char* file : {"cells-gzip.tmx", "cells-zlib.tmx", "cells-plain.tmx"}) {
    SCOPED_TRACE(file);
    Ptr<CCTMXMapInfo> info = CCTMXMapInfo::formatWithTMXFile(dataFile(file));
    ASSERT_EQ(info->layers().size(), 1u);
    EXPECT_EQ(cellsOf(info->layers()[0].get()), (std::vector<uint32_t>{0, 5, 0, 7, 0, 6}));
    ASSERT_EQ(info->tilesets().size(), 1u);
    EXPECT_EQ(info->tilesets()[0]->sourceImage_, dataFile("tiles.png"));
    EXPECT_EQ(info->mapSize().width, 3);
    EXPECT_EQ(info->tileSize().height, 8);
  }
}

TEST_F(TMXMapInfoTest, PropertiesBelongToTheElementBeforeThem) {
  const std::string tiles =
      "<property name=\"early\" value=\"map\"/>"
      "<tile id=\"3\"><properties><property name=\"kind\" value=\"wall\"/></properties></tile>"
      "<property name=\"late\" value=\"tile\"/>";
  const std::string group =
      "<objectgroup name=\"things\"><properties><property name=\"before\" value=\"1\"/></properties>"
      "<object name=\"door\" x=\"8\" y=\"0\"><properties><property name=\"locked\" value=\"yes\"/></properties>"
      "</object><properties><property name=\"after\" value=\"2\"/></properties></objectgroup>";
  Ptr<CCTMXMapInfo> info =
      read(map("<properties><property name=\"title\" value=\"t\"/></properties>" + tileset(5, tiles) + group));
  EXPECT_EQ(info->properties(), (CCTMXProperties{{"title", "t"}, {"early", "map"}}));
  // Tile id 3 of the tileset starting at 5 is GID 8.
  ASSERT_EQ(info->tileProperties().count(8), 1u);
  EXPECT_EQ(info->tileProperties()[8], (CCTMXProperties{{"kind", "wall"}, {"late", "tile"}}));

  ASSERT_EQ(info->objectGroups().size(), 1u);
  const CCTMXObjectGroup* things = info->objectGroups()[0].get();
  EXPECT_EQ(things->properties(), (CCTMXProperties{{"before", "1"}}));
  ASSERT_EQ(things->objects().size(), 1u);
  EXPECT_EQ(things->objects()[0].at("locked").asString(), "yes");
  EXPECT_TRUE(
      logged("Tessarin: TMX tile map: Parent element is unsupported. Cannot add property named 'after' "
             "with value '2'"));
}

TEST_F(TMXMapInfoTest, ObjectsAreMeasuredUpFromTheMapsBottomEdge) {
  const std::string group =
      "<objectgroup name=\"g\" x=\"2\" y=\"0\">"
      "<object name=\"a\" type=\"t\" x=\"10\" y=\"0\" width=\"16\" height=\"32\"/>"
      "<object name=\"b\" y=\"40\"/>"
      "<object name=\"c\" x=\"1\" y=\"2\"><polygon points=\"0,0 4,4\"/></object>"
      "</objectgroup>";
  Ptr<CCTMXMapInfo> info = read(map(tileset() + group, 10, 10, 32, 32));
  const CCTMXObjectGroup* g = info->objectGroups()[0].get();
  EXPECT_EQ(g->positionOffset().x, 64);
  const auto& objects = g->objects();
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0].at("x").integerValue(), 74);
  EXPECT_EQ(objects[0].at("y").integerValue(), 288);
  EXPECT_EQ(objects[0].at("width").asString(), "16");
  EXPECT_EQ(objects[0].at("type").asString(), "t");
  // Without "x" there is no "x"; without "height" the height is 0.
  EXPECT_EQ(objects[1].count("x"), 0u);
  EXPECT_EQ(objects[1].at("y").integerValue(), 320 - 40);
  EXPECT_EQ(objects[2].at("polygonPoints").asString(), "0,0 4,4");
  EXPECT_EQ(g->objectNamed("b"), &objects[1]);
  EXPECT_EQ(g->objectNamed("B"), nullptr);
}

TEST_F(TMXMapInfoTest, LayerVisibilityAndOpacityAttributes) {
  struct Case {
    const char* attributes;
    bool visible;
    unsigned opacity;
  } cases[] = {
      {"", true, 255},
      {"visible=\"false\"", true, 255},  // only "0" hides
      {"visible=\"0\"", false, 255},
      {"opacity=\"0.5\"", true, 127},
      {"opacity=\"1\"", true, 255},
      {"opacity=\"nan\"", true, 0},
      {"x=\"2\" y=\"-1\"", true, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    Ptr<CCTMXMapInfo> info = read(map(tileset() + layer("l", 3, 2, {0, 1, 0, 0, 0, 0}, c.attributes)));
    const CCTMXLayerInfo* l = info->layers()[0].get();
    EXPECT_EQ(l->visible_, c.visible);
    EXPECT_EQ(l->opacity_, c.opacity);
  }
  Ptr<CCTMXMapInfo> info = read(map(tileset() + layer("l", 3, 2, {}, "x=\"2\" y=\"-1\"")));
  EXPECT_EQ(info->layers()[0]->offset_.x, 2);
  EXPECT_EQ(info->layers()[0]->offset_.y, -1);
}

TEST_F(TMXMapInfoTest, UnsupportedDataEncodingsAreAssertions) {
  struct Case {
    const char* data;
    const char* message;
  } cases[] = {
      {"<data encoding=\"base64\" compression=\"lzma\">AAAA</data>", "TMX: unsupported compression method"},
      {"<data encoding=\"csv\">0,1,0,0,0,0</data>", "TMX tile map: Only base64 and/or gzip/zlib maps are supported"},
      {"<data>AAAA</data>", "TMX tile map: Only base64 and/or gzip/zlib maps are supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    const std::string xml = map(tileset() + "<layer name=\"l\" width=\"3\" height=\"2\">" + c.data + "</layer>");
    try {
      read(xml);
      ADD_FAILURE() << "no assertion";
    } catch (const platform::AssertionFailure& failure) {
      EXPECT_NE(std::string(failure.what()).find(c.message), std::string::npos) << failure.what();
      EXPECT_NE(std::string(failure.what()).find("CCTMXXMLParser"), std::string::npos);
    }
  }
}

TEST_F(TMXMapInfoTest, ExternalTilesetTakesTheMapsFirstGid) {
  Ptr<CCTMXMapInfo> info = CCTMXMapInfo::formatWithTMXFile(dataFile("external.tmx"));
  ASSERT_EQ(info->tilesets().size(), 1u);
  const CCTMXTilesetInfo* tiles = info->tilesets()[0].get();
  EXPECT_EQ(tiles->name_, "outside");
  EXPECT_EQ(tiles->firstGid_, 11u);
  EXPECT_EQ(tiles->sourceImage_, dataFile("tiles.png"));
  // Tile id 2 of the external file is GID 13 in this map.
  EXPECT_EQ(info->tileProperties()[13], (CCTMXProperties{{"kind", "door"}}));
  EXPECT_EQ(cellsOf(info->layers()[0].get()), (std::vector<uint32_t>{0, 15, 0, 17, 0, 16}));
}

TEST_F(TMXMapInfoTest, ATilesetFileNamedAgainIsReadOncePerLoad) {
  // A tileset file with a tile property, padded so that reading it again
  // would show in what the load costs.
  testsupport::TempDir dir;
  const std::string tileset =
      dir.write("shared.tsx",
                "<tileset name=\"shared\" tilewidth=\"8\" tileheight=\"8\"><image source=\"tiles.png\"/>"
                "<tile id=\"2\"><properties><property name=\"kind\" value=\"door\"/></properties></tile><!--" +
                    std::string(64 * 1024, '.') + "--></tileset>");
  const uint64_t fileSize = std::filesystem::file_size(tileset);
  uint64_t once = 0;
  {
    platform::LoadBudget load("one reference");
    ASSERT_NE(CCTMXMapInfo::formatWithXML(map("<tileset firstgid=\"1\" source=\"shared.tsx\"/>"), dir.path()), nullptr);
    once = load.used();
  }
  EXPECT_GE(once, fileSize);

  // Named twice, with two first GIDs, within a budget that pays for one read
  // of the file: both tilesets and both tiles' properties, each at its GID.
  platform::LoadBudget load("two references", once + fileSize / 2);
  Ptr<CCTMXMapInfo> info = CCTMXMapInfo::formatWithXML(
      map("<tileset firstgid=\"1\" source=\"shared.tsx\"/><tileset firstgid=\"101\" source=\"shared.tsx\"/>"),
      dir.path());
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->tilesets().size(), 2u);
  EXPECT_EQ(info->tilesets()[0]->firstGid_, 1u);
  EXPECT_EQ(info->tilesets()[1]->firstGid_, 101u);
  EXPECT_EQ(info->tilesets()[1]->name_, "shared");
  EXPECT_EQ(info->tilesets()[1]->sourceImage_, dir.file("tiles.png"));
  EXPECT_EQ(info->tileProperties(),
            (std::map<uint32_t, CCTMXProperties>{{3, {{"kind", "door"}}}, {103, {{"kind", "door"}}}}));
}

TEST_F(TMXMapInfoTest, AMapBeyondItsLoadsBudgetIsRefusedWhole) {
  // Every reference to a tileset file adds its own tile properties: a small
  // file named 64 times, read inside a load of 1 MiB, is more than it allows.
  testsupport::TempDir dir;
  std::string tiles;
  for (int i = 0; i < 200; ++i)
    tiles += "<tile id=\"" + std::to_string(i) + "\"><property name=\"p\" value=\"v\"/></tile>";
  dir.write("tiles.tsx", "<tileset name=\"t\" tilewidth=\"8\" tileheight=\"8\">" + tiles + "</tileset>");
  const auto references = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += "<tileset firstgid=\"" + std::to_string(1 + 1000 * i) + "\" source=\"tiles.tsx\"/>";
    return text;
  };
  {
    platform::LoadBudget layout("layout.bmml", 1 << 20);
    EXPECT_EQ(CCTMXMapInfo::formatWithXML(map(references(64)), dir.path()), nullptr);
  }
  EXPECT_TRUE(loggedContaining("would take layout.bmml over the 1.0 MiB one load may cost"));
  EXPECT_TRUE(logged("Tessarin: TMX: map (text) is refused: it would cost more than one load may"));

  // Named a few times, the same file fits such a load, and a map from a file
  // with its external tileset is read as before.
  platform::LoadBudget layout("layout.bmml", 1 << 20);
  Ptr<CCTMXMapInfo> few = CCTMXMapInfo::formatWithXML(map(references(4)), dir.path());
  ASSERT_NE(few, nullptr);
  EXPECT_EQ(few->tilesets().size(), 4u);
  EXPECT_EQ(few->tileProperties().size(), 800u);
  Ptr<CCTMXMapInfo> external = CCTMXMapInfo::formatWithTMXFile(dataFile("external.tmx"));
  ASSERT_NE(external, nullptr);
  EXPECT_EQ(external->tileProperties()[13], (CCTMXProperties{{"kind", "door"}}));
}

TEST_F(TMXMapInfoTest, ExternalTilesetsNestOneLevelAndStayInsideTheMapsFolder) {
  testsupport::TempDir dir;
  dir.write("inner.tsx", "<tileset name=\"inner\" tilewidth=\"8\" tileheight=\"8\"/>");
  dir.write("outer.tsx", "<tileset source=\"inner.tsx\"/>");
  Ptr<CCTMXMapInfo> info = CCTMXMapInfo::formatWithXML(
      map("<tileset firstgid=\"1\" source=\"outer.tsx\"/><tileset firstgid=\"9\" source=\"../secret.tsx\"/>"),
      dir.path());
  EXPECT_TRUE(info->tilesets().empty());
  EXPECT_TRUE(loggedContaining("refers to another tileset file inner.tsx"));
}

TEST_F(TMXMapInfoTest, RectForGIDTakesTheIdModuloTheColumns) {
  struct Case {
    float tile, imageWidth;
    uint32_t margin, spacing, tileNumber;
    CGRect expected;
  } cases[] = {
      {32, 103, 1, 2, 4, CGRectMake(35, 35, 32, 32)},
      {32, 256, 0, 0, 9, CGRectMake(32, 32, 32, 32)},
      {32, 256, 0, 0, 0, CGRectMake(0, 0, 32, 32)},
      // Narrower than a tile: no columns, an empty rectangle.
      {32, 20, 0, 0, 3, CGRectZero},
      {0, 0, 0, 0, 3, CGRectZero},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.imageWidth);
    auto tileset = platform::makeObject<CCTMXTilesetInfo>();
    tileset->name_ = "t";
    tileset->firstGid_ = 5;
    tileset->tileSize_ = CGSizeMake(c.tile, c.tile);
    tileset->margin_ = c.margin;
    tileset->spacing_ = c.spacing;
    tileset->imageSize_ = CGSizeMake(c.imageWidth, 256);
    // The flags do not move the tile.
    for (uint32_t flags : {0u, kCCTMXTileFlipAll}) {
      const CGRect r = tileset->rectForGID((5 + c.tileNumber) | flags);
      EXPECT_EQ(r.origin.x, c.expected.origin.x);
      EXPECT_EQ(r.origin.y, c.expected.origin.y);
      EXPECT_EQ(r.size.width, c.expected.size.width);
    }
  }
  EXPECT_TRUE(loggedContaining("TMX: the image of tileset 't' (20 pixels wide) is narrower than one tile"));
}

TEST_F(TMXMapInfoTest, ShortOrBrokenCellDataGivesEmptyCellsAndALogLine) {
  // Two cells for a 3 x 2 layer, a layer without data, a broken layer followed
  // by a good one: nothing is read past its end, nothing runs into the next.
  const std::string xml = map(tileset() + layer("short", 3, 2, {4, 4}) +
                              "<layer name=\"none\" width=\"3\" height=\"2\"/>"
                              "<layer name=\"broken\" width=\"3\" height=\"2\"><data encoding=\"base64\">AAAAB=</data>"
                              "</layer>" +
                              layer("good", 3, 2, {1, 2, 3, 4, 5, 6}));
  Ptr<CCTMXMapInfo> info = read(xml);
  ASSERT_EQ(info->layers().size(), 4u);
  EXPECT_EQ(cellsOf(info->layers()[0].get()), (std::vector<uint32_t>{4, 4, 0, 0, 0, 0}));
  EXPECT_TRUE(logged("Tessarin: TiledMap: layer 'short' has 8 of 24 cell bytes; the missing cells are empty"));
  EXPECT_EQ(cellsOf(info->layers()[1].get()), std::vector<uint32_t>(6, 0));
  EXPECT_TRUE(logged("Tessarin: TiledMap: layer 'none' has no cell data; it is empty"));
  EXPECT_TRUE(logged("Tessarin: TiledMap: decode data error"));
  EXPECT_EQ(cellsOf(info->layers()[2].get()), std::vector<uint32_t>(6, 0));
  EXPECT_EQ(cellsOf(info->layers()[3].get()), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(TMXMapInfoTest, VersionAndOrientationAreLoggedAndReadingGoesOn) {
  Ptr<CCTMXMapInfo> info =
      read("<map version=\"1.1\" orientation=\"hexagonal\" width=\"1\" height=\"1\">" + tileset() + "</map>");
  EXPECT_TRUE(logged("Tessarin: TMXFormat: Unsupported TMX version: 1.1"));
  EXPECT_EQ(info->orientation(), kCCTMXOrientationHexagonal);
  info = read("<map version=\"1.0\" orientation=\"staggered\">" + tileset() + "</map>");
  EXPECT_TRUE(logged("Tessarin: TMXFomat: Unsupported orientation: 0"));
  EXPECT_EQ(info->tilesets().size(), 1u);
}

TEST_F(TMXMapInfoTest, HostileFilesAreRefusedWithoutACrash) {
  // An external entity: the document type is refused, the file never read.
  EXPECT_THROW(CCTMXMapInfo::formatWithTMXFile(dataFile("xxe.tmx")), platform::AssertionFailure);
  EXPECT_TRUE(loggedContaining("Error on XML Parse: a document type declaration is not accepted"));

  // Sizes no layer can have are refused before anything is allocated.
  Ptr<CCTMXMapInfo> huge = CCTMXMapInfo::formatWithTMXFile(dataFile("huge.tmx"));
  ASSERT_EQ(huge->layers().size(), 1u);
  EXPECT_EQ(huge->layers()[0]->cellCount(), 0u);
  EXPECT_TRUE(loggedContaining("TMX: layer 'ground' of 2000000000 x 2000000000 cells is refused"));

  // So are sides no layer can have, even when the other side is 0 (found by
  // fuzzing: the rows of 0 x 2,000,000,000 cells were walked for minutes).
  Ptr<CCTMXMapInfo> thin = read(map(tileset() + "<layer name=\"thin\" width=\"x\" height=\"2000000000\"/>"));
  EXPECT_EQ(thin->layers()[0]->layerSize_.height, 0);
  EXPECT_TRUE(loggedContaining("TMX: layer 'thin' of 0 x 2000000000 cells is refused"));

  // Together the layers of a map have a budget too: the third of these is refused.
  std::string layers;
  for (int i = 0; i < 3; ++i) layers += "<layer name=\"big" + std::to_string(i) + "\" width=\"512\" height=\"256\"/>";
  Ptr<CCTMXMapInfo> many = read(map(tileset() + layers));
  EXPECT_EQ(many->layers()[1]->cellCount(), 512u * 256u);
  EXPECT_EQ(many->layers()[2]->cellCount(), 0u);
  EXPECT_TRUE(loggedContaining("TMX: layer 'big2' of 512 x 256 cells is refused"));

  // Compressed data cut in half does not inflate: an empty layer.
  Ptr<CCTMXMapInfo> truncated = CCTMXMapInfo::formatWithTMXFile(dataFile("truncated.tmx"));
  EXPECT_TRUE(logged("Tessarin: TiledMap: inflate data error"));
  EXPECT_EQ(cellsOf(truncated->layers()[0].get()), std::vector<uint32_t>(600, 0));

  // Compressed data that inflates to more than the layer holds stops at its size.
  const std::string bomb = "eJztwQENAAAAwqD3T20PBxQAAADwbhAAAAE=";  // 4096 zero bytes
  read(map(tileset() +
           "<layer name=\"l\" width=\"1\" height=\"1\">"
           "<data encoding=\"base64\" compression=\"zlib\">" +
           bomb + "</data></layer>"));
  EXPECT_TRUE(logged("Tessarin: TiledMap: inflate data error"));

  // A tag of more attributes than any TMX element has is refused before
  // libxml2 compares them pair by pair (40,000 take seconds).
  std::string attributes;
  for (int i = 0; i < 40000; ++i) attributes += " a" + std::to_string(i) + "=\"1\"";
  Ptr<CCTMXMapInfo> crowded = read(map("<tileset firstgid=\"1\"" + attributes + "/>"));
  EXPECT_TRUE(crowded->tilesets().empty());
  EXPECT_TRUE(logged("Tessarin: TMX: a map text with a tag of more than 64 attributes; not read"));
  // A value may hold '=' and '>' without counting: this one is read.
  EXPECT_EQ(read(map("<tileset firstgid=\"1\" name=\"a=b>c=d\"/>"))->tilesets().size(), 1u);

  // Not well-formed, and a file that is not there.
  EXPECT_THROW(read("<map><layer></map>"), platform::AssertionFailure);
  Ptr<CCTMXMapInfo> missing = CCTMXMapInfo::formatWithTMXFile(dataFile("missing.tmx"));
  EXPECT_TRUE(missing->tilesets().empty());
}

// A refused map may be megabytes on one line, and so may a name in it: the
// log and the assertion quote a short excerpt, and still say why.
TEST_F(TMXMapInfoTest, RefusalsOfALargeMapQuoteOnlyAnExcerpt) {
  const std::string big(1 << 20, 'v');
  const std::string commented = map("<!--" + big + "-->");
  const struct {
    const char* name;
    std::string text;
    const char* why;
    bool built = false;  // also built as a tiled map
  } cases[] = {
      {"a document type",
       "<?xml version=\"1.0\"?><!DOCTYPE map [<!ENTITY e \"x\">]>" + commented.substr(commented.find("?>") + 2),
       "Error on XML Parse: a document type declaration is not accepted in a map"},
      {"not well-formed", map("<!--" + big + "--><layer>"), "Error on XML Parse: "},
      {"a property without a name", map("<properties><property value=\"" + big + "\"/></properties>"),
       "a property without a name is dropped (value 'vvvv"},
      {"a property outside any element", "<property name=\"" + big + "\" value=\"" + big + "\"/>",
       "Cannot add property named 'vvvv"},
      {"a layer too large, by a long name",
       map(tileset() + "<layer name=\"" + big + "\" width=\"100000\" height=\"100000\"/>"), "TMX: layer 'vvvv"},
      {"a layer without tiles, by a long name", map(tileset() + layer(big, 3, 2, {0, 0, 0, 0, 0, 0})),
       "Warning: TMX Layer 'vvvv", true},
      {"a tileset without an image, by a long name",
       map("<tileset firstgid=\"1\" name=\"" + big + "\" tilewidth=\"8\" tileheight=\"8\"/>"),
       "the image of tileset 'vvvv"},
      {"a map of a long version", "<map version=\"" + big + "\" orientation=\"orthogonal\"/>",
       "Unsupported TMX version: vvvv"},
  };
  constexpr size_t kShort = 400;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    logCapture->clear();
    try {
      Ptr<CCTMXMapInfo> info = read(c.text);
      // A tile of a tileset whose image is narrower than a tile is logged.
      for (const Ptr<CCTMXTilesetInfo>& tileset : info->tilesets()) tileset->rectForGID(tileset->firstGid_);
      if (c.built) {
        EXPECT_TRUE(CCTMXTiledMap::tiledMapWithXML(c.text, dataDir()));
      }
    } catch (const platform::AssertionFailure& failure) {
      EXPECT_LE(std::strlen(failure.what()), kShort) << std::string(failure.what()).substr(0, 1000);
    }
    EXPECT_TRUE(loggedContaining(c.why)) << logCapture->text().substr(0, 1000);
    for (const std::string& line : logCapture->lines()) EXPECT_LE(line.size(), kShort) << line.substr(0, 1000);
  }
}

// The attribute scan reads bytes as ASCII, while libxml2 follows a byte-order
// mark or the declared encoding: a map whose markup is not ASCII (UTF-7 spells
// '<' "+ADw-", hiding a crowded tag) is not read. Maps in the ASCII-based
// encodings, the committed ones among them, still are.
TEST_F(TMXMapInfoTest, MapTextsWhoseMarkupIsNotAsciiAreNotRead) {
  const auto declaring = [](const std::string& encoding, const std::string& text) {
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>" + text.substr(text.find("?>") + 2);
  };
  std::string crowded = "+ADw-tileset firstgid=\"1\" name=\"tiles\" tilewidth=\"8\" tileheight=\"8\"";
  for (int i = 0; i < 100; ++i) crowded += " a" + std::to_string(i) + "=\"1\"";
  std::string utf16 = "\xFF\xFE";
  for (char c : map(tileset())) utf16 += {c, '\0'};
  const struct {
    const char* name;
    std::string text;
    const char* logged;  // empty when the map is read
  } cases[] = {
      {"UTF-7 hiding a tag of 104 attributes",
       declaring("UTF-7", map(crowded + "><image source=\"tiles.png\"/></tileset>")),
       "Tessarin: TMX: a map text in the encoding \"UTF-7\", not an ASCII-based encoding; not read"},
      {"UTF-16 after its byte-order mark", utf16,
       "Tessarin: TMX: a map text in UTF-16, UTF-32 or EBCDIC, not an ASCII-based encoding; not read"},
      {"UTF-8 after its byte-order mark", "\xEF\xBB\xBF" + map(tileset()), ""},
      {"ISO-8859-1", declaring("ISO-8859-1", map(tileset())), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    logCapture->clear();
    EXPECT_EQ(read(c.text)->tilesets().size(), *c.logged ? 0u : 1u);
    if (*c.logged) {
      EXPECT_TRUE(logged(c.logged)) << logCapture->text();
    }
  }
  for (const char* file : {"cells-plain.tmx", "external.tmx"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(CCTMXMapInfo::formatWithTMXFile(dataFile(file))->tilesets().size(), 1u);
  }
}
