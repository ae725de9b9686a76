// Decoding PNG and JPEG files into the platform's images: premultiplied alpha,
// opaque images, truncated files, sizes over the caller's limit, and what a
// decode and a file's bytes cost the load they belong to.
#include <gtest/gtest.h>
#include <zlib.h>

#include <optional>

#include "TextureFixtures.h"
#include "platform/Image.h"
#include "platform/LoadBudget.h"

using platform::CGImage;
using platform::CGImageAlphaInfo;
using texturetest::LogCapture;

namespace {

// Each test gets its own temporary directory for the files it writes.
class ImageTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
};

TEST_F(ImageTest, PngWithAlphaIsPremultiplied) {
  const std::string path = dir.file("red.png");
  // Red at alpha 128 premultiplies to 255 * 128 / 255 = 128, so the first channel is checked to
  // within 1 for rounding.
  ASSERT_TRUE(platform::writePng(path, texturetest::solidImage(3, 2, {255, 0, 0, 128})));
  auto image = CGImage::imageWithContentsOfFile(path);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width(), 3);
  EXPECT_EQ(image->height(), 2);
  EXPECT_EQ(image->bitsPerComponent(), 8u);
  EXPECT_TRUE(image->hasColorSpace());
  EXPECT_EQ(image->alphaInfo(), CGImageAlphaInfo::PremultipliedLast);
  // Pixel 5 of a 3 x 2 image is column 2 of row 1, at 4 bytes per pixel.
  const uint8_t* p = image->data() + 5 * 4;
  EXPECT_NEAR(p[0], 128, 1);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 0);
  EXPECT_EQ(p[3], 128);
}

TEST_F(ImageTest, OpaqueFilesHaveNoAlpha) {
  const std::string png = dir.file("green.png");
  ASSERT_TRUE(texturetest::writeRgbPng(png, 4, 4, {0, 255, 0}));
  auto rgb = CGImage::imageWithContentsOfFile(png);
  ASSERT_NE(rgb, nullptr);
  // For an RGB file the fourth byte is filled rather than carrying alpha; data()[1] is the first
  // pixel's green.
  EXPECT_EQ(rgb->alphaInfo(), CGImageAlphaInfo::NoneSkipLast);
  EXPECT_EQ(rgb->data()[1], 255);
  EXPECT_EQ(rgb->data()[3], 255);

  const std::string jpeg = dir.file("blue.jpg");
  texturetest::writeBytes(jpeg, texturetest::jpegBytes(16, 8, 0, 0, 255));
  auto image = CGImage::imageWithContentsOfFile(jpeg);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width(), 16);
  EXPECT_EQ(image->height(), 8);
  EXPECT_EQ(image->alphaInfo(), CGImageAlphaInfo::NoneSkipLast);
  // Row 3, column 7 of a 16-wide image; JPEG is lossy, hence the tolerance of 3.
  const uint8_t* p = image->data() + (3 * 16 + 7) * 4;
  EXPECT_NEAR(p[0], 0, 3);
  EXPECT_NEAR(p[1], 0, 3);
  EXPECT_NEAR(p[2], 255, 3);
  EXPECT_EQ(p[3], 255);
}

TEST_F(ImageTest, TruncatedAndForeignFilesAreRefused) {
  const std::string png = dir.file("whole.png");
  ASSERT_TRUE(platform::writePng(png, texturetest::solidImage(64, 64, {10, 200, 30, 255})));
  std::vector<uint8_t> pngBytes = texturetest::readBytes(png);
  std::vector<uint8_t> jpegBytes = texturetest::jpegBytes(64, 64, 200, 10, 30);
  // The whole JPEG decodes, so each refusal below comes only from cutting or replacing its bytes.
  ASSERT_NE(CGImage::imageWithData(jpegBytes.data(), jpegBytes.size(), "whole.jpg"), nullptr);

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* log;
  } cases[] = {
      {"half.png", {pngBytes.begin(), pngBytes.begin() + long(pngBytes.size() / 2)}, "Image: cannot read PNG half.png"},
      {"header.png", {pngBytes.begin(), pngBytes.begin() + 20}, "Image: cannot read PNG header.png"},
      {"half.jpg",
       {jpegBytes.begin(), jpegBytes.begin() + long(jpegBytes.size() / 2)},
       "Image: cannot read JPEG half.jpg"},
      {"header.jpg", {jpegBytes.begin(), jpegBytes.begin() + 40}, "Image: cannot read JPEG header.jpg"},
      {"text.png", {'h', 'e', 'l', 'l', 'o'}, "Image: text.png is neither a PNG nor a JPEG image"},
      {"empty.png", {}, "Image: empty.png is neither a PNG nor a JPEG image"},
  };
  // A fresh capture per case ties each logged message to its own call; empty input is classed as
  // neither format.
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_EQ(CGImage::imageWithData(c.bytes.data(), c.bytes.size(), c.name), nullptr) << c.name;
    EXPECT_TRUE(log.contains(c.log)) << c.name;
  }
  LogCapture log;
  const std::string missing = dir.file("missing.png");
  // A missing file is refused with its path in the log.
  EXPECT_EQ(CGImage::imageWithContentsOfFile(missing), nullptr);
  EXPECT_TRUE(log.contains("Image: cannot open " + missing));
}

