#pragma once
// PNG files for screenshots, failed pixel checks and tests. Images are 8-bit
// RGBA, rows top-down. Texture decoding (PNG, JPEG) belongs to the engine's
// texture loading; this is the small, strict part the platform needs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, first row is the top

  bool empty() const { return width <= 0 || height <= 0; }
  // Pixel at column x, row y counted from the top. The image must hold it.
  const uint8_t* pixel(int x, int y) const { return rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
};

// The largest side accepted when reading, so that a hostile header cannot ask
// for gigabytes.
constexpr int kMaxImageSide = 16384;

// Writes the image as an RGBA PNG. False (with a log line) when the image is
// inconsistent or the file cannot be written.
bool writePng(const std::string& path, const Image& image);

// Reads any PNG (palette, grey, 16-bit are converted) as RGBA. Nothing (with a
// log line) for a missing, truncated or corrupt file or an oversized image.
std::optional<Image> readPng(const std::string& path);
std::optional<Image> readPngFromMemory(const void* data, size_t size);

}  // namespace platform
