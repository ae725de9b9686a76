/*
 * Reads and writes 8-bit RGBA PNGs through libpng's simplified API. Both readers zero a png_image,
 * set its version, begin a read from a file or from memory, and hand it to finishRead. finishRead
 * checks the header's size with imageSizeAccepted before it allocates and decodes anything.
 * writePng first checks with consistent that the buffer length matches the sides, then writes in
 * one call. Every failure logs a line, and those after libpng was called also free the png_image.
 */
#include "platform/ImageIO.h"

#include <png.h>

#include <cstring>

#include "platform/Log.h"

namespace platform {
namespace {

// True when both sides are in 1..kMaxImageSide and the buffer holds exactly width*height*4 bytes;
// a 3 x 2 image needs 24.
bool consistent(const Image& image) {
  return image.width > 0 && image.height > 0 && image.width <= kMaxImageSide && image.height <= kMaxImageSide &&
         image.rgba.size() == size_t(image.width) * size_t(image.height) * 4;
}

// Finishes a read begun by one of libpng's simplified begin calls.
std::optional<Image> finishRead(png_image& png, const std::string& what) {
  if (!imageSizeAccepted(png.width, png.height, kMaxImageSide, what)) {
    png_image_free(&png);
    return std::nullopt;
  }
  // The format must be set before PNG_IMAGE_SIZE, which sizes the buffer from it: 4 bytes per
  // pixel, rows packed.
  png.format = PNG_FORMAT_RGBA;
  Image image;
  image.width = int(png.width);
  image.height = int(png.height);
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  // A row stride of 0 means packed rows, top row first, which is Image's layout.
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
    logLine(format("ImageIO: cannot read %s: %s", what.c_str(), png.message));
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

}  // namespace

bool imageSizeAccepted(uint64_t width, uint64_t height, int maxSide, const std::string& what) {
  if (width == 0 || height == 0) {
    logLine(format("Image: %s has an empty size %llux%llu", what.c_str(), (unsigned long long)width,
                   (unsigned long long)height));
    return false;
  }
  // Both sides are capped before the product is taken, so width * height cannot overflow 64 bits.
  if (maxSide <= 0 || width > uint64_t(maxSide) || height > uint64_t(maxSide)) {
    logLine(format("Image: WARNING: %s (%llu x %llu) is bigger than the supported %d x %d", what.c_str(),
                   (unsigned long long)width, (unsigned long long)height, maxSide, maxSide));
    return false;
  }
  // Example: 16384 x 16384 passes the side check but is 268,435,456 pixels, over the 8,388,608
  // allowed; 4096 x 2048 is exactly the limit and passes.
  if (width * height > kMaxImagePixels) {
    logLine(format("Image: WARNING: %s (%llu x %llu) has more than the %llu pixels decoded from one picture",
                   what.c_str(), (unsigned long long)width, (unsigned long long)height,
                   (unsigned long long)kMaxImagePixels));
    return false;
  }
  return true;
}

bool writePng(const std::string& path, const Image& image) {
  if (!consistent(image)) {
    logLine(format("ImageIO: not writing %s: inconsistent %dx%d image with %zu bytes", path.c_str(), image.width,
                   image.height, image.rgba.size()));
    return false;
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr)) {
    logLine(format("ImageIO: cannot write %s: %s", path.c_str(), png.message));
    png_image_free(&png);
    return false;
  }
  return true;
}

std::optional<Image> readPng(const std::string& path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    logLine(format("ImageIO: cannot read %s: %s", path.c_str(), png.message));
    png_image_free(&png);
    return std::nullopt;
  }
  return finishRead(png, path);
}

std::optional<Image> readPngFromMemory(const void* data, size_t size) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  // Null or empty input never reaches libpng, so png.message was never set and the log says
  // "empty" instead.
  if (data == nullptr || size == 0 || !png_image_begin_read_from_memory(&png, data, size)) {
    logLine(format("ImageIO: cannot read PNG data (%zu bytes): %s", size, data && size ? png.message : "empty"));
    png_image_free(&png);
    return std::nullopt;
  }
  return finishRead(png, "PNG data");
}

}  // namespace platform