TEST_F(ImageTest, SizesOverTheLimitAreRefusedBeforeDecoding) {
  const std::string png = dir.file("wide.png");
  ASSERT_TRUE(platform::writePng(png, texturetest::solidImage(33, 4, {1, 2, 3, 255})));
  const std::string jpeg = dir.file("wide.jpg");
  texturetest::writeBytes(jpeg, texturetest::jpegBytes(33, 4, 1, 2, 3));
  for (const std::string& path : {png, jpeg}) {
    // The limit is inclusive: a width of 33 passes at limit 33 and fails at 32, logged with both
    // sizes.
    EXPECT_NE(CGImage::imageWithContentsOfFile(path, 33), nullptr) << path;  // equal to the limit: accepted
    LogCapture log;
    EXPECT_EQ(CGImage::imageWithContentsOfFile(path, 32), nullptr) << path;
    EXPECT_TRUE(log.contains("Image: WARNING: " + path + " (33 x 4) is bigger than the supported 32 x 32")) << path;
  }
}

// A picture whose header claims `width` x `height` pixels: a small real file
// with the sizes patched in (the PNG header's checksum made right again).
std::vector<uint8_t> claimingSize(bool png, uint32_t width, uint32_t height) {
  // Signature 8 bytes, IHDR length 4 and type 4 put width at bytes 16..19 and height at 20..23,
  // both big-endian.
  if (png) {
    std::vector<uint8_t> bytes;
    {
      testsupport::TempDir dir;
      const std::string file = dir.file("small.png");
      platform::writePng(file, texturetest::solidImage(8, 8, {1, 2, 3, 255}));
      bytes = texturetest::readBytes(file);
    }
    // Signature (8), IHDR length (4), "IHDR" (4), then width and height.
    for (int i = 0; i < 4; ++i) {
      // Shifts of 24, 16, 8 and 0 write the most significant byte first.
      bytes[16 + i] = uint8_t(width >> (24 - 8 * i));
      bytes[20 + i] = uint8_t(height >> (24 - 8 * i));
    }
    // The checksum covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and is
    // stored right after them at 12 + 17 = 29.
    const uLong crc = crc32(0, bytes.data() + 12, 17);
    for (int i = 0; i < 4; ++i) bytes[29 + i] = uint8_t(crc >> (24 - 8 * i));
    return bytes;
  }
  std::vector<uint8_t> bytes = texturetest::jpegBytes(8, 8, 1, 2, 3);
  // The start-of-frame segment: FF C0, length (2), precision (1), height, width.
  for (size_t i = 2; i + 8 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
      bytes[i + 5] = uint8_t(height >> 8);
      bytes[i + 6] = uint8_t(height);
      bytes[i + 7] = uint8_t(width >> 8);
      bytes[i + 8] = uint8_t(width);
      break;
    }
  }
  return bytes;
}

TEST_F(ImageTest, PicturesOverThePixelBudgetAreRefusedFromTheirHeader) {
  struct Case {
    uint32_t width, height;
    bool overBudget;
  };
  // The budget is 8388608 = 4096 * 2048 pixels, so one extra row or column tips 4097 x 2048 over.
  const Case cases[] = {
      {16384, 16384, true},  // 1 GiB of RGBA from a small file
      {4097, 2048, true},   {2048, 4097, true},
      {4096, 2048, false},  // the budget itself: decoding starts (and fails on the short data)
      {2048, 4096, false},
  };
  for (bool png : {true, false}) {
    for (const Case& c : cases) {
      const std::string what =
          (png ? "claim.png " : "claim.jpg ") + std::to_string(c.width) + "x" + std::to_string(c.height);
      SCOPED_TRACE(what);
      const std::vector<uint8_t> bytes = claimingSize(png, c.width, c.height);
      LogCapture log;
      EXPECT_EQ(CGImage::imageWithData(bytes.data(), bytes.size(), what), nullptr);
      EXPECT_EQ(log.contains("Image: WARNING: " + what + " (" + std::to_string(c.width) + " x " +
                             std::to_string(c.height) + ") has more than the 8388608 pixels decoded from one picture"),
                c.overBudget)
          << log.text();
      // Exactly one message appears: oversized claims are refused from the header, and the rest
      // reach the decoder and fail on the short 8 x 8 data.
      EXPECT_EQ(log.contains(png ? "Image: cannot read PNG " + what : "Image: cannot read JPEG " + what), !c.overBudget)
          << log.text();
    }
  }
}

