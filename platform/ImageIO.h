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
// The most pixels decoded from one file, whatever its sides: 4096 x 2048, or
// 32 MiB of RGBA. A texture costs about three times that while it is made (the
// decoded pixels, the bitmap converted for GL, the driver's copy), which stays
// well inside what the game may spend on one file, and it is twice the largest
// picture the game draws (a 2048 x 2048 sheet, a 1536 x 2048 tablet screen).
// Without it, 1 MB of PNG could ask for 16384 x 16384 pixels: 1 GiB.
constexpr uint64_t kMaxImagePixels = uint64_t{4096} * 2048;

// Whether a header's size may be decoded: not empty, no side over `maxSide`,
// and within kMaxImagePixels. Logs why not, naming `what`.
bool imageSizeAccepted(uint64_t width, uint64_t height, int maxSide, const std::string& what);

// Writes the image as an RGBA PNG. False (with a log line) when the image is
// inconsistent or the file cannot be written.
bool writePng(const std::string& path, const Image& image);

// Reads any PNG (palette, grey, 16-bit are converted) as RGBA. Nothing (with a
// log line) for a missing, truncated or corrupt file or an oversized image.
std::optional<Image> readPng(const std::string& path);
std::optional<Image> readPngFromMemory(const void* data, size_t size);

}  // namespace platform
