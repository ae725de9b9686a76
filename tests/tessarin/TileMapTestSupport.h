#pragma once
// Tile-map test helpers: the committed fixtures (tests/data/tilemap, written
// by tools/make_tilemap_fixtures.py) and small TMX texts built from tables of
// cells, so a case states its cells instead of carrying encoded data.

#include <zlib.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tilemaptest {

// The fixture folder, valid for out-of-tree builds too.
inline std::string dataDir() { return std::string(QUORVIN_SOURCE_DIR) + "/tests/data/tilemap"; }
inline std::string dataFile(const std::string& name) { return dataDir() + "/" + name; }

// Tile k of tiles.png (8 x 8 pixels, 4 a row) is this flat colour.
inline std::array<uint8_t, 4> tileColour(int k) { return {uint8_t(30 * (k + 1)), uint8_t(255 - 30 * k), 60, 255}; }

inline std::string base64Bytes(const std::string& bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) group |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) group |= uint8_t(bytes[i + 2]);
    out += alphabet[(group >> 18) & 63];
    out += alphabet[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? alphabet[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? alphabet[group & 63] : '=';
  }
  return out;
}

inline std::string base64(const std::vector<uint32_t>& cells) {
  std::string bytes;
  for (uint32_t c : cells)
    for (int i = 0; i < 4; ++i) bytes.push_back(char((c >> (8 * i)) & 0xFF));
  return base64Bytes(bytes);
}

// A layer element with plain base64 cells; `attributes` go into its start tag.
inline std::string layer(const std::string& name, int width, int height, const std::vector<uint32_t>& cells,
                         const std::string& attributes = "", const std::string& inner = "") {
  return "<layer name=\"" + name + "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
         "\" " + attributes + ">" + inner + "<data encoding=\"base64\">" + base64(cells) + "</data></layer>";
}

// A layer of width x height cells all holding `gid` (below 256) as
// zlib-compressed base64: a few KB of text for a million cells.
inline std::string compressedLayer(const std::string& name, int width, int height, uint8_t gid) {
  std::string cells(size_t(width) * size_t(height) * 4, '\0');
  for (size_t i = 0; i < cells.size(); i += 4) cells[i] = char(gid);
  uLongf length = compressBound(uLong(cells.size()));
  std::string packed(length, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(cells.data()),
            uLong(cells.size()), 9);
  packed.resize(length);
  return "<layer name=\"" + name + "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
         "\"><data encoding=\"base64\" compression=\"zlib\">" + base64Bytes(packed) + "</data></layer>";
}

inline std::string emptyCompressedLayer(const std::string& name, int width, int height) {
  return compressedLayer(name, width, height, 0);
}

// The tileset of tiles.png (8 x 8 tiles) at `firstGid`.
inline std::string tileset(uint32_t firstGid = 1, const std::string& inner = "") {
  return "<tileset firstgid=\"" + std::to_string(firstGid) +
         "\" name=\"tiles\" tilewidth=\"8\" tileheight=\"8\"><image source=\"tiles.png\"/>" + inner + "</tileset>";
}

// A whole map document around `body`.
inline std::string map(const std::string& body, int width = 3, int height = 2, int tileWidth = 8, int tileHeight = 8,
                       const std::string& orientation = "orthogonal") {
  return "<?xml version=\"1.0\"?><map version=\"1.0\" orientation=\"" + orientation + "\" width=\"" +
         std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" tilewidth=\"" +
         std::to_string(tileWidth) + "\" tileheight=\"" + std::to_string(tileHeight) + "\">" + body + "</map>";
}

}  // namespace tilemaptest
