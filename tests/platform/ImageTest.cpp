// PNG files: exact round trip, and bad input refused with a log line.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/ImageIO.h"
#include "platform/Log.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// Pixels are stored row by row from the top, four bytes each, with red and green depending only on
// x and y. A flip or shift therefore changes the bytes. For example, pixel (4, 2) has green
// uint8_t(2 * 90) = 180. Larger images wrap silently through the uint8_t casts.
platform::Image gradient(int width, int height) {
  platform::Image image;
  image.width = width;
  image.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.rgba.insert(image.rgba.end(), {uint8_t(x * 40), uint8_t(y * 90), uint8_t(x + y), uint8_t(255 - x)});
    }
  }
  return image;
}

// The capture lives only while body runs, so the returned lines are exactly those that body
// logged.
std::vector<std::string> captureLog(const std::function<void()>& body) {
  testsupport::LogCapture log;
  body();
  return log.lines();
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(ImageTest, PngRoundTripIsExactAndUpright) {
  testsupport::TempDir dir;
  const platform::Image image = gradient(5, 3);
  ASSERT_TRUE(platform::writePng(dir.file("g.png"), image));
  auto back = platform::readPng(dir.file("g.png"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 5);
  EXPECT_EQ(back->height, 3);
  EXPECT_EQ(back->rgba, image.rgba);
  EXPECT_EQ(back->pixel(4, 2)[1], 180);  // the last row stays last

  const std::string bytes = readAll(dir.file("g.png"));
  // Decoding the same bytes from memory must give the same pixels as decoding the file.
  auto fromMemory = platform::readPngFromMemory(bytes.data(), bytes.size());
  ASSERT_TRUE(fromMemory);
  EXPECT_EQ(fromMemory->rgba, image.rgba);
}

TEST(ImageTest, BadInputFailsWithALogLine) {
  testsupport::TempDir dir;
  ASSERT_TRUE(platform::writePng(dir.file("g.png"), gradient(64, 64)));
  const std::string bytes = readAll(dir.file("g.png"));
  // Keeps the signature but cuts the rest of the file in half.
  const std::string truncated = dir.write("truncated.png", bytes.substr(0, bytes.size() / 2));
  const std::string notPng = dir.write("text.png", "hello, this is not an image");

  platform::Image inconsistent = gradient(4, 4);
  // Leaves 63 bytes where a 4 by 4 RGBA image needs 4 * 4 * 4 = 64, so the size no longer matches
  // width and height.
  inconsistent.rgba.pop_back();

  struct Case {
    const char* name;
    std::function<bool()> fails;
  };
  const Case cases[] = {
      {"truncated file", [&] { return !platform::readPng(truncated); }},
      {"not a PNG", [&] { return !platform::readPng(notPng); }},
      {"missing file", [&] { return !platform::readPng(dir.file("none.png")); }},
      {"truncated data", [&] { return !platform::readPngFromMemory(bytes.data(), 40); }},
      {"empty data", [&] { return !platform::readPngFromMemory(nullptr, 0); }},
      {"inconsistent image", [&] { return !platform::writePng(dir.file("bad.png"), inconsistent); }},
      {"empty image", [&] { return !platform::writePng(dir.file("bad.png"), platform::Image()); }},
      {"unwritable path", [&] { return !platform::writePng(dir.file("no/such/folder/x.png"), gradient(2, 2)); }},
  };
  // Each case must fail and log exactly one line. Silence or a second line fails the test as
  // surely as a success would.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool failed = false;
    std::vector<std::string> log = captureLog([&] { failed = c.fails(); });
    EXPECT_TRUE(failed);
    EXPECT_EQ(log.size(), 1u);
  }
}
