// PVR files of version 2 and 3, generated here: their formats, mip levels,
// wrappers, the PVRTC refusal on Mesa and malformed headers.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "CCConfiguration.h"
#include "CCTexturePVR.h"
#include "LayerTestFixture.h"
#include "PVRFixtures.h"
#include "Support/ZipUtils.h"
#include "platform/Assert.h"
#include "platform/LoadBudget.h"
#include "support/TempDir.h"

using platform::Ptr;
using namespace pvrfixtures;

namespace {

class PVRTextureTest : public layertest::DirectorSceneTest {
 protected:
  std::string write(const std::string& name, const Bytes& bytes) { return dir.write(name, asString(bytes)); }
  Ptr<CCTexturePVR> load(const std::string& name, const Bytes& bytes) {
    return CCTexturePVR::pvrTextureWithContentsOfFile(write(name, bytes));
  }
  bool loggedContaining(const std::string& part) const {
    for (const std::string& l : logCapture->lines()) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }
  testsupport::TempDir dir;
};

// Holds the inflater to 1 MiB while alive: a file inflated past what its
// header needs is refused with a log line, instead of only costing memory.
struct SmallInflateLimit {
  size_t previous = ccSetInflateOutputLimit(size_t(1) << 20);
  ~SmallInflateLimit() { ccSetInflateOutputLimit(previous); }
};

}  // namespace

TEST_F(PVRTextureTest, Version2FormatsLoadWithTheirLevels) {
  struct Case {
    uint32_t type;
    uint32_t bytesPerPixel;
    ccPixelFormat format;
  } cases[] = {
      {0x1A, 4, kCCTexture2DPixelFormat_RGBA8888}, {0x12, 4, kCCTexture2DPixelFormat_RGBA8888},
      {0x10, 2, kCCTexture2DPixelFormat_RGBA4444}, {0x11, 2, kCCTexture2DPixelFormat_RGB5A1},
      {0x13, 2, kCCTexture2DPixelFormat_RGB565},   {0x15, 3, kCCTexture2DPixelFormat_RGB888},
      {0x1B, 1, kCCTexture2DPixelFormat_A8},       {0x16, 1, kCCTexture2DPixelFormat_I8},
      {0x17, 2, kCCTexture2DPixelFormat_AI88},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pixel type 0x" << std::hex << c.type);
    // 4 x 4, 2 x 2 and a 1 x 1 level cut to what is left of the data.
    const uint32_t bpp = c.bytesPerPixel;
    Ptr<CCTexturePVR> pvr = load("t.pvr", pvr2(c.type, 4, 4, 16 * bpp + 4 * bpp + bpp, 0xFF));
    ASSERT_NE(pvr, nullptr);
    EXPECT_EQ(pvr->format(), c.format);
    EXPECT_EQ(pvr->numberOfMipmaps(), 3u);
    EXPECT_EQ(pvr->mipmapLength(0), 16 * bpp);
    EXPECT_EQ(pvr->mipmapLength(1), 4 * bpp);
    EXPECT_EQ(pvr->mipmapLength(2), bpp);
    EXPECT_EQ(pvr->width(), 4u);
    EXPECT_TRUE(pvr->hasAlpha());  // from the alpha mask
    EXPECT_NE(pvr->name(), 0u);
    EXPECT_TRUE(glIsTexture(pvr->name()));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  // Without an alpha mask there is no alpha; no data means no levels and no
  // texture, and still success.
  Ptr<CCTexturePVR> empty = load("e.pvr", pvr2(0x12, 8, 8, 0));
  ASSERT_NE(empty, nullptr);
  EXPECT_FALSE(empty->hasAlpha());
  EXPECT_EQ(empty->numberOfMipmaps(), 0u);
  EXPECT_EQ(empty->name(), 0u);
}

TEST_F(PVRTextureTest, UploadedPixelsReadBack) {
  // A 1 x 1 BGRA level: blue 10, green 20, red 30, alpha 255 reaches GL as RGBA.
  Bytes file = pvr2(0x1A, 1, 1, 4, 0xFF);
  file[52] = 10, file[53] = 20, file[54] = 30, file[55] = 255;
  Ptr<CCTexturePVR> pvr = load("bgra.pvr", file);
  ASSERT_NE(pvr, nullptr);
  GLuint fbo = 0;
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pvr->name(), 0);
  unsigned char pixel[4] = {};
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  glDeleteFramebuffers(1, &fbo);
  EXPECT_EQ(pixel[0], 30);
  EXPECT_EQ(pixel[1], 20);
  EXPECT_EQ(pixel[2], 10);
  EXPECT_EQ(pixel[3], 255);
}

