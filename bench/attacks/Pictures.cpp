// Pictures from outside, each loaded the way the game loads it: a JPEG whose
// last scan repeats, the pictures one downloaded layout names, a small picture
// whose file goes on long past its end, and a PVR file that claims more pixels
// than any picture may have.
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CCBalsamiqLayer.h"
#include "CCNode.h"
#include "CCTextureCache.h"
#include "DownloadedLayouts.h"
#include "LoadAttack.h"
#include "tests/tessarin/JpegFixtures.h"
#include "tests/tessarin/PVRFixtures.h"

namespace {

// The stream is a temporary, so it is flushed and closed at the end of this statement, before any
// later line reads the file.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// An RGB PNG of one colour, written a row at a time: a whole picture in memory
// would count in the row's peak.
bool writeSolidPng(const std::string& path, uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b) {
  // A file that cannot be opened returns false before any libpng state exists, so there is nothing
  // to destroy.
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // One row buffer is reused for every row: at 4096 pixels it is 12,288 bytes, against about 25 MB
  // for a whole 4096 x 2048 RGB picture.
  std::vector<png_byte> row(size_t(width) * 3);
  for (size_t x = 0; x < row.size(); x += 3) row[x] = r, row[x + 1] = g, row[x + 2] = b;
  // The writing runs in a lambda so that a libpng error, which jumps back to this setjmp, only
  // returns false from the lambda; the cleanup below then runs on both paths.
  const bool written = [&] {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < height; ++y) png_write_row(png, row.data());
    // No info struct is passed, so no chunks are added after the image data.
    png_write_end(png, nullptr);
    return true;
  }();
  png_destroy_write_struct(&png, &info);
  // fclose is evaluated first, so the file is closed even when writing failed; the result is true
  // only if both the close and the writing succeeded.
  return std::fclose(file) == 0 && written;
}

}  // namespace

LOAD_ATTACK(JpegRepeatedScans,
            "a 260 KB progressive JPEG of 4096x2048 whose last scan repeats 10,000 times, as a texture") {
  // The director is started outside the measured call, so its cost stays out of this row's
  // figures.
  attack::startDirector();
  const std::string path = attack::folder() + "/scans.jpg";
  writeBytes(path, texturetest::withLastScanRepeated(texturetest::jpegBytes(4096, 2048, 200, 40, 90, true), 10000));
  // The picture goes through the texture cache by path, the same entry point the game uses for a
  // texture.
  attack::measure([&] { CCTextureCache::sharedTextureCache()->addImage(path); });
}

LOAD_ATTACK(LayoutOfLargePictures, "a downloaded layout naming 32 distinct 4096x2048 PNGs of 29 KB each, as a layer") {
  attack::startDirector();
  const std::string ad = attack::folder() + "/ad";
  std::filesystem::create_directories(ad);
  std::string controls =
      "<control controlTypeID=\"com.balsamiq.mockups::ModalScreen\" x=\"0\" y=\"0\" w=\"320\" h=\"480\" "
      "zOrder=\"0\"><controlProperties/></control>";
  for (int i = 0; i < 32; ++i) {
    const std::string name = "picture" + std::to_string(i) + ".png";
    // Each picture gets its own colour: picture 0 is (0, 90, 255) and picture 31 is (248, 90, 7).
    // 8 * 31 = 248 still fits in a byte.
    writeSolidPng(ad + "/" + name, 4096, 2048, uint8_t(8 * i), 90, uint8_t(255 - 8 * i));
    // The zOrder starts at 1, which puts every image above the modal screen at 0, and each image
    // gets its own customID.
    controls += "<control controlTypeID=\"com.balsamiq.mockups::Image\" x=\"0\" y=\"0\" w=\"320\" h=\"480\" zOrder=\"" +
                std::to_string(i + 1) + "\"><controlProperties><customID>image_" + std::to_string(i) +
                "</customID><src>" + name + "</src></controlProperties></control>";
  }
  std::ofstream(ad + "/layout.bmml") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><mockup><controls>" << controls
                                     << "</controls></mockup>";
  // The measured call below names the layout by file name alone, so this indexing of the ad folder
  // is done before it.
  bench::indexDownloadedLayouts(attack::folder(), ad);
  // The parent node is made outside the measured call.
  auto screen = platform::makeObject<CCNode>();
  attack::measure([&] { CCBalsamiqLayer::layerWithBalsamiqFile("layout.bmml", screen.get(), nullptr); });
}

LOAD_ATTACK(LayoutPictureWithLongTail,
            "a downloaded layout naming a 16x16 PNG followed by 120 MiB of zeros, as a layer") {
  attack::startDirector();
  const std::string ad = attack::folder() + "/ad";
  std::filesystem::create_directories(ad);
  const std::string picture = ad + "/tail.png";
  writeSolidPng(picture, 16, 16, 200, 40, 90);
  // Extending the file fills the new part with zeros: the 16 x 16 PNG keeps its own bytes and
  // 125,829,120 zero bytes follow.
  std::filesystem::resize_file(picture, std::filesystem::file_size(picture) + (uintmax_t{120} << 20));
  std::ofstream(ad + "/layout.bmml")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><mockup><controls><control "
         "controlTypeID=\"com.balsamiq.mockups::Image\" x=\"0\" y=\"0\" w=\"16\" h=\"16\" zOrder=\"1\">"
         "<controlProperties><customID>image_tail</customID><src>tail.png</src></controlProperties></control>"
         "</controls></mockup>";
  bench::indexDownloadedLayouts(attack::folder(), ad);
  auto screen = platform::makeObject<CCNode>();
  attack::measure([&] { CCBalsamiqLayer::layerWithBalsamiqFile("layout.bmml", screen.get(), nullptr); });
}

LOAD_ATTACK(PvrOverThePixelCap, "a 269 KB .pvr.gz of 8192x8190 RGBA, as a texture") {
  attack::startDirector();
  const std::string path = attack::folder() + "/large.pvr.gz";
  // 8192 * 8190 * 4 = 268,369,920 bytes, which still fits in a uint32_t.
  constexpr uint32_t kWidth = 8192, kHeight = 8190, kData = kWidth * kHeight * 4;
  // The header claims kData bytes of pixel data, and that many zeros follow it, so the compressed
  // file stays small while the claimed size is real.
  pvrfixtures::writeGzipWithZeros(path, pvrfixtures::pvr2(0x12, kWidth, kHeight, kData, 0xFF, 0), kData);
  attack::measure([&] { CCTextureCache::sharedTextureCache()->addImage(path); });
}
