/*
 * Loads a TGA file into a zeroed pixel buffer. The header is read and checked first, then the
 * pixels are read raw or run-length decoded with red and blue swapped. Rows stored top first are
 * reversed last. Every outcome goes into status, and once the file is open each return path closes
 * it. The record comes from calloc, so its buffer pointer and flag start null and zero.
 */
#include "Support/TGAlib.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr int kHeaderSize = 18;
constexpr uint8_t kDescriptorTopFirst = 0x20;

size_t bytesPerPixel(const sImageTGA* info) { return info->pixelDepth / 8; }

size_t pixelCount(const sImageTGA* info) { return size_t(info->width) * size_t(info->height); }

void swapRedAndBlue(unsigned char* pixel, size_t bpp) {
  if (bpp >= 3) std::swap(pixel[0], pixel[2]);
}

bool supportedDepth(uint8_t depth) { return depth == 8 || depth == 16 || depth == 24 || depth == 32; }

}  // namespace

bool ccTGALoadHeader(FILE* file, sImageTGA* info) {
  unsigned char h[kHeaderSize];
  if (fread(h, 1, kHeaderSize, file) != kHeaderSize) return false;
  const unsigned idLength = h[0];
  const unsigned colourMapType = h[1];
  info->type = h[2];
  const unsigned colourMapLength = h[5] | (h[6] << 8);
  const unsigned colourMapEntryBits = h[7];
  // Width and height are read as signed 16-bit, so values above 32767 turn negative and are
  // refused later.
  info->width = static_cast<int16_t>(h[12] | (h[13] << 8));
  info->height = static_cast<int16_t>(h[14] | (h[15] << 8));
  info->pixelDepth = h[16];
  info->flipped = (h[17] & kDescriptorTopFirst) ? 1 : 0;

  // The image ID and the colour map sit between the header and the pixels;
  // taking them as pixels would shift the whole picture.
  long skip = long(idLength);
  // Colour map entries take whole bytes: 256 entries of 24 bits skip 768 bytes, and 15-bit entries
  // count as 2 bytes each.
  if (colourMapType == 1) skip += long(colourMapLength) * long((colourMapEntryBits + 7) / 8);
  if (skip > 0 && fseek(file, skip, SEEK_CUR) != 0) return false;
  return true;
}

void ccTGALoadImageData(FILE* file, sImageTGA* info) {
  const size_t bpp = bytesPerPixel(info);
  const size_t total = pixelCount(info) * bpp;
  // A file that ends early leaves the rest of the (zeroed) buffer as it is.
  const size_t read = fread(info->imageData, 1, total, file);
  // A pixel cut off by the end of the file counts as missing too.
  const size_t whole = read - read % bpp;
  // Example: at 3 bytes per pixel, 10 bytes read give 9 whole bytes, and the tenth is cleared.
  memset(info->imageData + whole, 0, read - whole);
  // At 8 and 16 bits nothing is swapped.
  for (size_t i = 0; i < whole; i += bpp) swapRedAndBlue(info->imageData + i, bpp);
}

void ccTGALoadRLEImageData(FILE* file, sImageTGA* info) {
  const size_t bpp = bytesPerPixel(info);
  const size_t total = pixelCount(info);
  // ccTGALoadFile refuses depths above 32 before calling this, so four bytes hold one pixel.
  unsigned char pixel[4] = {0, 0, 0, 0};
  size_t left = 0;  // pixels still to come from the current packet
  bool run = false;
  for (size_t i = 0; i < total; ++i) {
    const bool firstOfPacket = left == 0;
    if (firstOfPacket) {
      const int packet = fgetc(file);
      // An early end leaves the remaining pixels zero from calloc.
      if (packet == EOF) return;
      // The high bit marks a run and the low seven bits hold the count less one: 0x83 repeats one
      // pixel 4 times, and 0x02 is followed by 3 raw pixels.
      run = (packet & 0x80) != 0;
      left = size_t(packet & 0x7F) + 1;
    }
    // A run reads its pixel once; the kept copy fills the rest of the packet.
    if (firstOfPacket || !run) {
      if (fread(pixel, 1, bpp, file) != bpp) return;
      swapRedAndBlue(pixel, bpp);
    }
    memcpy(info->imageData + i * bpp, pixel, bpp);
    --left;
  }
}

void ccTGAFlipImage(sImageTGA* info) {
  const size_t rowSize = size_t(info->width) * bytesPerPixel(info);
  auto* row = static_cast<unsigned char*>(malloc(rowSize ? rowSize : 1));
  if (!row) return;
  // An odd height leaves the middle row in place.
  for (int y = 0; y < info->height / 2; ++y) {
    unsigned char* top = info->imageData + size_t(y) * rowSize;
    unsigned char* bottom = info->imageData + size_t(info->height - 1 - y) * rowSize;
    memcpy(row, top, rowSize);
    memcpy(top, bottom, rowSize);
    memcpy(bottom, row, rowSize);
  }
  free(row);
  info->flipped = 0;
}

sImageTGA* ccTGALoadFile(const char* path) {
  auto* info = static_cast<sImageTGA*>(calloc(1, sizeof(sImageTGA)));
  if (!info) return nullptr;

  FILE* file = fopen(path, "rb");
  if (!file) {
    info->status = kCCTGAStatusOpenFailed;
    return info;
  }
  auto finish = [&](int status) {
    fclose(file);
    info->status = status;
    return info;
  };

  if (!ccTGALoadHeader(file, info) || ferror(file)) return finish(kCCTGAStatusReadFailed);
  if (info->type == 1) return finish(kCCTGAStatusIndexedColor);
  if (info->type != 2 && info->type != 3 && info->type != 10) return finish(kCCTGAStatusUnsupportedType);
  // Depths without whole bytes per pixel, and empty or negative sizes, have
  // no pixel layout this reader could deliver.
  if (!supportedDepth(info->pixelDepth) || info->width < 1 || info->height < 1)
    return finish(kCCTGAStatusUnsupportedType);

  if (pixelCount(info) > kCCTGAMaxPixels) return finish(kCCTGAStatusNoMemory);
  // The zeroing is what the readers rely on for pixels a truncated file leaves out; the pixel cap
  // bounds this at 2^22 pixels of 4 bytes, 16 MiB.
  info->imageData = static_cast<unsigned char*>(calloc(pixelCount(info), bytesPerPixel(info)));
  if (!info->imageData) return finish(kCCTGAStatusNoMemory);

  if (info->type == 10)
    ccTGALoadRLEImageData(file, info);
  else
    ccTGALoadImageData(file, info);
  // Running out of file is not a stream error, so a truncated image still ends as OK; on a read
  // error the buffer stays in the record for ccTGAFree.
  if (ferror(file)) return finish(kCCTGAStatusReadFailed);

  fclose(file);
  info->status = kCCTGAStatusOK;
  if (info->flipped) {
    ccTGAFlipImage(info);
    if (info->flipped) info->status = kCCTGAStatusNoMemory;
  }
  return info;
}

void ccTGAFree(sImageTGA* info) {
  if (!info) return;
  free(info->imageData);
  free(info);
}
