#pragma once
// A small TGA (Truevision TARGA) reader that loads pixels into memory without
// making a texture. Handles uncompressed true-colour (type 2) and grey-scale
// (type 3) images and run-length encoded true-colour (type 10) at 8, 16, 24 or
// 32 bits per pixel. The image ID and a colour map are skipped. Rows are
// delivered bottom row first whatever order the file used; true-colour pixels
// come out in R, G, B(, A) order. Every outcome is reported through `status`
// only, without log lines.

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The most pixels an image may have; larger ones are refused with
// kCCTGAStatusNoMemory before anything is allocated for them.
inline constexpr size_t kCCTGAMaxPixels = size_t(1) << 22;

enum {
  kCCTGAStatusOK = 0,
  kCCTGAStatusOpenFailed = 1,
  kCCTGAStatusReadFailed = 2,
  kCCTGAStatusIndexedColor = 3,
  kCCTGAStatusNoMemory = 4,
  kCCTGAStatusUnsupportedType = 5,
};

struct sImageTGA {
  int status;
  uint8_t type;
  uint8_t pixelDepth;
  int16_t width;
  int16_t height;
  unsigned char* imageData;  // height rows of width pixels, owned
  int flipped;               // 1 while the rows are still top row first
};

// A new record (null only when the record itself cannot be allocated); the
// caller checks `status`. Pixels a truncated file does not hold are zero.
sImageTGA* ccTGALoadFile(const char* path);
// Frees the pixels and the record; null is ignored.
void ccTGAFree(sImageTGA* info);

// Reads the 18-byte header and skips the image ID and colour map after it.
// False on a short header.
bool ccTGALoadHeader(FILE* file, sImageTGA* info);
// Uncompressed pixels; true-colour bytes 0 and 2 are swapped.
void ccTGALoadImageData(FILE* file, sImageTGA* info);
// Run-length packets; never writes past width x height pixels.
void ccTGALoadRLEImageData(FILE* file, sImageTGA* info);
// Reverses the row order; `flipped` stays set when no row buffer is available.
void ccTGAFlipImage(sImageTGA* info);
