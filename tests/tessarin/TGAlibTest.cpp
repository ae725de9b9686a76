// Reading TGA images: row order, byte order, run-length packets, the bytes
// between header and pixels, truncated files and the refused kinds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Support/TGAlib.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Fields of the 18-byte TGA header. The defaults describe an uncompressed true-colour image (type
// 2) of 2 x 2 pixels at 24 bits, stored bottom row first, with no image id and no colour map. Each
// test overrides only the fields it needs through designated initializers.
struct Header {
  uint8_t type = 2;
  int width = 2, height = 2;
  uint8_t depth = 24;
  uint8_t descriptor = 0;
  uint8_t idLength = 0;
  uint8_t colourMapType = 0;
  uint16_t colourMapLength = 0;
  uint8_t colourMapBits = 0;
};

// Lays the header out in order: the multi-byte fields are low byte first, so width 0x7FFF becomes
// 0xFF, 0x7F. The colour map's first index and the x/y origin are left zero. The id, colour map
// and pixel bytes in rest follow the header unchanged.
Bytes tga(const Header& h, const Bytes& rest) {
  Bytes file = {h.idLength,
                h.colourMapType,
                h.type,
                0,
                0,
                uint8_t(h.colourMapLength & 0xFF),
                uint8_t(h.colourMapLength >> 8),
                h.colourMapBits,
                0,
                0,
                0,
                0,
                uint8_t(h.width & 0xFF),
                uint8_t((h.width >> 8) & 0xFF),
                uint8_t(h.height & 0xFF),
                uint8_t((h.height >> 8) & 0xFF),
                h.depth,
                h.descriptor};
  file.insert(file.end(), rest.begin(), rest.end());
  return file;
}

// Every Image, refused ones included, is released through ccTGAFree rather than delete.
struct TGADeleter {
  void operator()(sImageTGA* info) const { ccTGAFree(info); }
};
using Image = std::unique_ptr<sImageTGA, TGADeleter>;

class TGAlibTest : public ::testing::Test {
 protected:
  // ccTGALoadFile reads from a path, so the bytes go through a file first. Each call rewrites the
  // same image.tga.
  Image load(const Bytes& bytes) {
    const std::string path = dir.write("image.tga", std::string(bytes.begin(), bytes.end()));
    return Image(ccTGALoadFile(path.c_str()));
  }
  // Counts width x height x bytes per pixel, so 2 x 2 at 24 bits gives 12 bytes. imageData must
  // not be null.
  static Bytes pixels(const Image& image) {
    const size_t n = size_t(image->width) * image->height * (image->pixelDepth / 8);
    return Bytes(image->imageData, image->imageData + n);
  }
  testsupport::TempDir dir;
};

}  // namespace

TEST_F(TGAlibTest, RowsComeBottomFirstInRedGreenBlueOrder) {
  // Pixels as stored (blue, green, red): bottom row a b, top row c d.
  const Bytes a = {1, 2, 3}, b = {4, 5, 6}, c = {7, 8, 9}, d = {10, 11, 12};
  const auto join = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // Each stored pixel comes out with its bytes reversed, so a {1, 2, 3} reads 3, 2, 1. Both orders
  // on disk give this same bottom-first result.
  const Bytes expected = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10};
  Image bottomFirst = load(tga({}, join({a, b, c, d})));
  // Descriptor bit 0x20 marks the rows as stored top first.
  Image topFirst = load(tga({.descriptor = 0x20}, join({c, d, a, b})));
  for (const Image* image : {&bottomFirst, &topFirst}) {
    ASSERT_EQ((*image)->status, kCCTGAStatusOK);
    EXPECT_EQ((*image)->flipped, 0);
    EXPECT_EQ(pixels(*image), expected);
  }
}

// A packet byte with the high bit set is a run: its low seven bits plus one give the copies, so
// 0x82 gives 3. Otherwise it starts that many plus one raw pixels, so 0x01 gives 2. That is 5
// pixels in all, the image's width.
TEST_F(TGAlibTest, RunLengthPacketsGiveOneMorePixelThanTheirCount) {
  // 0x82: one pixel three times; 0x01: two raw pixels.
  Image image = load(tga({.type = 10, .width = 5, .height = 1}, {0x82, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9}));
  ASSERT_EQ(image->status, kCCTGAStatusOK);
  EXPECT_EQ(pixels(image), (Bytes{3, 2, 1, 3, 2, 1, 3, 2, 1, 6, 5, 4, 9, 8, 7}));

  // A run longer than the image stops at its last pixel.
  Image overlong = load(tga({.type = 10, .width = 2, .height = 1}, {0xFF, 1, 2, 3}));
  EXPECT_EQ(pixels(overlong), (Bytes{3, 2, 1, 3, 2, 1}));
}

TEST_F(TGAlibTest, ImageIdAndColourMapAreSkippedNotReadAsPixels) {
  // The 3 id bytes and 2 map entries of 3 bytes each put 9 bytes before the only pixel.
  Header h{.width = 1, .height = 1, .idLength = 3, .colourMapType = 1, .colourMapLength = 2, .colourMapBits = 24};
  Image image = load(tga(h, {'i', 'd', '!', 9, 9, 9, 9, 9, 9, 1, 2, 3}));
  ASSERT_EQ(image->status, kCCTGAStatusOK);
  EXPECT_EQ(pixels(image), (Bytes{3, 2, 1}));
}

TEST_F(TGAlibTest, GreyScaleKeepsItsBytesAndATruncatedFileEndsInZeros) {
  Image grey = load(tga({.type = 3, .width = 3, .height = 1, .depth = 8}, {1, 2, 3}));
  ASSERT_EQ(grey->status, kCCTGAStatusOK);
  EXPECT_EQ(pixels(grey), (Bytes{1, 2, 3}));

  // Only 4 of the 12 pixel bytes are present. The first pixel is read, and everything from the
  // incomplete second pixel on is expected as zero.
  Image truncated = load(tga({}, {1, 2, 3, 4}));
  ASSERT_EQ(truncated->status, kCCTGAStatusOK);
  EXPECT_EQ(pixels(truncated), (Bytes{3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(TGAlibTest, RefusedImagesReportTheirStatus) {
  struct Case {
    const char* what;
    Header header;
    int status;
  } cases[] = {
      {"colour-mapped", {.type = 1, .depth = 8}, kCCTGAStatusIndexedColor},
      {"run-length grey", {.type = 11, .depth = 8}, kCCTGAStatusUnsupportedType},
      {"12 bits", {.depth = 12}, kCCTGAStatusUnsupportedType},
      {"no width", {.width = 0}, kCCTGAStatusUnsupportedType},
      {"negative height", {.height = 0x8000}, kCCTGAStatusUnsupportedType},
      {"32767 x 32767", {.width = 0x7FFF, .height = 0x7FFF}, kCCTGAStatusNoMemory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // 64 bytes of 7 follow the header, so none of these cases fails only for lack of pixel bytes.
    // A refused image still comes back as a struct that carries its status and no pixel data.
    Image image = load(tga(c.header, Bytes(64, 7)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->status, c.status);
    EXPECT_EQ(image->imageData, nullptr);
  }
  // Even a file that does not exist yields a struct, which the test dereferences for its status.
  Image missing(ccTGALoadFile(dir.file("missing.tga").c_str()));
  EXPECT_EQ(missing->status, kCCTGAStatusOpenFailed);
  // Four bytes are fewer than the 18 of a header.
  Image shortHeader = load(Bytes{0, 0, 2, 0});
  EXPECT_EQ(shortHeader->status, kCCTGAStatusReadFailed);
}
