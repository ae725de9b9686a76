// Attacks through tile maps and bitmap fonts: a map that names one large
// tileset file again and again, a map of very many tiny layers drawn once, and
// font files of very many glyph and kerning lines.
#include <GLES2/gl2.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "CCDirector.h"
#include "CCLabelBMFont.h"
#include "CCScene.h"
#include "CCTMXTiledMap.h"
#include "LoadAttack.h"
#include "platform/Assert.h"
#include "platform/ImageIO.h"
#include "tests/tessarin/TileMapTestSupport.h"

using platform::Ptr;

namespace {

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The tile image every map here uses (32 x 16 pixels: 8 tiles of 8 x 8).
void writeTiles() {
  platform::writePng(attack::folder() + "/tiles.png",
                     platform::Image{32, 16, std::vector<uint8_t>(size_t(32) * 16 * 4, 200)});
}

// Builds the map the game's way; a refused map may be a null map or an
// assertion, both of which end the load.
Ptr<CCTMXTiledMap> buildMap(const std::string& path) {
  try {
    return CCTMXTiledMap::tiledMapWithTMXFile(path);
  } catch (const platform::AssertionFailure& failure) {
    std::fprintf(stderr, "refused: %.120s\n", failure.what());
    return nullptr;
  }
}

// A bitmap font of `bytes` bytes at most: half glyph lines, over every
// character code and then again, half kerning lines of distinct pairs.
std::string writeFont(const std::string& name, size_t bytes) {
  std::string text =
      "info face=\"Attack\" size=32 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
      "padding=0,0,0,0 spacing=1,1\n"
      "common lineHeight=32 base=26 scaleW=256 scaleH=256 pages=1 packed=0\n"
      "page id=0 file=\"font.png\"\n";
  text.reserve(bytes);
  for (unsigned i = 0; text.size() < bytes / 2; ++i)
    text += "char id=" + std::to_string(i % 65536) +
            " x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=0\n";
  for (unsigned i = 0;; ++i) {
    const std::string line =
        "kerning first=" + std::to_string(i / 256) + " second=" + std::to_string(i % 256) + " amount=-1\n";
    if (text.size() + line.size() > bytes) break;
    text += line;
  }
  const std::string path = attack::folder() + "/" + name;
  writeText(path, text);
  platform::writePng(attack::folder() + "/font.png",
                     platform::Image{256, 256, std::vector<uint8_t>(size_t(256) * 256 * 4, 255)});
  return path;
}

void labelInFont(const std::string& path) {
  attack::startDirector();
  attack::measure([&] {
    try {
      Ptr<CCLabelBMFont> label = CCLabelBMFont::labelWithString("The quick brown fox jumps over the lazy dog", path);
    } catch (const platform::AssertionFailure& failure) {
      std::fprintf(stderr, "refused: %.120s\n", failure.what());
    }
    CCLabelBMFont::purgeCachedData();
  });
}

}  // namespace

LOAD_ATTACK(TmxTilesetFileNamed64Times,
            "a 3 KB map naming one 4 MB external tileset file 64 times, each with its own first gid") {
  attack::startDirector();
  writeTiles();
  // Just under the reader's 4 MiB file cap of tiles, each with a property.
  std::string tileset = "<tileset name=\"big\" tilewidth=\"8\" tileheight=\"8\"><image source=\"tiles.png\"/>";
  int tiles = 0;
  while (tileset.size() < (size_t(4) << 20) - 4096)
    tileset += "<tile id=\"" + std::to_string(tiles++) + "\"><property name=\"a\" value=\"b\"/></tile>";
  writeText(attack::folder() + "/big.tsx", tileset + "</tileset>");
  std::string references;
  for (int i = 0; i < 64; ++i)
    references += "<tileset firstgid=\"" + std::to_string(1 + i * (tiles + 1)) + "\" source=\"big.tsx\"/>";
  const std::string path = attack::folder() + "/named64.tmx";
  writeText(path, tilemaptest::map(references + tilemaptest::layer("l", 1, 1, {1}), 1, 1));
  attack::measure([&] { buildMap(path); });
}

LOAD_ATTACK(TmxFortyThousandTinyLayers, "a map of 40,000 layers of 1 x 1 cells in 3.4 MB, built and one frame drawn") {
  attack::startDirector();
  writeTiles();
  std::string layers;
  for (int i = 0; i < 40000; ++i) layers += tilemaptest::layer(std::to_string(i), 1, 1, {1});
  const std::string path = attack::folder() + "/layers.tmx";
  writeText(path, tilemaptest::map(tilemaptest::tileset() + layers, 1, 1));
  attack::measure([&] {
    Ptr<CCTMXTiledMap> map = buildMap(path);
    Ptr<CCScene> scene = CCScene::node();
    if (map) scene->addChild(map.get());
    CCDirector* director = CCDirector::sharedDirector();
    director->pushScene(scene.get());
    director->drawScene();
    glFinish();
  });
}

LOAD_ATTACK(FntManyLinesIn64MiB,
            "a bitmap font of 64 MiB (the default file cap) of glyph and kerning lines, one label made") {
  labelInFont(writeFont("big.fnt", (size_t(64) << 20) - 4096));
}

LOAD_ATTACK(FntManyLinesIn4MiB,
            "a bitmap font of 4 MiB (the font file cap) of glyph and kerning lines, one label made") {
  labelInFont(writeFont("cap.fnt", (size_t(4) << 20) - 4096));
}
