// Any bytes as a TMX map: refused (a log line, or one of the format's own
// assertions), or a map whose layers are built, drawn and then queried and
// changed cell by cell. Never a crash, undefined behaviour, a hang or
// unbounded memory; the map's cells stay within its budget.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CCTMXLayer.h"
#include "CCTMXTiledMap.h"
#include "HeadlessDirector.h"
#include "Support/CCArray.h"
#include "platform/Assert.h"

namespace {

// The tileset images the fixtures name live here.
const std::string kResources = std::string(QUORVIN_SOURCE_DIR) + "/tests/data/tilemap";

void exercise(CCTMXLayer* layer) {
  const CGSize size = layer->layerSize();
  const unsigned width = unsigned(size.width), height = unsigned(size.height);
  if (width == 0 || height == 0) return;
  const CGPoint corner = CGPointMake(float(width - 1), float(height - 1));
  uint32_t gid = layer->tileGIDAt(corner);
  layer->tileAt(corner);
  layer->setTileGID(gid, CGPointMake(0, 0));
  layer->removeTileAt(corner);
  layer->visit();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::startHeadlessDirector();
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    platform::Ptr<CCTMXTiledMap> map = CCTMXTiledMap::tiledMapWithXML(text, kResources);
    if (map && map->children()) {
      uint64_t cells = 0;
      for (platform::Object* child : *map->children()) {
        auto* layer = static_cast<CCTMXLayer*>(child);
        cells += uint64_t(layer->layerSize().width) * uint64_t(layer->layerSize().height);
        exercise(layer);
      }
      if (cells > kCCTMXMaxMapCells) __builtin_trap();
    }
  } catch (const platform::AssertionFailure&) {
    // The format's own assertions (not well-formed, an unsupported encoding,
    // cells of two tilesets in one layer, a cell change the layer refuses).
  }
  fuzzsupport::drainAutoreleasePool();
  return 0;
}
