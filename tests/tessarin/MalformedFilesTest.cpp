// Damaged resource files, generated here, against the readers that take them
// from outside the code: bitmap fonts (.fnt), character maps (.plist) and PVR
// textures, plain or wrapped in ".ccz" or gzip. Each refuses what it cannot
// use with nil and a log line, never an assertion: first a table with one
// file for each of the checks that used to assert, then seeded mutations of
// valid files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "CCLabelAtlas.h"
#include "CCLabelBMFont.h"
#include "CCTexturePVR.h"
#include "LayerTestFixture.h"
#include "PVRFixtures.h"
#include "platform/ImageIO.h"
#include "support/TempDir.h"

using platform::Ptr;
using namespace pvrfixtures;

namespace {

// The two glyphs are '1' and '2' (ids 49 and 50), the only characters the loaders are given, and
// the page line quotes map.png, a name relative to the font file that the fixture writes into the
// same directory.
const std::string kCommon = "common lineHeight=32 base=26 scaleW=256 scaleH=256 pages=1 packed=0\n";
const std::string kPage = "page id=0 file=\"map.png\"\n";
const std::string kGlyphs =
    "char id=49 x=0 y=0 width=24 height=64 xoffset=0 yoffset=0 xadvance=24 page=0 chnl=0\n"
    "char id=50 x=24 y=0 width=24 height=64 xoffset=0 yoffset=0 xadvance=24 page=0 chnl=0\n"
    "kerning first=49 second=50 amount=-2\n";

// The entries are pasted into the dictionary as raw XML, so a case can drop or alter a key with
// plain string edits.
std::string charMap(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries + "</dict></plist>\n";
}
// MAP stands for the image path that mapEntries() puts in. With 24 x 64 items and firstChar 48
// ('0'), the fixture's 240 x 128 image holds 240 / 24 = 10 columns and 128 / 64 = 2 rows, and "12"
// uses items 1 and 2.
const std::string kMapEntries =
    "<key>version</key><integer>1</integer><key>textureFilename</key><string>MAP</string>"
    "<key>itemWidth</key><integer>24</integer><key>itemHeight</key><integer>64</integer>"
    "<key>firstChar</key><integer>48</integer>";

// Window bits of 15 + 16 make zlib write a gzip header and trailer in place of a zlib one. The
// extra 64 bytes cover a gzip wrapper, which is larger than the zlib wrapper compressBound allows
// for, so a single Z_FINISH call must end the stream. EXPECT is used because ASSERT cannot return
// from a function that returns a value.
std::string gzipped(const Bytes& bytes) {
  std::string out(compressBound(static_cast<uLong>(bytes.size())) + 64, '\0');
  z_stream stream{};
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Adds a temporary directory to the director fixture. The directory holds map.png and every
// generated file, which font and map files name by path.
class MalformedFilesTest : public layertest::DirectorSceneTest {
 protected:
  void SetUp() override {
    DirectorSceneTest::SetUp();
    if (HasFatalFailure()) return;
    // Purged on both sides of each test, so no font configuration cached by another test is reused
    // here.
    bmFontConfigPurgeCache();
    platform::Image map;
    map.width = 240;
    map.height = 128;
    // Four bytes per pixel, all 255: opaque white.
    map.rgba.assign(size_t(map.width) * map.height * 4, 255);
    ASSERT_TRUE(platform::writePng(dir.file("map.png"), map));
  }
  void TearDown() override {
    bmFontConfigPurgeCache();
    DirectorSceneTest::TearDown();
  }

  // Writes the file and loads it with the reader its name selects; true when
  // the reader gave an object. Every failure must be nil, not a throw.
  bool load(const std::string& name, const std::string& bytes) {
    const std::string path = dir.write(name, bytes);
    // The extension picks the reader. Every other name, .pvr.ccz and .pvr.gz included, goes to the
    // PVR reader, which has to unwrap those itself.
    if (name.ends_with(".fnt")) {
      const bool loaded = CCLabelBMFont::labelWithString("12", path) != nullptr;
      // Purged after every font, so no configuration cached while loading one file is left over
      // when the next file loads.
      bmFontConfigPurgeCache();
      return loaded;
    }
    if (name.ends_with(".plist")) return CCLabelAtlas::labelWithString("12", path) != nullptr;
    return CCTexturePVR::pvrTextureWithContentsOfFile(path) != nullptr;
  }
  // Searches for a substring because the captured lines can carry text before and after the
  // message.
  bool loggedContaining(const std::string& part) const {
    for (const std::string& line : logCapture->lines()) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
  std::string mapEntries() const {
    std::string entries = kMapEntries;
    // "MAP" is three characters long. kMapEntries holds it exactly once.
    entries.replace(entries.find("MAP"), 3, dir.file("map.png"));
    return entries;
  }

  testsupport::TempDir dir;
};

}  // namespace

TEST_F(MalformedFilesTest, EachCheckThatUsedToAssertGivesNilAndALogLine) {
  const uint64_t rgba = channels("rgba", {8, 8, 8, 8});
  // A valid version-3 file that only becomes damaged through the next line.
  Bytes metadataPastEnd = pvr3(rgba, 4, 4, 1, 0, 64);
  // Byte 48 of a version-3 PVR header is the metadata length. The value written there runs far
  // past the end of the file.
  putU32(metadataPastEnd, 48, 0xFFFFFFF0u);
  // A null logged text means the file must load. Any other value means the load must fail and log
  // that text.
  const struct {
    const char* name;
    std::string bytes;
    const char* logged;
  } cases[] = {
      // The valid files the table damages load.
      {"good.fnt", kCommon + kPage + kGlyphs, nullptr},
      {"good.plist", charMap(mapEntries()), nullptr},
      {"good.pvr", asString(pvr2(0x12, 4, 4, 64)), nullptr},
      // Bitmap fonts.
      {"page without quotes.fnt", kCommon + "page id=0 file=map.png\n" + kGlyphs,
       "LabelBMFont file could not be found"},
      {"two pages.fnt", "common lineHeight=32 base=26 scaleW=256 scaleH=256 pages=2\n" + kPage + kGlyphs,
       "CCBitfontAtlas: only supports 1 page"},
      {"no pages.fnt", "common lineHeight=32 base=26 scaleW=256 scaleH=256 pages=0\n" + kPage + kGlyphs,
       "CCBitfontAtlas: only supports 1 page"},
      {"page id 1.fnt", kCommon + "page id=1 file=\"map.png\"\n" + kGlyphs, "LabelBMFont only supports 1 page"},
      {"wide page.fnt", "common lineHeight=32 base=26 scaleW=99999 scaleH=256 pages=1\n" + kPage + kGlyphs,
       "CCLabelBMFont: page can't be larger than supported"},
      {"tall page.fnt", "common lineHeight=32 base=26 scaleW=256 scaleH=2147483647 pages=1\n" + kPage + kGlyphs,
       "CCLabelBMFont: page can't be larger than supported"},
      // Character maps.
      {"version 2.plist", charMap(mapEntries().replace(mapEntries().find("<integer>1<"), 11, "<integer>2<")),
       "Upgrade Tessarin version"},
      {"no version.plist", charMap(mapEntries().substr(mapEntries().find("<key>textureFilename"))),
       "Upgrade Tessarin version"},
      {"no texture.plist",
       charMap("<key>version</key><integer>1</integer><key>itemWidth</key><integer>24</integer>"
               "<key>itemHeight</key><integer>64</integer>"),
       "names no textureFilename"},
      // PVR level counts and lengths, plain and in both wrappers.
      {"many levels 3.pvr", asString(pvr3(rgba, 1, 1, 16, 0, 16 * 16)), "Maximum number of mimpaps reached"},
      {"huge level count 3.pvr", asString(pvr3(rgba, 4, 4, 0xFFFFFFFFu, 0, 64)), "Maximum number of mimpaps reached"},
      {"many levels 2.pvr", asString(pvr2(0x12, 1, 1, 16 * 16)), "Maximum number of mimpaps reached"},
      {"metadata past the end.pvr", asString(metadataPastEnd), "CCTexurePVR: Invalid lenght"},
      {"many levels.pvr.ccz", asString(ccz(pvr3(rgba, 1, 1, 16, 0, 16 * 16))), "Maximum number of mimpaps reached"},
      {"metadata past the end.pvr.ccz", asString(ccz(metadataPastEnd)), "CCTexurePVR: Invalid lenght"},
      {"many levels.pvr.gz", gzipped(pvr2(0x12, 1, 1, 16 * 16)), "Maximum number of mimpaps reached"},
      {"metadata past the end.pvr.gz", gzipped(metadataPastEnd), "CCTexurePVR: Invalid lenght"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so a line logged by an earlier case cannot satisfy this one.
    logCapture->clear();
    bool loaded = false;
    // A failed check in this platform throws platform::AssertionFailure, so a throw here means a
    // reader still asserts. The ASSERT stops the test at the first such case.
    ASSERT_NO_THROW(loaded = load(c.name, c.bytes));
    EXPECT_EQ(loaded, c.logged == nullptr);
    if (c.logged) {
      EXPECT_TRUE(loggedContaining(c.logged)) << c.logged;
    }
  }

  // A label given a damaged font keeps the one it has.
  Ptr<CCLabelBMFont> label = CCLabelBMFont::labelWithString("12", dir.file("good.fnt"));
  ASSERT_NE(label, nullptr);
  CCBMFontConfiguration* font = label->configuration();
  // This file fails the one-page check. Comparing pointers proves the label kept its configuration
  // object itself, not a fresh parse of the good file.
  label->setFntFile(dir.file("two pages.fnt"));
  EXPECT_EQ(label->configuration(), font);
  EXPECT_EQ(label->fntFile(), dir.file("good.fnt"));
}

// Seeded mutations of valid files: values that matter to the readers written
// over a file's text or header. Whatever comes out loads or gives nil; nothing
// throws, and the sanitizers see no fault.
TEST_F(MalformedFilesTest, MutatedFilesLoadOrGiveNilWithoutThrowing) {
  // The fixed seed gives the same sequence on every run, so a file name reported through
  // SCOPED_TRACE can be reproduced.
  std::mt19937 random(20261214);
  // Draws from 0 to n - 1 inclusive. n must be at least 1, because n - 1 would wrap for 0.
  auto pick = [&random](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };

  const std::string font = kCommon + kPage + kGlyphs;
  // The bytes break tokens (quote, '=', separators), numbers (digits, '-', 'x') and strings (NUL
  // and 0xFF).
  const char textBytes[] = {'"', '=', ' ', '\n', '0', '1', '2', '9', '-', 'x', '\0', '\xFF'};
  auto mutateText = [&](std::string text) {
    // Overwrites one to three bytes in place, so the length never changes.
    for (size_t n = 1 + pick(3); n > 0; --n) text[pick(text.size())] = textBytes[pick(sizeof textBytes)];
    return text;
  };
  // Numbers of the font written over the font's numbers.
  const char* const numbers[] = {"0", "1", "2", "-1", "16", "99999", "2147483647", "-2147483648", "65535", "\""};
  auto mutateNumbers = [&](std::string text) {
    for (size_t n = 1 + pick(2); n > 0; --n) {
      // Takes the first '=' at or after a random start. For example, a start inside "scaleW=256 "
      // finds that '=' and replaces "256". When no '=' lies after the start, that round changes
      // nothing.
      const size_t at = text.find('=', pick(text.size()));
      if (at == std::string::npos) continue;
      // A value ends at a space or a newline, or at the end of the text if it is the last one.
      const size_t end = text.find_first_of(" \n", at + 1);
      text.replace(at + 1, (end == std::string::npos ? text.size() : end) - at - 1, numbers[pick(std::size(numbers))]);
    }
    return text;
  };

  // The edges of signed and unsigned 32-bit arithmetic, small counts, and the metadata length from
  // the first test.
  const uint32_t words[] = {0, 1, 2, 3, 15, 16, 17, 52, 64, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFF0u};
  const Bytes pvrs[] = {pvr2(0x12, 4, 4, 64 + 16 + 4), pvr2(0x19, 8, 8, 32 + 32 + 32 + 32),
                        pvr3(channels("rgba", {8, 8, 8, 8}), 4, 4, 3, 16, 84), pvr3(3, 8, 8, 1, 0, 32)};
  auto mutatePVR = [&](Bytes bytes) {
    for (size_t n = 1 + pick(3); n > 0; --n) {
      // Word offsets 0 to 48 reach every 32-bit field of a 52-byte PVR header, whether version 2
      // or version 3.
      if (pick(2) == 0)
        putU32(bytes, 4 * pick(13), words[pick(std::size(words))]);
      else
        bytes[pick(bytes.size())] = static_cast<unsigned char>(random());
    }
    // One time in four, the file is cut to between 0 bytes and its full length.
    if (pick(4) == 0) bytes.resize(pick(bytes.size() + 1));
    return bytes;
  };

  // Every name carries the round number, so no two loads in the loop share a path. The wrapped
  // kinds are mutated before wrapping, so the wrapper stays sound and the damage reaches the PVR
  // reader.
  const std::function<std::pair<std::string, std::string>(int)> kinds[] = {
      [&](int i) { return std::make_pair("text" + std::to_string(i) + ".fnt", mutateText(font)); },
      [&](int i) { return std::make_pair("numbers" + std::to_string(i) + ".fnt", mutateNumbers(font)); },
      [&](int i) { return std::make_pair("map" + std::to_string(i) + ".plist", mutateText(charMap(mapEntries()))); },
      [&](int i) { return std::make_pair("x" + std::to_string(i) + ".pvr", asString(mutatePVR(pvrs[pick(4)]))); },
      [&](int i) {
        return std::make_pair("x" + std::to_string(i) + ".pvr.ccz", asString(ccz(mutatePVR(pvrs[pick(4)]))));
      },
      [&](int i) { return std::make_pair("x" + std::to_string(i) + ".pvr.gz", gzipped(mutatePVR(pvrs[pick(4)]))); },
  };
  int loaded = 0, refused = 0;
  // 150 rounds of six kinds come to 900 loads.
  for (int i = 0; i < 150; ++i) {
    for (const auto& kind : kinds) {
      const auto [name, bytes] = kind(i);
      SCOPED_TRACE(name);
      bool ok = false;
      ASSERT_NO_THROW(ok = load(name, bytes));
      ++(ok ? loaded : refused);
    }
  }
  // Both outcomes occur: the mutations are neither all harmless nor all fatal.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}