TEST_F(ImageTest, AJpegIsStoppedPastTheScansItsSizeAllowsWhileARealProgressiveOneDecodes) {
  // Each repeat of the last scan passes over every block again, and only once
  // all are read is the file refused for its bogus progression: 2,000 repeats
  // of a 1024 x 1024 picture cost 1.6 s, 80 of a 4096 x 2048 one 0.5 s.
  const struct Case {
    int width, height;
    size_t repeats;
    const char* refusal;
  } cases[] = {
      {1024, 1024, 2000, "it has more than 100 scans, the most a picture of 1024x1024 pixels may have"},
      {4096, 2048, 80, "it has more than 64 scans, the most a picture of 4096x2048 pixels may have"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // A real progressive file decodes; the centre pixel's red is checked against 200 within JPEG
    // error.
    const std::vector<uint8_t> progressive = texturetest::jpegBytes(c.width, c.height, 200, 40, 90, true);
    auto image = CGImage::imageWithData(progressive.data(), progressive.size(), "progressive.jpg");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), c.width);
    EXPECT_NEAR(image->data()[(size_t(c.height / 2) * size_t(c.width) + size_t(c.width / 2)) * 4], 200, 3);

    // Copies of the last scan make the file longer; the refusal names a scan limit that falls as
    // the picture grows, 100 for 1024 x 1024 and 64 for 4096 x 2048.
    const std::vector<uint8_t> repeated = texturetest::withLastScanRepeated(progressive, c.repeats);
    ASSERT_GT(repeated.size(), progressive.size());
    LogCapture log;
    EXPECT_EQ(CGImage::imageWithData(repeated.data(), repeated.size(), "scans.jpg"), nullptr);
    EXPECT_TRUE(log.contains(std::string("Image: cannot read JPEG scans.jpg: ") + c.refusal)) << log.text();
  }
}

TEST_F(ImageTest, DecodingChargesTheOpenLoadBudgetBeforeTheBuffersAreMade) {
  const std::string png = dir.file("p.png");
  ASSERT_TRUE(platform::writePng(png, texturetest::solidImage(64, 64, {1, 2, 3, 255})));
  const std::vector<uint8_t> pngBytes = texturetest::readBytes(png);
  // The progressive decode also holds every block's coefficients: 64 luma
  // blocks and 16 of each chroma component (sampled at half), 128 bytes each.
  const struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint64_t charge;
  } cases[] = {
      {"p.png", pngBytes, 64 * 64 * 4},
      {"baseline.jpg", texturetest::jpegBytes(64, 64, 1, 2, 3), 64 * 64 * 4},
      {"progressive.jpg", texturetest::jpegBytes(64, 64, 1, 2, 3, true), 64 * 64 * 4 + (64 + 16 + 16) * 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // A budget of exactly the charge is enough, and the charge stays recorded after the
      // temporary image is gone.
      platform::LoadBudget load("layout.bmml", c.charge);
      EXPECT_NE(CGImage::imageWithData(c.bytes.data(), c.bytes.size(), c.what), nullptr);
      EXPECT_EQ(load.used(), c.charge);
    }
    LogCapture log;
    // One byte short, the decode is refused before any buffer is made: nothing is charged and both
    // the budget and the image log it.
    platform::LoadBudget load("layout.bmml", c.charge - 1);
    EXPECT_EQ(CGImage::imageWithData(c.bytes.data(), c.bytes.size(), c.what), nullptr);
    EXPECT_EQ(load.used(), 0u);
    EXPECT_TRUE(log.contains(std::string("LoadBudget: ") + c.what + " would take layout.bmml over")) << log.text();
    EXPECT_TRUE(log.contains(std::string("Image: not decoding ") + c.what)) << log.text();
  }
}

