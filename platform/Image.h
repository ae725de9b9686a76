#pragma once
// Decoded images, as the phone's image service hands them to the engine: PNG
// and JPEG files become 8-bit RGBA pixels (rows top-down) with an alpha
// description. Images with alpha come back premultiplied, as the phone's
// decoder gives them; opaque ones carry an unused fourth byte of 255.
//
// A mask (an image without a colour space, 8 bits of alpha a pixel) can be
// made in code. Every size read from a file is checked against the caller's
// limit, and what the decode will hold is charged to the load budget open on
// the thread (platform::LoadBudget), before any pixel buffer is allocated (a
// file's bytes must fit in what is left before it is read); a
// JPEG with more scans than its size allows is stopped while it is read;
// truncated or corrupt files are refused with a log line.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ImageIO.h"

namespace platform {

// Where the alpha is in a pixel, and whether the colours carry it.
enum class CGImageAlphaInfo {
  None,                // no alpha
  PremultipliedLast,   // RGBA, colours multiplied by alpha
  PremultipliedFirst,  // ARGB, colours multiplied by alpha
  Last,                // RGBA, straight colours
  First,               // ARGB, straight colours
  NoneSkipLast,        // RGBX, the last byte unused
  NoneSkipFirst,       // XRGB, the first byte unused
  Only,                // alpha only (masks)
};

class CGImage {
 public:
  // Decodes a PNG or JPEG file (told apart by their signatures). Null, with a
  // log line naming the file, when it cannot be read, is truncated or corrupt,
  // or has a side of 0 or over `maxSide` pixels (a warning).
  static std::shared_ptr<CGImage> imageWithContentsOfFile(const std::string& path, int maxSide = kMaxImageSide);
  // The same from bytes in memory; `what` names them in log lines.
  static std::shared_ptr<CGImage> imageWithData(const void* data, size_t size, const std::string& what,
                                                int maxSide = kMaxImageSide);
  // An RGBA image from pixels held as `alphaInfo` says (Last, PremultipliedLast
  // or NoneSkipLast; width * height * 4 bytes, rows top-down).
  static std::shared_ptr<CGImage> imageWithRGBA(int width, int height, std::vector<uint8_t> pixels,
                                                CGImageAlphaInfo alphaInfo);
  // A mask: no colour space, one alpha byte a pixel.
  static std::shared_ptr<CGImage> maskWithAlpha(int width, int height, std::vector<uint8_t> alpha);

  int width() const { return width_; }
  int height() const { return height_; }
  size_t bitsPerComponent() const { return 8; }
  size_t bitsPerPixel() const { return hasColorSpace_ ? 32 : 8; }
  size_t bytesPerRow() const { return size_t(width_) * (hasColorSpace_ ? 4 : 1); }
  CGImageAlphaInfo alphaInfo() const { return alphaInfo_; }
  // False for masks.
  bool hasColorSpace() const { return hasColorSpace_; }
  // The pixels, rows top-down, bytesPerRow() apart.
  const uint8_t* data() const { return pixels_.data(); }

  // Premultiplies one colour byte by alpha, rounding to nearest.
  static uint8_t premultiply(uint8_t color, uint8_t alpha) { return uint8_t((unsigned(color) * alpha + 127) / 255); }

 private:
  CGImage() = default;

  int width_ = 0;
  int height_ = 0;
  CGImageAlphaInfo alphaInfo_ = CGImageAlphaInfo::None;
  bool hasColorSpace_ = true;
  std::vector<uint8_t> pixels_;
};

}  // namespace platform