TEST_F(PVRTextureTest, PVRTCLevelsAreFoundAndRefusedOnMesa) {
  ASSERT_FALSE(CCConfiguration::sharedConfiguration()->supportsPVRTC());
  // 256 x 256 at 4 bpp with a full chain: from 8 x 8 down every level counts 2 x 2 blocks.
  const uint32_t sizes[] = {32768, 8192, 2048, 512, 128, 32, 32, 32, 32};
  uint32_t total = 0;
  for (uint32_t s : sizes) total += s;
  const Bytes file = pvr2(0x19, 256, 256, total, 0xFF);
  auto pvr = platform::makeObject<CCTexturePVR>();
  ASSERT_TRUE(pvr->unpackPVRv2Data(file.data(), static_cast<unsigned>(file.size())));
  ASSERT_EQ(pvr->numberOfMipmaps(), 9u);
  for (unsigned i = 0; i < 9; ++i) EXPECT_EQ(pvr->mipmapLength(i), sizes[i]) << i;
  EXPECT_EQ(pvr->format(), kCCTexture2DPixelFormat_PVRTC4);

  // 2 bpp works in 8 x 4 blocks.
  const Bytes twoBpp = pvr2(0x18, 32, 32, 256 + 64 + 64);
  auto pvr2bpp = platform::makeObject<CCTexturePVR>();
  ASSERT_TRUE(pvr2bpp->unpackPVRv2Data(twoBpp.data(), static_cast<unsigned>(twoBpp.size())));
  EXPECT_EQ(pvr2bpp->mipmapLength(0), 256u);
  EXPECT_EQ(pvr2bpp->mipmapLength(1), 64u);
  EXPECT_EQ(pvr2bpp->format(), kCCTexture2DPixelFormat_PVRTC2);

  // Loading it is refused: Mesa has no PVRTC.
  EXPECT_EQ(load("c.pvr", file), nullptr);
  EXPECT_TRUE(loggedContaining("WARNING: PVRTC images are not supported"));
  EXPECT_EQ(load("c3.pvr", pvr3(3, 8, 8, 1, 0, 32)), nullptr);
}