TEST_F(ImageTest, AFileCountsAgainstTheOpenLoadBudgetsBeforeItIsRead) {
  // A 16 x 16 picture costs 1 KiB decoded, whatever follows its end: with a
  // tail of 8 MiB its file is refused unread by any open budget it does not
  // fit in, and read as before when no budget is open.
  constexpr uint64_t kPixels = 16 * 16 * 4;
  // An 8 MiB zero tail makes the file alone larger than a 1 MiB budget, though its pixels cost
  // only 1 KiB.
  constexpr uint64_t kTail = uint64_t{8} << 20;
  ASSERT_TRUE(platform::writePng(dir.file("p.png"), texturetest::solidImage(16, 16, {1, 2, 3, 255})));
  texturetest::writeBytes(dir.file("p.jpg"), texturetest::jpegBytes(16, 16, 1, 2, 3));
  const struct Case {
    const char* file;
    uint64_t tail;
    std::optional<uint64_t> outer, inner;  // the budgets open, around the read
    bool read;
  } cases[] = {
      {"p.png", 0, std::nullopt, uint64_t{1} << 20, true},
      {"p.png", kTail, std::nullopt, uint64_t{1} << 20, false},
      {"p.jpg", kTail, std::nullopt, uint64_t{1} << 20, false},
      {"p.png", kTail, uint64_t{1} << 20, uint64_t{64} << 20, false},  // the outer one refuses
      {"p.png", kTail, uint64_t{64} << 20, std::nullopt, true},
      {"p.png", kTail, std::nullopt, std::nullopt, true},  // the game's own package
  };
  for (const Case& c : cases) {
    const std::string path = dir.file(std::string("tail-") + std::to_string(c.tail) + "-" + c.file);
    SCOPED_TRACE(path + (c.outer ? " outer " + std::to_string(*c.outer) : "") +
                 (c.inner ? " inner " + std::to_string(*c.inner) : ""));
    std::vector<uint8_t> bytes = texturetest::readBytes(dir.file(c.file));
    bytes.resize(bytes.size() + c.tail);
    texturetest::writeBytes(path, bytes);
    LogCapture log;
    std::optional<platform::LoadBudget> outer, inner;
    // The outer budget opens first, so the inner one nests inside it; in the fourth case the 1 MiB
    // outer budget refuses even though the 64 MiB inner one would fit.
    if (c.outer) outer.emplace("outer.bmml", *c.outer);
    if (c.inner) inner.emplace("inner.bmml", *c.inner);
    // With no budget open, the file is read whatever its size.
    const std::shared_ptr<CGImage> image = CGImage::imageWithContentsOfFile(path);
    EXPECT_EQ(image != nullptr, c.read) << log.text();
    EXPECT_EQ(log.contains("Image: not reading " + path), !c.read) << log.text();
    // What stays charged is the pixels kept; a refused file leaves nothing.
    for (const std::optional<platform::LoadBudget>* budget : {&outer, &inner}) {
      if (*budget) {
        // Only the 1 KiB of kept pixels stays charged; the file's bytes leave nothing behind, and
        // a refused file leaves 0.
        EXPECT_EQ((*budget)->used(), c.read ? kPixels : 0);
      }
    }
  }
}

TEST_F(ImageTest, ImagesMadeInCodeCheckTheirBytes) {
  // A 2 x 1 RGBA image needs exactly 8 bytes, so 7 is refused, and so is a zero width.
  EXPECT_NE(CGImage::imageWithRGBA(2, 1, std::vector<uint8_t>(8), CGImageAlphaInfo::Last), nullptr);
  EXPECT_EQ(CGImage::imageWithRGBA(2, 1, std::vector<uint8_t>(7), CGImageAlphaInfo::Last), nullptr);
  EXPECT_EQ(CGImage::imageWithRGBA(0, 1, {}, CGImageAlphaInfo::Last), nullptr);
  auto mask = CGImage::maskWithAlpha(3, 1, {0, 128, 255});
  ASSERT_NE(mask, nullptr);
  EXPECT_FALSE(mask->hasColorSpace());
  EXPECT_EQ(mask->alphaInfo(), CGImageAlphaInfo::Only);
  // A mask holds one byte per pixel, so a row is 3 bytes; 3 x 2 needs 6 and one byte is refused.
  EXPECT_EQ(mask->bytesPerRow(), 3u);
  EXPECT_EQ(CGImage::maskWithAlpha(3, 2, {0}), nullptr);
}

}  // namespace