TEST_F(PVRTextureTest, Version3FormatsMetadataAndLevels) {
  struct Case {
    uint64_t format;
    uint32_t bytesPerPixel;
    ccPixelFormat pixelFormat;
    bool alpha;
  } cases[] = {
      {channels("bgra", {8, 8, 8, 8}), 4, kCCTexture2DPixelFormat_RGBA8888, true},
      {channels("rgba", {8, 8, 8, 8}), 4, kCCTexture2DPixelFormat_RGBA8888, true},
      {channels("rgba", {4, 4, 4, 4}), 2, kCCTexture2DPixelFormat_RGBA4444, true},
      {channels("rgba", {5, 5, 5, 1}), 2, kCCTexture2DPixelFormat_RGB5A1, true},
      {channels("rgb", {5, 6, 5}), 2, kCCTexture2DPixelFormat_RGB565, false},
      {channels("rgb", {8, 8, 8}), 3, kCCTexture2DPixelFormat_RGB888, false},
      {channels("a", {8}), 1, kCCTexture2DPixelFormat_A8, false},
      {channels("l", {8}), 1, kCCTexture2DPixelFormat_I8, false},
      {channels("la", {8, 8}), 2, kCCTexture2DPixelFormat_AI88, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format 0x" << std::hex << c.format);
    // 8 x 8 with four levels: 64, 16 and two of 4 pixels (at least 2 x 2).
    const uint32_t bpp = c.bytesPerPixel;
    Ptr<CCTexturePVR> pvr = load("t3.pvr", pvr3(c.format, 8, 8, 4, 64, (64 + 16 + 4 + 4) * bpp));
    ASSERT_NE(pvr, nullptr);
    EXPECT_EQ(pvr->format(), c.pixelFormat);
    EXPECT_EQ(pvr->hasAlpha(), c.alpha);
    EXPECT_EQ(pvr->numberOfMipmaps(), 4u);
    EXPECT_EQ(pvr->mipmapLength(3), 4 * bpp);
    EXPECT_NE(pvr->name(), 0u);
  }
  // The level data starts after the 64 bytes of metadata, at byte 116.
  const Bytes file = pvr3(channels("rgba", {8, 8, 8, 8}), 2, 2, 1, 64, 16);
  auto pvr = platform::makeObject<CCTexturePVR>();
  ASSERT_TRUE(pvr->unpackPVRv3Data(file.data(), static_cast<unsigned>(file.size())));
  EXPECT_EQ(pvr->mipmapAddress(0), file.data() + 116);
  EXPECT_EQ(pvr->mipmapLength(0), 16u);
}

TEST_F(PVRTextureTest, WrappersAreChosenByTheLowerCasedEnding) {
  const Bytes plain = pvr2(0x12, 2, 2, 16);
  Bytes gz;
  {
    const std::string path = dir.file("x.pvr.gz");
    gzFile f = gzopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    gzwrite(f, plain.data(), static_cast<unsigned>(plain.size()));
    gzclose(f);
    Ptr<CCTexturePVR> pvr = CCTexturePVR::pvrTextureWithContentsOfFile(path);
    ASSERT_NE(pvr, nullptr);
    EXPECT_EQ(pvr->numberOfMipmaps(), 1u);
  }
  Ptr<CCTexturePVR> fromCcz = load("x.pvr.ccz", ccz(plain));
  ASSERT_NE(fromCcz, nullptr);
  EXPECT_EQ(fromCcz->width(), 2u);
  Ptr<CCTexturePVR> upper = load("x.PVR", plain);
  ASSERT_NE(upper, nullptr);
  Ptr<CCTexturePVR> upperCcz = load("y.PVR.CCZ", ccz(plain));
  ASSERT_NE(upperCcz, nullptr);
  // A plain file named as a wrapper is not one.
  EXPECT_EQ(load("z.pvr.ccz", plain), nullptr);
  EXPECT_EQ(CCTexturePVR::pvrTextureWithContentsOfFile(dir.file("missing.pvr")), nullptr);
  // URLs: files only.
  EXPECT_NE(CCTexturePVR::pvrTextureWithContentsOfURL("file://" + write("u.pvr", plain)), nullptr);
  EXPECT_EQ(CCTexturePVR::pvrTextureWithContentsOfURL("http://example.com/u.pvr"), nullptr);
  EXPECT_TRUE(logged("Tessarin: CCPVRTexture: Only files are supported"));
}

TEST_F(PVRTextureTest, MalformedFilesGiveNilWithALogLine) {
  // A version 2 header that claims more data than the file holds.
  EXPECT_EQ(load("long.pvr", pvr2(0x12, 4, 4, 84, 0, 20)), nullptr);
  EXPECT_TRUE(loggedContaining("runs past the end of the file"));
  // Its tag was recognised, so the version 3 reader has its say too.
  EXPECT_TRUE(logged("Tessarin: WARNING: pvr file version mismatch"));

  logCapture->clear();
  EXPECT_EQ(load("type.pvr", pvr2(0x42, 4, 4, 64)), nullptr);
  EXPECT_TRUE(loggedContaining("WARNING: Unsupported PVR Pixel Format: 0x42"));

  logCapture->clear();
  EXPECT_EQ(load("fmt3.pvr", pvr3(channels("xyzw", {8, 8, 8, 8}), 4, 4, 1, 0, 64)), nullptr);
  EXPECT_TRUE(loggedContaining("WARNING: unsupported pvr pixelformat: 8080808777a7978"));

  // Shorter than a header, or neither version.
  EXPECT_EQ(load("short.pvr", Bytes(30, 0)), nullptr);
  EXPECT_EQ(load("junk.pvr", Bytes(100, 1)), nullptr);

  // A version 3 level cut short by the end of the file would have GL read
  // past it: refused.
  logCapture->clear();
  EXPECT_EQ(load("cut3.pvr", pvr3(channels("rgba", {8, 8, 8, 8}), 4, 4, 1, 0, 40)), nullptr);
  EXPECT_TRUE(loggedContaining("fewer than its 4x4 pixels need"));
  // Metadata past the end of the file.
  Bytes metadataPastEnd = pvr3(channels("rgba", {8, 8, 8, 8}), 4, 4, 1, 0, 64);
  putU32(metadataPastEnd, 48, 1000);
  logCapture->clear();
  EXPECT_EQ(load("meta.pvr", metadataPastEnd), nullptr);
  EXPECT_TRUE(loggedContaining("CCTexurePVR: Invalid lenght"));
}

TEST_F(PVRTextureTest, SixteenLevelsAreRefusedWithALogLine) {
  EXPECT_EQ(load("many3.pvr", pvr3(channels("rgba", {8, 8, 8, 8}), 1, 1, 16, 0, 16 * 16)), nullptr);
  EXPECT_TRUE(loggedContaining("TexturePVR: Maximum number of mimpaps reached"));
  EXPECT_NE(load("fifteen3.pvr", pvr3(channels("rgba", {8, 8, 8, 8}), 1, 1, 15, 0, 15 * 16)), nullptr);
  // Version 2 counts levels from the data: sixteen 1 x 1 levels of 16 bytes.
  logCapture->clear();
  EXPECT_EQ(load("many2.pvr", pvr2(0x12, 1, 1, 16 * 16)), nullptr);
  EXPECT_TRUE(loggedContaining("TexturePVR: Maximum number of mimpaps reached"));
  EXPECT_NE(load("fifteen.pvr", pvr2(0x12, 1, 1, 15 * 16)), nullptr);
}

TEST_F(PVRTextureTest, SizeAdviceForFormatsThatWasteMemory) {
  ASSERT_GE(CCConfiguration::sharedConfiguration()->OSVersion(), 0x05000000u);
  const std::string advice = "Convert it to size=(32,2) in order to save memory";
  EXPECT_NE(load("w31.pvr", pvr2(0x13, 31, 2, 31 * 2 * 2)), nullptr);
  EXPECT_TRUE(loggedContaining(advice));
  EXPECT_TRUE(logged("Tessarin: WARNING: File: w31.pvr"));
  logCapture->clear();
  EXPECT_NE(load("w30.pvr", pvr2(0x13, 30, 2, 30 * 2 * 2)), nullptr);
  EXPECT_NE(load("w32.pvr", pvr2(0x13, 32, 2, 32 * 2 * 2)), nullptr);
  EXPECT_FALSE(loggedContaining("WARNING"));
  EXPECT_NE(load("rgb.pvr", pvr2(0x15, 4, 4, 48)), nullptr);
  EXPECT_TRUE(
      logged("Tessarin: WARNING. Using RGB888 texture. Convert it to RGB565 or RGBA8888 in order to reduce memory"));
}

TEST_F(PVRTextureTest, ASizeOverThePixelCapIsRefusedFromTheHeaderBeforeAnythingIsInflated) {
  SmallInflateLimit limit;
  // 8192 x 8190 RGBA, 256 MiB of pixels: the gzip file holds them all (in
  // 260 KB), the others only claim them.
  constexpr uint32_t kWidth = 8192, kHeight = 8190, kData = kWidth * kHeight * 4;
  const Bytes header = pvr2(0x12, kWidth, kHeight, kData, 0xFF, 0);
  ASSERT_TRUE(writeGzipWithZeros(dir.file("huge.pvr.gz"), header, kData));
  Bytes claimingCcz = ccz(header);
  for (int i = 0; i < 4; ++i) claimingCcz[12 + i] = static_cast<unsigned char>((52 + kData) >> (24 - 8 * i));
  const std::string paths[] = {dir.file("huge.pvr.gz"), write("huge.pvr.ccz", claimingCcz), write("huge.pvr", header)};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    logCapture->clear();
    EXPECT_EQ(CCTexturePVR::pvrTextureWithContentsOfFile(path), nullptr);
    EXPECT_TRUE(
        logged("Image: WARNING: " + path + " (8192 x 8190) has more than the 8388608 pixels decoded from one picture"))
        << logCapture->text();
    EXPECT_FALSE(loggedContaining("ZipUtils")) << logCapture->text();
    EXPECT_FALSE(loggedContaining("CCZ")) << logCapture->text();
  }
}

TEST_F(PVRTextureTest, OnlyTheBytesTheHeaderNeedsAreInflated) {
  SmallInflateLimit limit;
  // A 4 x 4 texture followed by 8 MiB that no level takes.
  const Bytes texture = pvr2(0x12, 4, 4, 64, 0xFF);
  Bytes withTail = texture;
  withTail.resize(texture.size() + (size_t(8) << 20));
  ASSERT_TRUE(writeGzipWithZeros(dir.file("tail.pvr.gz"), texture, uint64_t(8) << 20));
  for (const std::string& path : {dir.file("tail.pvr.gz"), write("tail.pvr.ccz", ccz(withTail))}) {
    SCOPED_TRACE(path);
    Ptr<CCTexturePVR> pvr = CCTexturePVR::pvrTextureWithContentsOfFile(path);
    ASSERT_NE(pvr, nullptr) << logCapture->text();
    EXPECT_EQ(pvr->width(), 4u);
    EXPECT_EQ(pvr->numberOfMipmaps(), 1u);
  }
}

TEST_F(PVRTextureTest, TheOpenLoadBudgetIsChargedBeforeTheFileIsRead) {
  platform::LoadBudget budget("layout.bmml", 200);
  // The header and one 4 x 4 RGBA level: 116 bytes.
  ASSERT_NE(load("small.pvr", pvr2(0x12, 4, 4, 64)), nullptr);
  EXPECT_EQ(budget.used(), 116u);
  const std::string big = write("big.pvr.gz", Bytes());
  ASSERT_TRUE(writeGzipWithZeros(big, pvr2(0x12, 16, 16, 1024, 0, 0), 1024));
  EXPECT_EQ(CCTexturePVR::pvrTextureWithContentsOfFile(big), nullptr);
  EXPECT_EQ(budget.used(), 116u);
  EXPECT_TRUE(loggedContaining("LoadBudget: " + big + " would take layout.bmml over")) << logCapture->text();
  EXPECT_TRUE(
      logged("Tessarin: CCTexturePVR: not loading " + big + ": the load it belongs to has used up what it may cost"));
}

TEST_F(PVRTextureTest, ACczContainerCountsAgainstTheOpenLoadBudgetBeforeItIsRead) {
  // A 4 x 4 texture whose container goes on for 8 MiB past its compressed data.
  Bytes file = ccz(pvr2(0x12, 4, 4, 64, 0xFF));
  file.resize(file.size() + (size_t(8) << 20));
  const std::string path = write("tail.pvr.ccz", file);
  {
    platform::LoadBudget budget("layout.bmml", 1 << 20);
    EXPECT_EQ(CCTexturePVR::pvrTextureWithContentsOfFile(path), nullptr);
    EXPECT_EQ(budget.used(), 0u);
    EXPECT_TRUE(loggedContaining("CCZ: not reading " + path + ": the load it belongs to has used up what it may cost"))
        << logCapture->text();
  }
  // With no load open (the game's own package) it is read as before.
  EXPECT_NE(CCTexturePVR::pvrTextureWithContentsOfFile(path), nullptr) << logCapture->text();
}
